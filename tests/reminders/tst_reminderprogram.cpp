// The Reminder program: its start-up and failures on a real data base copy, the Overview's
// request from the name editor to the reminder window of both programs, and the program itself
// as the user starts it: one copy per user, `--list` and `--help` with their exit codes.

#include "addressbook/FrmNameAddress.h"
#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramState.h"
#include "core/ReminderSets.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/TodaysListsLoader.h"
#include "core/engine/Clock.h"
#include "core/engine/Recordset.h"
#include "core/engine/Workspace.h"
#include "core/engine/YearlessDate.h"
#include "core/schema/DeliveredSchema.h"
#include "dialer/FrmDialer.h"
#include "mainmenu/FrmMainMenu.h"
#include "mainmenu/MemvoraStartup.h"
#include "reminders/FrmReminder.h"
#include "reminders/ReminderStartup.h"
#include "tests/support/CellTyping.h"
#include "tests/support/FakeModem.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/TestProgramDir.h"
#include "ui/Help.h"
#include "ui/WindowCatalog.h"
#include "ui/binding/DataGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace mv;

namespace {

void runSql(const QString &statement) { Connection::instance().database()->execute(statement, FailOnError); }

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QStringLiteral("'"), QStringLiteral("''")) + QLatin1Char('\'');
}

// A birthday `days` ahead of `today`, in a leap year so that 29 February is a date too.
QDate birthdayAhead(const QDate &today, int days)
{
    const QDate day = today.addDays(days);
    return QDate(1992, day.month(), day.day());
}

QString monthDay(const QDate &date)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, "MMMM d");
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("memvora.reminders.info=true"));
    return env;
}

Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(programEnvironment());
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(30000))
        p.kill();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

class TestReminderProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramDir> m_dir;

    // Opens the data base of the test's program directory the way a program does.
    void openDataBase()
    {
        QVERIFY(Connection::instance().openDataBase());
        Connection::instance().openStandingRecordsets();
    }

    void closeDataBase()
    {
        ReminderSets::close();
        Connection::instance().closeStandingRecordsets();
        Connection::instance().closeDataBase();
    }

    // A settings row of defaults and, when given, one friend with a birthday on `birthday`.
    void prepareData(const QDate &birthday = {}, const QString &extraSql = {})
    {
        openDataBase();
        QVERIFY(Settings::createDefaults());
        if (birthday.isValid()) {
            runSql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName, LastName, HomePhone, EmailAddress) "
                                  "VALUES (1, 'Friend', 'Test', '555-0199', 'friend@example.org')"));
            runSql(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) VALUES (1, %1, "
                                  "'Birthday')")
                       .arg(quoted(birthday.toString(Qt::ISODate))));
        }
        if (!extraSql.isEmpty())
            runSql(extraSql);
        closeDataBase();
    }

    // The built Reminder program (the launcher, the two programs it becomes, the module of the
    // window's windows and the shared core they use), copied into the test's program directory;
    // the launcher's path.
    QString installReminder()
    {
        for (const QString &name : {QStringLiteral("memvora-reminder-list"), QStringLiteral("memvora-reminder-window"),
                                    QStringLiteral("memvora-reminder-windows.so"), QStringLiteral("libmemvora-core.so"),
                                    QStringLiteral("Reminder")}) {
            const QString target = m_dir->file(name);
            QFile::remove(target);
            if (!QFile::copy(TestProgramDir::programBin() + QLatin1Char('/') + name, target))
                return {};
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return m_dir->file(QStringLiteral("Reminder"));
    }

    static void unloadAll()
    {
        for (QWidget *w : WindowCatalog::loadedWindows())
            WindowCatalog::unload(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void init()
    {
        Messages::setTestMode(true);
        Messages::clearLog();
        Sound::setTestMode(true);
        ProgramState::instance() = ProgramState();
        m_dir = std::make_unique<TestProgramDir>();
        ProgramDirectory::set(m_dir->path());
        Clock::pin(QDate(2026, 12, 11));
        WindowCatalog::registerWindow(QStringLiteral("FrmReminder"), [] { return new FrmReminder; });
    }

    void cleanup()
    {
        unloadAll();
        closeDataBase();
        m_dir.reset();
    }

    // ---- the start-up, in the program's own process ---------------------------------------

    void startupFailures_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("shown"); // messages in all: the open's own comes first
        QTest::newRow("no settings row") << "no settings"
                                         << "Could not retrieve options - Please start Memvora and set up options "
                                            "first!"
                                         << int(Msg::Critical) << "Memvora" << 1;
        QTest::newRow("no data base") << "no data base"
                                      << "Error opening database. Exiting application" << int(Msg::Critical) << "ERROR"
                                      << 2;
        QTest::newRow("no work group file")
            << "no work group"
            << "Error opening database. Exiting application" << int(Msg::Critical) << "ERROR" << 2;
        // The repair question is asked once, by the start-up: the lists read ahead of the window
        // on a thread of their own meet the damage first and tell nothing.
        QTest::newRow("damaged data base, repair declined")
            << "damaged"
            << "Error opening database. Exiting application" << int(Msg::Critical) << "ERROR" << 2;
    }

    void startupFailures()
    {
        QFETCH(QString, damage);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(int, shown);
        if (damage == QLatin1String("no data base"))
            QVERIFY(QFile::remove(m_dir->dataBase()));
        if (damage == QLatin1String("no work group"))
            QVERIFY(QFile::remove(m_dir->workgroup()));
        QByteArray damaged;
        if (damage == QLatin1String("damaged")) {
            QFile file(m_dir->dataBase());
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(4096, 'x'));
            file.close();
            QVERIFY(file.open(QIODevice::ReadOnly));
            damaged = file.readAll();
            Messages::queueAnswer(Msg::Cancel);
        }
        QVERIFY(!ReminderStartup::run());
        QCOMPARE(Messages::log().size(), shown);
        MessageChecks::verify(Messages::log().constLast(), text, Msg::OkOnly, icon, title);
        if (!damaged.isEmpty()) {
            MessageChecks::verify(Messages::log().first(),
                                  QStringLiteral("Unable to open Database; it may be corrupt. Attempt to repair? ")
                                      + Msg::pressF1(),
                                  Msg::OkCancel, Msg::Critical, QStringLiteral("Memvora"));
            QFile file(m_dir->dataBase());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), damaged); // declined: nothing touched
        }
        QVERIFY(Messages::beeps() > 0);
        QVERIFY(!WindowCatalog::loaded(QStringLiteral("FrmReminder")));
        QVERIFY(!ProgramState::instance().toDoReminders);
        if (damage == QLatin1String("no work group"))
            QCOMPARE(Messages::log().first().helpTopic, 1011);
    }

    // The data base, the settings row and today's lists are read ahead of the window as far as
    // they can be, telling nothing; the start-up redoes and tells whatever was not reached. The
    // user's account is checked meanwhile: when it does not pass, nothing read stays open.
    void theListsAreReadAheadOfTheWindow_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("reached");
        QTest::newRow("ready") << "" << int(TodaysListsLoader::Reached::ListsOpen);
        QTest::newRow("no settings row") << "no settings" << int(TodaysListsLoader::Reached::DataBaseOpen);
        QTest::newRow("no data base") << "no data base" << int(TodaysListsLoader::Reached::Nothing);
        QTest::newRow("no work group file") << "no work group" << int(TodaysListsLoader::Reached::Nothing);
        QTest::newRow("another password") << "another password" << int(TodaysListsLoader::Reached::Nothing);
    }

    void theListsAreReadAheadOfTheWindow()
    {
        QFETCH(QString, damage);
        QFETCH(int, reached);
        if (damage != QLatin1String("no settings"))
            prepareData(QDate(1992, 12, 13));
        if (damage == QLatin1String("no data base"))
            QVERIFY(QFile::remove(m_dir->dataBase()));
        if (damage == QLatin1String("no work group"))
            QVERIFY(QFile::remove(m_dir->workgroup()));
        if (damage == QLatin1String("another password"))
            Workspace::createSystemDatabase(m_dir->workgroup(), QString::fromLatin1(DeliveredSchema::userName()),
                                            QStringLiteral("not the delivered one"));
        {
            TodaysListsLoader loader;
            loader.start();
            QCOMPARE(int(loader.finish()), reached);
        }
        QCOMPARE(Messages::log().size(), 0);
        QCOMPARE(Messages::beeps(), 0);
        const ProgramState &state = ProgramState::instance();
        QCOMPARE(Connection::instance().isOpen(), reached != int(TodaysListsLoader::Reached::Nothing));
        QCOMPARE(bool(state.occasionReminders), reached == int(TodaysListsLoader::Reached::ListsOpen));
        if (state.occasionReminders) {
            QCOMPARE(state.occasionReminders->recordCount(), 1);
            QVERIFY(state.toDoReminders && state.toDoReminders->isOpen());
            QCOMPARE(state.occasionDays, 5);
        }
        Connection::instance().setProgram(Connection::Program::Memvora);
    }

    // Nothing due: the window opens empty and the box is said over it; it stays open.
    void nothingDueSaysSoOverTheWindow()
    {
        prepareData();
        FrmReminder *w = ReminderStartup::run();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Reminder - Memvora"));
        QCOMPARE(Help::topic(w), 1005);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), QStringLiteral("No Reminders for Today"), Msg::OkOnly,
                              Msg::Information, QStringLiteral("Memvora Reminder"));
        QVERIFY(w->isVisible());
        QCOMPARE(ProgramState::instance().occasionReportOption, 4);
        QCOMPARE(ProgramState::instance().toDoReportOption, 5);
    }

    // A setting the parameter cannot take counts as 5 days, without a word to the user.
    void unusableLookAheadDaysCountAsFive()
    {
        prepareData(QDate(1992, 12, 16),
                    QStringLiteral("UPDATE TblPersonalInfo SET ReminderDays1 = 'x', "
                                   "ReminderDays2 = 70000"));
        FrmReminder *w = ReminderStartup::run();
        QVERIFY(w);
        QCOMPARE(w->occasionGrid()->rowCount(), 1);
        QCOMPARE(Messages::log().size(), 0);
        QCOMPARE(ProgramState::instance().occasionDays, 5);
        QCOMPARE(ProgramState::instance().appointmentDays, 5);
    }

    // Closing the window purges completed tasks and tells the program to end.
    void closingTheWindowEndsTheProgram()
    {
        prepareData(QDate(1992, 12, 12),
                    QStringLiteral("INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate, Completed) VALUES "
                                   "('2026-12-01', 'Done', '2026-12-12', 1)"));
        FrmReminder *w = ReminderStartup::run();
        QVERIFY(w);
        ReminderStartup::endProgramWhenClosed(w);
        // A window the reminder window opened, here one that stays loaded without showing.
        WindowCatalog::registerWindow(QStringLiteral("FrmOther"), [] {
            auto *other = new QWidget;
            other->setObjectName(QStringLiteral("FrmOther"));
            return other;
        });
        QPointer<QWidget> other = WindowCatalog::load(QStringLiteral("FrmOther"));
        QVERIFY(other);
        QSignalSpy closed(w, &FrmReminder::closed);
        w->findChild<QAction *>(QStringLiteral("Close"))->trigger();
        QCOMPARE(closed.size(), 1);
        QVERIFY(!WindowCatalog::loaded(QStringLiteral("FrmOther")));
        auto rs = Connection::instance().database()->openRecordset(QStringLiteral("SELECT count(*) FROM TblToDoList"),
                                                                   RecordsetType::Snapshot);
        QCOMPARE(rs->value(0).toInt(), 0);
    }

    // Closing the window while a dial runs ends the program's dialer too, which hangs up.
    void closingTheWindowWhileADialRunsHangsUp()
    {
        FakeModem modem;
        modem.setDialReply(FakeModem::Reply::Nothing);
        qputenv("MV_TEST_COM1", modem.devicePath().toLocal8Bit());
        auto unset = qScopeGuard([] { qunsetenv("MV_TEST_COM1"); });
        prepareData(QDate(1992, 12, 12),
                    QStringLiteral("UPDATE TblPersonalInfo SET UseWin95Dialer = 0, UseComPort = 1"));
        WindowCatalog::registerWindow(QStringLiteral("FrmDialer"), [] { return new FrmDialer; });
        FrmReminder *w = ReminderStartup::run();
        QVERIFY(w);
        ReminderStartup::endProgramWhenClosed(w);
        w->occasionGrid()->setFocus();
        w->findChild<QAction *>(QStringLiteral("CallUp"))->trigger();
        auto *dialer = qobject_cast<FrmDialer *>(WindowCatalog::loaded(QStringLiteral("FrmDialer")));
        QVERIFY(dialer && dialer->isVisible());
        dialer->setModemAnswerTimeout(std::chrono::seconds(60));
        dialer->dial();
        QTRY_VERIFY(dialer->isDialling());
        QTRY_COMPARE(modem.commands(), QStringList {QStringLiteral("ATDT555-0199;")});

        QVERIFY(w->close());
        QTRY_COMPARE(modem.commands(), (QStringList {QStringLiteral("ATDT555-0199;"), QStringLiteral("ATH")}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowCatalog::loaded(QStringLiteral("FrmDialer")));
        QVERIFY(Messages::log().isEmpty());
    }

    // ---- the Overview's request ---------------------------------------------------------

    // A friend entered in the name editor with a birthday three days ahead is listed, with
    // name, date, home phone and e-mail address, by the reminder window of both programs.
    void aFriendEnteredInTheEditorIsRemindedInBothPrograms()
    {
        const QDate today(2026, 12, 11);
        openDataBase();
        QVERIFY(Settings::createDefaults());
        Settings::setShowTipWizard(false);
        {
            ProgramState::instance().hint = true;
            FrmNameAddress editor;
            editor.show();
            editor.findChild<QAction *>(QStringLiteral("New"))->trigger();
            const auto typeInto = [&editor](int box, const QString &text) {
                auto *edit = editor.findChild<QLineEdit *>(QStringLiteral("txtFields_%1").arg(box));
                QVERIFY(edit);
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, text);
            };
            typeInto(0, QStringLiteral("Frieda"));
            typeInto(2, QStringLiteral("Friend"));
            typeInto(6, QStringLiteral("frieda@example.org"));
            typeInto(13, QStringLiteral("555-0142"));
            auto *grid = editor.findChild<DataGrid *>(QStringLiteral("SSgrdSpecOccDetails"));
            const int row = grid->recordsetModel()->addRow();
            grid->setFocus();
            QVERIFY(CellTyping::enter(grid, grid->model()->index(row, 1), QStringLiteral("12/14/1990")));
            QVERIFY(CellTyping::enter(grid, grid->model()->index(row, 2), QStringLiteral("Birthday")));
            QVERIFY(grid->updateRow());
            editor.findChild<QAction *>(QStringLiteral("Save"))->trigger();
            QVERIFY(editor.close());
        }
        closeDataBase();
        QCOMPARE(Messages::log().size(), 0);

        const auto listsTheFriend = [](FrmReminder *w) {
            QVERIFY(w && w->isVisible());
            const DataGrid *grid = w->occasionGrid();
            QCOMPARE(grid->rowCount(), 1);
            const Bookmark row = grid->rowBookmark(0);
            QCOMPARE(grid->cellText(row, 0), QStringLiteral("Frieda Friend"));
            QCOMPARE(grid->cellText(row, 1), QStringLiteral("December 14"));
            QCOMPARE(grid->cellText(row, 2), QStringLiteral("Birthday"));
            QCOMPARE(grid->cellText(row, 3), QStringLiteral("555-0142"));
            QCOMPARE(grid->cellText(row, 4), QStringLiteral("frieda@example.org"));
        };

        // Six days before the birthday it is not due yet.
        Clock::pin(today.addDays(-3));
        FrmReminder *early = ReminderStartup::run();
        QVERIFY(early);
        QCOMPARE(early->occasionGrid()->rowCount(), 0);
        QVERIFY(early->close());
        unloadAll();
        closeDataBase();

        Clock::pin(today);
        listsTheFriend(ReminderStartup::run());
        unloadAll();
        closeDataBase();

        Messages::clearLog();
        QPointer<FrmMainMenu> main = MemvoraStartup::run();
        QVERIFY(main);
        listsTheFriend(qobject_cast<FrmReminder *>(WindowCatalog::loaded(QStringLiteral("FrmReminder"))));
        QCOMPARE(Messages::log().size(), 0);
        main->close();
        delete main;
    }

    // ---- the program as the user starts it ---------------------------------------------

    void helpTellsOfTheList()
    {
        const QString program = installReminder();
        const Run help = run(program, {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains(QStringLiteral("--list")));
        QVERIFY(help.out.contains(QStringLiteral("without a window")));
        const Run wrong = run(program, {QStringLiteral("--lots")});
        QVERIFY(wrong.exitCode != 0);
        QVERIFY(wrong.err.contains(QStringLiteral("Usage: Reminder")));
    }

    // `Reminder` is a launcher of the C library alone; its list loads no graphical library, nor
    // does the window program before today's lists are on their way, so that each starts as fast
    // as the data base opens. Without the program to become, the launcher says which one is
    // missing and where it looked; without its windows, the window program says so.
    void eachProgramLoadsOnlyWhatItNeeds()
    {
        const QString program = installReminder();
        const auto needed = [](const QString &file) {
            QProcess ldd;
            ldd.start(QStringLiteral("ldd"), {file});
            ldd.waitForFinished(10000);
            return QString::fromLocal8Bit(ldd.readAllStandardOutput());
        };
        const QString launcher = needed(program);
        QVERIFY2(launcher.contains(QStringLiteral("libc.so")) && !launcher.contains(QStringLiteral("libQt6")),
                 qPrintable(launcher));
        const QString list = needed(m_dir->file(QStringLiteral("memvora-reminder-list")));
        const QString window = needed(m_dir->file(QStringLiteral("memvora-reminder-window")));
        QVERIFY2(list.contains(QStringLiteral("libQt6Core")), qPrintable(list));
        QVERIFY2(window.contains(QStringLiteral("libQt6Core")) && window.contains(QStringLiteral("libmemvora-core")),
                 qPrintable(window));
        for (const QString &library : {QStringLiteral("libQt6Gui"), QStringLiteral("libQt6Widgets")}) {
            QVERIFY2(!list.contains(library), qPrintable(list));
            QVERIFY2(!window.contains(library), qPrintable(window));
        }

        const QString folder = QFileInfo(m_dir->path()).canonicalFilePath();
        QVERIFY(QFile::remove(m_dir->file(QStringLiteral("memvora-reminder-windows.so"))));
        const Run withoutWindows = run(program, {});
        QCOMPARE(withoutWindows.exitCode, 1);
        QCOMPARE(withoutWindows.out, QString());
        // The last line: before it, Qt may have said where it keeps its runtime files.
        const QString told =
            QStringLiteral("Reminder: the windows could not be loaded: %1/memvora-reminder-windows.so: "
                           "cannot open shared object file: No such file or directory\n")
                .arg(folder);
        QVERIFY2(withoutWindows.err.endsWith(told) && withoutWindows.err.count(QStringLiteral("Reminder:")) == 1,
                 qPrintable(withoutWindows.err + QStringLiteral("|") + told));

        for (const auto &[name, arguments] :
             {std::pair {QStringLiteral("memvora-reminder-window"), QStringList()},
              std::pair {QStringLiteral("memvora-reminder-list"), QStringList {QStringLiteral("--list")}}}) {
            QVERIFY(QFile::remove(m_dir->file(name)));
            const Run started = run(program, arguments);
            QCOMPARE(started.exitCode, 1);
            QCOMPARE(started.out, QString());
            QCOMPARE(started.err,
                     QStringLiteral("Reminder: %1 could not be started from %2: No such file or directory\n")
                         .arg(name, folder));
        }
    }

    // Today's reminders as text: to-do items first, then occasions, one line each; a birthday whose
    // year nobody knows reads the same. A task not done by its day stays, marked and listed first;
    // one done is left out.
    void listPrintsTodaysReminders_data()
    {
        QTest::addColumn<int>("year");
        QTest::newRow("year known") << 1992;
        QTest::newRow("year unknown") << YearlessDate::placeholderYear;
    }

    void listPrintsTodaysReminders()
    {
        QFETCH(int, year);
        const QDate today = QDate::currentDate();
        const QDate ahead = birthdayAhead(today, 3);
        const QDate birthday(year, ahead.month(), ahead.day());
        prepareData(
            birthday,
            QStringLiteral("INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate, AppointmentTime, "
                           "ContactPerson, ContactPhoneNo, Completed) VALUES ('2026-01-01', 'Dentist\tcheck', "
                           "%1, '10:30', 'Dr. Who', '555-0100', 0), ('2026-01-01', 'Call the plumber', %2, "
                           "NULL, 'Acme', NULL, 0), ('2026-01-01', 'Pay the rent', %2, NULL, NULL, NULL, 1)")
                .arg(quoted(today.addDays(1).toString(Qt::ISODate)), quoted(today.addDays(-3).toString(Qt::ISODate))));
        const Run list = run(installReminder(), {QStringLiteral("--list")});
        QCOMPARE(list.err, QString());
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.out.split(QLatin1Char('\n')),
                 (QStringList {monthDay(today.addDays(-3)) + QStringLiteral(" (overdue)\tCall the plumber\tAcme\t"),
                               monthDay(today.addDays(1)) + QStringLiteral(" 10:30\tDentist check\tDr. Who\t555-0100"),
                               monthDay(birthday) + QStringLiteral("\tBirthday\tFriend Test\t555-0199"), QString()}));
    }

    // What a user typed is shown, never acted on: an escape sequence, a bell, a C1 control or a
    // NUL in a reminder reaches the terminal written out, not as the characters themselves.
    void listWritesControlCharactersVisibly()
    {
        const QDate today = QDate::currentDate();
        prepareData({},
                    QStringLiteral("INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate, ContactPerson, "
                                   "ContactPhoneNo, Completed) VALUES ('2026-01-01', 'Alarm' || char(27) || "
                                   "'[2J' || char(7), %1, char(155) || 'Eve' || char(0), '555' || char(13) || "
                                   "'0100', 0)")
                        .arg(quoted(today.toString(Qt::ISODate))));
        const Run list = run(installReminder(), {QStringLiteral("--list")});
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.out, monthDay(today) + QStringLiteral("\tAlarm\\x1B[2J\\x07\t\\x9BEve\\x00\t555 0100\n"));
    }

    void listExitCodes_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("nothing due") << "" << 0 << "";
        QTest::newRow("no settings row") << "no settings" << 2
                                         << "Could not retrieve options - Please start Memvora and set up options "
                                            "first!\n";
        QTest::newRow("no data base") << "no data base" << 1 << "Error opening database. Exiting application\n";
        QTest::newRow("damaged data base") << "damaged" << 1 << "Error opening database. Exiting application\n";
    }

    void listExitCodes()
    {
        QFETCH(QString, damage);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        if (damage != QLatin1String("no settings"))
            prepareData();
        if (damage == QLatin1String("no data base"))
            QVERIFY(QFile::remove(m_dir->dataBase()));
        if (damage == QLatin1String("damaged")) {
            QFile file(m_dir->dataBase());
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(4096, 'x'));
            file.close();
        }
        const Run list = run(installReminder(), {QStringLiteral("--list")});
        QCOMPARE(list.exitCode, exitCode);
        QCOMPARE(list.out, QString());
        QVERIFY2(err.isEmpty() ? list.err.isEmpty() : list.err.endsWith(err), qPrintable(list.err));
        if (damage == QLatin1String("damaged")) // told why, and nothing repaired behind the user's back
            QVERIFY2(list.err.startsWith(QStringLiteral("Unable to open Database; it may be corrupt.")),
                     qPrintable(list.err));
    }

    // A second start raises the running window and ends at once; `--list` runs beside it and
    // never raises it.
    void secondCopyRaisesTheFirstAndEnds()
    {
        prepareData(birthdayAhead(QDate::currentDate(), 1));
        const QString program = installReminder();
        QProcess first;
        first.setProcessEnvironment(programEnvironment());
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_dir->file(QStringLiteral("Memvora.ldb"))), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(first.state() == QProcess::Running, 1000);

        const Run list = run(program, {QStringLiteral("--list")});
        QCOMPARE(list.exitCode, 0);
        QVERIFY(list.out.contains(QStringLiteral("Friend Test")));

        QElapsedTimer clock;
        clock.start();
        const Run second = run(program, {});
        QCOMPARE(second.exitCode, 0);
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(first.state(), QProcess::Running);
        QString firstLog;
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += QString::fromLocal8Bit(first.readAllStandardError()))
                                     .contains(QStringLiteral("brought the reminder window to the front")),
                                 10000);
        // Only the second start asked: the listing did not.
        QCOMPARE(firstLog.count(QStringLiteral("brought the reminder window to the front")), 1);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }
};

QTEST_MAIN(TestReminderProgram)
#include "tst_reminderprogram.moc"
