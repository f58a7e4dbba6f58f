/*
 * Maps COM numbers to serial device paths. machineDevices() lists what Qt reports and ordered()
 * sorts it by rankOf(). devicePath() takes the n-th device unless a test variable names one
 * outright.
 */
#include "core/modem/SerialPorts.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>
#include <tuple>

namespace mv::SerialPorts {

namespace {

// Where a device stands in the order: its family, then its number within the family.
struct Rank {
    // The index in the list of families. Unknown names get the list's size, which puts them after
    // every known family.
    int family = 0;
    int number = 0;
    QString name;
    bool operator<(const Rank &other) const
    {
        // Numbers compare as integers, so ttyS10 comes after ttyS2. The name breaks ties and
        // orders unknown devices alphabetically.
        return std::tie(family, number, name) < std::tie(other.family, other.number, other.name);
    }
};

Rank rankOf(const QString &path)
{
    static const QStringList families = {QStringLiteral("ttyS"), QStringLiteral("ttyUSB"), QStringLiteral("ttyACM")};
    // Non-digits then digits only. "ttyUSB0" splits into "ttyUSB" and 0, "rfcomm0" matches but has
    // no known family, and "ttyS0a" does not match.
    static const QRegularExpression numbered(QStringLiteral("^(\\D+)(\\d+)$"));
    const QString name = QFileInfo(path).fileName();
    const QRegularExpressionMatch match = numbered.match(name);
    if (match.hasMatch()) {
        const int family = families.indexOf(match.captured(1));
        if (family >= 0)
            return {family, match.captured(2).toInt(), name};
    }
    return {int(families.size()), 0, name};
}

} // namespace

QStringList ordered(QStringList devices)
{
    std::stable_sort(devices.begin(), devices.end(),
                     [](const QString &a, const QString &b) { return rankOf(a) < rankOf(b); });
    return devices;
}

QStringList machineDevices()
{
    QStringList devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    return ordered(devices);
}

QString devicePath(int port)
{
    if (port < kFirst || port > kLast)
        return {};
    const QString chosen = qEnvironmentVariable(qPrintable(QStringLiteral("MV_TEST_COM%1").arg(port)));
    if (!chosen.isEmpty())
        return chosen;
    const QStringList devices = machineDevices();
    // COMn is entry n-1; with two devices, COM3 and COM4 give an empty path.
    return port <= devices.size() ? devices.at(port - 1) : QString();
}

} // namespace mv::SerialPorts
