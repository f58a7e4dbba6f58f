// MVEmail: starts a new mail message to the recipients given as its one argument, through
// the desktop's mail client. Usage: MVEmail "name@example.com[;other@example.com...]"

#include "core/DesktopUrl.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

int refuse(const QString &why)
{
    std::fprintf(stderr, "MVEmail: %s\n", qPrintable(why));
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

    if (args.size() > 1)
        return refuse(QStringLiteral("usage: MVEmail \"ADDRESS[;ADDRESS...]\""));
    QString why;
    const QUrl url = mv::DesktopUrl::mailMessage(args.value(0), &why);
    if (!url.isValid())
        return refuse(QStringLiteral("refused: ") + why);

    // Test seam: the tests read the message address from a file instead of opening a client.
    const QString log = qEnvironmentVariable("MV_TEST_URL_LOG");
    if (!log.isEmpty()) {
        QFile file(log);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return 1;
        file.write(url.toEncoded() + '\n');
        return 0;
    }
    if (!mv::DesktopUrl::open(url)) {
        std::fprintf(stderr, "MVEmail: the desktop could not open %s\n", url.toEncoded().constData());
        return 1;
    }
    return 0;
}
