// The Memvora program's start-up, main menu and ending, on a real data base copy.

#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/engine/Clock.h"
#include "core/engine/Recordset.h"
#include "mainmenu/FrmMainMenu.h"
#include "mainmenu/MemvoraStartup.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestProgramDir.h"
#include "tests/support/UserHands.h"
#include "ui/CommonDialogs.h"
#include "ui/FrmTipWizard.h"
#include "ui/Help.h"
#include "ui/Printer.h"
#include "ui/WindowCatalog.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

using namespace mv;

namespace {

// A record window of the test's own that may hold unsaved changes the user wants to keep.
class KeepOpenWindow : public QWidget {
public:
    // Set by a test to play a record window whose user keeps the unsaved changes.
    bool refuse = false;
    // Refuses only while the program is closing all windows, and then sets closeRefused so the
    // program learns the close was turned down; any other close is accepted.
    void closeEvent(QCloseEvent *event) override
    {
        if (refuse && ProgramState::instance().closingAll) {
            ProgramState::instance().closeRefused = true;
            event->ignore();
            return;
        }
        event->accept();
    }
};

// Guarded: the program deletes the window when it unloads it (option 7 closes every window).
QPointer<KeepOpenWindow> g_editor;

// Registers the maker for the names window; each window made is also kept in g_editor so a test
// can reach it and set refuse.
void registerEditor()
{
    WindowCatalog::registerWindow(QStringLiteral("FrmNameAddress"), [] {
        auto *editor = new KeepOpenWindow;
        editor->setObjectName(QStringLiteral("FrmNameAddress"));
        auto *prefix = new QWidget(editor);
        prefix->setObjectName(QStringLiteral("CmbPrefix"));
        prefix->setFocusPolicy(Qt::StrongFocus);
        g_editor = editor;
        return editor;
    });
}

// Windows whose making fails, as a window that cannot be built throws while it loads. The
// makers make nothing while no failure is set, as if the program had no such window.
enum class Failure { None, Error, OutOfMemory };
// Read only when a maker runs, so a test can register the makers before start-up and choose the
// failure afterwards; cleanup sets it back to None.
Failure g_failure = Failure::None;

// The same maker is registered under every name given, so each of those windows fails the same
// way.
void registerFailingWindows(const QStringList &names)
{
    for (const QString &name : names)
        WindowCatalog::registerWindow(name, []() -> QWidget * {
            if (g_failure == Failure::Error)
                throw std::runtime_error("The window could not be built");
            if (g_failure == Failure::OutOfMemory)
                throw std::bad_alloc();
            // With no failure set, the maker returns nothing, the same as for a window the program
            // does not have.
            return nullptr;
        });
}

// The text the tests expect when the program reports the runtime_error thrown above: the number 0
// and the exception's message.
const QString kWindowFailure = QStringLiteral("Error: 0 - The window could not be built");

// Runs a statement on the program's own shared connection, so that connection must be open.
void runSql(const QString &statement) { Connection::instance().database()->execute(statement, FailOnError); }

using UserHands::whenModalOpens;

} // namespace

// Starts the real program on a fresh copy of the program directory for each test, with messages,
// sounds and common dialogs recorded instead of shown.
class TestMainMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramDir> m_dir;
    // Guarded, so cleanup sees null when the main window has already been deleted.
    QPointer<FrmMainMenu> m_main;

    // Returns null when start-up fails, as startupFailures expects.
    FrmMainMenu *start()
    {
        m_main = MemvoraStartup::run();
        return m_main;
    }

private Q_SLOTS:
    // Test modes make messages, sounds and common dialogs be recorded instead of shown, and
    // ProgramState goes back to its defaults, so nothing carries over from the test before.
    void init()
    {
        Messages::setTestMode(true);
        Messages::clearLog();
        Sound::setTestMode(true);
        Sound::clearPlayed();
        CommonDialogs::setTestMode(true);
        CommonDialogs::clear();
        ProgramState::instance() = ProgramState();
        m_dir = std::make_unique<TestProgramDir>();
        ProgramDirectory::set(m_dir->path());
        // The program plays its sounds from the program directory, so the sound files are copied
        // into the fresh one.
        for (const char *sound : {"timetogo.wav", "reminder.wav", "rusure.wav"})
            QFile::copy(TestProgramDir::programBin() + QLatin1Char('/') + QLatin1String(sound),
                        m_dir->file(QLatin1String(sound)));
        // A fixed today, so which occasions fall due does not depend on when the tests run.
        Clock::pin(QDate(2026, 12, 11));
    }

    // A window that refuses to close is told to accept, so closing the main window cannot be
    // turned down here.
    void cleanup()
    {
        if (m_main) {
            ProgramState::instance().closeRefused = false;
            if (g_editor)
                g_editor->refuse = false;
            m_main->close();
            delete m_main;
        }
        // Windows left loaded by a test are unloaded, then the deferred deletes they queued are
        // run now so none of them outlives this test.
        for (QWidget *w : WindowCatalog::loadedWindows())
            WindowCatalog::unload(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_editor = nullptr;
        g_failure = Failure::None;
        // The data base is closed before its directory is removed.
        Connection::instance().closeDataBase();
        m_dir.reset();
    }

    // A fresh data base has an empty settings table; start-up adds one row with the default
    // values, such as 5 for ReminderDays1.
    void startsOnAnEmptySettingsTableWithTheDefaults()
    {
        FrmMainMenu *main = start();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QCOMPARE(main->windowTitle(), QStringLiteral("Memvora"));
        QCOMPARE(Help::topic(main), 1000);
        QCOMPARE(Messages::log().size(), 0); // nothing is due, so nothing is said
        auto rows = Connection::instance().database()->openRecordset(QStringLiteral("TblPersonalInfo"),
                                                                     RecordsetType::Snapshot);
        QCOMPARE(rows->recordCount(), 1);
        QCOMPARE(rows->value(QStringLiteral("ReminderDays1")).toInt(), 5);
        // Start-up looks for due to-do entries, and with none due the reminder rows are closed
        // again.
        QVERIFY(!ProgramState::instance().toDoReminders); // nothing due: closed again
        QVERIFY(!ProgramState::instance().closingAll);
        QVERIFY(!ProgramState::instance().preloading);
        QVERIFY(ProgramState::instance().hint);

        const QStringList captions = {"Enter/View names & addresses",
                                      "Address Book",
                                      "Appointments/To Do List",
                                      "Today's Reminders",
                                      "Current Month Reminders",
                                      "Next Month Reminders",
                                      "Printouts",
                                      "Utilities",
                                      "View options",
                                      "Exit"};
        // The ten options are numbered 0 to 9, each with a button cmdOpt_i and a label lblOpt_i in
        // caption order.
        for (int i = 0; i < 10; ++i) {
            QVERIFY(main->findChild<QPushButton *>(QStringLiteral("cmdOpt_%1").arg(i)));
            QCOMPARE(main->findChild<QLabel *>(QStringLiteral("lblOpt_%1").arg(i))->text(), captions[i]);
        }
        QCOMPARE(main->findChild<QWidget *>(QStringLiteral("FrameOptions"))->property("title").toString(),
                 QStringLiteral("Select from the following options"));
        const QList<QPair<const char *, const char *>> items = {
            {"mnuFileImport", "&Import..."},
            {"mnuFileExport", "&Export..."},
            {"mnuFileSynchronize", "S&ynchronize"},
            {"mnuFilePrinterSetup", "Printer set&up..."},
            {"mnuFileExit", "E&xit"},
            {"mnuViewNamesandAddresses", "&Names and Addresses"},
            {"mnuViewAddressBook", "&Address Book"},
            {"mnuViewToDoList", "Appointments/To Do &List"},
            {"mnuViewCurrentReminders", "Today's &reminders"},
            {"mnuViewCurrentMonthReminders", "Current &month reminders"},
            {"mnuViewNextMonthReminders", "Next month reminders"},
            {"mnuToolsPrintouts", "&Printouts"},
            {"mnuToolsUtilities", "&Utilities"},
            {"mnuToolsOptions", "&Options..."},
            {"mnuHelpContents", "&Contents"},
            {"mnuHelpSearch", "&Search for Help On..."},
            {"mnuHelpTechSup", "&Technical Support..."},
            {"mnuHelpAbout", "About Memvora..."}};
        for (const auto &[name, caption] : items) {
            auto *action = main->findChild<QAction *>(QLatin1String(name));
            QVERIFY2(action, name);
            QCOMPARE(action->text(), QLatin1String(caption));
        }
        auto *toolbar = main->findChild<QToolBar *>(QStringLiteral("TbMainMenu"));
        QVERIFY(toolbar);
        QStringList keys;
        // Separators are skipped, so only the twelve buttons are compared, in toolbar order.
        for (QAction *a : toolbar->actions())
            if (!a->isSeparator())
                keys << a->objectName();
        QCOMPARE(keys,
                 QStringList({"NamesAddresses", "AddressBook", "ToDoList", "CurrentReminders", "CurrMonReminder",
                              "NextMonReminder", "Printouts", "Utilities", "Options", "Synchronize", "Help", "Exit"}));
    }

    // Each row damages the program directory in one way and lists every message start-up shows, in
    // order.
    void startupFailures_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("work group file missing")
            << "mdw"
            << QStringList {"Error: Could not open system database - MVSYSTEM.MDW; please make sure this file is "
                            "present in the application directory\r\rIf required please restore this file from "
                            "backups\rPress F1 to get more information about this Message.",
                            "Error opening database. Exiting application"};
        QTest::newRow("damaged data base, no repair")
            << "mdb"
            << QStringList {"Unable to open Database; it may be corrupt. Attempt to repair? Press F1 to get more "
                            "information about this Message.",
                            "Error opening database. Exiting application"};
    }

    void startupFailures()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, texts);
        // Without the work group file the data base cannot be opened.
        if (damage == QLatin1String("mdw"))
            QFile::remove(m_dir->workgroup());
        else {
            // The data base file is overwritten with 3000 'z' bytes, which the program cannot open
            // as a data base.
            QFile f(m_dir->dataBase());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(3000, 'z'));
            // The program offers a repair; Cancel declines it.
            Messages::queueAnswer(Msg::Cancel);
        }
        // A failed start-up returns no main window.
        QVERIFY(!start());
        QStringList shown;
        for (const ShownMessage &m : Messages::log())
            shown << m.text;
        QCOMPARE(shown, texts);
        const ShownMessage last = Messages::log().last();
        // The last message is the critical "ERROR" box before the program gives up.
        QCOMPARE(last.title, QStringLiteral("ERROR"));
        QCOMPARE(last.icon, Msg::Critical);
        // A failed start-up leaves no connection open.
        QVERIFY(!Connection::instance().isOpen());
    }

    void endingSavesGeometryPlaysTheSoundAndCloses()
    {
        FrmMainMenu *main = start();
        QVERIFY(main);
        // A known normal geometry, so the saved size can be checked after the ending.
        main->showNormal();
        main->setGeometry(60, 70, 820, 600);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // The Exit menu item closes the program, which plays timetogo.wav once with the flags 18
        // and closes the data base.
        main->findChild<QAction *>(QStringLiteral("mnuFileExit"))->trigger();
        QVERIFY(!Connection::instance().isOpen());
        QCOMPARE(Sound::played().size(), 1);
        QCOMPARE(QFileInfo(Sound::played().first().file).fileName(), QStringLiteral("timetogo.wav"));
        QCOMPARE(Sound::played().first().flags, 18);

        // The program's connection is closed by now, so the saved geometry is read through a new
        // one opened directly on the file.
        auto db = Database::open(m_dir->dataBase());
        auto row = db->openRecordset(QStringLiteral("SELECT * FROM TblFormOptions WHERE FormName = 'FrmMainMenu'"),
                                     RecordsetType::Snapshot);
        QCOMPARE(row->recordCount(), 1);
        QCOMPARE(row->value(QStringLiteral("Width")).toInt(), 820);
        QCOMPARE(row->value(QStringLiteral("Height")).toInt(), 600);
    }

    void noClosingSoundWhenSoundsAreOff()
    {
        FrmMainMenu *main = start();
        QVERIFY(main);
        // Sounds are turned off after start-up, so only the closing sound is at stake.
        Settings::setPlaySounds(false);
        main->close();
        QVERIFY(Sound::played().isEmpty());
    }

    // A window that refuses while every window is being closed stops the whole ending: the main
    // window, the editor and the data base stay, and no sound plays.
    void aWindowThatKeepsItsChangesKeepsTheProgramRunning()
    {
        registerEditor();
        FrmMainMenu *main = start();
        QVERIFY(main);
        // Option 0 opens the names window made by registerEditor.
        main->runOption(0);
        QVERIFY(g_editor && g_editor->isVisible());
        g_editor->refuse = true;
        QVERIFY(!main->close());
        QVERIFY(main->isVisible());
        QVERIFY(g_editor->isVisible());
        QVERIFY(Connection::instance().isOpen());
        // The flag the editor set is expected to be cleared again once the close has been
        // abandoned.
        QVERIFY(!ProgramState::instance().closeRefused);
        QVERIFY(Sound::played().isEmpty());

        // Once the editor lets itself close, the ending goes through and closes the data base.
        g_editor->refuse = false;
        QVERIFY(main->close());
        QVERIFY(!Connection::instance().isOpen());
    }

    // Options 3, 4 and 5 are the three reminder options, each with its own text and title for an
    // empty result.
    void reminderOptionsSayWhenNothingIsDue_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("today") << 3 << "No reminders for today."
                               << "Current Reminders";
        QTest::newRow("this month") << 4 << "No reminders for this month."
                                    << "Monthly Reminders";
        QTest::newRow("next month") << 5 << "No reminders for next month."
                                    << "Next month Reminders";
    }

    // An empty book has nothing due, so each reminder option beeps once and shows one information
    // message.
    void reminderOptionsSayWhenNothingIsDue()
    {
        QFETCH(int, option);
        QFETCH(QString, text);
        QFETCH(QString, title);
        FrmMainMenu *main = start();
        QVERIFY(main);
        main->runOption(option);
        QCOMPARE(Messages::beeps(), 1);
        QCOMPARE(Messages::log().size(), 1);
        QCOMPARE(Messages::log().first().text, text);
        QCOMPARE(Messages::log().first().title, title);
        QCOMPARE(Messages::log().first().icon, Msg::Information);
    }

    // The maker records the reminder window the program shows at start-up.
    void startupPreparesTodaysRemindersForTheWindow()
    {
        QWidget *shown = nullptr;
        WindowCatalog::registerWindow(QStringLiteral("FrmReminder"), [&shown] {
            shown = new QWidget;
            shown->setObjectName(QStringLiteral("FrmReminder"));
            return shown;
        });
        {
            // The person and occasion are added through the program's connection, which is closed
            // again so start-up opens it itself.
            QVERIFY(Connection::instance().openDataBase());
            runSql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName) VALUES (1, 'Ann')"));
            // With the clock at 11 December 2026, this 14 December birthday is three days away,
            // and the test expects it among today's reminders.
            runSql(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) VALUES (1, "
                                  "'1980-12-14', 'Birthday')"));
            Connection::instance().closeDataBase();
        }
        // Start-up shows the reminder window with the due row already prepared in ProgramState.
        FrmMainMenu *main = start();
        QVERIFY(main);
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(Help::topic(shown), 1005);
        QCOMPARE(ProgramState::instance().occasionReminders->recordCount(), 1);
        QCOMPARE(ProgramState::instance().occasionReminders->value(QStringLiteral("Name")).toString(),
                 QStringLiteral("Ann"));
        QCOMPARE(ProgramState::instance().occasionReportOption, 4);
        QCOMPARE(ProgramState::instance().toDoReportOption, 5);
        // Reminders found mean no message box at start-up.
        QCOMPARE(Messages::log().size(), 0);
    }

    // With hint cleared, opening the names window first shows the tip; the handler reads the tip,
    // ticks the box and presses OK.
    void theTipShowsWhenTheHintFlagIsClearAndCanBeTurnedOff()
    {
        registerEditor();
        FrmMainMenu *main = start();
        QVERIFY(main);
        ProgramState::instance().hint = false;
        QString tipText;
        // The handler acts on the tip dialog when it opens modally, before runOption returns.
        whenModalOpens([&tipText](QWidget *modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("frmTipWizard"));
            tipText = modal->findChild<QLabel *>(QStringLiteral("lblTip"))->text();
            QCOMPARE(Help::topic(modal), 1002);
            modal->findChild<QCheckBox *>(QStringLiteral("chkShowTipWizard"))->setChecked(true);
            modal->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        main->runOption(0);
        QCOMPARE(tipText,
                 QStringLiteral("Did You Know ...\n\nTo add a new entry; Click the New Entry button on the toolbar "
                                "or Select New from the Records Menu"));
        // The tip sets hint again, and the editor is still shown after the tip.
        QVERIFY(ProgramState::instance().hint);
        QVERIFY(ProgramState::instance().editorShown);
        // Passing true as the fallback shows that false was read from the data base, not made up
        // for an unreadable setting.
        QCOMPARE(Settings::showTipWizard(/*whenUnreadable=*/true), false); // read, not the fallback
    }

    // The settings row deleted by another program while the tip is up: the tip still closes
    // and will show again, no message box is shown, and the failed write is in the log.
    void aTipThatCannotBeTurnedOffLeavesItsReasonInTheLog()
    {
        FrmMainMenu *main = start();
        QVERIFY(main);
        ProgramState::instance().hint = false;
        // Without a settings row the save has no current record to write to, which the program
        // reports as error 3021.
        runSql(QStringLiteral("DELETE FROM TblPersonalInfo"));
        // Collects the program's log lines, where the failed save is expected as one warning.
        LogCapture log;
        whenModalOpens([](QWidget *modal) {
            modal->findChild<QCheckBox *>(QStringLiteral("chkShowTipWizard"))->setChecked(true);
            modal->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        // showTip is called directly, outside any option, with help topic 1002.
        frmTipWizard::showTip(QStringLiteral("A tip"), 1002, main);
        QVERIFY(ProgramState::instance().hint);
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(log.lines().size(), 1);
        QCOMPARE(log.lines().first().type, QtWarningMsg);
        QCOMPARE(log.lines().first().category, QStringLiteral("memvora.ui"));
        QCOMPARE(
            log.lines().first().text,
            QStringLiteral("Saving \"Don't show this Tip again\" failed, ignored: Error: 3021 - No current record."));
    }

    // No window is registered for these options, so each one finds nothing to open and says
    // nothing.
    void optionsWithoutTheirWindowDoNothing()
    {
        FrmMainMenu *main = start();
        QVERIFY(main);
        // Options 3, 4 and 5 are left out because they show a message when nothing is due, and 9
        // because it ends the program.
        for (int option : {0, 1, 2, 6, 7, 8})
            main->runOption(option);
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY(Connection::instance().isOpen());
        QVERIFY(main->isVisible());
    }

    // Utilities needs the data base to itself: with the editor open, the program asks before
    // closing every window.
    void utilitiesAsksBeforeClosingAShownEditor()
    {
        registerEditor();
        int utilitiesShown = 0;
        WindowCatalog::registerWindow(QStringLiteral("FrmUtilities"), [&utilitiesShown] {
            auto *dialog = new QDialog;
            dialog->setObjectName(QStringLiteral("FrmUtilities"));
            // Runs once the dialog is shown, checks that the data base is closed and closes the
            // dialog with accept.
            QTimer::singleShot(0, dialog, [dialog, &utilitiesShown] {
                ++utilitiesShown;
                QVERIFY(!Connection::instance().isOpen()); // the data base is free for maintenance
                dialog->accept();
            });
            return dialog;
        });
        FrmMainMenu *main = start();
        QVERIFY(main);
        main->runOption(0);
        // Answered No, the question changes nothing: the editor stays, the data base stays open
        // and Utilities is not shown.
        Messages::queueAnswer(Msg::No);
        main->runOption(7);
        QCOMPARE(Messages::log().size(), 1);
        const ShownMessage m = Messages::log().first();
        QCOMPARE(m.text,
                 QStringLiteral(
                     "Utilities requires exclusive access to the database. Would you like to close all open Windows?"));
        QCOMPARE(m.buttons, Msg::YesNoCancel);
        QCOMPARE(m.icon, Msg::Information);
        QCOMPARE(m.title, QStringLiteral("Utilities"));
        QVERIFY(g_editor && g_editor->isVisible());
        QVERIFY(Connection::instance().isOpen());
        QCOMPARE(utilitiesShown, 0);

        // Answered Yes, the editor is unloaded, the data base is closed and Utilities is shown
        // once.
        Messages::queueAnswer(Msg::Yes);
        main->runOption(7);
        QCOMPARE(utilitiesShown, 1);
        QVERIFY(!WindowCatalog::loaded(QStringLiteral("FrmNameAddress")));
    }

    // Whatever a window throws while an option opens it stays inside the option: lack of memory
    // has its own text, the reminder options and Utilities report the failure under their own
    // titles, the other options only log it.
    void aWindowThatFailsToOpen_data()
    {
        // route chooses how the option is started: by runOption, the toolbar or the View menu.
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        const int error = int(Failure::Error);
        // An empty text, with icon 0 and an empty title, means the failure is only logged and no
        // message box is shown.
        const QString none;
        QTest::newRow("names") << "option" << 0 << error << none << 0 << none;
        QTest::newRow("address book") << "option" << 1 << error << none << 0 << none;
        QTest::newRow("to-do list") << "option" << 2 << error << none << 0 << none;
        QTest::newRow("today's reminders")
            << "option" << 3 << error << kWindowFailure << Msg::Information << "Current reminders error";
        QTest::newRow("this month's reminders")
            << "option" << 4 << error << kWindowFailure << Msg::Information << "Monthly reminders error";
        QTest::newRow("next month's reminders")
            << "option" << 5 << error << kWindowFailure << Msg::Information << "Next month reminders error";
        QTest::newRow("printouts") << "option" << 6 << error << none << 0 << none;
        QTest::newRow("utilities") << "option" << 7 << error << kWindowFailure << Msg::Information
                                   << "Utilities load error";
        QTest::newRow("options") << "option" << 8 << error << none << 0 << none;
        QTest::newRow("utilities from the toolbar")
            << "toolbar" << 7 << error << kWindowFailure << Msg::Information << "Utilities load error";
        QTest::newRow("names from the view menu") << "menu" << 0 << error << none << 0 << none;
        const QString noMemory = QStringLiteral(
            "There is not enough free memory to run this program. Quit one or more programs, and then try again");
        QTest::newRow("names, out of memory")
            << "option" << 0 << int(Failure::OutOfMemory) << noMemory << Msg::Critical << "Memvora";
        QTest::newRow("today's reminders, out of memory")
            << "option" << 3 << int(Failure::OutOfMemory) << noMemory << Msg::Critical << "Memvora";
        QTest::newRow("utilities, out of memory")
            << "toolbar" << 7 << int(Failure::OutOfMemory) << noMemory << Msg::Critical << "Memvora";
    }

    void aWindowThatFailsToOpen()
    {
        QFETCH(QString, route);
        QFETCH(int, option);
        QFETCH(int, failure);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(QString, title);
        // Failing makers for every window an option can open, so the option chosen decides which
        // one fails.
        registerFailingWindows({"FrmNameAddress", "FrmAddressBook", "FrmToDoList", "FrmReminder", "FrmPrintouts",
                                "FrmUtilities", "FrmOptions"});
        FrmMainMenu *main = start();
        QVERIFY(main);
        // Only the messages of the failing option are counted, not those of start-up.
        Messages::clearLog();
        g_failure = Failure(failure);
        if (text.isEmpty()) // said to nobody, but written to the log
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("failed, ignored: ") + kWindowFailure));

        if (route == QLatin1String("toolbar")) {
            // The first nine toolbar buttons, indexed by option number in toolbar order.
            static const char *keys[] = {"NamesAddresses",   "AddressBook",     "ToDoList",
                                         "CurrentReminders", "CurrMonReminder", "NextMonReminder",
                                         "Printouts",        "Utilities",       "Options"};
            main->findChild<QToolBar *>(QStringLiteral("TbMainMenu"))
                ->findChild<QAction *>(QLatin1String(keys[option]))
                ->trigger();
        } else if (route == QLatin1String("menu")) {
            // The menu route is used only for option 0, the names window.
            main->findChild<QAction *>(QStringLiteral("mnuViewNamesandAddresses"))->trigger();
        } else {
            main->runOption(option);
        }

        if (text.isEmpty()) {
            QVERIFY(Messages::log().isEmpty());
        } else {
            QCOMPARE(Messages::log().size(), 1);
            const ShownMessage m = Messages::log().first();
            QCOMPARE(m.text, text);
            QCOMPARE(m.icon, icon);
            QCOMPARE(m.title, title);
        }
        // Nothing was half opened: the program goes on with its data base and no reminder rows.
        QVERIFY(main->isVisible());
        QVERIFY(Connection::instance().isOpen());
        // No to-do reminder rows are left behind by a window that failed to open.
        QVERIFY(!ProgramState::instance().toDoReminders);
        QVERIFY(WindowCatalog::loadedWindows(main).isEmpty());
    }

    // Start-up goes on past a window that cannot be loaded in advance, and reports one that
    // fails while it is shown.
    void startupPastAWindowThatFailsToLoad()
    {
        // The reminder window fails when it is shown; the address book and names windows fail when
        // they are loaded in advance.
        registerFailingWindows({"FrmNameAddress", "FrmAddressBook", "FrmReminder"});
        {
            QVERIFY(Connection::instance().openDataBase());
            runSql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName) VALUES (1, 'Ann')"));
            runSql(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) VALUES (1, "
                                  "'1980-12-14', 'Birthday')"));
            // The standing recordsets and a default settings row are set up so the pre-load
            // setting can be switched on before start-up.
            Connection::instance().openStandingRecordsets();
            QVERIFY(Settings::createDefaults());
            Settings::setPreLoadForms(true);
            Connection::instance().closeDataBase();
        }
        g_failure = Failure::Error;
        // The two pre-load failures are expected only as log warnings; QTest fails the test if
        // either is missing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("address book .*failed, ignored")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("name editor .*failed, ignored")));
        FrmMainMenu *main = start();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        // Only the reminder window, failing while shown, gets a message box, under the title
        // "Memvora load error".
        QCOMPARE(Messages::log().size(), 1);
        QCOMPARE(Messages::log().first().text, kWindowFailure);
        QCOMPARE(Messages::log().first().title, QStringLiteral("Memvora load error"));
        QCOMPARE(Messages::log().first().icon, Msg::Information);
        // The prepared reminder rows are dropped when the window that was to take them over fails.
        QVERIFY(!ProgramState::instance().occasionReminders); // nobody took them over
        QVERIFY(!ProgramState::instance().closingAll);
        QVERIFY(!ProgramState::instance().preloading);
    }

    // Import and export open the windows the program registered under their names, as dialogs,
    // and unload them when they close; the File menu lists them above the printer set-up.
    void importAndExportOpenTheirWindows_data()
    {
        // Each row names a File menu item and the dialog it opens.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::newRow("import") << "mnuFileImport"
                                << "FrmImport";
        QTest::newRow("export") << "mnuFileExport"
                                << "FrmExport";
    }

    void importAndExportOpenTheirWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QStringList opened;
        // Both dialogs are registered in every row, so each item has to open its own one.
        for (const QString &name : {QStringLiteral("FrmImport"), QStringLiteral("FrmExport")})
            WindowCatalog::registerWindow(name, [name] {
                auto *dialog = new QDialog;
                dialog->setObjectName(name);
                return dialog;
            });
        FrmMainMenu *main = start();
        QVERIFY(main);
        QStringList fileItems;
        // Separators are skipped, so only the order of the items is compared.
        for (QAction *action : main->findChild<QMenu *>(QStringLiteral("mnuFile"))->actions())
            if (!action->isSeparator())
                fileItems << action->objectName();
        QCOMPARE(fileItems,
                 (QStringList {"mnuFileImport", "mnuFileExport", "mnuFileSynchronize", "mnuFilePrinterSetup",
                               "mnuFileExit"}));

        // The handler records each dialog that opens and closes it with reject.
        whenModalOpens([&opened](QWidget *modal) {
            opened << modal->objectName();
            qobject_cast<QDialog *>(modal)->reject();
        });
        main->findChild<QAction *>(item)->trigger();
        QCOMPARE(opened, QStringList {window});
        // The dialog is unloaded once it closes, even when rejected.
        QVERIFY(!WindowCatalog::loaded(window)); // unloaded once closed
        QVERIFY(Messages::log().isEmpty());
    }

    // The printer set-up of the File menu is kept on the program's printer: a later set-up and
    // every later print start from what the user chose, and a cancelled set-up changes nothing.
    void printerSetupIsKeptForLaterPrints()
    {
        FrmMainMenu *main = start();
        QVERIFY(main);
        QAction *setup = main->findChild<QAction *>(QStringLiteral("mnuFilePrinterSetup"));
        // Known starting values, so the changes made by the set-up dialogs below can be told
        // apart.
        Printer::instance().setPageOrientation(QPageLayout::Portrait);
        Printer::instance().setCopyCount(1);

        // The first set-up is accepted with landscape and three copies.
        CommonDialogs::queuePrinterAnswer(true, [](QPrinter &printer) {
            printer.setPageOrientation(QPageLayout::Landscape);
            printer.setCopyCount(3);
        });
        setup->trigger();
        // The second set-up is cancelled; the test expects its portrait and single copy not to be
        // kept.
        CommonDialogs::queuePrinterAnswer(false, [](QPrinter &printer) {
            printer.setPageOrientation(QPageLayout::Portrait);
            printer.setCopyCount(1);
        });
        setup->trigger();
        // Both set-ups show the common printer dialog under "Printer setup".
        QCOMPARE(CommonDialogs::shown(), QStringList({"Printer setup", "Printer setup"}));

        QPageLayout::Orientation seenOrientation = QPageLayout::Portrait;
        int seenCopies = 0;
        // The print dialog records what it starts from, which must be the accepted set-up.
        CommonDialogs::queuePrinterAnswer(true, [&](QPrinter &printer) {
            seenOrientation = printer.pageLayout().orientation();
            seenCopies = printer.copyCount();
        });
        QVERIFY(CommonDialogs::print(main, Printer::instance()));
        QCOMPARE(seenOrientation, QPageLayout::Landscape);
        QCOMPARE(seenCopies, 3);
        QVERIFY(Messages::log().isEmpty());
    }
};

QTEST_MAIN(TestMainMenu)
#include "tst_mainmenu.moc"
