/*
 * Starts the companion programs webdial and MVEmail for web and mail addresses. Each public call
 * builds the single argument and passes it to `start`. `start` checks the program file and
 * launches it detached in the program directory under a busy pointer. It maps a failure to an
 * error number, which `report` shows with the launcher's help topic. Mail first reads the stored
 * mail route and checks that the desktop has a mailto handler, and `sendMailTo` also refuses
 * fields that hold more than one address.
 */
#include "core/Launchers.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/HelpTopics.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/Settings.h"
#include "core/TerminalText.h"
#include "core/UrlHandler.h"
#include "core/WaitCursor.h"
#include "core/engine/EngineError.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cerrno>

namespace mv::Launchers {

namespace {

constexpr int kFileNotFound = 53;
constexpr int kPathFileAccess = 75;

// Error 20 is dropped silently, and a lack-of-memory number gets the fixed loading text with the
// out-of-memory help topic. Anything else goes through the common report with the caller's topic
// and an F1 hint.
void report(int number, const QString &description, int topic)
{
    if (number == ErrorReport::ResumeWithoutError)
        return;
    if (ErrorReport::isOutOfMemory(number)) {
        Messages::beep();
        Messages::show(ErrorReport::outOfMemoryLoading(), Msg::OkOnly | Msg::Exclamation, QStringLiteral("Memvora"),
                       HelpTopic::OutOfMemory);
        return;
    }
    ErrorReport::show(number, description, QStringLiteral("Memvora"), Msg::Information, topic,
                      Msg::lineBreak() + Msg::pressF1());
}

// A program's argument ends at its first NUL: what followed one in a stored text would be cut
// off unseen, so the NULs are taken out and the rest goes on whole.
QString withoutNul(QString text) { return text.remove(QChar::Null); }

// Starts the program with its one argument, detached, as a normal window of its own.
bool start(const QString &program, const QString &argument, int topic)
{
    int failure = 0;
    QString description;
    {
        WaitCursor busy;
        const QFileInfo info(program);
        // `errno` is cleared so that an ENOMEM from this failed start, and not an older value,
        // decides between the out-of-memory number and 75; a file that is not an executable gives
        // 75.
        errno = 0;
        if (!info.exists()) {
            failure = kFileNotFound;
            description = QStringLiteral("File not found: ") + QDir::toNativeSeparators(program);
        } else if (!info.isFile() || !info.isExecutable()
                   || !QProcess::startDetached(program, QStringList {withoutNul(argument)}, ProgramDirectory::path())) {
            failure = errno == ENOMEM ? int(Err::OutOfMemory) : kPathFileAccess;
            description = QStringLiteral("Path/File access error: ") + QDir::toNativeSeparators(program);
        }
    }
    // The report comes after the busy pointer has gone.
    if (failure)
        report(failure, description, topic);
    return failure == 0;
}

} // namespace

QString webDialProgram() { return ProgramDirectory::file(QStringLiteral("webdial")); }
QString mailProgram() { return ProgramDirectory::file(QStringLiteral("MVEmail")); }

QString webArgument(const QString &address)
{
    // The greeting sites of the delivered data base are secure addresses: "https://" counts
    // as a prefix too, or they would become "http://https://...".
    const QString trimmed = address.trimmed();
    if (trimmed.startsWith(QLatin1String("HTTP://"), Qt::CaseInsensitive)
        || trimmed.startsWith(QLatin1String("HTTPS://"), Qt::CaseInsensitive))
        return QStringLiteral(">") + address;
    return QStringLiteral(">http://") + address;
}

bool openWebSite(const QString &address)
{
    return start(webDialProgram(), webArgument(address), HelpTopic::OpenWebSite);
}

bool sendMail(const QString &address)
{
    Settings::MailVia via;
    // A failure to read the mail route is reported like a launch failure and stops the mail.
    try {
        via = Settings::sendMailVia();
    } catch (const EngineError &e) {
        report(e.number(), e.description(), HelpTopic::SendMail);
        return false;
    }
    // The desktop must handle mailto whichever companion program the setting picks; without a
    // handler nothing starts.
    if (!UrlHandler::desktopHandles(QStringLiteral("mailto"))) {
        Messages::beep();
        Messages::show(QStringLiteral("No program is set up to write e-mail (mailto: links). Choose one as the "
                                      "e-mail program in your desktop's settings, then try again."),
                       Msg::OkOnly | Msg::Exclamation, QStringLiteral("Memvora"), HelpTopic::SendMail);
        return false;
    }
    if (via == Settings::MailVia::WebDial)
        return start(webDialProgram(), QStringLiteral(">mailto:") + address, HelpTopic::SendMail);
    return start(mailProgram(), address, HelpTopic::SendMail);
}

bool sendMailTo(const QStringList &recipients)
{
    for (const QString &recipient : recipients) {
        // A comma or semicolon would split one person's field into several recipients once the
        // fields are joined with ";". An empty list joins to an empty argument.
        const bool several = recipient.contains(u',') || recipient.contains(u';');
        const bool control = std::any_of(recipient.cbegin(), recipient.cend(),
                                         [](QChar c) { return c.category() == QChar::Other_Control; });
        if (several || control) {
            Messages::show(QStringLiteral("The e-mail address \"%1\" is not one address. Correct it in the "
                                          "person's record, then send the mail again.")
                               .arg(TerminalText::visible(recipient.trimmed())),
                           Msg::OkOnly | Msg::Exclamation, QStringLiteral("Memvora"), HelpTopic::SendMail);
            return false;
        }
    }
    return sendMail(recipients.join(QLatin1Char(';')));
}

} // namespace mv::Launchers
