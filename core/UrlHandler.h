#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace mv::UrlHandler {

// Whether the desktop has a program for addresses of a scheme ("mailto", "tel"), as its own
// tool tells (xdg-mime). Handing such an address over reports success even when nothing takes
// it, so the user is told before instead. Without the tool to ask, the address is handed over
// as before and the desktop decides. In a header, because both the desktop's URL handler and
// the launchers of core ask it, and neither links the other.
inline bool desktopHandles(const QString &scheme)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return true;
    QProcess query;
    query.start(tool,
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    return query.exitStatus() == QProcess::NormalExit && !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace mv::UrlHandler
