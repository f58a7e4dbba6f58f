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
#include <QFile>
#include <QFileInfo>

namespace mv {

namespace {

const QString kTitle = QStringLiteral("Memvora");

void letEventsRun() { QCoreApplication::processEvents(); }

} // namespace

Connection &Connection::instance()
{
    static Connection connection;
    return connection;
}

QString Connection::dataBasePath() const { return ProgramDirectory::dataFile(QStringLiteral("Memvora.mdb")); }
QString Connection::workgroupPath() const { return ProgramDirectory::dataFile(QStringLiteral("MVSYSTEM.MDW")); }

int Connection::repairQuestionTopic() const { return m_program == Program::Memvora ? 1009 : 1011; }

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

bool Connection::openStep()
{
    m_database = checkAccount().openDatabase(dataBasePath());
    return true;
}

Workspace Connection::checkAccount() const
{
    Workspace::setSystemDatabase(workgroupPath());
    return Workspace::create(QString::fromLatin1(DeliveredSchema::workspaceName()),
                             QString::fromLatin1(DeliveredSchema::userName()),
                             QString::fromLatin1(DeliveredSchema::password()));
}

void Connection::openQuietly()
{
    closeDataBase();
    openStep();
}

void Connection::openFileQuietly()
{
    closeDataBase();
    m_database = Database::open(dataBasePath());
}

bool Connection::openDataBase()
{
    closeDataBase();
    bool repairOffered = false;
    for (;;) {
        try {
            return openStep();
        } catch (const EngineError &error) {
            Messages::beep();
            const int number = error.number();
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
                if (answer != Msg::Ok)
                    return false;
                repairOffered = true;
                if (!repairDataBase()) {
                    m_repairFailed = true;
                    return false;
                }
                continue;
            }
            reportOpenFailure(number, error.description());
            return false;
        }
    }
}

void Connection::reportOpenFailure(int number, const QString &description)
{
    const QString br = Msg::lineBreak();
    QString text;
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
    Messages::show(text, Msg::OkOnly | Msg::Critical, kTitle, 1011);
}

bool Connection::repairDataBase()
{
    try {
        WaitCursor wait;
        letEventsRun();
        FileMaintenance::repairDatabase(dataBasePath(), DeliveredSchema::script());
        m_repairProgress = 50;
        letEventsRun();
        compactDataBase();
        m_repairProgress = 100;
        letEventsRun();
        return true;
    } catch (const EngineError &error) {
        Messages::beep();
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
    const QString temp = ProgramDirectory::dataFile(QStringLiteral("MVCOMPACT_TEMP.tmp"));
    const QString previous = ProgramDirectory::dataFile(QStringLiteral("Memvora (before compacting).mdb"));
    try {
        WaitCursor wait;
        QFile::remove(temp);
        // Held from the compaction to the rename, so no program writes to the old file in between.
        FileLock exclusive(dataBase, FileLock::Mode::Exclusive);
        FileMaintenance::compactDatabase(dataBase, temp);
        // The previous file keeps a second name while the compacted one takes the data
        // base's name in one step; only then does it go to the trash.
        keepAside(dataBase, previous);
        replaceFile(temp, dataBase);
        if (!FileCommands::recycleFile(previous))
            QFile::remove(previous);
        return true;
    } catch (const EngineError &error) {
        QFile::remove(temp);
        ErrorReport::show(error, QStringLiteral("Compact Database Error"), Msg::Exclamation);
        return false;
    }
}

void Connection::closeDataBase()
{
    closeStandingRecordsets();
    if (m_database)
        m_database->close();
    m_database.reset();
}

void Connection::openStandingRecordsets()
{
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
bool &trashRefuses()
{
    static bool refuses = false;
    return refuses;
}
} // namespace

void setTrashRefusesForTest(bool refuses) { trashRefuses() = refuses; }

bool recycleFile(const QString &path)
{
    WaitCursor wait;
    if (trashRefuses())
        return false;
    return QFile::moveToTrash(path);
}

bool copyFile(const QString &source, const QString &destination, const std::function<void(int)> &progress)
{
    WaitCursor wait;
    const QString target = QFileInfo(destination).absoluteFilePath();
    const QString from = QFileInfo(source).absoluteFilePath();
    if (from == target)
        return false;
    try {
        if (from == QFileInfo(Connection::instance().dataBasePath()).absoluteFilePath()) {
            FileMaintenance::backupDatabase(from, target);
            return true;
        }
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        const QString temp = target + QStringLiteral(".partial");
        QFile out(temp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        makePrivate(temp);
        const qint64 total = in.size();
        qint64 done = 0;
        QByteArray chunk;
        while (!(chunk = in.read(1 << 20)).isEmpty()) {
            if (out.write(chunk) != chunk.size()) {
                out.close();
                QFile::remove(temp);
                return false;
            }
            done += chunk.size();
            if (progress)
                progress(int(done * 100 / std::max<qint64>(total, 1)));
        }
        out.close();
        if (in.error() != QFile::NoError || out.error() != QFile::NoError) {
            QFile::remove(temp);
            return false;
        }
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
