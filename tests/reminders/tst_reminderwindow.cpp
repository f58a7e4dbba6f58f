// The reminder window on a real data base copy: what it shows for each period and on the days
// where the due rules are hardest, the completed tick and the purge on close, e-mail, dialling,
// printing without a focused list, the main menu's reminder options and the Memvora start-up.

#include "core/Connection.h"
#include "core/Launchers.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramHost.h"
#include "core/ProgramState.h"
#include "core/ReminderSets.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/engine/Clock.h"
#include "core/engine/Recordset.h"
#include "dialer/FrmDialer.h"
#include "greetings/frmSendGreeting.h"
#include "mainmenu/FrmMainMenu.h"
#include "mainmenu/MemvoraStartup.h"
#include "mainmenu/ReminderOptions.h"
#include "printouts/FrmPrintouts.h"
#include "reminders/FrmReminder.h"
#include "tests/printouts/PdfReading.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/TestProgramDir.h"
#include "ui/CommonDialogs.h"
#include "ui/Help.h"
#include "ui/WindowCatalog.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGrid.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <memory>

using namespace mv;

namespace {

// Drives the reminder window against a fresh copy of the data base in a temporary program
// directory, with the clock pinned to a chosen day and messages, sounds and common dialogs in test
// mode so they are logged instead of shown. The helpers below write rows straight into
// TblNameAddress, TblSpecOccDetails, TblToDoList and TblPersonalInfo with SQL. Each test then
// opens the reminder sets for a period before building FrmReminder. init and cleanup bracket every
// test: init resets ProgramState, pins the clock and opens the data base; cleanup removes windows
// before closing the sets and the data base. Outside programs are shell stubs that log their
// arguments to a file the tests read back.
void runSql(const QString &statement) { Connection::instance().database()->execute(statement, FailOnError); }

// Returns the first column of the first row of a snapshot, so the query is meant to be a
// single-value aggregate such as SELECT count(*).
int countOf(const QString &query)
{
    auto rs = Connection::instance().database()->openRecordset(query, RecordsetType::Snapshot);
    return rs->value(0).toInt();
}

// Writes a setting as another program could, whatever the options window would store.
void setSetting(const QString &field, const QString &sqlValue)
{
    // The value goes in as raw SQL, so callers pass a literal already written as SQL, such as 5,
    // NULL or 'soon'. The UPDATE has no WHERE and changes every settings row, and requery makes
    // the cached settings read the new value.
    runSql(QStringLiteral("UPDATE TblPersonalInfo SET %1 = %2").arg(field, sqlValue));
    Connection::instance().settings()->requery();
}

// Wraps text in single quotes and doubles any quote inside it, so O'Neil becomes 'O''Neil' and can
// sit inside an SQL statement.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QStringLiteral("'"), QStringLiteral("''")) + QLatin1Char('\'');
}
// A null QString becomes the SQL keyword NULL; an empty but non-null string still becomes ''
// because only isNull is tested.
QString orNull(const QString &text) { return text.isNull() ? QStringLiteral("NULL") : quoted(text); }

// Next NameID handed out by addFriend. init resets it to 1, so in each freshly copied data base
// the people of a test are numbered from 1.
int g_nextNameId = 1;

// A person with one occasion; a null date stores an occasion without a date.
void addFriend(const QString &first, const QString &date, const QString &phone = QString(),
               const QString &email = QString(), const QString &occasion = QStringLiteral("Birthday"))
{
    // Each friend takes its own NameID, which links the TblNameAddress row to its
    // TblSpecOccDetails row. Every friend gets the last name Test, which is why the grids show
    // names such as "Ann Test".
    const int id = g_nextNameId++;
    runSql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName, LastName, HomePhone, EmailAddress) "
                          "VALUES (%1, %2, 'Test', %3, %4)")
               .arg(id)
               .arg(quoted(first), orNull(phone), orNull(email)));
    // The occasion reuses the same id; a null date is stored as NULL in DateToRemember, and the
    // due tests expect such an occasion never to be listed.
    runSql(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) VALUES (%1, %2, %3)")
               .arg(id)
               .arg(orNull(date), quoted(occasion)));
}

// Inserts a to-do row with a fixed EntryDate; Completed is written as 1 or 0, and a null contact
// person or phone is stored as NULL. The tests vary only the description, FollowUpDate, Completed
// and the contact fields.
void addTask(const QString &description, const QString &followUp, bool completed = false,
             const QString &person = QString(), const QString &phone = QString())
{
    runSql(QStringLiteral("INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate, Completed, ContactPerson, "
                          "ContactPhoneNo) VALUES ('2026-01-01', %1, %2, %3, %4, %5)")
               .arg(quoted(description), quoted(followUp), completed ? QStringLiteral("1") : QStringLiteral("0"),
                    orNull(person), orNull(phone)));
}

// Reads column 0 of every row through its bookmark, in grid order, so a comparison against the
// result checks both which rows appear and their order. In the occasion grid column 0 is the Name,
// e.g. "Ann Test"; in the to-do grid it is the Description.
QStringList namesIn(const DataGrid *grid)
{
    QStringList names;
    for (int row = 0; row < grid->rowCount(); ++row)
        names << grid->cellValue(grid->rowBookmark(row), 0).toString();
    return names;
}

// The arguments a stub companion program received, once it has written them all.
QStringList argumentsOf(const QString &log)
{
    QByteArray text;
    // The whole file is reread on every poll, since the stub appends it line by line and only the
    // final "end" line shows that every argument has been written.
    const auto finished = [&] {
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            text = f.readAll();
        return text.endsWith("end\n");
    };
    // qWaitFor keeps the event loop running while it polls for up to ten seconds. On timeout the
    // single entry "(no call)" is returned, so the caller's comparison fails with a value that
    // shows the program never ran.
    if (!QTest::qWaitFor(finished, 10000))
        return {QStringLiteral("(no call)")};
    QStringList args;
    // Only lines beginning "arg=" carry arguments; the four-character prefix is cut off, so the
    // line "arg=>mailto:x" yields ">mailto:x".
    for (const QString &line : QString::fromLocal8Bit(text).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("arg=")))
            args << line.mid(4);
    return args;
}

} // namespace

// Qt Test runs the private slots below one by one, calling init before and cleanup after each.
// Data functions ending in _data supply rows, and the test of the same name runs once per row.
class TestReminderWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramDir> m_dir;
    // Set by openWindow. As a QPointer it becomes null once the window is destroyed, so cleanup's
    // delete does nothing when a test has already deleted the window itself.
    QPointer<FrmReminder> m_window;

    // The reminder sets for the period are opened first, because the window is built over the sets
    // that ReminderSets::open leaves in ProgramState; loadFailure shows that a closed set stops
    // the window loading. The window is shown at once so that paint-driven behaviour, such as the
    // reminder sound, can happen.
    FrmReminder *openWindow(ReminderSets::Period period = ReminderSets::Period::Today)
    {
        ReminderSets::open(period);
        m_window = new FrmReminder;
        m_window->show();
        return m_window;
    }

    // Writes a shell script under the program's name in the test directory and makes it executable
    // by its owner. When run, it appends one "arg=" line per argument and then "end" to
    // program.args, which argumentsOf reads back.
    void writeStub(const QString &program)
    {
        QFile f(m_dir->file(program));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The log path is placed inside single quotes in the script so that a space in the
        // temporary directory's path does not split it; >> appends, so each run adds its own block
        // to the same log.
        f.write("#!/bin/sh\n{\n  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n  printf 'end\\n'\n} >> '"
                + QFile::encodeName(m_dir->file(program + QStringLiteral(".args"))) + "'\n");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

private Q_SLOTS:
    // Each test gets a fresh program directory and data base copy, with today pinned to Friday 11
    // December 2026 unless the test pins another day.
    void init()
    {
        Messages::setTestMode(true);
        Messages::clearLog();
        Sound::setTestMode(true);
        Sound::clearPlayed();
        CommonDialogs::setTestMode(true);
        CommonDialogs::clear();
        // Assigning a default-constructed ProgramState drops what the previous test left behind,
        // such as the preloading flag, the report options and the report file.
        ProgramState::instance() = ProgramState();
        m_dir = std::make_unique<TestProgramDir>();
        ProgramDirectory::set(m_dir->path());
        // The window's sound file is copied from the program's build folder into the test
        // directory, because ProgramDirectory now points there.
        QFile::copy(TestProgramDir::programBin() + QStringLiteral("/reminder.wav"),
                    m_dir->file(QStringLiteral("reminder.wav")));
        Clock::pin(QDate(2026, 12, 11));
        g_nextNameId = 1;
        Connection &c = Connection::instance();
        QVERIFY(c.openDataBase());
        c.openStandingRecordsets();
        QVERIFY(Settings::createDefaults());
        // Registered by name so that WindowCatalog::load and the main menu's reminder options can
        // build the window; the printouts, greeting and dialer windows are registered only by the
        // tests that use them.
        WindowCatalog::registerWindow(QStringLiteral("FrmReminder"), [] { return new FrmReminder; });
    }

    // The order matters. Windows go first, while the sets and recordsets they read are still open.
    // Posted deferred deletes are then flushed, so windows removed with deleteLater are destroyed
    // before the data base closes. The directory goes last.
    void cleanup()
    {
        delete m_window;
        for (QWidget *w : WindowCatalog::loadedWindows())
            WindowCatalog::unload(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReminderSets::close();
        Connection::instance().closeStandingRecordsets();
        Connection::instance().closeDataBase();
        m_dir.reset();
    }

    // One occasion and one task, both within the default look-ahead from 11 December. Dates are
    // shown as month and day only, so the birthday stored as 1984-12-14 reads "December 14" and
    // the task due 2026-12-13 reads "December 13".
    void showsTheListsAsTheUserReadsThem()
    {
        addFriend(QStringLiteral("Ann"), QStringLiteral("1984-12-14"), QStringLiteral("555-0101"),
                  QStringLiteral("ann@example.org"));
        addTask(QStringLiteral("Dentist"), QStringLiteral("2026-12-13"));
        FrmReminder *w = openWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Reminder - Memvora"));
        QCOMPARE(Help::topic(w), 1005);
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblTodaysDate"))->text(),
                 QStringLiteral("Today's date: Friday, December 11, 2026"));
        QCOMPARE(w->findChild<QGroupBox *>(QStringLiteral("FrameToDoList"))->title(),
                 QStringLiteral("Appointments/To Do List"));
        QCOMPARE(w->findChild<QGroupBox *>(QStringLiteral("FrameSpecialOccasionReminder"))->title(),
                 QStringLiteral("Special Occasion/Events Reminder"));

        const QStringList toDoCaptions = {"Description",      "Appointment / FollowUp Date",
                                          "Appointment Time", "Task Completed?",
                                          "Contact Phone #",  "Contact Person",
                                          "Additional Notes"};
        const QStringList occasionCaptions = {"Name",       "Date to remember", "Occasion",
                                              "Home Phone", "E-mail Address",   "Notes / Plans"};
        // Both grids go through the same loop: the column count must match the caption list, and
        // then each caption is compared in order.
        for (const auto &[grid, captions] :
             {std::pair {w->toDoGrid(), toDoCaptions}, std::pair {w->occasionGrid(), occasionCaptions}}) {
            QCOMPARE(grid->columnCount(), captions.size());
            for (int c = 0; c < captions.size(); ++c)
                QCOMPARE(grid->column(c).caption(), captions[c]);
        }
        QCOMPARE(w->toDoGrid()->objectName(), QStringLiteral("SSGridToDoListReminder"));
        QCOMPARE(w->occasionGrid()->objectName(), QStringLiteral("SSGridOccasionReminder"));
        QCOMPARE(w->occasionGrid()->column(1).captionAlignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(w->occasionGrid()->cellText(w->occasionGrid()->rowBookmark(0), 1), QStringLiteral("December 14"));
        QCOMPARE(w->toDoGrid()->cellText(w->toDoGrid()->rowBookmark(0), 1), QStringLiteral("December 13"));

        // Pairs of action object name and menu text, where & marks the keyboard mnemonic; a
        // missing action fails with its name in the message.
        const QList<QPair<const char *, const char *>> items = {{"mnuPrintPreview", "Print Pre&view"},
                                                                {"mnuFilePrint", "&Print..."},
                                                                {"mnuFileSendMail", "Send &mail..."},
                                                                {"mnuFileCallUp", "&Dial..."},
                                                                {"mnuSendGreeting", "Send greeting..."},
                                                                {"mnuFileClose", "&Close"},
                                                                {"mnuFileExit", "E&xit"},
                                                                {"mnuHelpContents", "&Contents"},
                                                                {"mnuHelpSearch", "&Search for Help On..."},
                                                                {"mnuHelpTechSup", "&Technical Support..."},
                                                                {"mnuHelpAbout", "About Memvora..."},
                                                                {"PopUp_SendMail", "Send &mail..."},
                                                                {"PopUp_Dial", "&Dial..."},
                                                                {"PopUp_SendGreeting", "Send greeting..."}};
        for (const auto &[name, caption] : items) {
            auto *item = w->findChild<QAction *>(QLatin1String(name));
            QVERIFY2(item, name);
            QCOMPARE(item->text(), QLatin1String(caption));
        }
        auto *toolbar = w->findChild<QToolBar *>(QStringLiteral("tbReminder"));
        QVERIFY(toolbar);
        QStringList keys, tips;
        // Separators are skipped, so only the seven buttons' object names and tool tips are
        // compared, in toolbar order.
        for (QAction *tool : toolbar->actions())
            if (!tool->isSeparator()) {
                keys << tool->objectName();
                tips << tool->toolTip();
            }
        QCOMPARE(keys, (QStringList {"Preview", "Print", "SendMail", "CallUp", "SendGreeting", "Close", "Help"}));
        QCOMPARE(tips,
                 (QStringList {"Print Preview", "Print", "Send Mail", "Dial", "Send free greeting via Internet",
                               "Close", "Help"}));
        // The sound follows the window's first paint.
        QTRY_COMPARE(Sound::played().size(), 1);
        // Exactly one sound is recorded, and it is the reminder.wav copied into the test directory
        // by init.
        QCOMPARE(QFileInfo(Sound::played().first().file).fileName(), QStringLiteral("reminder.wav"));
        QCOMPARE(Sound::played().first().flags, 19);
    }

    // With no rows in either list the window still opens, and after a short wait for its first
    // paint no sound has been recorded.
    void bothListsEmptyPlayNoSound()
    {
        FrmReminder *w = openWindow();
        QCOMPARE(w->toDoGrid()->rowCount(), 0);
        QCOMPARE(w->occasionGrid()->rowCount(), 0);
        QTest::qWait(50); // the window has painted
        QVERIFY(Sound::played().isEmpty());
    }

    // The days on which the due rules are easiest to get wrong, and look-ahead days that are
    // not what the options window stores.
    void dueOccasions_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("days"); // SQL for ReminderDays1
        QTest::addColumn<QStringList>("due");
        const QStringList nobody;
        // With today 11 December and 5 days, 14 and 16 December (3 and 5 days ahead) are listed
        // and 2 January is not. Null, text and 99999 must give the same result as 5.
        QTest::newRow("5 days") << QDate(2026, 12, 11) << "5" << QStringList {"Dec14", "Dec16"};
        QTest::newRow("null counts as 5") << QDate(2026, 12, 11) << "NULL" << QStringList {"Dec14", "Dec16"};
        QTest::newRow("text counts as 5") << QDate(2026, 12, 11) << "'soon'" << QStringList {"Dec14", "Dec16"};
        QTest::newRow("out of range counts as 5") << QDate(2026, 12, 11) << "99999" << QStringList {"Dec14", "Dec16"};
        // A negative look-ahead lists no occasion at all, not even one falling on today.
        QTest::newRow("-1: nothing due") << QDate(2026, 12, 11) << "-1" << nobody;
        // With 0, only the occasion whose day is today is listed; today is pinned to 14 December
        // for this row.
        QTest::newRow("0: today only") << QDate(2026, 12, 14) << "0" << QStringList {"Dec14"};
        // 9999 reaches every dated occasion, listed in order of their next date from 11 December;
        // the undated friend is still left out.
        QTest::newRow("9999: every dated occasion")
            << QDate(2026, 12, 11) << "9999" << QStringList {"Dec14", "Dec16", "Jan02", "Feb28", "Feb29", "Mar01"};
        // From 31 December, 30 days reach 30 January of the next year, so only 2 January is
        // listed; 14 and 16 December have already passed.
        QTest::newRow("31 December, 30 days ahead, over the year's end")
            << QDate(2026, 12, 31) << "30" << QStringList {"Jan02"};
        // 2027 has no 29 February, so the Feb29 birthday is listed on 28 February together with
        // Feb28.
        QTest::newRow("29 February on 28 February of a common year")
            << QDate(2027, 2, 28) << "0" << QStringList {"Feb28", "Feb29"};
        // In a leap year 28 February lists only Feb28, and Feb29 waits for its own day, as the
        // next row shows.
        QTest::newRow("29 February on 28 February of a leap year")
            << QDate(2028, 2, 28) << "0" << QStringList {"Feb28"};
        QTest::newRow("29 February on 29 February of a leap year")
            << QDate(2028, 2, 29) << "0" << QStringList {"Feb29"};
    }

    // Seven friends whose first names are their dates, plus one without a date. Only the first
    // word of each listed name is compared, so "Dec14 Test" counts as Dec14, and no message may be
    // logged, so a fallback value of the setting must be taken silently.
    void dueOccasions()
    {
        QFETCH(QDate, today);
        QFETCH(QString, days);
        QFETCH(QStringList, due);
        Clock::pin(today);
        addFriend(QStringLiteral("Dec14"), QStringLiteral("1984-12-14"));
        addFriend(QStringLiteral("Dec16"), QStringLiteral("1990-12-16"));
        addFriend(QStringLiteral("Jan02"), QStringLiteral("1970-01-02"));
        addFriend(QStringLiteral("Feb29"), QStringLiteral("1996-02-29"));
        addFriend(QStringLiteral("Feb28"), QStringLiteral("1996-02-28"));
        addFriend(QStringLiteral("Mar01"), QStringLiteral("2001-03-01"));
        addFriend(QStringLiteral("Undated"), QString());
        // The setting is written after the rows and before openWindow, which opens the reminder
        // sets that apply it.
        setSetting(QStringLiteral("ReminderDays1"), days);
        FrmReminder *w = openWindow();
        QStringList names;
        for (const QString &name : namesIn(w->occasionGrid()))
            names << name.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(names, due);
        QCOMPARE(Messages::log().size(), 0); // no failure told
    }

    // An occasion whose year nobody knows is due on its day and shown without its stored year.
    void dateWithoutAYearShowsWithoutIt_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Both rows store the year 1604. The second is dated 29 February and viewed in 2027, which
        // has no such day, yet it is still listed and shown as "February 29".
        QTest::newRow("14 December") << QDate(2026, 12, 11) << "1604-12-14"
                                     << "December 14";
        QTest::newRow("29 February in a common year") << QDate(2027, 2, 28) << "1604-02-29"
                                                      << "February 29";
    }

    // The shown text is checked through cellText and through the model's display data, so the text
    // that is painted must match as well.
    void dateWithoutAYearShowsWithoutIt()
    {
        QFETCH(QDate, today);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Clock::pin(today);
        addFriend(QStringLiteral("Nobodyknows"), stored);
        FrmReminder *w = openWindow();
        DataGrid *grid = w->occasionGrid();
        QCOMPARE(namesIn(grid).size(), 1);
        QCOMPARE(grid->cellText(grid->rowBookmark(0), 1), shown);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), shown);
    }

    void dueTasksByTheirOwnDays_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QStringList>("due");
        // A task not done by its day stays until it is done, whatever the days ahead.
        QTest::newRow("5") << "5" << QStringList {"Yesterday", "Today", "In 5 days"};
        QTest::newRow("text counts as 5") << "'x'" << QStringList {"Yesterday", "Today", "In 5 days"};
        // With -1 only the overdue task is left; the task due today is not listed.
        QTest::newRow("-1") << "-1" << QStringList {"Yesterday"};
        // 9999 reaches even the task due next June.
        QTest::newRow("9999") << "9999" << QStringList {"Yesterday", "Today", "In 5 days", "In 6 days", "Next year"};
    }

    // Five open tasks, from the day before through next June. ReminderDays2 sets the look-ahead
    // for tasks, separately from ReminderDays1 used for occasions.
    void dueTasksByTheirOwnDays()
    {
        QFETCH(QString, days);
        QFETCH(QStringList, due);
        addTask(QStringLiteral("Yesterday"), QStringLiteral("2026-12-10"));
        addTask(QStringLiteral("Today"), QStringLiteral("2026-12-11"));
        addTask(QStringLiteral("In 5 days"), QStringLiteral("2026-12-16"));
        addTask(QStringLiteral("In 6 days"), QStringLiteral("2026-12-17"));
        addTask(QStringLiteral("Next year"), QStringLiteral("2027-06-01"));
        setSetting(QStringLiteral("ReminderDays2"), days);
        FrmReminder *w = openWindow();
        QCOMPARE(namesIn(w->toDoGrid()), due);
    }

    // Today's reminders keep the tasks whose day has passed until they are done, before today's
    // and marked "overdue"; a task done is left out. The month lists show their month as it is.
    void overdueTasksStayUntilDone_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QStringList>("shown");
        // In today's view the 8 December task comes first with "(overdue)" appended. The task done
        // on 1 December is gone, and the task done today stays, its tick read as true.
        QTest::newRow("today") << int(ReminderSets::Period::Today)
                               << QStringList {"Not done|December 8 (overdue)|false", "Due today|December 11|false",
                                               "Done today|December 11|true"};
        // The month view lists all four December tasks in date order, done or not, without the
        // overdue mark.
        QTest::newRow("this month") << int(ReminderSets::Period::CurrentMonth)
                                    << QStringList {"Done|December 1|true", "Not done|December 8|false",
                                                    "Due today|December 11|false", "Done today|December 11|true"};
    }

    // Each row becomes "description|date text|completed", so one comparison checks order,
    // displayed date and the tick column together.
    void overdueTasksStayUntilDone()
    {
        QFETCH(int, period);
        QFETCH(QStringList, shown);
        addTask(QStringLiteral("Due today"), QStringLiteral("2026-12-11"));
        addTask(QStringLiteral("Done today"), QStringLiteral("2026-12-11"), true);
        addTask(QStringLiteral("Not done"), QStringLiteral("2026-12-08"));
        addTask(QStringLiteral("Done"), QStringLiteral("2026-12-01"), true);
        FrmReminder *w = openWindow(ReminderSets::Period(period));
        const DataGrid *grid = w->toDoGrid();
        QStringList rows;
        for (int row = 0; row < grid->rowCount(); ++row) {
            const Bookmark bookmark = grid->rowBookmark(row);
            rows << grid->cellText(bookmark, 0) + QLatin1Char('|') + grid->cellText(bookmark, 1) + QLatin1Char('|')
                    + grid->cellValue(bookmark, 3).toString();
        }
        QCOMPARE(rows, shown);
        // The grid paints the text the user reads.
        QCOMPARE(grid->model()->index(0, 1).data().toString(), shown.first().section(QLatin1Char('|'), 1, 1));
    }

    // A window left open past midnight shows the new day: its date and both lists, a task of the
    // day before now overdue, and what has come within reach; a month list reads its new month.
    void theWindowFollowsTheDayPastMidnight_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // Today's view opened on Sunday 13 December. After midnight the Sunday task is overdue,
        // and 19 December, now 5 days ahead, brings both the Saturday task and Ann's occasion into
        // reach.
        QTest::newRow("today's") << int(ReminderSets::Period::Today) << QStringList {"Sunday's|December 13"}
                                 << QStringList {"Sunday's|December 13 (overdue)", "Saturday's|December 19"};
        // The month view opened on 31 December shows December's tasks and Ann's occasion; after
        // midnight it reads January, with only the January task and no occasion.
        QTest::newRow("this month's") << int(ReminderSets::Period::CurrentMonth)
                                      << QStringList {"Sunday's|December 13", "Saturday's|December 19"}
                                      << QStringList {"January's|January 2"};
    }

    void theWindowFollowsTheDayPastMidnight()
    {
        QFETCH(int, period);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        const bool monthly = period != int(ReminderSets::Period::Today);
        addTask(QStringLiteral("Sunday's"), QStringLiteral("2026-12-13"));
        addTask(QStringLiteral("Saturday's"), QStringLiteral("2026-12-19"));
        addTask(QStringLiteral("January's"), QStringLiteral("2027-01-02"));
        addFriend(QStringLiteral("Ann"), QStringLiteral("1980-12-19"));
        // The evening is 13 December for today's view and 31 December for the month view, so the
        // next day crosses the look-ahead edge or the month's end.
        const QDate evening = monthly ? QDate(2026, 12, 31) : QDate(2026, 12, 13);
        Clock::pin(evening);
        FrmReminder *w = openWindow(ReminderSets::Period(period));
        auto *date = w->findChild<QLabel *>(QStringLiteral("lblTodaysDate"));
        const auto shown = [w] {
            QStringList rows;
            const DataGrid *grid = w->toDoGrid();
            for (int row = 0; row < grid->rowCount(); ++row)
                rows << grid->cellText(grid->rowBookmark(row), 0) + QLatin1Char('|')
                        + grid->cellText(grid->rowBookmark(row), 1);
            return rows;
        };
        QCOMPARE(shown(), before);
        QCOMPARE(namesIn(w->occasionGrid()), monthly ? QStringList {"Ann Test"} : QStringList {});

        // Moving the pinned clock alone changes nothing until the window's tmrNewDay timer fires.
        // Its interval is cut to one millisecond, so QTRY_COMPARE sees the new date label within
        // its timeout, and the lists are compared only after that.
        Clock::pin(evening.addDays(1));
        w->findChild<QTimer *>(QStringLiteral("tmrNewDay"))->setInterval(1);
        // The label is expected to read "Today's date: " followed by the new day in the locale's
        // long date format.
        QTRY_COMPARE(date->text(),
                     QStringLiteral("Today's date: ") + QLocale().toString(evening.addDays(1), QLocale::LongFormat));
        QCOMPARE(shown(), after);
        QCOMPARE(namesIn(w->occasionGrid()), monthly ? QStringList {} : QStringList {"Ann Test"});
        QVERIFY(Messages::log().isEmpty());
    }

    // Without a settings row the reminders still open, for 5 days ahead.
    void noSettingsRowCountsAsFiveDays()
    {
        addFriend(QStringLiteral("Soon"), QStringLiteral("1984-12-16"));
        addFriend(QStringLiteral("Later"), QStringLiteral("1984-12-17"));
        // Deleting every TblPersonalInfo row and requerying leaves no settings row at all. With
        // today 11 December, 16 December is 5 days ahead and listed, 17 December is 6 days ahead
        // and not, and ProgramState records 5 days.
        runSql(QStringLiteral("DELETE FROM TblPersonalInfo"));
        Connection::instance().settings()->requery();
        FrmReminder *w = openWindow();
        QCOMPARE(namesIn(w->occasionGrid()), QStringList {"Soon Test"});
        QCOMPARE(ProgramState::instance().occasionDays, 5);
    }

    // A tick is stored through the to-do set, and closing the window deletes every completed task.
    void tickingATaskAndClosingDeletesIt_data()
    {
        QTest::addColumn<int>("period");
        QTest::newRow("today") << int(ReminderSets::Period::Today);
        QTest::newRow("month view") << int(ReminderSets::Period::CurrentMonth);
        QTest::newRow("next month view") << int(ReminderSets::Period::NextMonth);
    }

    // Both open tasks are dated inside whichever period is opened, so both are listed. "Done long
    // ago", completed in March, is outside every view but must still be removed when the window
    // closes.
    void tickingATaskAndClosingDeletesIt()
    {
        QFETCH(int, period);
        const bool nextMonth = period == int(ReminderSets::Period::NextMonth);
        addTask(QStringLiteral("Buy a card"), nextMonth ? QStringLiteral("2027-01-20") : QStringLiteral("2026-12-12"));
        addTask(QStringLiteral("Keep me"), nextMonth ? QStringLiteral("2027-01-21") : QStringLiteral("2026-12-13"));
        addTask(QStringLiteral("Done long ago"), QStringLiteral("2026-03-01"), true);
        FrmReminder *w = openWindow(ReminderSets::Period(period));
        QCOMPARE(namesIn(w->toDoGrid()), (QStringList {"Buy a card", "Keep me"}));
        QAbstractItemModel *model = w->toDoGrid()->model();
        // Only column 3, "Task Completed?", is user-checkable; the description column is not.
        QVERIFY(model->flags(model->index(0, 3)) & Qt::ItemIsUserCheckable);
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable));
        // Sets the tick through the model with the check-state role, as a view does when the box
        // is clicked.
        QVERIFY(model->setData(model->index(0, 3), int(Qt::Checked), Qt::CheckStateRole));
        // Stored at once: another program sees the tick before the window closes.
        QTRY_COMPARE(countOf(QStringLiteral("SELECT count(*) FROM TblToDoList WHERE Completed = 1 AND Description = "
                                            "'Buy a card'")),
                     1);
        // close returns true once the window has accepted closing. The purge then removes every
        // completed row, listed or not, and keeps the open task.
        QVERIFY(w->close());
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM TblToDoList WHERE Description = 'Buy a card'")), 0);
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM TblToDoList WHERE Description = 'Done long ago'")), 0);
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM TblToDoList WHERE Description = 'Keep me'")), 1);
        QVERIFY(!ProgramState::instance().toDoReminders); // the window closed both record sets
        QVERIFY(!ProgramState::instance().occasionReminders);
        QCOMPARE(Messages::log().size(), 0);
    }

    // Closed at once after the tick, before the tick's own write had its turn: the tick is not lost.
    void closingRightAfterATickStillDeletesIt()
    {
        addTask(QStringLiteral("Buy a card"), QStringLiteral("2026-12-12"));
        FrmReminder *w = openWindow();
        QAbstractItemModel *model = w->toDoGrid()->model();
        // No events are processed between the tick and the close, yet the table must end empty, so
        // the tick has to count in the purge on close.
        QVERIFY(model->setData(model->index(0, 3), int(Qt::Checked), Qt::CheckStateRole));
        QVERIFY(w->close());
        QVERIFY(w->close()); // a second close does nothing more
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM TblToDoList")), 0);
    }

    // The lists remember their layout: window geometry and column widths.
    void layoutIsKeptBetweenShowings()
    {
        FrmReminder *w = openWindow();
        // The window is shown normal first, so it is not maximized when its geometry is set.
        w->showNormal();
        w->setGeometry(40, 50, 700, 500);
        w->toDoGrid()->setColumnWidth(0, 211);
        w->occasionGrid()->setColumnWidth(2, 177);
        QVERIFY(w->close());
        // The first window is deleted before the second opens, so the second can only get 211, 177
        // and its size from what was stored when the first closed.
        delete m_window;
        FrmReminder *again = openWindow();
        QCOMPARE(again->toDoGrid()->columnWidth(0), 211);
        QCOMPARE(again->occasionGrid()->columnWidth(2), 177);
        QCOMPARE(again->size(), QSize(700, 500));
        // Frames take 95% of the window's width, grids 95% of their frame's.
        auto *frame = again->findChild<QGroupBox *>(QStringLiteral("FrameToDoList"));
        // The expected widths are truncated to int; a 680-pixel central widget, for example, gives
        // a 646-pixel frame and a 613-pixel grid.
        QCOMPARE(frame->width(), int(again->centralWidget()->width() * 0.95));
        QCOMPARE(again->toDoGrid()->width(), int(frame->width() * 0.95));
    }

    void sendMail_data()
    {
        // "people" is the number of friends with an e-mail address, and "without" names friends
        // given only a phone. The 500-address row checks that a long list is passed whole.
        QTest::addColumn<int>("people");
        QTest::addColumn<QStringList>("without");
        QTest::newRow("nobody listed") << 0 << QStringList {};
        // Bob and Cy have no address, so the expected argument is ">mailto:" with nothing after
        // it.
        QTest::newRow("none with an address") << 0 << QStringList {"Bob", "Cy"};
        QTest::newRow("some without an address") << 2 << QStringList {"Bob"};
        QTest::newRow("500 addresses") << 500 << QStringList {};
    }

    // The listed addresses go to the mail program as one argument, nothing cut, rows without an
    // address skipped; no addresses hand on an empty one.
    void sendMail()
    {
        QFETCH(int, people);
        QFETCH(QStringList, without);
        // The stub takes the name webdial; its argument log, webdial.args, is read below.
        writeStub(QStringLiteral("webdial"));
        QStringList addresses;
        for (int i = 0; i < people; ++i) {
            // Names and addresses are padded to three digits, so P000 to P499 and friend000 to
            // friend499 sort as text in the order they were added.
            const QString address = QStringLiteral("friend%1@example.org").arg(i, 3, 10, QLatin1Char('0'));
            addFriend(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("1980-12-13"), {}, address);
            addresses << address;
            // The friends without an address are added once, right after the first friend with
            // one, or on their own when people is 0.
            if (i == 0)
                for (const QString &name : without)
                    addFriend(name, QStringLiteral("1980-12-13"), QStringLiteral("555"));
        }
        if (people == 0)
            for (const QString &name : without)
                addFriend(name, QStringLiteral("1980-12-13"), QStringLiteral("555"));
        FrmReminder *w = openWindow();
        // Every friend is dated 13 December, two days ahead, so all of them are listed whether or
        // not they have an address.
        QCOMPARE(w->occasionGrid()->rowCount(), people + without.size());
        w->findChild<QAction *>(QStringLiteral("SendMail"))->trigger();
        const QStringList args = argumentsOf(m_dir->file(QStringLiteral("webdial.args")));
        QCOMPARE(args, QStringList {QStringLiteral(">mailto:") + addresses.join(QLatin1Char(';'))});
        QCOMPARE(Messages::log().size(), 0);
    }

    // Dialling lists the numbers of the focused list, or of the occasions when neither list has
    // the focus, and leaves the list's current row where it was.
    void dialListsTheNumbersAndKeepsTheCurrentRow()
    {
        // Bob has no phone and the second task has no contact number; both are expected to be left
        // out of the dialer entries.
        addFriend(QStringLiteral("Ann"), QStringLiteral("1984-12-12"), QStringLiteral("555-0101"));
        addFriend(QStringLiteral("Bob"), QStringLiteral("1984-12-13"));
        addFriend(QStringLiteral("Cy"), QStringLiteral("1984-12-14"), QStringLiteral("555-0303"));
        addTask(QStringLiteral("Call the plumber"), QStringLiteral("2026-12-12"), false, QStringLiteral("Plumber"),
                QStringLiteral("555-0404"));
        addTask(QStringLiteral("No number"), QStringLiteral("2026-12-13"));
        FrmReminder *w = openWindow();
        DataGrid *occasions = w->occasionGrid();
        // The occasion cursor is moved to its last row, so a dial or a listing that walks the rows
        // and does not return would show up as a changed bookmark.
        QVERIFY(occasions->dataControl()->moveLast());
        const Bookmark current = occasions->dataControl()->bookmark();

        // Clearing the focus leaves focusedGrid null, the case in which dialling uses the occasion
        // list.
        if (QWidget *focus = w->focusWidget())
            focus->clearFocus();
        QCOMPARE(w->focusedGrid(), nullptr);
        w->dial();
        QCOMPARE(occasions->dataControl()->bookmark(), current);
        // Each entry is "name", a tab and the number; a task's entry uses its contact person as
        // the name.
        QCOMPARE(w->dialerEntries(occasions), (QStringList {"Ann Test\t555-0101", "Cy Test\t555-0303"}));
        QCOMPARE(occasions->dataControl()->bookmark(), current);
        QCOMPARE(w->dialerEntries(w->toDoGrid()), QStringList {"Plumber\t555-0404"});
        QCOMPARE(Messages::log().size(), 0);
    }

    // With no focused list, Print and Preview each only beep: two beeps, no message, and no report
    // file set in ProgramState.
    void printWithNoListFocusedOnlyBeeps()
    {
        addFriend(QStringLiteral("Ann"), QStringLiteral("1984-12-12"));
        FrmReminder *w = openWindow();
        if (QWidget *focus = w->focusWidget())
            focus->clearFocus();
        const int beeps = Messages::beeps();
        w->findChild<QAction *>(QStringLiteral("Print"))->trigger();
        w->findChild<QAction *>(QStringLiteral("Preview"))->trigger();
        QCOMPARE(Messages::beeps(), beeps + 2);
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY(ProgramState::instance().reportFile.isEmpty());
    }

    // Print and print preview run the focused list's report through the printouts window,
    // which stays hidden; the report state is cleared afterwards.
    void printTheFocusedList()
    {
        // The printouts window is registered only here, so the reminder window can load it through
        // the catalog.
        WindowCatalog::registerWindow(QStringLiteral("FrmPrintouts"), [] { return new FrmPrintouts; });
        addFriend(QStringLiteral("Quillfeather"), QStringLiteral("1984-12-13"));
        addTask(QStringLiteral("Dentist appointment"), QStringLiteral("2026-12-12"));
        FrmReminder *w = openWindow();
        const QString pdfPath = m_dir->file(QStringLiteral("printed.pdf"));
        // Focuses the given grid, removes any earlier PDF and queues an accepting printer-dialog
        // answer that sends the output to that PDF file, then triggers Print.
        const auto printFocused = [&](DataGrid *grid) {
            grid->setFocus();
            QCOMPARE(w->focusedGrid(), grid);
            QFile::remove(pdfPath);
            CommonDialogs::queuePrinterAnswer(true, [pdfPath](QPrinter &printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdfPath);
            });
            w->findChild<QAction *>(QStringLiteral("Print"))->trigger();
        };
        printFocused(w->occasionGrid());
        QVERIFY2(Messages::log().isEmpty(), qPrintable(Messages::log().value(0).text));
        // The PDF holds only the focused list: the occasion report names Quillfeather and not the
        // dentist task, and the second print is the reverse.
        QString text = pdf::text(pdfPath);
        QVERIFY2(text.contains(QStringLiteral("Quillfeather")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Dentist")));
        QWidget *printouts = WindowCatalog::loaded(QStringLiteral("FrmPrintouts"));
        // The printouts window stays loaded but hidden, and the report file and source in
        // ProgramState are empty again after printing.
        QVERIFY(printouts && !printouts->isVisible());
        QVERIFY(ProgramState::instance().reportFile.isEmpty());
        QVERIFY(ProgramState::instance().reportSource.isEmpty());

        printFocused(w->toDoGrid());
        text = pdf::text(pdfPath);
        QVERIFY2(text.contains(QStringLiteral("Dentist appointment")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Quillfeather")));
        QCOMPARE(CommonDialogs::shown(), (QStringList {"Print", "Print"}));
    }

    // Exit is the program's: Memvora's main window ends, the Reminder program's window closes.
    void exitGoesToTheProgram()
    {
        // The host only counts exitProgram calls. It is unset again before the checks, so no later
        // test reaches this local object.
        struct Host : ProgramHost {
            void exitProgram() override { ++exits; }
            void showAbout() override {}
            int exits = 0;
        } host;
        ProgramHost::set(&host);
        FrmReminder *w = openWindow();
        w->findChild<QAction *>(QStringLiteral("mnuFileExit"))->trigger();
        ProgramHost::set(nullptr);
        QCOMPARE(host.exits, 1);
        // The reminder window is still visible afterwards: Exit only calls the host.
        QVERIFY(w->isVisible());
    }

    // The right button over the window, a frame or a list offers mail, dial and greeting.
    void rightButtonOffersThePopUpMenu()
    {
        FrmReminder *w = openWindow();
        auto *popup = w->findChild<QMenu *>(QStringLiteral("FormPopupMenu"));
        QVERIFY(popup);
        QStringList items;
        for (QAction *item : popup->actions())
            items << item->objectName();
        QCOMPARE(items, (QStringList {"PopUp_SendMail", "PopUp_Dial", "PopUp_SendGreeting"}));
        // A right-button release is sent to the central widget, a frame and the occasion grid's
        // viewport in turn; each must show the same popup, which is hidden again before the next.
        for (QWidget *target : {w->centralWidget(), w->findChild<QWidget *>(QStringLiteral("FrameToDoList")),
                                static_cast<QWidget *>(w->occasionGrid()->viewport())}) {
            QTest::mouseRelease(target, Qt::RightButton, {}, QPoint(5, 5));
            QTRY_VERIFY(popup->isVisible());
            popup->hide();
        }
    }

    // A window that cannot show its lists says so (silently while Memvora loads windows in
    // advance) and is never shown.
    void loadFailure_data()
    {
        QTest::addColumn<bool>("preloading");
        QTest::newRow("reported") << false;
        QTest::newRow("while loading in advance") << true;
    }

    void loadFailure()
    {
        QFETCH(bool, preloading);
        // The sets are opened and then the to-do recordset is closed, so the window cannot read
        // its list and WindowCatalog::load returns null.
        ReminderSets::open(ReminderSets::Period::Today);
        ProgramState::instance().toDoReminders->close();
        // While preloading no message is logged; otherwise exactly one information box with the
        // error text and the load-error title, plus a beep.
        ProgramState::instance().preloading = preloading;
        QVERIFY(!WindowCatalog::load(QStringLiteral("FrmReminder")));
        if (preloading) {
            QCOMPARE(Messages::log().size(), 0);
        } else {
            QCOMPARE(Messages::log().size(), 1);
            MessageChecks::verify(Messages::log().first(),
                                  QStringLiteral("Error: 3420 - Object invalid or no longer set."), Msg::OkOnly,
                                  Msg::Information, QStringLiteral("Reminder List Load Error"));
            QVERIFY(Messages::beeps() > 0);
        }
    }

    // The greeting dialog opens modally and goes when it closes; the dialer shows beside the
    // window with the numbers of the list.
    void greetingAndDialerOpenThroughTheCatalog()
    {
        WindowCatalog::registerWindow(QStringLiteral("frmSendGreeting"), [] { return new frmSendGreeting; });
        WindowCatalog::registerWindow(QStringLiteral("FrmDialer"), [] { return new FrmDialer; });
        addFriend(QStringLiteral("Ann"), QStringLiteral("1984-12-12"), QStringLiteral("555-0101"));
        FrmReminder *w = openWindow();
        QString modal;
        // The greeting dialog is modal, so the trigger returns only once the dialog has closed.
        // The single-shot runs inside the dialog's event loop, records the modal widget's object
        // name and closes it.
        QTimer::singleShot(0, [&modal] {
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
            modal = QApplication::activeModalWidget()->objectName();
            QApplication::activeModalWidget()->close();
        });
        w->findChild<QAction *>(QStringLiteral("PopUp_SendGreeting"))->trigger();
        QCOMPARE(modal, QStringLiteral("frmSendGreeting"));
        // Flushing deferred deletes lets the closed dialog go, after which the catalog no longer
        // has it loaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowCatalog::loaded(QStringLiteral("frmSendGreeting")));

        // The dialer is opened with the occasion list focused and must show Ann's single number in
        // lstPhoneNumbers.
        w->occasionGrid()->setFocus();
        w->findChild<QAction *>(QStringLiteral("PopUp_Dial"))->trigger();
        QWidget *dialer = WindowCatalog::loaded(QStringLiteral("FrmDialer"));
        QVERIFY(dialer && dialer->isVisible());
        auto *numbers = dialer->findChild<QListWidget *>(QStringLiteral("lstPhoneNumbers"));
        QVERIFY(numbers);
        QCOMPARE(numbers->count(), 1);
        QVERIFY(numbers->item(0)->text().contains(QStringLiteral("555-0101")));
        QCOMPARE(Messages::log().size(), 0);
    }

    // Options 3 to 5 of the main menu: the window keeps its caption, an empty period is said in
    // a box of its own title over it.
    void mainMenuOptions_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("topic");
        QTest::addColumn<int>("occasionOption");
        QTest::newRow("3") << 3 << "No reminders for today."
                           << "Current Reminders" << 1005 << 4;
        QTest::newRow("4") << 4 << "No reminders for this month."
                           << "Monthly Reminders" << 1006 << 6;
        QTest::newRow("5") << 5 << "No reminders for next month."
                           << "Next month Reminders" << 1007 << 8;
    }

    void mainMenuOptions()
    {
        QFETCH(int, option);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(int, topic);
        QFETCH(int, occasionOption);
        // With nothing due, the window is still loaded and shown with its caption and help topic,
        // and one information box reports the empty period.
        ReminderOptions::open(ReminderOptions::Period(option));
        QWidget *w = WindowCatalog::loaded(QStringLiteral("FrmReminder"));
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Reminder - Memvora"));
        QCOMPARE(Help::topic(w), topic);
        QCOMPARE(ProgramState::instance().occasionReportOption, occasionOption);
        QCOMPARE(ProgramState::instance().toDoReportOption, occasionOption + 1);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), message, Msg::OkOnly, Msg::Information, title);

        // Something due this month: no box, and the earlier window made way for the new one.
        Messages::clearLog();
        // For option 5 the friend is dated 5 January, which falls in next month from December; the
        // others use 12 December.
        addFriend(QStringLiteral("Ann"), option == 5 ? QStringLiteral("1980-01-05") : QStringLiteral("1980-12-12"));
        ReminderOptions::open(ReminderOptions::Period(option));
        QCOMPARE(Messages::log().size(), 0);
        auto *shown = qobject_cast<FrmReminder *>(WindowCatalog::loaded(QStringLiteral("FrmReminder")));
        QVERIFY(shown && shown != w);
        QCOMPARE(namesIn(shown->occasionGrid()), QStringList {"Ann Test"});
    }

    // After a maintenance window that could not reopen the data base, the options say so.
    void mainMenuOptionsWithoutADataBaseReport()
    {
        // The data base is closed before the menu runs any option, so each of options 3 to 5 logs
        // the same error under its own errorTitle and loads no reminder window.
        Connection::instance().closeStandingRecordsets();
        Connection::instance().closeDataBase();
        FrmMainMenu menu;
        for (int option : {3, 4, 5}) {
            Messages::clearLog();
            menu.runOption(option);
            QCOMPARE(Messages::log().size(), 1);
            const QString title = ReminderOptions::info(ReminderOptions::Period(option)).errorTitle;
            MessageChecks::verify(Messages::log().first(),
                                  QStringLiteral("Error: 3420 - Object invalid or no longer set."), Msg::OkOnly,
                                  Msg::Information, title);
            QVERIFY(!WindowCatalog::loaded(QStringLiteral("FrmReminder")));
        }
        menu.close();
    }

    // The Overview's request: a friend with a birthday three days ahead is in the reminder window
    // that Memvora's start-up shows.
    void memvoraStartShowsAFriendsBirthdayThreeDaysAhead()
    {
        // The birthday, 14 December, is three days after the pinned 11 December, within the
        // default look-ahead.
        addFriend(QStringLiteral("Friend"), QStringLiteral("1990-12-14"), QStringLiteral("555-0199"),
                  QStringLiteral("friend@example.org"));
        // The data base is closed first, so the start-up has to open it itself before the reminder
        // window can show the row.
        Connection::instance().closeStandingRecordsets();
        Connection::instance().closeDataBase();
        QPointer<FrmMainMenu> main = MemvoraStartup::run();
        QVERIFY(main);
        auto *w = qobject_cast<FrmReminder *>(WindowCatalog::loaded(QStringLiteral("FrmReminder")));
        QVERIFY(w && w->isVisible());
        QCOMPARE(Help::topic(w), 1005);
        const DataGrid *grid = w->occasionGrid();
        QCOMPARE(grid->rowCount(), 1);
        const Bookmark row = grid->rowBookmark(0);
        QCOMPARE(grid->cellText(row, 0), QStringLiteral("Friend Test"));
        QCOMPARE(grid->cellText(row, 1), QStringLiteral("December 14"));
        // Columns 3 and 4 are Home Phone and E-mail Address, as in the occasion captions checked
        // in the first test.
        QCOMPARE(grid->cellText(row, 3), QStringLiteral("555-0199"));
        QCOMPARE(grid->cellText(row, 4), QStringLiteral("friend@example.org"));
        QCOMPARE(Messages::log().size(), 0);
        // The main window is closed and then deleted through the QPointer, which is null if it has
        // already been destroyed, making the delete do nothing.
        main->close();
        delete main;
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include supplies
// the Q_OBJECT code for a class declared in this .cpp file.
QTEST_MAIN(TestReminderWindow)
#include "tst_reminderwindow.moc"
