// The maintenance window as the programs bring it up: Memvora's start-up after a failed repair,
// its option 7, and the Utilities program as the user starts it, one copy at a time.

#include "core/BackupFiles.h"
#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramHost.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/SingleInstance.h"
#include "core/Sound.h"
#include "core/engine/Clock.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "mainmenu/FrmMainMenu.h"
#include "mainmenu/MemvoraStartup.h"
#include "maintenance/FrmUtilities.h"
#include "maintenance/UtilitiesStartup.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/SqliteFiles.h"
#include "tests/support/TestProgramDir.h"
#include "ui/CommonDialogs.h"
#include "ui/WindowCatalog.h"

#include <QAction>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace mv;
using MessageChecks::texts;

namespace {

// Reads the first names from the data base file at `file` in NameID order and joins them with
// commas. The rows written by prepareData("Ann,Rahul") read back as "Ann,Rahul", and an empty
// table reads as an empty string. It opens its own Database rather than going through Connection.
QString people(const QString &file)
{
    auto db = Database::open(file);
    auto rs = db->openRecordset(QStringLiteral("SELECT FirstName FROM TblNameAddress ORDER BY NameID"),
                                RecordsetType::Snapshot);
    QStringList names;
    for (const Bookmark b : rs->bookmarks())
        names << rs->rowAt(b).value(0).toString();
    return names.join(QLatin1Char(','));
}

// Runs `act` on the maintenance window once it shows (modally, inside whatever opened it).
void whenShown(std::function<void(FrmUtilities *)> act)
{
    // The window is shown modally inside the call that opens it, so test code after that call
    // cannot reach it while it shows, but a timer ticking every 5 ms inside that modal loop can.
    // The timer has no parent and queues its own deletion once it finds the window. It is stopped
    // before `act` runs, so `act` is called only once.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *w = qobject_cast<FrmUtilities *>(WindowCatalog::loaded(QStringLiteral("FrmUtilities")));
        // Null means the window has not been made yet, and a made but hidden window is not yet in
        // its modal loop; both cases wait for the next tick.
        if (!w || !w->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(w);
    });
    poll->start();
}

// Environment for the copies of the Utilities program started as child processes. The offscreen
// platform lets them make windows with no display. The logging rule turns on the maintenance
// category's info lines, which secondCopyRaisesTheFirstAndEnds reads from the first copy's
// standard error.
QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("memvora.maintenance.info=true"));
    return env;
}

} // namespace

// Each test function runs against a fresh program directory that is made in init and removed in
// cleanup.
class TestUtilitiesProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramDir> m_dir;

    // Writes a data base for a test: default settings with reminders and the tip wizard off, then
    // one TblNameAddress row per comma-separated name, with NameID counting from 1. For example,
    // "Ann,Rahul" gives rows 1 Ann and 2 Rahul, and empty parts are skipped. The data base is
    // closed again at the end, so the start-up under test opens it itself.
    void prepareData(const QString &names)
    {
        Connection &c = Connection::instance();
        QVERIFY(c.openDataBase());
        c.openStandingRecordsets();
        QVERIFY(Settings::createDefaults());
        Settings::setShowReminders(false);
        Settings::setShowTipWizard(false);
        int id = 1;
        for (const QString &name : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
            c.database()->execute(
                QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName) VALUES (%1, '%2')").arg(id++).arg(name),
                FailOnError);
        c.closeDataBase();
    }

    // Copies the built Utilities program into the test directory and makes it executable by its
    // owner. Any old copy is removed first because QFile::copy does not overwrite. An empty result
    // means the copy failed, which the caller checks.
    QString installUtilities()
    {
        const QString target = m_dir->file(QStringLiteral("Utilities"));
        QFile::remove(target);
        if (!QFile::copy(TestProgramDir::programBin() + QStringLiteral("/Utilities"), target))
            return {};
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return target;
    }

private Q_SLOTS:
    // Messages, sounds and common dialogs are put in test mode, where the tests queue answers and
    // read the shown messages back from a log. ProgramState is reset by assigning a
    // default-constructed one. The factory registered for "FrmUtilities" is what lets whenShown
    // find the window through WindowCatalog::loaded.
    void init()
    {
        Messages::setTestMode(true);
        Messages::clearLog();
        Sound::setTestMode(true);
        CommonDialogs::setTestMode(true);
        CommonDialogs::clear();
        ProgramState::instance() = ProgramState();
        m_dir = std::make_unique<TestProgramDir>();
        ProgramDirectory::set(m_dir->path());
        Clock::pin(QDate(2026, 12, 11));
        Connection::instance().setProgram(Connection::Program::Memvora);
        WindowCatalog::registerWindow(QStringLiteral("FrmUtilities"), [] { return new FrmUtilities; });
    }

    // Loaded windows are deleted and queued deletions, such as whenShown's timers, are run first.
    // The data base is then closed before its directory is removed.
    void cleanup()
    {
        for (QWidget *w : WindowCatalog::loadedWindows())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Connection::instance().closeDataBase();
        m_dir.reset();
    }

    // The data base is damaged beyond repair: start-up opens the maintenance window, and
    // restoring yesterday's backup there lets it go on to the main menu with yesterday's people.
    void startupAfterAFailedRepairRestoresYesterdaysBackup()
    {
        // The good data base with two people is backed up first. The file is then replaced by an
        // SQLite file holding only an unrelated table, which start-up cannot open as its data
        // base.
        prepareData(QStringLiteral("Ann,Rahul"));
        const QString backup = m_dir->file(QStringLiteral("MemvoraBak.mdb"));
        BackupFiles::backUp(m_dir->dataBase(), backup);
        // Today the file is no longer a data base of Memvora's at all.
        QVERIFY(QFile::remove(m_dir->dataBase()));
        QCOMPARE(SqliteFiles::run(m_dir->dataBase(), QStringLiteral("CREATE TABLE photos (id, path)")), QString());

        // This answer is taken by the repair question, and the queued file name answers the file
        // dialog that restoreDataBase opens to choose the backup.
        Messages::queueAnswer(Msg::Ok); // yes, attempt the repair
        CommonDialogs::queueFileName(backup);
        bool windowShown = false;
        whenShown([&windowShown](FrmUtilities *w) {
            windowShown = true;
            // The maintenance window must have the data base closed while it shows.
            QVERIFY(!Connection::instance().isOpen());
            w->restoreDataBase();
            w->close();
        });
        // The QPointer becomes null if the main menu is deleted, so `main` is checked after run
        // returns.
        QPointer<FrmMainMenu> main = MemvoraStartup::run();
        QVERIFY(windowShown);
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QStringList shown = texts(Messages::log());
        // Three messages in order: the failed open, the advice to restore from backup, and the
        // restore's success.
        QCOMPARE(shown.size(), 3);
        QVERIFY(shown[0].startsWith(QStringLiteral("Unable to open Database; it may be corrupt.")));
        QVERIFY(shown[1].endsWith(QStringLiteral("\rPlease restore from backup")));
        QCOMPARE(shown[2], QStringLiteral("Restored database successfully"));
        QVERIFY(!Connection::instance().repairFailed());
        QVERIFY(Connection::instance().isOpen());
        auto rs = Connection::instance().database()->openRecordset(
            QStringLiteral("SELECT FirstName FROM TblNameAddress ORDER BY NameID"), RecordsetType::Snapshot);
        QStringList names;
        for (const Bookmark b : rs->bookmarks())
            names << rs->rowAt(b).value(0).toString();
        QCOMPARE(names, (QStringList {QStringLiteral("Ann"), QStringLiteral("Rahul")}));
        // The recordset is released before the main menu is closed and deleted, and before cleanup
        // closes the data base.
        rs.reset();
        main->close();
        delete main;
    }

    // Closing the window without restoring anything leaves the flag set, and the program ends.
    void startupEndsWhenNothingWasRestored()
    {
        prepareData(QStringLiteral("Ann"));
        QVERIFY(QFile::remove(m_dir->dataBase()));
        QCOMPARE(SqliteFiles::run(m_dir->dataBase(), QStringLiteral("CREATE TABLE photos (id, path)")), QString());
        // The first answer takes the repair question, as in the test above. The Cancel answers
        // that question again when the window closes with nothing restored.
        Messages::queueAnswer(Msg::Ok);
        Messages::queueAnswer(Msg::Cancel); // the repair question again, on closing
        bool windowShown = false;
        // Stands in for the program's ending: endAtOnce records its code instead of leaving the
        // test process, and -1 means it was never called.
        struct Host : ProgramHost {
            void exitProgram() override {}
            void showAbout() override {}
            void endAtOnce(int code) override { ended = code; }
            int ended = -1;
        } host;
        ProgramHost::set(&host);
        whenShown([&windowShown](FrmUtilities *w) {
            windowShown = true;
            w->close();
        });
        QPointer<FrmMainMenu> main = MemvoraStartup::run();
        // The host is unset before it goes out of scope at the end of the test.
        ProgramHost::set(nullptr);
        QVERIFY(windowShown);
        // No main menu was made, and the program is ended with code 1 after the last message about
        // the failed open.
        QVERIFY(!main);
        QCOMPARE(texts(Messages::log()).last(), QStringLiteral("Error opening database. Exiting application"));
        QCOMPARE(host.ended, 1);
    }

    // Option 7 closes the data base for the window and gets it back when the window closes.
    void optionSevenClosesAndReopensTheDataBase()
    {
        prepareData(QStringLiteral("Ann"));
        QPointer<FrmMainMenu> main = MemvoraStartup::run();
        QVERIFY(main);
        bool freeWhileShown = false;
        whenShown([&freeWhileShown](FrmUtilities *w) {
            freeWhileShown = !Connection::instance().isOpen() && ProgramState::instance().toDoReminders == nullptr;
            // Queued here, after the window shows, so this Ok answers compactDataBase's question;
            // the log then holds that question and the success message.
            Messages::queueAnswer(Msg::Ok);
            w->compactDataBase();
            w->close();
        });
        main->runOption(7);
        QVERIFY(freeWhileShown);
        QCOMPARE(texts(Messages::log()).size(), 2); // the question, then the success
        QCOMPARE(texts(Messages::log()).last(), QStringLiteral("Compacted database successfully"));
        QVERIFY(Connection::instance().isOpen());
        // After the window closes, the data base is open again and its settings read back with the
        // tip wizard still off, as prepareData stored them.
        QVERIFY(Connection::instance().settings());
        QVERIFY(Settings::showTipWizard() == false);
        main->close();
        delete main;
    }

    // Exit in the maintenance window is the main window's Exit: the window closes (giving the
    // data base back first), then the program ends.
    void exitFromTheWindowEndsMemvora()
    {
        prepareData(QStringLiteral("Ann"));
        // Exit on the maintenance window reaches the host's exitProgram, which here closes the
        // main menu if it still exists.
        struct Host : ProgramHost {
            void exitProgram() override
            {
                if (main)
                    main->close();
            }
            void showAbout() override {}
            QPointer<FrmMainMenu> main;
        } host;
        ProgramHost::set(&host);
        QPointer<FrmMainMenu> main = MemvoraStartup::run();
        QVERIFY(main);
        // Set only after run, because the main menu does not exist before it.
        host.main = main;
        bool exited = false;
        whenShown([&exited](FrmUtilities *w) {
            w->findChild<QAction *>(QStringLiteral("mnuFileExit"))->trigger();
            // Read right after the trigger, so the window must already be hidden when Exit
            // returns.
            exited = !w->isVisible();
        });
        main->runOption(7);
        ProgramHost::set(nullptr);
        QVERIFY(exited);
        QVERIFY(!main || !main->isVisible());
        // Nothing at all is shown on the way out.
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY(!Connection::instance().isOpen()); // closed by the ending, after the window gave it back
        // Queued deletions run before `main` is deleted; `main` may already be null, and deleting
        // a null pointer does nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete main;
    }

    // Two copies at once: the second brings the first one's window up and ends.
    void secondCopyRaisesTheFirstAndEnds()
    {
        prepareData(QStringLiteral("Ann"));
        const QString program = installUtilities();
        QVERIFY(!program.isEmpty());
        // The same name and directory give the socket path the first copy listens on. Its
        // appearing on disk shows that this copy is up.
        const QString socket = SingleInstance(QStringLiteral("Memvora Utilities"), m_dir->path()).socketPath();
        QProcess first;
        first.setProcessEnvironment(programEnvironment());
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 20000);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        second.setProcessEnvironment(programEnvironment());
        second.start(program, {});
        // The second copy ends on its own with code 0, while the first keeps running.
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QString firstLog;
        // Standard error is added to firstLog on every try, because each read drains what it
        // returned and the line may arrive in pieces over several tries.
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += QString::fromLocal8Bit(first.readAllStandardError()))
                                     .contains(QStringLiteral("brought the maintenance window to the front")),
                                 10000);
        // The first copy holds no connection while its window shows: the file is free.
        QVERIFY(Database::open(m_dir->dataBase()));
        // The first copy is ended from outside, and the data base must still hold the one person
        // written before either copy started.
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(people(m_dir->dataBase()), QStringLiteral("Ann"));
    }
};

// QTEST_MAIN builds the application object and runs each private slot as a test, with init before
// and cleanup after each one.
QTEST_MAIN(TestUtilitiesProgram)
#include "tst_utilitiesprogram.moc"
