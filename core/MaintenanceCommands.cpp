/*
 * Runs the back-up, restore and compact or repair commands against the files the connection works
 * from. Each command checks its paths first, lets pending events run, then calls BackupFiles or
 * the connection, and tells the user the outcome in a beeping message box. `backUp` and `restore`
 * catch escaping exceptions and show them through ErrorReport with a title naming the command,
 * returning false.
 */
#include "core/MaintenanceCommands.h"

#include "core/BackupFiles.h"
#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/engine/EngineError.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace mv::MaintenanceCommands {

namespace {

// Lets pending events, such as the repaint after a question box closes, run before the file step
// starts.
void letEventsRun() { QCoreApplication::processEvents(); }

void say(const QString &text, int icon, const QString &title = QStringLiteral("Memvora"))
{
    Messages::beep();
    Messages::show(text, Msg::OkOnly | icon, title);
}

} // namespace

bool backUp(const QString &target, bool systemFile, Overwrite overwrite)
{
    const Connection &connection = Connection::instance();
    // With `systemFile` the work group file is copied; otherwise the data base itself is.
    const QString source = systemFile ? connection.workgroupPath() : connection.dataBasePath();
    try {
        // Inside the try, so that a failing comparison is reported like a failing copy.
        if (BackupFiles::sameFile(target, source)) {
            say(QStringLiteral("Cannot copy to the same file"), Msg::Exclamation);
            return false;
        }
        // Nor onto the other file Memvora works from, which the copy would destroy.
        const QString other = systemFile ? connection.dataBasePath() : connection.workgroupPath();
        if (BackupFiles::sameFile(target, other)) {
            say(QStringLiteral("Cannot copy over a file Memvora works from:") + Msg::lineBreak() + target,
                Msg::Exclamation);
            return false;
        }
        // Only Ask shows the question, and only for a target that exists. DefaultButton2 makes No
        // the preselected answer.
        if (overwrite == Overwrite::Ask && QFileInfo::exists(target)) {
            Messages::beep();
            const int answer = Messages::show(
                target + Msg::lineBreak() + QStringLiteral("This file already exists") + Msg::lineBreak()
                    + Msg::lineBreak() + QStringLiteral("Overwrite existing file?"),
                Msg::YesNo | Msg::Exclamation | Msg::DefaultButton2, QStringLiteral("Overwrite existing file"));
            if (answer != Msg::Yes)
                return false;
        }
        letEventsRun();
        BackupFiles::backUp(source, target);
        // A copy that raised nothing yet left no target returns false without a message.
        if (!QFileInfo::exists(target))
            return false;
        say(systemFile ? QStringLiteral("Backed up system database successfully")
                       : QStringLiteral("Backed up database successfully"),
            Msg::Information);
        return true;
    } catch (const std::exception &error) {
        ErrorReport::show(error,
                          systemFile ? QStringLiteral("Backup system database Error")
                                     : QStringLiteral("Backup Database Error"),
                          Msg::Exclamation);
        return false;
    }
}

// Restore always targets the connection's data base path; the backup must exist and must not be
// that same file.
bool restore(const QString &source)
{
    const QString target = Connection::instance().dataBasePath();
    try {
        if (!QFileInfo::exists(source)) {
            say(QStringLiteral("Specified Backup File does not exist; Please specify again"), Msg::Exclamation,
                QStringLiteral("Backup file missing"));
            return false;
        }
        if (BackupFiles::sameFile(source, target)) {
            say(QStringLiteral("Cannot copy to the same file"), Msg::Exclamation);
            return false;
        }
        letEventsRun();
        const BackupFiles::Replaced replaced = BackupFiles::restore(source, target);
        QString text = QStringLiteral("Restored database successfully");
        // Without a trash to take it, the replaced file stays beside the data base: the user is
        // told where, so that it is found and can be removed.
        if (!replaced.keptAt.isEmpty())
            text += Msg::lineBreak() + Msg::lineBreak()
                + QStringLiteral("The database it replaced could not be moved to the trash and is kept as:")
                + Msg::lineBreak() + replaced.keptAt;
        say(text, Msg::Information);
        return true;
    } catch (const BackupFiles::Refused &refused) {
        say(refused.text(source), Msg::Exclamation, QStringLiteral("Restore Database Error"));
    } catch (const EngineError &error) {
        if (error.number() == Err::ExclusiveUse)
            say(Connection::instance().exclusiveUseMessage(), Msg::Critical);
        else
            ErrorReport::show(error, QStringLiteral("Restore Database Error"), Msg::Exclamation);
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Restore Database Error"), Msg::Exclamation);
    }
    return false;
}

bool compact(bool repair, const std::function<void()> &finished)
{
    Connection &connection = Connection::instance();
    // `finished` runs whether or not the step succeeded, and before the success message.
    const bool done = repair ? connection.repairDataBase() : connection.compactDataBase();
    if (finished)
        finished();
    // A repair that lost rows has said so in its own words: never as a plain success.
    if (!done || (repair && connection.lastRepair().lostRows()))
        return done;
    say(repair ? QStringLiteral("Repaired and compacted database successfully")
               : QStringLiteral("Compacted database successfully"),
        Msg::Information);
    return true;
}

} // namespace mv::MaintenanceCommands
