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
#include "tests/support/TestProgramDir.h"
#include "ui/FrmTipWizard.h"
#include "ui/Help.h"
#include "ui/WindowCatalog.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

using namespace mv;

namespace {

// A record window of the test's own that may hold unsaved changes the user wants to keep.
class KeepOpenWindow : public QWidget {
public:
    bool refuse = false;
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

void runSql(const QString &statement) { Connection::instance().database()->execute(statement, FailOnError); }

// Answers the modal window that opens next from inside its event loop.
template<typename F> void whenModalOpens(F answer)
{
    QTimer::singleShot(0, [answer] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        answer(QApplication::activeModalWidget());
    });
}

} // namespace

class TestMainMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramDir> m_dir;
    QPointer<FrmMainMenu> m_main;

    FrmMainMenu *start()
    {
        m_main = MemvoraStartup::run();
        return m_main;
    }

private Q_SLOTS:
    void init()
    {
        Messages::setTestMode(true);
        Messages::clearLog();
        Sound::setTestMode(true);
        Sound::clearPlayed();
        ProgramState::instance() = ProgramState();
        m_dir = std::make_unique<TestProgramDir>();
        ProgramDirectory::set(m_dir->path());
        for (const char *sound : {"timetogo.wav", "reminder.wav", "rusure.wav"})
            QFile::copy(TestProgramDir::programBin() + QLatin1Char('/') + QLatin1String(sound),
                        m_dir->file(QLatin1String(sound)));
        Clock::pin(QDate(2026, 12, 11));
    }

    void cleanup()
    {
        if (m_main) {
            ProgramState::instance().closeRefused = false;
            if (g_editor)
                g_editor->refuse = false;
            m_main->close();
            delete m_main;
        }
        for (QWidget *w : WindowCatalog::loadedWindows())
            WindowCatalog::unload(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_editor = nullptr;
        Connection::instance().closeDataBase();
        m_dir.reset();
    }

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
        for (int i = 0; i < 10; ++i) {
            QVERIFY(main->findChild<QPushButton *>(QStringLiteral("cmdOpt_%1").arg(i)));
            QCOMPARE(main->findChild<QLabel *>(QStringLiteral("lblOpt_%1").arg(i))->text(), captions[i]);
        }
        QCOMPARE(main->findChild<QWidget *>(QStringLiteral("FrameOptions"))->property("title").toString(),
                 QStringLiteral("Select from the following options"));
        const QList<QPair<const char *, const char *>> items = {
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
        for (QAction *a : toolbar->actions())
            if (!a->isSeparator())
                keys << a->objectName();
        QCOMPARE(keys,
                 QStringList({"NamesAddresses", "AddressBook", "ToDoList", "CurrentReminders", "CurrMonReminder",
                              "NextMonReminder", "Printouts", "Utilities", "Options", "Help", "Exit"}));
    }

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
        if (damage == QLatin1String("mdw"))
            QFile::remove(m_dir->workgroup());
        else {
            QFile f(m_dir->dataBase());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(3000, 'z'));
            Messages::queueAnswer(Msg::Cancel);
        }
        QVERIFY(!start());
        QStringList shown;
        for (const ShownMessage &m : Messages::log())
            shown << m.text;
        QCOMPARE(shown, texts);
        const ShownMessage last = Messages::log().last();
        QCOMPARE(last.title, QStringLiteral("ERROR"));
        QCOMPARE(last.icon, Msg::Critical);
        QVERIFY(!Connection::instance().isOpen());
    }

    void endingSavesGeometryPlaysTheSoundAndCloses()
    {
        FrmMainMenu *main = start();
        QVERIFY(main);
        main->showNormal();
        main->setGeometry(60, 70, 820, 600);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        main->findChild<QAction *>(QStringLiteral("mnuFileExit"))->trigger();
        QVERIFY(!Connection::instance().isOpen());
        QCOMPARE(Sound::played().size(), 1);
        QCOMPARE(QFileInfo(Sound::played().first().file).fileName(), QStringLiteral("timetogo.wav"));
        QCOMPARE(Sound::played().first().flags, 18);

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
        Settings::write({{QStringLiteral("PlaySounds"), false}});
        main->close();
        QVERIFY(Sound::played().isEmpty());
    }

    void aWindowThatKeepsItsChangesKeepsTheProgramRunning()
    {
        registerEditor();
        FrmMainMenu *main = start();
        QVERIFY(main);
        main->runOption(0);
        QVERIFY(g_editor && g_editor->isVisible());
        g_editor->refuse = true;
        QVERIFY(!main->close());
        QVERIFY(main->isVisible());
        QVERIFY(g_editor->isVisible());
        QVERIFY(Connection::instance().isOpen());
        QVERIFY(!ProgramState::instance().closeRefused);
        QVERIFY(Sound::played().isEmpty());

        g_editor->refuse = false;
        QVERIFY(main->close());
        QVERIFY(!Connection::instance().isOpen());
    }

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

    void startupPreparesTodaysRemindersForTheWindow()
    {
        QWidget *shown = nullptr;
        WindowCatalog::registerWindow(QStringLiteral("FrmReminder"), [&shown] {
            shown = new QWidget;
            shown->setObjectName(QStringLiteral("FrmReminder"));
            return shown;
        });
        {
            QVERIFY(Connection::instance().openDataBase());
            runSql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName) VALUES (1, 'Ann')"));
            runSql(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) VALUES (1, "
                                  "'1980-12-14', 'Birthday')"));
            Connection::instance().closeDataBase();
        }
        FrmMainMenu *main = start();
        QVERIFY(main);
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(Help::topic(shown), 1005);
        QCOMPARE(ProgramState::instance().occasionReminders->recordCount(), 1);
        QCOMPARE(ProgramState::instance().occasionReminders->value(QStringLiteral("Name")).toString(),
                 QStringLiteral("Ann"));
        QCOMPARE(ProgramState::instance().occasionReportOption, 4);
        QCOMPARE(ProgramState::instance().toDoReportOption, 5);
        QCOMPARE(Messages::log().size(), 0);
    }

    void theTipShowsWhenTheHintFlagIsClearAndCanBeTurnedOff()
    {
        registerEditor();
        FrmMainMenu *main = start();
        QVERIFY(main);
        ProgramState::instance().hint = false;
        QString tipText;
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
        QVERIFY(ProgramState::instance().hint);
        QVERIFY(ProgramState::instance().editorShown);
        QCOMPARE(Settings::read(QStringLiteral("ShowTipWizard")).toBool(), false);
    }

    void optionsWithoutTheirWindowDoNothing()
    {
        FrmMainMenu *main = start();
        QVERIFY(main);
        for (int option : {0, 1, 2, 6, 7, 8})
            main->runOption(option);
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY(Connection::instance().isOpen());
        QVERIFY(main->isVisible());
    }

    void utilitiesAsksBeforeClosingAShownEditor()
    {
        registerEditor();
        int utilitiesShown = 0;
        WindowCatalog::registerWindow(QStringLiteral("FrmUtilities"), [&utilitiesShown] {
            auto *dialog = new QDialog;
            dialog->setObjectName(QStringLiteral("FrmUtilities"));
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

        Messages::queueAnswer(Msg::Yes);
        main->runOption(7);
        QCOMPARE(utilitiesShown, 1);
        QVERIFY(!WindowCatalog::loaded(QStringLiteral("FrmNameAddress")));
    }
};

QTEST_MAIN(TestMainMenu)
#include "tst_mainmenu.moc"
