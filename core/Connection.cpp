/*
 * Keeps one connection per process to the data base, opened through an account checked against the
 * work group file, with the three standing record sets opened from it. openDataBase() retries
 * openStep() in a loop: a damaged-file error leads to one offered repair (repair, then compact)
 * and another try, while any other error is reported and ends the attempt. compactDataBase()
 * writes a compacted copy under a temporary name while holding an exclusive lock and a writer
 * hold, gives the old file a second name, renames the copy into place and then trashes the old
 * file. The FileCommands helpers move files to the user's trash, checking where each one lands,
 * and copy files through a ".partial" name, or through the engine when the source is the live data
 * base.
 */
#include "core/Connection.h"

#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/WaitCursor.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileMaintenance.h"
#include "core/engine/FileOps.h"
#include "core/engine/Workspace.h"
#include "core/schema/DeliveredSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

namespace {

// The title that every message box shown from this file carries.
const QString kTitle = QStringLiteral("Memvora");

// Runs pending events so that the window can repaint and the wait cursor can show between the long
// repair steps, which run on the calling thread.
void letEventsRun() { QCoreApplication::processEvents(); }

// What a repair that could not save everything tells: each of the book's tables with what was
// recovered of it, and where the damaged file is kept.
QString repairLossText(const RepairReport &report)
{
    // Maps internal table names to the words the user knows; value() falls back to the table's own
    // name for any table not listed.
    static const QHash<QString, QString> kinds {{QStringLiteral("TblNameAddress"), QStringLiteral("People")},
                                                {QStringLiteral("TblSpecOccDetails"), QStringLiteral("Occasions")},
                                                {QStringLiteral("TblToDoList"), QStringLiteral("To-do entries")}};
    const QString br = Msg::lineBreak();
    QString text = QStringLiteral("The database was damaged, and the repair could not recover all of it:") + br;
    for (const TableRecovery &table : report.book) {
        // Worked example: held 12 and recovered 9 gives "9 of 12 recovered"; held 5 and recovered
        // 5 gives "all 5 recovered"; held 4 and recovered 0 gives "none of 4 recovered".
        const QString recovered = table.recovered == 0 ? QStringLiteral("none") : QString::number(table.recovered);
        text += br + kinds.value(table.table, table.table) + QStringLiteral(": ");
        // A held count of 0 means the table was empty; a negative count means the damaged file's
        // count could not be read.
        if (table.held == 0)
            text += QStringLiteral("there were none");
        else if (table.held < 0)
            text += QStringLiteral("%1 recovered; how many the damaged file held could not be read").arg(recovered);
        else if (table.held == table.recovered)
            text += QStringLiteral("all %1 recovered").arg(table.held);
        else
            text += QStringLiteral("%1 of %2 recovered").arg(recovered).arg(table.held);
    }
    // The kept file is named only when the repair set one aside.
    if (!report.keptOriginal.isEmpty())
        text += br + br + QStringLiteral("The damaged database is kept as:") + br + report.keptOriginal;
    return text;
}

} // namespace

// Function-local static, made on first use; because the constructor is private, this is the only
// way to reach the connection.
Connection &Connection::instance()
{
    static Connection connection;
    return connection;
}

// Both files are resolved in the folder that ProgramDirectory::dataFile() chooses.
QString Connection::dataBasePath() const { return ProgramDirectory::dataFile(QStringLiteral("Memvora.mdb")); }
QString Connection::workgroupPath() const { return ProgramDirectory::dataFile(QStringLiteral("MVSYSTEM.MDW")); }

// The main program's repair question uses a different help topic from the one used by the Reminder
// and the Utilities.
int Connection::repairQuestionTopic() const { return m_program == Program::Memvora ? 1009 : 1011; }

// Each program names the other two programs, because either of them could be holding the file.
QString Connection::exclusiveUseMessage() const
{
    if (m_program == Program::Utilities)
        return QStringLiteral("Could not open database for exclusive use; Please make sure that you are not currently "
                              "running ")
            + kTitle + QStringLiteral(" Or the Reminder program");
    return QStringLiteral(
        "Could not open database for exclusive use; Please make sure that you are not currently running "
        "the Utilities program Or the Reminder program");
}

// The account is checked before the file is opened. The result is always true and exists only so
// that openDataBase() can return it; every failure arrives as a thrown EngineError.
bool Connection::openStep()
{
    m_database = checkAccount().openDatabase(dataBasePath());
    return true;
}

Workspace Connection::checkAccount() const
{
    // Set first, so that the workspace created next checks the user and password against this work
    // group file.
    Workspace::setSystemDatabase(workgroupPath());
    return Workspace::create(QString::fromLatin1(DeliveredSchema::workspaceName()),
                             QString::fromLatin1(DeliveredSchema::userName()),
                             QString::fromLatin1(DeliveredSchema::password()));
}

void Connection::openQuietly()
{
    // Closes any earlier connection and its record sets, so that a retry starts from nothing.
    closeDataBase();
    openStep();
}

void Connection::openFileQuietly()
{
    // Opens the file without any workspace; checkAccount(), run separately, must pass before
    // anything read from the file is shown.
    closeDataBase();
    m_database = Database::open(dataBasePath());
}

bool Connection::openDataBase()
{
    closeDataBase();
    // Limits the loop to one repair: a second damaged-file error returns false with m_repairFailed
    // set, so the loop cannot repeat endlessly.
    bool repairOffered = false;
    for (;;) {
        try {
            return openStep();
        } catch (const EngineError &error) {
            Messages::beep();
            const int number = error.number();
            // Trace: the first damaged-file error asks the question; Ok runs the repair, and
            // continue calls openStep() again; if the file is still damaged, repairOffered ends
            // the loop.
            if (Err::isDamagedFile(number)) {
                // A file that is still damaged after a repair is not offered again: the
                // maintenance window can restore a backup instead.
                if (repairOffered) {
                    m_repairFailed = true;
                    return false;
                }
                const int answer = Messages::show(
                    QStringLiteral("Unable to open Database; it may be corrupt. Attempt to repair? ") + Msg::pressF1(),
                    Msg::OkCancel | Msg::Critical, kTitle, repairQuestionTopic());
                // Cancel returns false without setting m_repairFailed, so a repair the user
                // declined stays distinct from a repair that failed.
                if (answer != Msg::Ok)
                    return false;
                repairOffered = true;
                if (!repairDataBase()) {
                    m_repairFailed = true;
                    return false;
                }
                continue;
            }
            // Any error other than a damaged file ends the attempt at once, with no retry.
            reportOpenFailure(number, error.description());
            return false;
        }
    }
}

void Connection::reportOpenFailure(int number, const QString &description)
{
    const QString br = Msg::lineBreak();
    QString text;
    // 3028 and 3358 are shown as a missing work group file and 3173 and 3174 as a damaged one;
    // every other number gets the engine's text through ErrorReport.
    if (number == 3028 || number == 3358)
        text = QStringLiteral(
                   "Error: Could not open system database - MVSYSTEM.MDW; please make sure this file is present "
                   "in the application directory")
            + br + br + QStringLiteral("If required please restore this file from backups") + br + Msg::pressF1();
    else if (number == 3173 || number == 3174)
        text = QStringLiteral("Error: System database - MVSYSTEM.MDW is corrupt") + br + br
            + QStringLiteral("Please restore this file from backups") + br + Msg::pressF1();
    else
        text = ErrorReport::text(number, description) + br + Msg::pressF1();
    // Shown with help topic 1011 whichever program is running.
    Messages::show(text, Msg::OkOnly | Msg::Critical, kTitle, 1011);
}

bool Connection::repairDataBase()
{
    // Cleared first, so that a repair which throws leaves an empty report rather than the previous
    // repair's.
    m_lastRepair = {};
    try {
        WaitCursor wait;
        letEventsRun();
        // The repair rebuilds the file from the delivered schema script; progress then reads 50
        // after the repair and 100 after compaction.
        m_lastRepair = FileMaintenance::repairDatabase(dataBasePath(), DeliveredSchema::script());
        m_repairProgress = 50;
        letEventsRun();
        compactDataBase();
        m_repairProgress = 100;
        letEventsRun();
        // The loss is reported only after compaction, once the file is in its final state.
        if (m_lastRepair.lostRows()) {
            Messages::beep();
            Messages::show(repairLossText(m_lastRepair), Msg::OkOnly | Msg::Exclamation, kTitle);
        }
        return true;
    } catch (const EngineError &error) {
        Messages::beep();
        // An exclusive-use error gets the message naming the programs to close; any other error
        // adds the advice to restore from a backup.
        if (error.number() == Err::ExclusiveUse)
            Messages::show(exclusiveUseMessage(), Msg::OkOnly | Msg::Critical, kTitle);
        else
            Messages::show(ErrorReport::text(error.number(), error.description()) + Msg::lineBreak()
                               + QStringLiteral("Please restore from backup"),
                           Msg::OkOnly | Msg::Critical, kTitle);
        return false;
    }
}

bool Connection::compactDataBase()
{
    const QString dataBase = dataBasePath();
    // Fixed names beside the data base, one for the compacted copy and one for the file it
    // replaces.
    const QString temp = ProgramDirectory::dataFile(QStringLiteral("MVCOMPACT_TEMP.tmp"));
    const QString previous = ProgramDirectory::dataFile(QStringLiteral("Memvora (before compacting).mdb"));
    try {
        WaitCursor wait;
        // Removes a temporary file left over from an earlier run before the compaction writes to
        // that name.
        QFile::remove(temp);
        // Held from the compaction to the rename, so no program writes to the old file in between.
        FileLock exclusive(dataBase, FileLock::Mode::Exclusive);
        // And no program that does not know the lock file commits a row the copy would miss.
        const FileMaintenance::WriterHold noOtherWriter(dataBase);
        FileMaintenance::compactDatabase(dataBase, temp);
        // The previous file keeps a second name while the compacted one takes the data
        // base's name in one step; only then does it go to the trash.
        keepAside(dataBase, previous);
        replaceFile(temp, dataBase);
        // When the trash refuses the old file, it is deleted, so a successful compaction leaves no
        // second name behind.
        if (!FileCommands::recycleFile(previous))
            QFile::remove(previous);
        return true;
    } catch (const EngineError &error) {
        // On an engine error the temporary copy is removed and the failure is shown here; the
        // caller sees only false.
        QFile::remove(temp);
        ErrorReport::show(error, QStringLiteral("Compact Database Error"), Msg::Exclamation);
        return false;
    }
}

void Connection::closeDataBase()
{
    // The record sets are released before the data base they were opened from.
    closeStandingRecordsets();
    if (m_database)
        m_database->close();
    m_database.reset();
}

void Connection::openStandingRecordsets()
{
    // Raises ObjectInvalid when no data base is open, rather than dereferencing a null pointer.
    if (!m_database)
        throw EngineError::standard(Err::ObjectInvalid);
    m_formOptions = m_database->openRecordset(QStringLiteral("TblFormOptions"));
    m_gridOptions = m_database->openRecordset(QStringLiteral("TblSSgridOptions"));
    m_settings = m_database->openRecordset(QStringLiteral("TblPersonalInfo"));
}

void Connection::closeStandingRecordsets()
{
    m_formOptions.reset();
    m_gridOptions.reset();
    m_settings.reset();
}

namespace FileCommands {

namespace {
// A function-local flag that only the test seam changes.
bool &trashRefuses()
{
    static bool refuses = false;
    return refuses;
}
} // namespace

void setTrashRefusesForTest(bool refuses) { trashRefuses() = refuses; }

// Makes `path` as a folder of the user's alone, with any missing folders above it, as the
// desktop's base directories ask (0700); true when it is there.
bool makePrivateFolder(const QString &path)
{
    // Recurses upward until it reaches an existing folder; the parent != path check stops the
    // recursion at the root. EEXIST is accepted, in case another process makes the folder
    // meanwhile.
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).absolutePath();
    if (parent != path && !makePrivateFolder(parent))
        return false;
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST;
}

// The user's own trash with its two folders: Qt's move to the trash looks for a trash on the
// file's disk only once the home trash exists, and without it wrote the file somewhere else.
bool makeHomeTrash()
{
    // XDG_DATA_HOME is used only when it is set and absolute; otherwise ~/.local/share is used, as
    // the base directory rules describe.
    QString dataHome = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    const QString trash = QDir::cleanPath(dataHome) + QStringLiteral("/Trash");
    return makePrivateFolder(trash + QStringLiteral("/files")) && makePrivateFolder(trash + QStringLiteral("/info"));
}

// Where a trash keeps a file: its "files" folder, in a folder named Trash (the user's) or
// .Trash-<uid> or .Trash/<uid> (a disk's own).
bool isInATrash(const QString &pathInTrash)
{
    // Example: ~/.local/share/Trash/files/x yields "files" and "Trash"; /mnt/d/.Trash-1000/files/x
    // yields ".Trash-1000"; /mnt/d/.Trash/1000/files/x yields the uid itself.
    const QFileInfo info(pathInTrash);
    const QDir files = info.absoluteDir();
    const QString trash = QFileInfo(files.absolutePath()).dir().dirName();
    const QString uid = QString::number(::getuid());
    return info.isAbsolute() && info.exists() && files.dirName() == QLatin1String("files")
        && (trash == QLatin1String("Trash") || trash == QStringLiteral(".Trash-") + uid || trash == uid);
}

bool recycleFile(const QString &path)
{
    WaitCursor wait;
    // Under the test seam, nothing is moved and the caller takes the path used when the trash
    // refuses the file.
    if (trashRefuses())
        return false;
    if (!makeHomeTrash()) {
        logIgnored(lcCore(), "Moving a file to the trash", QStringLiteral("the trash folder cannot be made"));
        return false;
    }
    QString pathInTrash;
    // When the move fails, the file stays where it was.
    if (!QFile::moveToTrash(path, &pathInTrash))
        return false;
    if (isInATrash(pathInTrash))
        return true;
    // Not where the desktop looks for it: the file goes back, and stays beside the data base.
    logIgnored(lcCore(), "Moving a file to the trash", QStringLiteral("it went to %1").arg(pathInTrash));
    QFile::rename(pathInTrash, path);
    return false;
}

bool copyFile(const QString &source, const QString &destination, const std::function<void(int)> &progress)
{
    WaitCursor wait;
    const QString target = QFileInfo(destination).absoluteFilePath();
    const QString from = QFileInfo(source).absoluteFilePath();
    // Refuses to copy a file onto itself; the comparison uses absolute paths as written.
    if (from == target)
        return false;
    try {
        // The live data base goes through the engine's backup instead of a byte copy, and no
        // progress is reported for it.
        if (from == QFileInfo(Connection::instance().dataBasePath()).absoluteFilePath()) {
            FileMaintenance::backupDatabase(from, target);
            return true;
        }
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        // Data is written under the ".partial" name, so the target name receives only a complete
        // copy.
        const QString temp = target + QStringLiteral(".partial");
        QFile out(temp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // Made owner-only before any data is written to it.
        makePrivate(temp);
        const qint64 total = in.size();
        qint64 done = 0;
        QByteArray chunk;
        // Copies in 1 MiB chunks; a short write removes the partial file and returns false.
        while (!(chunk = in.read(1 << 20)).isEmpty()) {
            if (out.write(chunk) != chunk.size()) {
                out.close();
                QFile::remove(temp);
                return false;
            }
            done += chunk.size();
            // Example: a 3 MiB file reports 33, 66 and then 100; the max() of 1 avoids dividing by
            // zero, although an empty file never enters the loop.
            if (progress)
                progress(int(done * 100 / std::max<qint64>(total, 1)));
        }
        out.close();
        // read() also returns empty on failure, so read and write errors are checked only after
        // the loop ends.
        if (in.error() != QFile::NoError || out.error() != QFile::NoError) {
            QFile::remove(temp);
            return false;
        }
        // Renames the finished copy over the target; an EngineError thrown here is caught below.
        replaceFile(temp, target);
        return true;
    } catch (const EngineError &error) {
        // The caller says only that the copy failed; the engine's reason goes to the log.
        logIgnored(lcCore(), "Copying a file", error);
        QFile::remove(target + QStringLiteral(".partial"));
        return false;
    }
}

} // namespace FileCommands

} // namespace mv
