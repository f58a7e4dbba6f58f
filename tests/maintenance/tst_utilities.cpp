// The maintenance window on a real copy of the delivered data base: each operation's main path
// with the rows compared before and after, the bad input a user can choose, and the window's
// opening and closing in both programs.

#include "core/BackupFiles.h"
#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramHost.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/engine/Clock.h"
#include "core/engine/Database.h"
#include "core/engine/FileCheck.h"
#include "core/engine/Recordset.h"
#include "maintenance/FrmUtilities.h"
#include "maintenance/UtilitiesStartup.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/SqliteFiles.h"
#include "tests/support/TestProgramDir.h"
#include "ui/CommonDialogs.h"
#include "ui/WindowCatalog.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace mv;
using MessageChecks::texts;

namespace {

// Rows are ordered by NameID, so two files with the same rows give the same text in rows().
const QString kPeople =
    QStringLiteral("SELECT NameID, FirstName, LastName, HomePhone FROM TblNameAddress ORDER BY NameID");
// This sentence ends every restore refusal's expected text.
const QString kUnchanged = QStringLiteral("The current database has not been changed.");

// Records the window's calls to the host instead of ending the test process. init resets both
// counters before each test.
struct EndingHost : ProgramHost {
    void exitProgram() override { ++exits; }
    void showAbout() override {}
    void endAtOnce(int exitCode) override { ended = exitCode; }
    // -1 means endAtOnce was not called; otherwise it holds the last exit code passed in.
    int ended = -1;
    int exits = 0;
};

// Rows as the file holds them, one line per row, read on a connection of their own.
QString rows(const QString &file, const QString &statement = kPeople)
{
    // The file is opened on a connection of its own, so what is read does not depend on the
    // Connection singleton being open. Each row's fields are joined with '|' and rows with
    // newlines, so two files compare equal only when they hold the same rows in the same order.
    auto db = Database::open(file);
    auto rs = db->openRecordset(statement, RecordsetType::Snapshot);
    QStringList lines;
    for (const Bookmark b : rs->bookmarks()) {
        QStringList fields;
        // A null field comes out as an empty string through QVariant::toString.
        for (const QVariant &value : rs->rowAt(b))
            fields << value.toString();
        lines << fields.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

// Runs one statement on its own connection with FailOnError, so a test can change a file while the
// window's connection is closed.
void runOn(const QString &file, const QString &statement)
{
    auto db = Database::open(file);
    db->execute(statement, FailOnError);
}

// Some 600 KiB of people called Filler, so that a file takes many pages.
void fillUpFile(const QString &file)
{
    // 3000 rows, each with a note of hex(randomblob(100)), which is 200 characters. That makes
    // about 3000 × 200 = 600,000 characters of notes.
    runOn(file,
          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                         "INSERT INTO TblNameAddress (FirstName, Notes) SELECT 'Filler', hex(randomblob(100)) FROM n"));
}

// Returns bare file names, hidden ones included, from the folder and all its subfolders. The list
// is sorted, so comparisons with expected lists do not depend on directory order.
QStringList filesIn(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QFileInfo(it.next()).fileName();
    names.sort();
    return names;
}

// Checks the effective user id; tests that rely on permissions to stop a read or write skip
// themselves when it is 0.
bool isRoot() { return ::geteuid() == 0; }

// Masks the mode to the permission bits, so 0600 can be compared whatever the file type; returns
// -1 when stat fails.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Writes beyond `bytes` fail for this process as they would on a full disk.
class FileSizeLimit {
public:
    // Saves the old limit and the old SIGXFSZ handler first, so the destructor can put both back.
    // Ignoring the signal makes a write past the limit fail with an error instead of killing the
    // test process. Only the soft limit is lowered; the hard limit stays, which lets the
    // destructor raise the soft limit again.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit and the handler when the scope ends, so code after the block writes
    // normally.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_previous {};
    void (*m_handler)(int) = nullptr;
};

} // namespace

// Each test starts from init with a new program folder, a pinned date, default settings, two
// people and the data base closed. The window is then built through window() and driven by queued
// dialog answers and file names.
class TestUtilities : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramDir> m_dir;
    // Owned here so that window() can replace it and cleanup can destroy it before the data base
    // is closed.
    std::unique_ptr<FrmUtilities> m_window;
    EndingHost m_host;

    QString db() const { return m_dir->dataBase(); }
    void fillUp() const { fillUpFile(db()); }

    // The window as the main program shows it: the data base closed.
    FrmUtilities *window(FrmUtilities::Host host = FrmUtilities::Host::MainProgram)
    {
        // The connection is closed before the window is built. Assigning the new window destroys
        // any window made earlier in the same test.
        Connection::instance().closeDataBase();
        m_window = std::make_unique<FrmUtilities>(host);
        return m_window.get();
    }

    // Returns an empty ShownMessage when nothing was shown, so checks on last() do not index an
    // empty log.
    static ShownMessage last() { return Messages::log().isEmpty() ? ShownMessage() : Messages::log().constLast(); }

    // A backup of the data base as it is now, made through the window's own routine.
    QString backupNow(const QString &name)
    {
        // Makes the backup through BackupFiles directly, with no file dialog and no answer queued.
        const QString path = m_dir->file(name);
        BackupFiles::backUp(db(), path);
        return path;
    }

private Q_SLOTS:
    // Test modes are switched on before anything can show a message, a dialog or a sound. The host
    // is set and its counters reset, and the program directory is set before openDataBase so the
    // new folder's file is the one opened.
    void init()
    {
        Messages::setTestMode(true);
        Messages::clearLog();
        Sound::setTestMode(true);
        CommonDialogs::setTestMode(true);
        CommonDialogs::clear();
        FileCommands::setTrashRefusesForTest(false);
        ProgramState::instance() = ProgramState();
        ProgramHost::set(&m_host);
        m_host.ended = -1;
        m_host.exits = 0;
        m_dir = std::make_unique<TestProgramDir>();
        ProgramDirectory::set(m_dir->path());
        Clock::pin(QDate(2026, 12, 11));
        Connection &c = Connection::instance();
        c.setProgram(Connection::Program::Memvora);
        QVERIFY(c.openDataBase());
        c.openStandingRecordsets();
        QVERIFY(Settings::createDefaults());
        // The doubled quote in O'Brien is SQL escaping, giving the row an apostrophe that every
        // copy, backup and restore must carry over.
        c.database()->execute(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName, LastName, HomePhone) "
                                             "VALUES (1, 'Ann', 'O''Brien', '555-0101'), (2, 'Rahul', 'Mehta', "
                                             "'555-0188')"),
                              FailOnError);
        // The data base is closed and the log cleared, so every test starts with no connection and
        // no messages.
        c.closeDataBase();
        Messages::clearLog();
    }

    // The window goes first, while the connection and host it may use still exist. The folder is
    // removed last, after everything that may hold its files.
    void cleanup()
    {
        m_window.reset();
        Connection::instance().closeDataBase();
        ProgramHost::set(nullptr);
        FileCommands::setTrashRefusesForTest(false);
        m_dir.reset();
    }

    // ---- the window ---------------------------------------------------------------------

    void windowAsDesigned()
    {
        // The expected texts, the toolbar order and the progress bar and timer settings are the
        // window as built, before any operation runs.
        FrmUtilities *w = window();
        QCOMPARE(w->windowTitle(), QStringLiteral("Utilities"));
        QCOMPARE(w->findChild<QWidget *>(QStringLiteral("FrameOptions"))->property("title").toString(),
                 QStringLiteral("Select from the following options"));
        const QList<std::pair<const char *, const char *>> labels = {
            {"lblBackup", "Backup database"},
            {"lblBackupSystemBD", "Backup system database"},
            {"lblRestore", "Restore database from Backups"},
            {"lblCompact", "Compact database"},
            {"lblRepairCompact", "Repair and Compact database"}};
        for (const auto &[name, text] : labels)
            QCOMPARE(w->findChild<QLabel *>(QLatin1String(name))->text(), QLatin1String(text));
        QStringList keys, tips;
        // Separators are skipped, so the lists hold only real toolbar actions in their order.
        for (QAction *a : w->toolbar()->actions())
            if (!a->isSeparator()) {
                keys << a->objectName();
                tips << a->toolTip();
            }
        QCOMPARE(keys, (QStringList {"RepairCompact", "Compact", "Backup", "Restore", "Close", "Help"}));
        QCOMPARE(tips,
                 (QStringList {"Repair and Compact database", "Compact database", "Backup database",
                               "Restore from backups", "Close", "Help"}));
        // The bar runs from 0 to 100, and it and its 25 ms timer are idle until an operation
        // starts.
        QCOMPARE(w->progressBar()->minimum(), 0);
        QCOMPARE(w->progressBar()->maximum(), 100);
        QVERIFY(w->progressBar()->isHidden());
        QCOMPARE(w->progressTimer()->interval(), 25);
        QVERIFY(!w->progressTimer()->isActive());
        QVERIFY(w->findChild<QAction *>(QStringLiteral("mnuHelpAbout"))->text() == QStringLiteral("About Memvora..."));
    }

    // Every operation from its button, its label, its menu item and its tool runs the one
    // handler: here each ends at its first question (a cancelled dialog, or Cancel).
    void eachOperationFromEveryPlace_data()
    {
        // Makes a row for each operation from each place: button, label, menu and toolbar.
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("name");
        // Backups and restore open a file dialog first; compact and repair ask an OK/Cancel
        // question first, shown here by an empty title.
        QTest::addColumn<QString>("dialog"); // the file dialog's title, or empty for the question
        const QList<std::tuple<const char *, const char *, const char *, const char *, const char *>> operations = {
            {"CmdBackup", "lblBackup", "mnuToolsBackup", "Backup", "Backup database"},
            {"CmdBackupSystemDB", "lblBackupSystemBD", "mnuToolsBackupSysDB", nullptr, "Backup system database"},
            {"CmdRestore", "lblRestore", "mnuToolsRestore", "Restore", "Restore database from Backups"},
            {"CmdCompact", "lblCompact", "mnuToolsCompact", "Compact", ""},
            {"cmdRepairCompact", "lblRepairCompact", "mnuToolsRepairCompact", "RepairCompact", ""}};
        for (const auto &[button, label, menu, tool, dialog] : operations) {
            QTest::addRow("%s button", button) << "button" << button << dialog;
            QTest::addRow("%s label", label) << "label" << label << dialog;
            QTest::addRow("%s menu", menu) << "menu" << menu << dialog;
            // The system data base backup has no toolbar key, so it gets no tool row.
            if (tool)
                QTest::addRow("%s tool", tool) << "tool" << tool << dialog;
        }
    }

    // Cancel and an empty file name are both queued, so whichever the operation asks first ends
    // it. The checks then show which one was asked, and the data base bytes show that nothing was
    // written.
    void eachOperationFromEveryPlace()
    {
        QFETCH(QString, place);
        QFETCH(QString, name);
        QFETCH(QString, dialog);
        FrmUtilities *w = window();
        w->show();
        const QByteArray before = SqliteFiles::bytes(db());
        // Queued before the click, because the question is asked inside the handler that the click
        // runs.
        Messages::queueAnswer(Msg::Cancel);
        CommonDialogs::queueFileName(QString());
        if (place == QLatin1String("button"))
            w->findChild<QPushButton *>(name)->click();
        else if (place == QLatin1String("label"))
            QTest::mouseClick(w->findChild<QLabel *>(name), Qt::LeftButton);
        else if (place == QLatin1String("menu"))
            w->findChild<QAction *>(name)->trigger();
        else
            w->runToolbarKey(name);
        // For compact and repair, no file dialog should show and the one message should be the
        // confirmation question.
        if (dialog.isEmpty()) {
            QCOMPARE(CommonDialogs::shown(), QStringList());
            QCOMPARE(Messages::log().size(), 1);
            QVERIFY(Messages::log().first().text.startsWith(QStringLiteral("This process will now ")));
        } else {
            QCOMPARE(CommonDialogs::shown(), QStringList {dialog});
            QCOMPARE(Messages::log().size(), 0);
        }
        QCOMPARE(SqliteFiles::bytes(db()), before);
    }

    // No file names are queued, so each dialog returns with nothing chosen. What is checked is
    // what each dialog offered.
    void fileDialogsOfferFiltersAndProposedNames()
    {
        FrmUtilities *w = window();
        w->backUpDataBase();
        w->backUpSystemDataBase();
        w->restoreDataBase();
        const QList<CommonDialogs::ShownFileDialog> shown = CommonDialogs::shownFileDialogs();
        QCOMPARE(shown.size(), 3);
        const QString folder = ProgramDirectory::dataFolder();
        // The backup and restore dialogs both propose MemvoraBak.mdb in the data folder; only the
        // two backup dialogs are save dialogs.
        QCOMPARE(shown[0].proposed, folder + QStringLiteral("/MemvoraBak.mdb"));
        QCOMPARE(shown[0].filter, QStringLiteral("All Files (*.*);;Databases (*.mdb);;Backup files (*.bak)"));
        QCOMPARE(shown[0].selectedFilter, QStringLiteral("Databases (*.mdb)"));
        QVERIFY(shown[0].save);
        QCOMPARE(shown[1].proposed, folder + QStringLiteral("/MVSystemBak.mdw"));
        QCOMPARE(shown[1].filter,
                 QStringLiteral("All Files (*.*);;Database system files (*.mdw);;Backup files (*.bak)"));
        QCOMPARE(shown[1].selectedFilter, QStringLiteral("Database system files (*.mdw)"));
        QCOMPARE(shown[2].proposed, folder + QStringLiteral("/MemvoraBak.mdb"));
        QVERIFY(!shown[2].save);
        QCOMPARE(Messages::log().size(), 0); // cancelled: nothing said
    }

    // ---- backups --------------------------------------------------------------------------

    void backupMainPath_data()
    {
        // One row backs up the data base and the other backs up the system data base.
        QTest::addColumn<bool>("system");
        QTest::newRow("data base") << false;
        QTest::newRow("system data base") << true;
    }

    // The proposed name is chosen in the dialog, and the success message must be OK-only with an
    // information icon and a beep. The backup file must be readable by its owner only.
    void backupMainPath()
    {
        QFETCH(bool, system);
        FrmUtilities *w = window();
        const QString target = system ? FrmUtilities::proposedSystemBackup() : FrmUtilities::proposedBackup();
        CommonDialogs::queueFileName(target);
        system ? w->backUpSystemDataBase() : w->backUpDataBase();
        QCOMPARE(texts(Messages::log()),
                 QStringList {system ? QStringLiteral("Backed up system database successfully")
                                     : QStringLiteral("Backed up database successfully")});
        MessageChecks::verify(last(), last().text, Msg::OkOnly, Msg::Information, QStringLiteral("Memvora"));
        QVERIFY(Messages::beeps() > 0);
        QCOMPARE(modeOf(target), 0600);
        // The system backup is checked by its application id mark, because it is the work group
        // file and holds no people rows.
        if (system)
            QCOMPARE(SqliteFiles::marks(target).applicationId, qint64(FileCheck::kWorkgroupMark));
        else
            QCOMPARE(rows(target), rows(db()));
        // No temporary file with a .partial suffix may stay beside the finished backup.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".partial")));
    }

    // A backup is made through the engine, so it is whole while another program writes.
    void backupWhileAnotherProgramHoldsTheDataBase()
    {
        // A second connection adds Chen before the backup and stays open during it. The backup
        // must still match the data base row for row, Chen included.
        FrmUtilities *w = window();
        auto other = Database::open(db());
        other->execute(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName) VALUES (3, 'Chen')"),
                       FailOnError);
        CommonDialogs::queueFileName(FrmUtilities::proposedBackup());
        w->backUpDataBase();
        QCOMPARE(texts(Messages::log()), QStringList {QStringLiteral("Backed up database successfully")});
        // The other connection is closed before the files are read, so rows() sees what both
        // connections committed.
        other.reset();
        QCOMPARE(rows(FrmUtilities::proposedBackup()), rows(db()));
        QVERIFY(rows(db()).contains(QStringLiteral("Chen")));
    }

    // One row answers No and the other answers Yes to the overwrite question.
    void backupOntoAnExistingFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No keeps it") << int(Msg::No);
        QTest::newRow("Yes replaces it") << int(Msg::Yes);
    }

    // A file with plain text in it stands in the way of the backup. The first message must always
    // be the overwrite question: Yes/No, an exclamation icon, the second button as default, and
    // lines separated by \r.
    void backupOntoAnExistingFile()
    {
        QFETCH(int, answer);
        FrmUtilities *w = window();
        const QString target = FrmUtilities::proposedBackup();
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an older backup");
        }
        CommonDialogs::queueFileName(target);
        Messages::queueAnswer(answer);
        w->backUpDataBase();
        QVERIFY(!Messages::log().isEmpty());
        MessageChecks::verify(
            Messages::log().first(), target + QStringLiteral("\rThis file already exists\r\rOverwrite existing file?"),
            Msg::YesNo, Msg::Exclamation, QStringLiteral("Overwrite existing file"), Msg::DefaultButton2);
        // No leaves the old bytes and shows no further message; Yes ends with the success message
        // and a real backup.
        if (answer == Msg::No) {
            QCOMPARE(Messages::log().size(), 1);
            QCOMPARE(SqliteFiles::bytes(target), QByteArray("an older backup"));
        } else {
            QCOMPARE(texts(Messages::log()).last(), QStringLiteral("Backed up database successfully"));
            QCOMPARE(rows(target), rows(db()));
        }
    }

    // The targets are relative to the program folder.
    void backupRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::newRow("onto the data base") << "Memvora.mdb"
                                            << "Cannot copy to the same file";
        // The path ./sub/../Memvora.mdb resolves to the data base, so the refusal must compare
        // resolved paths and not strings.
        QTest::newRow("onto the data base, spelt differently") << "./sub/../Memvora.mdb"
                                                               << "Cannot copy to the same file";
        QTest::newRow("onto the work group file") << "MVSYSTEM.MDW"
                                                  << "Cannot copy over a file Memvora works from:\r%1";
    }

    // sub is created so that the dotted path resolves. Both the data base and the work group file
    // must keep their bytes.
    void backupRefused()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        QDir(m_dir->path()).mkdir(QStringLiteral("sub"));
        const QByteArray dataBefore = SqliteFiles::bytes(db());
        const QByteArray workgroupBefore = SqliteFiles::bytes(m_dir->workgroup());
        FrmUtilities *w = window();
        const QString path = m_dir->path() + QLatin1Char('/') + target;
        CommonDialogs::queueFileName(path);
        w->backUpDataBase();
        QCOMPARE(Messages::log().size(), 1);
        // Only the work group text has %1, and it is filled with the chosen path.
        MessageChecks::verify(last(), text.contains(QLatin1String("%1")) ? text.arg(path) : text, Msg::OkOnly,
                              Msg::Exclamation, QStringLiteral("Memvora"));
        QCOMPARE(SqliteFiles::bytes(db()), dataBefore);
        QCOMPARE(SqliteFiles::bytes(m_dir->workgroup()), workgroupBefore);
    }

    // The folder gets owner read and execute only, mode 0500, so the backup cannot be created in
    // it. The failure must come as an error 3051 message, and the folder must stay empty.
    void backupIntoAReadOnlyFolder()
    {
        if (isRoot())
            QSKIP("runs as root, whom a read-only folder does not stop; the full disk below covers the failed write");
        const QString folder = m_dir->file(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        FrmUtilities *w = window();
        CommonDialogs::queueFileName(folder + QStringLiteral("/MemvoraBak.mdb"));
        w->backUpDataBase();
        QCOMPARE(Messages::log().size(), 1);
        QVERIFY2(last().text.startsWith(QStringLiteral("Error: 3051 - ")), qPrintable(last().text));
        QCOMPARE(last().title, QStringLiteral("Backup Database Error"));
        QCOMPARE(last().icon, Msg::Exclamation);
        QCOMPARE(filesIn(folder), QStringList());
    }

    // A full disk: the failure is told, and no half backup lies under the chosen name.
    void backupOntoAFullDisk()
    {
        // The write limit is 20000 + 123 bytes, and the data base is first checked to be over
        // 20000. A whole copy therefore cannot fit.
        FrmUtilities *w = window();
        const QString target = FrmUtilities::proposedBackup();
        QVERIFY(QFileInfo(db()).size() > 20000);
        CommonDialogs::queueFileName(target);
        {
            // The limit lasts only for this block, so the checks after it run with normal limits.
            FileSizeLimit full(20000 + 123);
            w->backUpDataBase();
        }
        QCOMPARE(Messages::log().size(), 1);
        // A write stopped by the limit is reported as error 3183.
        QVERIFY2(last().text.startsWith(QStringLiteral("Error: 3183 - ")), qPrintable(last().text));
        QCOMPARE(last().title, QStringLiteral("Backup Database Error"));
        QCOMPARE(last().icon, Msg::Exclamation);
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".partial")));
    }

    // ---- restore --------------------------------------------------------------------------

    // Yesterday's backup comes back; today's file goes to the trash, whole.
    void restoreMainPath()
    {
        // A backup is taken, then the data base is changed so that "today" differs from
        // "yesterday". Restoring the backup must bring back yesterday's rows, with mode 0600 and
        // no leftover restoring file. Today's file must go to the trash whole, and the backup must
        // be left unchanged.
        const QString yesterday = rows(db());
        const QString backup = backupNow(QStringLiteral("MemvoraBak.mdb"));
        runOn(db(), QStringLiteral("DELETE FROM TblNameAddress WHERE NameID = 1"));
        runOn(db(), QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName) VALUES (7, 'Today')"));
        const QString today = rows(db());
        QVERIFY(today != yesterday);

        FrmUtilities *w = window();
        CommonDialogs::queueFileName(backup);
        w->restoreDataBase();
        QCOMPARE(texts(Messages::log()), QStringList {QStringLiteral("Restored database successfully")});
        MessageChecks::verify(last(), last().text, Msg::OkOnly, Msg::Information, QStringLiteral("Memvora"));
        QCOMPARE(rows(db()), yesterday);
        QCOMPARE(modeOf(db()), 0600);
        QVERIFY(!QFileInfo::exists(BackupFiles::restoringName(db())));
        // The replaced file is in the trash under its dated name, with today's rows.
        const QStringList trashed = filesIn(m_dir->trash() + QStringLiteral("/files"));
        QCOMPARE(trashed.size(), 1);
        // The replaced file's name in the trash begins with the data base's name and "(replaced ".
        QVERIFY2(trashed.first().startsWith(QStringLiteral("Memvora (replaced ")), qPrintable(trashed.first()));
        QCOMPARE(rows(m_dir->trash() + QStringLiteral("/files/") + trashed.first()), today);
        // And the backup itself is as it was.
        QCOMPARE(rows(backup), yesterday);
    }

    // Where there is no trash, the replaced file stays beside the data base under a dated name.
    void restoreWithoutATrashKeepsTheReplacedFileBeside()
    {
        // The trash is made to refuse, so the replaced file must stay in the program folder under
        // a dated name. The success message must add where it is kept, and that file must hold
        // today's rows.
        const QString backup = backupNow(QStringLiteral("MemvoraBak.mdb"));
        runOn(db(), QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName) VALUES (7, 'Today')"));
        const QString today = rows(db());
        FileCommands::setTrashRefusesForTest(true);
        FrmUtilities *w = window();
        CommonDialogs::queueFileName(backup);
        w->restoreDataBase();
        const QStringList kept = QDir(m_dir->path()).entryList({QStringLiteral("Memvora (replaced *).mdb")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(texts(Messages::log()),
                 QStringList {QStringLiteral("Restored database successfully\r\rThe database it replaced could not be "
                                             "moved to the trash and is kept as:\r")
                              + m_dir->file(kept.first())});
        QCOMPARE(rows(m_dir->file(kept.first())), today);
        QVERIFY(!rows(db()).contains(QStringLiteral("Today")));
    }

    // A user whose home has no .local yet: the trash is made where the desktop looks for it,
    // its folders the user's alone, and nothing is written in the current folder.
    void restoreMakesTheTrashOfAFreshHome()
    {
        // HOME points at an empty folder and XDG_DATA_HOME is unset, so the trash location must be
        // worked out from HOME. The working folder is an empty folder too, so any file written
        // relative to it would show up.
        const QString backup = backupNow(QStringLiteral("MemvoraBak.mdb"));
        runOn(db(), QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName) VALUES (7, 'Today')"));
        const QString today = rows(db());
        QTemporaryDir home;
        QTemporaryDir workingFolder;
        const QString previousFolder = QDir::currentPath();
        const QByteArray previousHome = qgetenv("HOME");
        const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_DATA_HOME");
        QDir::setCurrent(workingFolder.path());
        FrmUtilities *w = window();
        CommonDialogs::queueFileName(backup);
        w->restoreDataBase();
        // The folder and environment are put back before any check, because a failed QCOMPARE
        // returns from the test at once and would leave them changed for the next tests.
        QDir::setCurrent(previousFolder);
        qputenv("HOME", previousHome);
        qputenv("XDG_DATA_HOME", previousDataHome);

        QCOMPARE(texts(Messages::log()), QStringList {QStringLiteral("Restored database successfully")});
        // The trash must hold one file with today's rows and one entry in info. .local, Trash,
        // files and info must all have mode 0700, and the working folder must stay empty.
        const QString trash = home.path() + QStringLiteral("/.local/share/Trash");
        const QStringList trashed = filesIn(trash + QStringLiteral("/files"));
        QCOMPARE(trashed.size(), 1);
        QCOMPARE(rows(trash + QStringLiteral("/files/") + trashed.first()), today);
        QCOMPARE(filesIn(trash + QStringLiteral("/info")).size(), 1);
        for (const QString &folder : {home.path() + QStringLiteral("/.local"), trash, trash + QStringLiteral("/files"),
                                      trash + QStringLiteral("/info")})
            QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(QDir(workingFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // kind is either a keyword handled in restoreRefused or SQL statements, recognised by a space,
    // run on a fresh backup. In text, %1 is filled later with the chosen path.
    void restoreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text"); // %1 stands for the chosen path
        QTest::addColumn<QString>("title");
        const QString notOurs =
            QStringLiteral("The file you chose is not a Memvora database backup:\r%1\r\r") + kUnchanged;
        const QString damaged = QStringLiteral("This backup is damaged and cannot be restored:\r%1\r\r") + kUnchanged;
        const QString error = QStringLiteral("Restore Database Error");
        QTest::newRow("missing file") << "missing"
                                      << "Specified Backup File does not exist; Please specify again"
                                      << "Backup file missing";
        QTest::newRow("the data base itself") << "itself"
                                              << "Cannot copy to the same file"
                                              << "Memvora";
        QTest::newRow("garbage") << "garbage" << notOurs << error;
        QTest::newRow("empty file") << "empty" << notOurs << error;
        QTest::newRow("truncated backup") << "truncated" << damaged << error;
        QTest::newRow("foreign SQLite file") << "foreign" << notOurs << error;
        QTest::newRow("the work group file") << "workgroup" << notOurs << error;
        QTest::newRow("a folder") << "folder" << notOurs << error;
        QTest::newRow("no read permission")
            << "unreadable"
            << QStringLiteral("The backup file cannot be read:\r%1\r\rPlease check that it is a file you may read. ")
                + kUnchanged
            << error;
        // Each use below passes "%1" back as the first argument, so only %2 is filled here. For
        // example, the trigger row keeps %1 for the path and gets "a trigger Rewrite that ... does
        // not make" as its reason.
        const QString differs = QStringLiteral("The file you chose is not a Memvora database backup:\r%1\r\rIts "
                                               "tables differ from Memvora's: %2.\r\r")
            + kUnchanged;
        QTest::newRow("an extra trigger")
            << "CREATE TRIGGER Rewrite AFTER INSERT ON TblNameAddress BEGIN UPDATE TblNameAddress SET Notes = 'x'; END"
            << differs.arg(QStringLiteral("%1"), QStringLiteral("a trigger Rewrite that Memvora does not make"))
            << error;
        QTest::newRow("a view in place of a table")
            << "ALTER TABLE TblNameAddress RENAME TO Hidden; CREATE VIEW TblNameAddress AS SELECT * FROM Hidden"
            << differs.arg(QStringLiteral("%1"), QStringLiteral("a table Hidden that Memvora does not make")) << error;
        // Three tables are dropped, but the expected reason names only TblFormOptions.
        QTest::newRow("tables missing")
            << "DROP TABLE TblToDoList; DROP TABLE TblFormOptions; DROP TABLE TblSSgridOptions"
            << differs.arg(QStringLiteral("%1"), QStringLiteral("the table TblFormOptions is missing")) << error;
        QTest::newRow("an extra column") << "ALTER TABLE TblToDoList ADD COLUMN Extra TEXT"
                                         << differs.arg(
                                                QStringLiteral("%1"),
                                                QStringLiteral("the table TblToDoList is not made as Memvora makes it"))
                                         << error;
        QTest::newRow("a constraint taken away")
            << "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = replace(sql, 'NOT NULL', '') WHERE name = "
               "'TblNameAddress'"
            << differs.arg(QStringLiteral("%1"),
                           QStringLiteral("the table TblNameAddress is not made as Memvora makes it"))
            << error;
        QTest::newRow("an index that writes a file")
            << "CREATE INDEX Payload ON TblNameAddress (LastName)"
            << differs.arg(QStringLiteral("%1"), QStringLiteral("an index Payload that Memvora does not make"))
            << error;
        // Here %1 is the path, %2 the backup's version and %3 the highest version this build
        // reads; restoreRefused fills all three.
        QTest::newRow("newer schema")
            << "newer"
            << QStringLiteral("This backup was made by a newer version of Memvora (database version %2; this version "
                              "reads up to version %3) and cannot be restored here:\r%1\r\r")
                + kUnchanged
            << error;
    }

    // Each kind builds a bad source file, or points at an existing file, and the restore must
    // refuse it. The refusal must show one message with a beep and leave the data base, the work
    // group file and the trash as they were.
    void restoreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // The missing kind has no branch below, so chosen.mdb is never created.
        QString source = m_dir->file(QStringLiteral("chosen.mdb"));
        // Truncate makes an empty write give a zero-length file.
        const auto write = [&source](const QByteArray &bytes) {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        if (kind == QLatin1String("itself"))
            source = db();
        else if (kind == QLatin1String("garbage"))
            write(QByteArray(8192, 'x'));
        else if (kind == QLatin1String("empty"))
            write(QByteArray());
        else if (kind == QLatin1String("truncated")) {
            // The data base is filled first, so that half the backup still leaves a file of many
            // pages.
            fillUp();
            backupNow(QStringLiteral("whole.mdb"));
            const QByteArray whole = SqliteFiles::bytes(m_dir->file(QStringLiteral("whole.mdb")));
            write(whole.left(whole.size() / 2));
        } else if (kind == QLatin1String("foreign"))
            QCOMPARE(SqliteFiles::run(source,
                                      QStringLiteral("CREATE TABLE photos (id, path); INSERT INTO photos "
                                                     "VALUES (1, 'a.jpg')")),
                     QString());
        else if (kind == QLatin1String("workgroup"))
            source = m_dir->workgroup();
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(source));
        else if (kind == QLatin1String("unreadable")) {
            if (isRoot())
                QSKIP("runs as root, who may read any file");
            backupNow(QStringLiteral("chosen.mdb"));
            // Write-only permission leaves the file present but unreadable.
            QFile::setPermissions(source, QFile::WriteOwner);
        } else if (kind.contains(u' ')) { // statements that turn a backup into something else
            backupNow(QStringLiteral("chosen.mdb"));
            QCOMPARE(SqliteFiles::run(source, kind), QString());
        } else if (kind == QLatin1String("newer")) {
            backupNow(QStringLiteral("chosen.mdb"));
            // user_version is set one above the version this build reads.
            QCOMPARE(
                SqliteFiles::run(source, QStringLiteral("PRAGMA user_version=%1").arg(FileCheck::kDataBaseVersion + 1)),
                QString());
        }
        // The bytes are taken while the connection is closed, and compared after the restore.
        const QByteArray before = SqliteFiles::bytes(db());
        const QByteArray workgroupBefore = SqliteFiles::bytes(m_dir->workgroup());
        FrmUtilities *w = window();
        CommonDialogs::queueFileName(source);
        w->restoreDataBase();
        // After %1 becomes the path, the lowest placeholder left in the newer text is %2. The next
        // arg fills %2 with the backup's version (kDataBaseVersion + 1) and the one after fills %3
        // with kDataBaseVersion.
        QString expected = text.contains(QLatin1String("%1")) ? text.arg(source) : text;
        if (kind == QLatin1String("newer"))
            expected = expected.arg(FileCheck::kDataBaseVersion + 1).arg(FileCheck::kDataBaseVersion);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(last(), expected, Msg::OkOnly, Msg::Exclamation, title);
        QVERIFY(Messages::beeps() > 0);
        QCOMPARE(SqliteFiles::bytes(db()), before);
        QCOMPARE(SqliteFiles::bytes(m_dir->workgroup()), workgroupBefore);
        QVERIFY(!QFileInfo::exists(BackupFiles::restoringName(db())));
        QCOMPARE(filesIn(m_dir->trash()), QStringList());
    }

    // A copy that fails halfway leaves the data base exactly as it was.
    void restoreWhoseCopyFailsLeavesTheDataBase()
    {
        // The Filler rows are deleted after the backup, so the backup is large and the data base
        // differs from it.
        fillUp();
        const QString backup = backupNow(QStringLiteral("MemvoraBak.mdb"));
        runOn(db(), QStringLiteral("DELETE FROM TblNameAddress WHERE FirstName = 'Filler'"));
        const QByteArray before = SqliteFiles::bytes(db());
        const qint64 size = QFileInfo(backup).size();
        QVERIFY(size > 100000);
        FrmUtilities *w = window();
        CommonDialogs::queueFileName(backup);
        {
            // The limit is half the backup's size plus 123 bytes, so the copy stops partway. The
            // message must be error 3183, the data base bytes must stay the same, and neither a
            // restoring file nor a trash entry may remain.
            FileSizeLimit full(rlim_t(size / 2 + 123));
            w->restoreDataBase();
        }
        QCOMPARE(Messages::log().size(), 1);
        QVERIFY2(last().text.startsWith(QStringLiteral("Error: 3183 - ")), qPrintable(last().text));
        QCOMPARE(last().title, QStringLiteral("Restore Database Error"));
        QCOMPARE(SqliteFiles::bytes(db()), before);
        QVERIFY(!QFileInfo::exists(BackupFiles::restoringName(db())));
        QCOMPARE(filesIn(m_dir->trash()), QStringList());
    }

    // While another program holds the data base, restore and repair refuse with the
    // exclusive-use message of the program, and change nothing.
    void refusedWhileAnotherProgramHoldsTheDataBase_data()
    {
        // The program is carried as an int and cast back in the test. The expected message names
        // the programs other than the one set.
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("text");
        const QString memvora =
            QStringLiteral("Could not open database for exclusive use; Please make sure that you are "
                           "not currently running the Utilities program Or the Reminder program");
        const QString utilities = QStringLiteral("Could not open database for exclusive use; Please make sure that you "
                                                 "are not currently running Memvora Or the Reminder program");
        QTest::newRow("restore in Memvora") << int(Connection::Program::Memvora) << "restore" << memvora;
        QTest::newRow("restore in Utilities") << int(Connection::Program::Utilities) << "restore" << utilities;
        QTest::newRow("repair in Utilities") << int(Connection::Program::Utilities) << "repair" << utilities;
    }

    // A second connection stays open on the data base while restore or repair runs. The refusal
    // must be a critical OK-only message with no success message after it. The bytes must stay the
    // same, and the bar must end hidden at 0.
    void refusedWhileAnotherProgramHoldsTheDataBase()
    {
        QFETCH(int, program);
        QFETCH(QString, operation);
        QFETCH(QString, text);
        const QString backup = backupNow(QStringLiteral("MemvoraBak.mdb"));
        FrmUtilities *w = window();
        // The program is set after window(), and the refusal text depends on it.
        Connection::instance().setProgram(Connection::Program(program));
        auto other = Database::open(db()); // the Reminder program, say
        const QString heldRows = rows(db());
        const QByteArray before = SqliteFiles::bytes(db());
        if (operation == QLatin1String("restore")) {
            CommonDialogs::queueFileName(backup);
            w->restoreDataBase();
        } else {
            // Repair first asks for confirmation; OK lets it go on to try the data base.
            Messages::queueAnswer(Msg::Ok);
            w->repairAndCompact();
        }
        QVERIFY(!Messages::log().isEmpty());
        MessageChecks::verify(last(), text, Msg::OkOnly, Msg::Critical, QStringLiteral("Memvora"));
        QVERIFY(!texts(Messages::log()).contains(QStringLiteral("Restored database successfully")));
        QCOMPARE(SqliteFiles::bytes(db()), before);
        QVERIFY(!QFileInfo::exists(BackupFiles::restoringName(db())));
        QVERIFY(w->progressBar()->isHidden());
        QCOMPARE(w->progressBar()->value(), 0);
        // Closing the second connection afterwards shows that its view of the rows was never
        // changed.
        other.reset();
        QCOMPARE(rows(db()), heldRows);
    }

    // ---- compact and repair ---------------------------------------------------------------

    void compactAndRepair_data()
    {
        // Each operation runs once with OK and once with Cancel.
        QTest::addColumn<bool>("repair");
        QTest::addColumn<int>("answer");
        QTest::newRow("compact") << false << int(Msg::Ok);
        QTest::newRow("compact cancelled") << false << int(Msg::Cancel);
        QTest::newRow("repair") << true << int(Msg::Ok);
        QTest::newRow("repair cancelled") << true << int(Msg::Cancel);
    }

    // The first message must always be the confirmation naming the operation. Cancel leaves the
    // bytes alone. OK gives a success message, keeps every row and removes MVCOMPACT_TEMP.tmp.
    // Either way, the bar ends hidden at 0, its timer stopped and the connection closed.
    void compactAndRepair()
    {
        QFETCH(bool, repair);
        QFETCH(int, answer);
        const QString before = rows(db());
        const QByteArray bytesBefore = SqliteFiles::bytes(db());
        FrmUtilities *w = window();
        Messages::queueAnswer(answer);
        bool barShownDuringWork = false;
        // A zero-delay timer fires only when the event loop runs. It records whether the bar was
        // visible at the first point where the operation let events through.
        QTimer::singleShot(0, w, [&] { barShownDuringWork = !w->progressBar()->isHidden(); });
        repair ? w->repairAndCompact() : w->compactDataBase();
        const QString what = repair ? QStringLiteral("Repair and Compact") : QStringLiteral("Compact");
        MessageChecks::verify(Messages::log().first(),
                              QStringLiteral("This process will now %1 the Memvora database. Please make sure you "
                                             "have backed up the database first. Click OK to continue or Cancel to "
                                             "exit")
                                  .arg(what),
                              Msg::OkCancel, Msg::Information, QStringLiteral("Memvora"));
        if (answer == Msg::Cancel) {
            QCOMPARE(Messages::log().size(), 1);
            QCOMPARE(SqliteFiles::bytes(db()), bytesBefore);
        } else {
            // mid(1) skips the question, leaving only the result message.
            QCOMPARE(texts(Messages::log()).mid(1),
                     QStringList {repair ? QStringLiteral("Repaired and compacted database successfully")
                                         : QStringLiteral("Compacted database successfully")});
            MessageChecks::verify(last(), last().text, Msg::OkOnly, Msg::Information, QStringLiteral("Memvora"));
            QVERIFY(barShownDuringWork);
            QCOMPARE(rows(db()), before);
            QVERIFY(!QFileInfo::exists(m_dir->file(QStringLiteral("MVCOMPACT_TEMP.tmp"))));
        }
        QVERIFY(w->progressBar()->isHidden());
        QCOMPARE(w->progress(), 0);
        QVERIFY(!w->progressTimer()->isActive());
        QVERIFY(!Connection::instance().isOpen());
    }

    // A program that does not know Memvora's lock file inserts rows, a connection each, as fast
    // as it can while the data base is compacted: every row it was told was committed is there
    // afterwards (its inserts wait, or fail, while the compact holds the file).
    void compactKeepsRowsAnOutsideWriterCommitted()
    {
        // A thread opens a new connection for each insert and counts only the inserts that return
        // SQLITE_OK, while the window compacts three times on the main thread.
        fillUp();
        const QByteArray path = QFile::encodeName(db());
        std::atomic<bool> stop {false};
        std::atomic<int> committed {0};
        std::thread writer([&] {
            for (int i = 0; !stop; ++i) {
                sqlite3 *outside = nullptr;
                if (sqlite3_open_v2(path.constData(), &outside, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                    const QByteArray insert = "INSERT INTO TblToDoList (EntryDate, Description, Completed) VALUES "
                                              "('2026-01-01', 'outside "
                        + QByteArray::number(i) + "', 0)";
                    if (sqlite3_exec(outside, insert.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                        ++committed;
                }
                // The handle is closed on every pass, including after a failed open, because
                // sqlite3_open_v2 can hand back a handle even when it fails.
                sqlite3_close_v2(outside);
            }
        });
        // Each round builds a new window. The 20 ms wait lets the writer insert between compacts.
        for (int round = 0; round < 3; ++round) {
            FrmUtilities *w = window();
            Messages::queueAnswer(Msg::Ok);
            w->compactDataBase();
            QTest::qWait(20);
        }
        stop = true;
        writer.join();
        // At least one insert must have been committed for the count check to mean anything.
        QVERIFY(committed > 0);
        QCOMPARE(rows(db(), QStringLiteral("SELECT count(*) FROM TblToDoList WHERE Description LIKE 'outside *'")),
                 QString::number(committed));
        // Some compacts may be refused while the writer holds the file, but at least one must
        // succeed.
        QVERIFY(texts(Messages::log()).count(QStringLiteral("Compacted database successfully")) >= 1);
    }

    // A third of the file's pages overwritten: the repair says what it saved of each kind of
    // row, out of how many, and where the damaged file is kept; never a plain success.
    void repairThatLostRowsSaysWhatItSaved()
    {
        // About 600 people are added with 300-character notes, each gets an occasion, and every
        // third NameID gets a to-do entry. This spreads the tables over many pages.
        runOn(db(),
              QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                             "INSERT INTO TblNameAddress (FirstName, LastName, Notes) SELECT 'P' || i, 'L' || i, "
                             "hex(randomblob(150)) FROM n"));
        runOn(db(),
              QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) SELECT NameID, "
                             "'1980-05-01', 'Birthday' FROM TblNameAddress"));
        runOn(db(),
              QStringLiteral("INSERT INTO TblToDoList (EntryDate, Description, Completed) SELECT '2026-01-01', "
                             "'Call ' || FirstName, 0 FROM TblNameAddress WHERE NameID % 3 = 0"));
        // Every third leaf page of the people and their occasions overwritten, as a failing disk
        // leaves them; the schema stays readable.
        const QStringList pages = rows(db(),
                                       QStringLiteral("SELECT group_concat(pageno) FROM (SELECT pageno FROM "
                                                      "dbstat WHERE name IN ('TblNameAddress', "
                                                      "'TblSpecOccDetails') AND pagetype = 'leaf' ORDER BY "
                                                      "pageno)"))
                                      .split(u',');
        // More than 30 leaf pages are needed, so that overwriting every third one loses rows in
        // both tables.
        QVERIFY(pages.size() > 30);
        {
            QFile file(db());
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Starting at index 1 and stepping by 3 overwrites every third leaf page. Pages are
            // numbered from 1, so page n starts at (n - 1) × 4096, and each is overwritten with
            // 4096 bytes of one fixed value.
            for (qsizetype i = 1; i < pages.size(); i += 3) {
                file.seek((pages[i].toLongLong() - 1) * 4096);
                file.write(QByteArray(4096, char(0xA5)));
            }
        }
        FrmUtilities *w = window();
        Messages::queueAnswer(Msg::Ok);
        w->repairAndCompact();

        const QStringList shown = texts(Messages::log());
        // Two messages: the confirmation, then the repair's report.
        QCOMPARE(shown.size(), 2);
        MessageChecks::verify(last(), last().text, Msg::OkOnly, Msg::Exclamation, QStringLiteral("Memvora"));
        const QStringList lines = last().text.split(u'\r');
        QCOMPARE(lines.value(0),
                 QStringLiteral("The database was damaged, and the repair could not recover all of it:"));
        const QList<std::pair<QString, QString>> kinds {
            {QStringLiteral("People"), QStringLiteral("TblNameAddress")},
            {QStringLiteral("Occasions"), QStringLiteral("TblSpecOccDetails")},
            {QStringLiteral("To-do entries"), QStringLiteral("TblToDoList")}};
        // In a line such as "People: 400 of 602 recovered", group 3 is 400, or none, and group 5
        // is 602. Group 5 is empty when everything was recovered.
        static const QRegularExpression line(QStringLiteral("^(.*): (all |)(none|\\d+)( of (\\d+))? recovered"));
        int lost = 0;
        for (int i = 0; i < kinds.size(); ++i) {
            const QRegularExpressionMatch m = line.match(lines.value(2 + i));
            QVERIFY2(m.hasMatch(), qPrintable(lines.value(2 + i)));
            QCOMPARE(m.captured(1), kinds[i].first);
            const QString count = rows(db(), QStringLiteral("SELECT count(*) FROM ") + kinds[i].second);
            // "none" counts as 0. The number reported must equal the rows now in the table.
            QCOMPARE(m.captured(3) == QLatin1String("none") ? QStringLiteral("0") : m.captured(3), count);
            // Only lines that give a total add to the loss; for the example line that would be 602
            // - 400 = 202.
            if (!m.captured(5).isEmpty())
                lost += m.captured(5).toInt() - count.toInt();
        }
        // At least one row must be reported lost, so that the report is a partial recovery and not
        // a plain success.
        QVERIFY2(lost > 0, qPrintable(last().text));
        QVERIFY(!last().text.contains(QStringLiteral("could not be read")));
        QCOMPARE(lines.value(6), QStringLiteral("The damaged database is kept as:"));
        // The kept file's name must start with the data base's name and "(damaged ", and it must
        // exist.
        QVERIFY2(QFileInfo(lines.value(7)).fileName().startsWith(QStringLiteral("Memvora (damaged ")),
                 qPrintable(lines.value(7)));
        QVERIFY(QFileInfo::exists(lines.value(7)));
    }

    // The bar creeps up by 10 while the engine works and stops at 90 until it returns.
    void progressStopsAtNinety()
    {
        // Calls advanceProgress eleven times, one more than needed to reach 100 if nothing held
        // the value back.
        FrmUtilities *w = window();
        QList<int> seen;
        for (int i = 0; i < 11; ++i) {
            w->advanceProgress();
            seen << w->progressBar()->value();
        }
        // The values go up by 10 and hold at 90 for the ninth, tenth and eleventh calls.
        QCOMPARE(seen, (QList<int> {10, 20, 30, 40, 50, 60, 70, 80, 90, 90, 90}));
    }

    // ---- closing ------------------------------------------------------------------------

    // In Memvora: the data base and the standing record sets come back, the repair-failed and
    // closing-all flags are cleared and the window's place is saved.
    void closingReopensTheDataBase()
    {
        // The repair-failed and closing-all flags are set before closing, to show that closing
        // clears them. The window is resized so there is a place to save.
        FrmUtilities *w = window();
        Connection::instance().setRepairFailed(true);
        ProgramState::instance().closingAll = true;
        w->show();
        w->resize(600, 450);
        w->close();
        Connection &c = Connection::instance();
        QVERIFY(c.isOpen());
        // All three standing record sets must be loaded again, not just the connection opened.
        QVERIFY(c.formOptions() && c.gridOptions() && c.settings());
        QVERIFY(!c.repairFailed());
        QVERIFY(!ProgramState::instance().closingAll);
        QCOMPARE(Messages::log().size(), 0);
        // The saved place is read from the file, which shows the window wrote its TblFormOptions
        // row when it closed.
        QVERIFY(rows(db(), QStringLiteral("SELECT FormName FROM TblFormOptions WHERE FormName = 'FrmUtilities'"))
                    .contains(QStringLiteral("FrmUtilities")));
    }

    // With the data base file removed, reopening it on close fails. The window must show the
    // error, end the program through the host with code 1 and leave the repair-failed flag set.
    void closingWithoutADataBaseEndsMemvora()
    {
        FrmUtilities *w = window();
        QVERIFY(QFile::remove(db()));
        Connection::instance().setRepairFailed(true);
        w->show();
        w->close();
        QVERIFY(!Messages::log().isEmpty());
        MessageChecks::verify(last(), QStringLiteral("Error opening database. Exiting application"), Msg::OkOnly,
                              Msg::Critical, QStringLiteral("ERROR"));
        QCOMPARE(m_host.ended, 1);
        QVERIFY(Connection::instance().repairFailed());
    }

    // Exit in the main program goes to the host. In the Utilities program it does not call the
    // host, leaving the count at 1, and the window is closed instead.
    void exitAndAboutGoToTheHost()
    {
        FrmUtilities *w = window();
        w->show();
        w->findChild<QAction *>(QStringLiteral("mnuFileExit"))->trigger();
        QCOMPARE(m_host.exits, 1);
        FrmUtilities *u = window(FrmUtilities::Host::UtilitiesProgram);
        u->show();
        u->findChild<QAction *>(QStringLiteral("mnuFileExit"))->trigger();
        QCOMPARE(m_host.exits, 1);
        QVERIFY(!u->isVisible());
    }

    // ---- the Utilities program's start-up --------------------------------------------------

    void utilitiesStartupClosesTheDataBase()
    {
        // run() hands the window over, and the unique_ptr owns it from then on. The start-up must
        // open the data base and close it again, showing no message.
        std::unique_ptr<FrmUtilities> w(UtilitiesStartup::run());
        QVERIFY(w);
        QVERIFY(UtilitiesStartup::dataBaseOpened());
        QCOMPARE(w->windowTitle(), QStringLiteral("Memvora Utilities"));
        QVERIFY(!Connection::instance().isOpen());
        QCOMPARE(Messages::log().size(), 0);
        // Compact works while the window shows: the program holds no connection.
        Messages::queueAnswer(Msg::Ok);
        // Compact succeeds here because the start-up left no connection open.
        w->compactDataBase();
        QCOMPARE(texts(Messages::log()).last(), QStringLiteral("Compacted database successfully"));
        w->show();
        w->close();
        // Closing reopens the data base long enough to save the window's place.
        QVERIFY(rows(db(), QStringLiteral("SELECT FormName FROM TblFormOptions WHERE FormName = 'FrmUtilities'"))
                    .contains(QStringLiteral("FrmUtilities")));
    }

    // Without its data base the program stays up; a backup restored there lets it save its place.
    void utilitiesWithoutADataBaseRestoresABackup()
    {
        // With the data base removed, the start-up still returns a window and shows one message
        // from the open routine. Restoring a backup through that window brings back the rows, and
        // closing it saves its place in the restored file.
        const QString people = rows(db());
        const QString backup = backupNow(QStringLiteral("MemvoraBak.mdb"));
        QVERIFY(QFile::remove(db()));
        std::unique_ptr<FrmUtilities> w(UtilitiesStartup::run());
        QVERIFY(w);
        QVERIFY(!UtilitiesStartup::dataBaseOpened());
        QCOMPARE(Messages::log().size(), 1); // the open routine's own message
        QCOMPARE(Messages::log().first().title, QStringLiteral("Memvora"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Memvora Utilities"));
        CommonDialogs::queueFileName(backup);
        w->restoreDataBase();
        QCOMPARE(texts(Messages::log()).last(), QStringLiteral("Restored database successfully"));
        w->show();
        w->close();
        QCOMPARE(rows(db()), people);
        QVERIFY(rows(db(), QStringLiteral("SELECT FormName FROM TblFormOptions WHERE FormName = 'FrmUtilities'"))
                    .contains(QStringLiteral("FrmUtilities")));
    }
};

// QTEST_MAIN creates a full application object, which the window and its widgets need.
QTEST_MAIN(TestUtilities)
#include "tst_utilities.moc"
