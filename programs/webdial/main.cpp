// webdial: opens one web or mail address with the desktop's web browser or mail client.
// Usage: webdial ">ADDRESS", where ADDRESS is an http, https or mailto address.

#include "core/DesktopUrl.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

int refuse(const QString &why)
{
    std::fprintf(stderr, "webdial: %s\n", qPrintable(why));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // The address is taken before Qt sees the command line, so an address that looks like
    // one of Qt's own options is still only an address.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    if (args.size() != 1 || !args.first().startsWith(QLatin1Char('>')))
        return refuse(QStringLiteral("usage: webdial \">ADDRESS\" (an http, https or mailto address)"));
    QString why;
    const QUrl url = mv::DesktopUrl::webOrMailAddress(args.first().mid(1), &why);
    if (!url.isValid())
        return refuse(QStringLiteral("refused: ") + why);

    // Test seam: the tests read the address from a file instead of opening a browser.
    const QString log = qEnvironmentVariable("MV_TEST_URL_LOG");
    if (!log.isEmpty()) {
        QFile file(log);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return 1;
        file.write(url.toEncoded() + '\n');
        return 0;
    }
    if (!mv::DesktopUrl::open(url)) {
        std::fprintf(stderr, "webdial: the desktop could not open %s\n", url.toEncoded().constData());
        return 1;
    }
    return 0;
}
