#include "options/ModemSearch.h"

#include "core/modem/SerialPorts.h"

#include <QEventLoop>

namespace mv {

ModemSearch::ModemSearch(QObject *parent) : QObject(parent), m_modem(new HayesModem(this))
{
    m_modem->setObjectName(QStringLiteral("CommFindPort"));
}

int ModemSearch::run(const std::function<void(const QString &failure)> &portFailed)
{
    m_running = true;
    int found = kNoModem;
    for (int port = SerialPorts::kFirst; port <= SerialPorts::kLast; ++port) {
        QString failure;
        if (!m_modem->open(port, kBaudRate, &failure)) {
            // A port without a device already says which COM port it is; one that refused
            // says which device.
            const QString device = SerialPorts::devicePath(port);
            if (portFailed)
                portFailed(device.isEmpty() ? failure
                                            : QStringLiteral("COM%1 (%2): %3").arg(port).arg(device, failure));
            continue;
        }
        const bool ok = answersOk();
        m_modem->close();
        if (ok) {
            found = port;
            break;
        }
    }
    m_running = false;
    return found;
}

bool ModemSearch::answersOk()
{
    HayesModem::Answer answer = HayesModem::Answer::TimedOut;
    QEventLoop wait;
    const QMetaObject::Connection heard = connect(m_modem, &HayesModem::answered, &wait, [&](HayesModem::Answer a) {
        answer = a;
        wait.quit();
    });
    // A modem echoes the commands after ATE1; only its result code counts, in either case.
    m_modem->ask({QByteArrayLiteral("ATE1"), QByteArrayLiteral("ATQ0")}, m_answerWait, Qt::CaseInsensitive);
    if (m_modem->isWaiting())
        wait.exec();
    disconnect(heard);
    return answer == HayesModem::Answer::Ok;
}

} // namespace mv
