#pragma once

// What the program writes to its memvora.* logging categories while a capture lives, so a
// test can check that a failure the user is not told about still reaches a maintainer.
// Everything else goes on to the handler that was installed before (Qt Test's own).

#include <QList>
#include <QLoggingCategory>
#include <QString>

struct LoggedLine {
    QtMsgType type;
    QString category;
    QString text;
};

class LogCapture {
public:
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handle)) { current() = this; }
    ~LogCapture()
    {
        current() = nullptr;
        qInstallMessageHandler(m_previous);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QList<LoggedLine> &lines() const { return m_lines; }

private:
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        LogCapture *capture = current();
        if (!capture)
            return;
        const QString category = QString::fromLatin1(context.category ? context.category : "");
        if (category.startsWith(QLatin1String("memvora.")))
            capture->m_lines.append({type, category, text});
        else if (capture->m_previous)
            capture->m_previous(type, context, text);
    }

    QtMessageHandler m_previous;
    QList<LoggedLine> m_lines;
};
