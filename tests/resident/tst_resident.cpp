// The resident reminder: what is due when, what is notified, and what the user's answers do to
// the data base, on the real engine and a notification server on a private bus. Time is the
// program's clock, pinned and moved by the test; nothing sleeps.

#include "core/Connection.h"
#include "core/ProgramDirectory.h"
#include "core/ResidentSettings.h"
#include "core/engine/Clock.h"
#include "core/engine/Sqlite.h"
#include "core/engine/WallClock.h"
#include "core/engine/YearlessDate.h"
#include "reminders/resident/DesktopNotifier.h"
#include "reminders/resident/DueItems.h"
#include "reminders/resident/LocalMoment.h"
#include "reminders/resident/ResidentReminder.h"
#include "reminders/resident/WakeSources.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/resident/FakeNotificationServer.h"
#include "tests/resident/PrivateBus.h"
#include "tests/support/SqliteFiles.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace enginetest;

namespace {

// Every expectation below is a wall-clock time in this zone, which init() pins the clock to.
const QTimeZone kBerlin(QByteArrayLiteral("Europe/Berlin"));

// The Berlin wall time as a UTC instant: 14:22 on a March day before summer time is 13:22Z, the
// form the notices table stores.
QDateTime berlin(const QDate &day, const QTime &time) { return QDateTime(day, time, kBerlin).toUTC(); }

} // namespace

// One private bus serves the whole run; each test gets a fresh program directory, the clock pinned
// at 08:00 Berlin and, when it calls serve(), a new server and resident copy.
class TestResident : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<DesktopNotifier> m_notifier;
    std::unique_ptr<ResidentReminder> m_resident;
    // Numbers the named client connections: Qt hands back the existing connection when a name is
    // reused, and the counter runs on across tests, so no two clients of a run share a name.
    int m_clients = 0;

    // A to-do entry with an appointment time; the id it got.
    qlonglong addAppointment(const QString &description, const QDate &day, const QString &time,
                             const QString &person = {}, const QString &phone = {})
    {
        // Opened for this one write, as another program writing beside the resident copy would.
        auto db = openDb(*m_dir);
        addToDo(*db, description, day, false,
                {{QStringLiteral("AppointmentTime"), time},
                 {QStringLiteral("ContactPerson"), person},
                 {QStringLiteral("ContactPhoneNo"), phone}});
        return sql::scalar(db->handle(), QStringLiteral("SELECT max(ToDoID) FROM TblToDoList")).toLongLong();
    }

    void addBirthday(const QString &first, const QString &last, const QDate &date,
                     const QString &occasion = QStringLiteral("Birthday"))
    {
        auto db = openDb(*m_dir);
        addOccasion(*db, addPerson(*db, first, last), date, occasion);
    }

    QStringList rows(const QString &sql)
    {
        auto db = openDb(*m_dir);
        // dump yields one tab-separated string per row, as the expected lists show.
        return dump(*db, sql);
    }

    void serve(const QStringList &capabilities = {QStringLiteral("actions"), QStringLiteral("body")})
    {
        // The resident copy goes before the notifier it points at, and both go before the server
        // is replaced.
        m_resident.reset();
        m_notifier.reset();
        // By default the server claims actions and body; serverWithoutActions passes body alone.
        m_server = std::make_unique<FakeNotificationServer>(m_bus->address(), capabilities);
        QVERIFY(m_server->isServing());
        startResident();
    }

    void startResident()
    {
        m_resident.reset();
        m_notifier.reset();
        const QString name = QStringLiteral("resident-client-%1").arg(++m_clients);
        m_notifier = std::make_unique<DesktopNotifier>(QDBusConnection::connectToBus(m_bus->address(), name));
        m_resident = std::make_unique<ResidentReminder>(m_notifier.get());
    }

    // Waits until the server has recorded `count` calls (Notify is sent without waiting) and the
    // resident copy has its answers written down.
    QList<FakeNotificationServer::Call> notified(int count)
    {
        (void)QTest::qWaitFor([&] { return m_server->calls().size() >= count; }, 5000);
        (void)QTest::qWaitFor(
            [&] { return rows(QStringLiteral("SELECT 1 FROM MvReminderNotices WHERE State = 'sending'")).isEmpty(); },
            5000);
        // Either wait above may time out, and their results are dropped; the count is checked here
        // instead. On a mismatch the failure is recorded and the list padded or cut to count, so
        // the callers' first(), last() and mid() still find elements.
        QList<FakeNotificationServer::Call> calls = m_server->calls();
        if (calls.size() != count) {
            QTest::qFail(qPrintable(QStringLiteral("%1 notifications instead of %2").arg(calls.size()).arg(count)),
                         __FILE__, __LINE__);
            calls.resize(count);
        }
        return calls;
    }

    void setSettings(const std::function<void(ResidentSettings::Values &)> &change)
    {
        // Read, changed, written back: fields the lambda leaves alone keep their stored values.
        auto db = openDb(*m_dir);
        ResidentSettings::Values values = ResidentSettings::read(*db);
        change(values);
        ResidentSettings::write(*db, values);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_bus = std::make_unique<PrivateBus>();
        // Without a daemon no test can run, so the run stops here with the daemon's error.
        QVERIFY2(m_bus->isRunning(), qPrintable(m_bus->error()));
    }

    void init()
    {
        m_dir = std::make_unique<TestProgramDir>();
        // A fresh folder per test, so the notice rows of one test never stop another's
        // notifications.
        ProgramDirectory::set(m_dir->path());
        Connection::instance().setProgram(Connection::Program::Reminder);
        WallClock::pinZone(kBerlin);
        // 08:00 Berlin on a Friday: the default morning time 09:00 and most due moments below lie
        // after it.
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(8, 0)));
    }

    void cleanup()
    {
        // The resident copy points at the notifier, and the data base is closed before its folder
        // goes.
        m_resident.reset();
        m_notifier.reset();
        m_server.reset();
        Connection::instance().closeDataBase();
        m_dir.reset();
    }

    // ---- due moments -----------------------------------------------------------------------

    void dueMoment_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("lead");
        QTest::addColumn<QTime>("expected"); // on the wall clock in Berlin

        const QDate friday(2027, 3, 26);
        // Summer time begins on Sunday 28 March 2027 at 02:00, which becomes 03:00.
        const QDate springForward(2027, 3, 28);
        // It ends on 31 October 2027: 02:30 comes twice; the first is meant.
        const QDate fallBack(2027, 10, 31);
        // 14:30 minus the 15 minutes' lead gives 14:15.
        QTest::newRow("a time, the default lead") << friday << "14:30" << 15 << QTime(14, 15);
        QTest::newRow("no lead") << friday << "14:30" << 0 << QTime(14, 30);
        // 7pm is 19:00; minus 15 minutes, 18:45.
        QTest::newRow("twelve-hour clock") << friday << "7pm" << 15 << QTime(18, 45);
        // An item with no time of day falls to the morning time, 09:00 by default, with no lead
        // taken off.
        QTest::newRow("no time: the morning time") << friday << "" << 15 << QTime(9, 0);
        QTest::newRow("not a time: the morning time") << friday << "after lunch" << 15 << QTime(9, 0);
        // Hour 25 and minute 99 are out of range, so the text counts as no time.
        QTest::newRow("25:99 is no time") << friday << "25:99" << 15 << QTime(9, 0);
        // 02:30 does not exist that night, since the clock goes from 02:00 to 03:00, so the due
        // moment moves to 03:00.
        QTest::newRow("skipped by summer time") << springForward << "2:30" << 0 << QTime(3, 0);
        // 03:30 summer time is 01:30 UTC; an hour earlier is 00:30 UTC, which is 01:30 on the
        // winter clock still in force before the skip.
        QTest::newRow("the lead across the skip") << springForward << "03:30" << 60 << QTime(1, 30);
        QTest::newRow("shown twice when summer time ends") << fallBack << "02:30" << 0 << QTime(2, 30);
    }

    void dueMoment()
    {
        QFETCH(QDate, day);
        QFETCH(QString, time);
        QFETCH(int, lead);
        QFETCH(QTime, expected);
        addAppointment(QStringLiteral("Dentist"), day, time);
        // Now is 00:30 on the item's own day, before each expected moment.
        WallClock::pinNow(berlin(day, QTime(0, 30)));
        auto db = openDb(*m_dir);
        ResidentSettings::Values settings = ResidentSettings::read(*db);
        settings.leadMinutes = lead;
        // Only the lead comes from the data row; the other settings are the stored defaults.
        const QList<DueItem> items = DueItems::read(*db, settings, kBerlin);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().due.toTimeZone(kBerlin).time(), expected);
        QCOMPARE(items.first().due.toTimeZone(kBerlin).date(), day);
        // UTC+2 takes 02:30 back to 00:30 UTC; the second 02:30, in winter time, would be 01:30
        // UTC.
        if (day == QDate(2027, 10, 31)) // the first 02:30 is still summer time, UTC+2
            QCOMPARE(items.first().due, QDateTime(day, QTime(0, 30), QTimeZone::utc()));
    }

    void occasionSummary_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("occasion");
        QTest::addColumn<QString>("expected");
        // 2027 minus 1987 is 40.
        QTest::newRow("year known") << QDate(1987, 3, 26) << "Birthday"
                                    << "Anna Able: Birthday (turns 40)";
        // With no year known no age can be counted, so none is shown.
        QTest::newRow("year unknown") << YearlessDate::make(3, 26) << "Birthday"
                                      << "Anna Able: Birthday";
        // An anniversary counts years instead: 2027 minus 2002 is 25.
        QTest::newRow("an anniversary") << QDate(2002, 3, 26) << "Anniversary"
                                        << "Anna Able: Anniversary (25 years)";
        // Born this very day: an age of 0 is left out.
        QTest::newRow("on the day itself") << QDate(2027, 3, 26) << "Birthday"
                                           << "Anna Able: Birthday";
    }

    void occasionSummary()
    {
        QFETCH(QDate, date);
        QFETCH(QString, occasion);
        QFETCH(QString, expected);
        addBirthday(QStringLiteral("Anna"), QStringLiteral("Able"), date, occasion);
        auto db = openDb(*m_dir);
        const QList<DueItem> items = DueItems::read(*db, ResidentSettings::read(*db), kBerlin);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().summary, expected);
        // Occasions are due at the morning time, 09:00 by default, with no lead.
        QCOMPARE(items.first().due, berlin(QDate(2027, 3, 26), QTime(9, 0)));
    }

    // 29 February recurs on 28 February in a common year, as in the lists.
    void leapDayBirthdayOnTheTwentyEighth()
    {
        // 2027 has no 29 February, so the birthday falls on the 28th; 2027 minus 2000 gives 27.
        addBirthday(QStringLiteral("Leo"), QStringLiteral("Leap"), QDate(2000, 2, 29));
        WallClock::pinNow(berlin(QDate(2027, 2, 28), QTime(6, 0)));
        auto db = openDb(*m_dir);
        const QList<DueItem> items = DueItems::read(*db, ResidentSettings::read(*db), kBerlin);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().summary, QStringLiteral("Leo Leap: Birthday (turns 27)"));
    }

    // ---- the settings and their schema step ------------------------------------------------

    void newDataBaseRemindsDuringTheDay()
    {
        auto db = openDb(*m_dir);
        const ResidentSettings::Values values = ResidentSettings::read(*db);
        // A new data base starts with reminders on, a 15-minute lead, a 10-minute snooze, the
        // morning at 09:00 and no pause.
        QCOMPARE(values.remindDuringDay, true);
        QCOMPARE(values.leadMinutes, 15);
        QCOMPARE(values.snoozeMinutes, 10);
        QCOMPARE(values.morningTime, QTime(9, 0));
        QVERIFY(!values.pausedUntil.isValid());
    }

    // A file of the version before gets the tables, with reminders during the day off until
    // asked for, and keeps its rows.
    void upgradeFromTheVersionBefore()
    {
        addAppointment(QStringLiteral("Kept"), QDate(2027, 3, 26), QStringLiteral("10:00"));
        // Dropping both tables and setting user_version to 6 makes the file look like one of the
        // version before; the next openDb runs the step to 7.
        QCOMPARE(SqliteFiles::run(m_dir->dataBase(),
                                  QStringLiteral("DROP TABLE MvResidentSettings; DROP TABLE "
                                                 "MvReminderNotices; PRAGMA user_version=6;")),
                 QString());
        auto db = openDb(*m_dir);
        QCOMPARE(SqliteFiles::marks(m_dir->dataBase()).version, qint64(7));
        // The settings row the step adds has reminders during the day off, unlike a new file's
        // true; the other values are the defaults.
        QCOMPARE(dump(*db,
                      QStringLiteral("SELECT RemindDuringDay, LeadMinutes, SnoozeMinutes, MorningTime FROM "
                                     "MvResidentSettings")),
                 QStringList(QStringLiteral("false\t15\t10\t09:00")));
        // The to-do written before the downgrade is still there.
        QCOMPARE(dump(*db, QStringLiteral("SELECT Description FROM TblToDoList")), QStringList(QStringLiteral("Kept")));
    }

    void settingsOutOfRangeReadAsDefaults()
    {
        // Text in a number column, a negative snooze and a morning that is no time: each reads
        // back as its default.
        QCOMPARE(SqliteFiles::run(m_dir->dataBase(),
                                  QStringLiteral("UPDATE MvResidentSettings SET LeadMinutes = "
                                                 "'soon', SnoozeMinutes = -4, MorningTime = "
                                                 "'breakfast'")),
                 QString());
        auto db = openDb(*m_dir);
        const ResidentSettings::Values values = ResidentSettings::read(*db);
        QCOMPARE(values.leadMinutes, 15);
        QCOMPARE(values.snoozeMinutes, 10);
        QCOMPARE(values.morningTime, QTime(9, 0));
    }

    // ---- notifications ---------------------------------------------------------------------

    void loginSummary()
    {
        addBirthday(QStringLiteral("Anna"), QStringLiteral("Able"), QDate(1987, 3, 26));
        addBirthday(QStringLiteral("Ben"), QStringLiteral("Baker"), YearlessDate::make(3, 26));
        addBirthday(QStringLiteral("Cara"), QStringLiteral("Cole"), QDate(2002, 3, 26), QStringLiteral("Anniversary"));
        // Three appointments at 16:00; with the three occasions they make one summary that counts
        // each kind.
        for (const char *what : {"Dentist", "Plumber", "Call the bank"})
            addAppointment(QString::fromLatin1(what), QDate(2027, 3, 26), QStringLiteral("16:00"));
        serve();
        m_resident->start();
        const auto calls = notified(1);
        // Two birthdays, one with a year and one without, and one anniversary, then the
        // appointments.
        QCOMPARE(calls.first().summary, QStringLiteral("Today: 2 birthdays, 1 anniversary, 3 appointments"));
        QCOMPARE(calls.first().appName, QStringLiteral("Memvora Reminders"));
        QCOMPARE(calls.first().icon, QStringLiteral("org.memvora.Memvora"));
        QCOMPARE(calls.first().hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("memvora-reminder"));
        // Actions come in pairs of key and label; the summary offers only open.
        QCOMPARE(calls.first().actions, (QStringList {QStringLiteral("open"), QStringLiteral("Open")}));
        // Next: the occasions at nine.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 26), QTime(9, 0)));

        // A restart the same day says it no more.
        startResident();
        m_resident->start();
        QCOMPARE(m_server->calls().size(), 1);
        // The 'today' row for the day, marked shown, is what stops a second summary.
        QCOMPARE(rows(QStringLiteral("SELECT ItemKey, Day, State FROM MvReminderNotices WHERE ItemKey = 'today'")),
                 QStringList(QStringLiteral("today\t2027-03-26\tshown")));
    }

    void nothingDueNoSummary()
    {
        serve();
        m_resident->start();
        // Nothing until midnight, when the next day is looked at.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 27), QTime(0, 0)));
        // Lets any queued call go out before counting none.
        QCoreApplication::processEvents();
        QCOMPARE(m_server->calls().size(), 0);
    }

    void appointmentAtItsLeadTime()
    {
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("14:30"),
                       QStringLiteral("Dr. Dee"), QStringLiteral("555-0100"));
        serve();
        m_resident->start();
        notified(1); // today's summary
        // 14:30 minus the 15 minutes' lead.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 26), QTime(14, 15)));

        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(14, 15)));
        // check() looks again at the newly pinned now; nothing here waits for a timer.
        m_resident->check();
        const auto call = notified(2).last();
        QCOMPARE(call.summary, QStringLiteral("Dentist"));
        // Time on a 12-hour clock, then the contact person and the phone, one per line.
        QCOMPARE(call.body, QStringLiteral("2:30 PM\nDr. Dee\n555-0100"));
        // Open, Snooze and Done as key and label pairs, since the server offers actions.
        QCOMPARE(call.actions,
                 (QStringList {QStringLiteral("open"), QStringLiteral("Open"), QStringLiteral("snooze"),
                               QStringLiteral("Snooze"), QStringLiteral("done"), QStringLiteral("Done")}));
        // Urgency 1 is the notification spec's normal; overdue items get 2, critical.
        QCOMPARE(call.hints.value(QStringLiteral("urgency")).toInt(), 1);
        // Nothing else is due today, so the next look is at midnight.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 27), QTime(0, 0)));
    }

    void snooze()
    {
        // A 7-minute snooze: from 14:15 to 14:22, stored as 13:22Z since Berlin is UTC+1 until
        // summer time.
        setSettings([](ResidentSettings::Values &v) { v.snoozeMinutes = 7; });
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("14:30"));
        // Now is the Dentist's due moment, so start() sends it at once, after the day's summary.
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(14, 15)));
        serve();
        m_resident->start();
        const uint id = notified(2).last().id;
        m_server->invokeAction(id, QStringLiteral("snooze"));
        // The action comes back queued through the bus, hence the retry.
        QTRY_COMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 26), QTime(14, 22)));
        QCOMPARE(rows(QStringLiteral(
                     "SELECT State, SnoozedUntil FROM MvReminderNotices WHERE substr(ItemKey, 1, 4) = 'todo'")),
                 QStringList(QStringLiteral("snoozed\t2027-03-26T13:22:00Z")));

        // At 14:22 the snoozed item is due again and goes out a second time, not as missed.
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(14, 22)));
        m_resident->check();
        QCOMPARE(notified(3).last().summary, QStringLiteral("Dentist"));
    }

    void doneTicksTheEntry()
    {
        const qlonglong id = addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("14:30"));
        // A second appointment that must stay open, due at 17:00 minus 15, 16:45.
        addAppointment(QStringLiteral("Plumber"), QDate(2027, 3, 26), QStringLiteral("17:00"));
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(14, 15)));
        serve();
        m_resident->start();
        m_server->invokeAction(notified(2).last().id, QStringLiteral("done"));
        // Only the Dentist row is ticked; the Plumber's stays false.
        QTRY_COMPARE(rows(QStringLiteral("SELECT ToDoID, Description, Completed FROM TblToDoList ORDER BY ToDoID")),
                     (QStringList {QStringLiteral("%1\tDentist\ttrue").arg(id),
                                   QStringLiteral("%1\tPlumber\tfalse").arg(id + 1)}));
        QTRY_COMPARE(rows(QStringLiteral("SELECT State FROM MvReminderNotices WHERE substr(ItemKey, 1, 4) = 'todo'")),
                     QStringList(QStringLiteral("done")));
        // A completed entry is notified no more, also after a restart.
        startResident();
        m_resident->start();
        // The Dentist is gone from the plan, so the next moment is the Plumber's 16:45.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 26), QTime(16, 45)));
    }

    void openAsksForTheWindow()
    {
        addBirthday(QStringLiteral("Anna"), QStringLiteral("Able"), QDate(1987, 3, 26));
        serve();
        QSignalSpy open(m_resident.get(), &ResidentReminder::openRequested);
        m_resident->start();
        m_server->invokeAction(notified(1).first().id, QStringLiteral("open"));
        QTRY_COMPARE(open.size(), 1);
        // A user's open carries an empty reason, unlike the error text sent when no server is
        // there.
        QCOMPARE(open.first().first().toString(), QString());
    }

    void serverWithoutActions()
    {
        // 8:15 minus 15 is 08:00, now, so the appointment goes out right after the summary.
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("8:15"));
        serve({QStringLiteral("body")});
        m_resident->start();
        const auto calls = notified(2);
        QCOMPARE(calls.last().summary, QStringLiteral("Dentist"));
        QCOMPARE(calls.last().actions, QStringList());
        // Without the actions capability neither notification lists any action.
        QCOMPARE(calls.first().actions, QStringList());
    }

    void noServerRaisesTheWindow()
    {
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("8:15"));
        // No serve(): nothing owns the notification service on this bus.
        startResident();
        QSignalSpy open(m_resident.get(), &ResidentReminder::openRequested);
        m_resident->start();
        // Once for the summary and the appointment together.
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().first().toString(),
                 QStringLiteral("no notification server owns org.freedesktop.Notifications on the session bus"));
    }

    // Due at 10:00 while the machine was off until 12:00: shown once, as missed; a restart
    // shows it no more.
    void missedWhileOff()
    {
        // Due at 10:00, seen at 12:00: two hours late, so it is sent marked missed.
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("10:15"));
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(12, 0)));
        serve();
        m_resident->start();
        const auto call = notified(2).last();
        QCOMPARE(call.summary, QStringLiteral("Dentist (missed)"));
        // The state 'missed' stops a second showing after the restart below.
        QCOMPARE(rows(QStringLiteral("SELECT State FROM MvReminderNotices WHERE substr(ItemKey, 1, 4) = 'todo'")),
                 QStringList(QStringLiteral("missed")));
        startResident();
        m_resident->start();
        QCoreApplication::processEvents();
        // Still just the summary and the one missed notice.
        QCOMPARE(m_server->calls().size(), 2);
    }

    // An unfinished to-do of an earlier day is in today's list as overdue: notified once, critical.
    void overdueIsCritical()
    {
        // An empty time on a day six days back: overdue.
        addAppointment(QStringLiteral("Tax return"), QDate(2027, 3, 20), QString());
        serve();
        m_resident->start();
        const auto call = notified(2).last();
        QCOMPARE(call.summary, QStringLiteral("Tax return (missed)"));
        // The body gives the due day marked overdue instead of a time.
        QCOMPARE(call.body, QStringLiteral("March 20 (overdue)"));
        // 2 is critical in the notification spec.
        QCOMPARE(call.hints.value(QStringLiteral("urgency")).toInt(), 2);
    }

    // After a resume or a clock set forward, the next check finds what fell due meanwhile; a
    // clock set back waits for the moment again.
    void clockJumps()
    {
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("14:30"));
        serve();
        m_resident->start();
        notified(1);
        // One minute past the 14:15 due moment: sent as plain Dentist, without (missed).
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(14, 16)));
        m_resident->check();
        QCOMPARE(notified(2).last().summary, QStringLiteral("Dentist"));
        // The clock set back to 13:00, before the due moment again.
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(13, 0)));
        m_resident->check();
        QCoreApplication::processEvents();
        QCOMPARE(m_server->calls().size(), 2); // already shown
        // With the Dentist shown, nothing is left today but midnight.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 27), QTime(0, 0)));
    }

    // The same wall-clock time in another zone is another moment; UTC+14 and back.
    void timeZoneChange()
    {
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("14:30"));
        serve();
        m_resident->start();
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 26), QTime(14, 15)));
        const QTimeZone kiritimati(QByteArrayLiteral("Pacific/Kiritimati"));
        // Only the zone changes; now stays the same pinned instant.
        WallClock::pinZone(kiritimati);
        m_resident->check();
        // 08:00 in Berlin is 21:00 in Kiritimati: there 14:15 has passed, and the appointment is
        // notified at once, as missed.
        QCOMPARE(notified(2).last().summary, QStringLiteral("Dentist (missed)"));
        WallClock::pinZone(kBerlin);
        // Back in Berlin the shown row holds, so 14:15 is not planned again.
        m_resident->check();
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 27), QTime(0, 0)));
    }

    void midnightBringsTheNextDay()
    {
        addBirthday(QStringLiteral("Anna"), QStringLiteral("Able"), QDate(1987, 3, 27));
        serve();
        m_resident->start();
        // Nothing is due on the 26th, so the first moment is midnight.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 27), QTime(0, 0)));
        WallClock::pinNow(berlin(QDate(2027, 3, 27), QTime(0, 0)));
        m_resident->check();
        // Resident across midnight: the day's summary and the birthday at the morning time.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 27), QTime(9, 0)));
        WallClock::pinNow(berlin(QDate(2027, 3, 27), QTime(9, 0)));
        m_resident->check();
        // Counted only after 09:00: the new day's summary first, then the birthday.
        const auto calls = notified(2);
        QCOMPARE(calls.at(0).summary, QStringLiteral("Today: 1 birthday"));
        QCOMPARE(calls.at(1).summary, QStringLiteral("Anna Able: Birthday (turns 40)"));
    }

    // An appointment at 00:10 with 15 minutes' lead is due at 23:55 the evening before; neither
    // midnight nor its own time reminds it again.
    void appointmentJustAfterMidnightIsDueTheEveningBefore()
    {
        // Now is 23:30 on the evening before the train's day.
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(23, 30)));
        addAppointment(QStringLiteral("Night train"), QDate(2027, 3, 27), QStringLiteral("00:10"));
        serve();
        m_resident->start();
        // 00:10 minus 15 minutes crosses midnight back to 23:55 the day before.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 26), QTime(23, 55)));
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(23, 55)));
        m_resident->check();
        const auto call = notified(1).last();
        QCOMPARE(call.summary, QStringLiteral("Night train"));
        // 00:10 on a 12-hour clock.
        QCOMPARE(call.body, QStringLiteral("12:10 AM"));
        WallClock::pinNow(berlin(QDate(2027, 3, 27), QTime(0, 0)));
        m_resident->check();
        WallClock::pinNow(berlin(QDate(2027, 3, 27), QTime(0, 10)));
        m_resident->check();
        // notified(1) fails on any second call, so neither look added one.
        QCOMPARE(notified(1).last().summary, QStringLiteral("Night train"));
    }

    // Another program adds an appointment while the resident copy waits: the next check sees it.
    void changeWrittenWhileWaiting()
    {
        serve();
        m_resident->start();
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 27), QTime(0, 0)));
        // Written through its own connection while the resident copy holds none.
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("11:00"));
        m_resident->check();
        // 11:00 minus 15 is 10:45.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 26), QTime(10, 45)));
        // The resident copy holds no data base between its wakes.
        QVERIFY(!Connection::instance().isOpen());
    }

    // Another program's write wakes the resident copy (once the writer is done); what it has
    // already looked at does not.
    void anotherProgramsWriteWakes()
    {
        serve();
        // Watches the data base file: wake runs check(), and each finished check calls takeStock.
        WakeSources wakes(m_dir->dataBase());
        connect(&wakes, &WakeSources::wake, m_resident.get(), &ResidentReminder::check);
        connect(m_resident.get(), &ResidentReminder::checked, &wakes, &WakeSources::takeStock);
        m_resident->start();
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 27), QTime(0, 0)));
        QSignalSpy woke(&wakes, &WakeSources::wake);
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("11:00"));
        // Up to 5 s for the file watch to fire after the write.
        QVERIFY(woke.wait(5000));
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 26), QTime(10, 45)));
    }

    void manyAtOnceAreOne()
    {
        // Seven appointments, all due at 08:00, the pinned now.
        for (int i = 1; i <= 7; ++i)
            addAppointment(QStringLiteral("Call %1").arg(i), QDate(2027, 3, 26), QStringLiteral("8:15"));
        serve();
        m_resident->start();
        const auto calls = notified(2);
        QCOMPARE(calls.last().summary, QStringLiteral("7 reminders due"));
        // Five titles, then the rest counted: 7 minus 5 is 2.
        QCOMPARE(calls.last().body, QStringLiteral("Call 1\nCall 2\nCall 3\nCall 4\nCall 5\nand 2 more"));
        // Eight shown rows: the seven appointments and the day's summary.
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM MvReminderNotices WHERE State = 'shown'")),
                 QStringList(QStringLiteral("8")));
    }

    void pausedUntilTomorrow()
    {
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("14:30"));
        serve();
        m_resident->start();
        notified(1);
        // The pause moves the next look to midnight, past the Dentist's 14:15.
        m_resident->pauseUntilTomorrow();
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 27), QTime(0, 0)));
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(14, 15)));
        m_resident->check();
        QCoreApplication::processEvents();
        // Only the summary sent before the pause.
        QCOMPARE(m_server->calls().size(), 1);
    }

    void offNotifiesNothing()
    {
        // With reminders during the day off, not even the day's summary is sent.
        setSettings([](ResidentSettings::Values &v) { v.remindDuringDay = false; });
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("8:00"));
        serve();
        m_resident->start();
        QCoreApplication::processEvents();
        QCOMPARE(m_server->calls().size(), 0);
    }

    // ---- what fell due while nothing ran -----------------------------------------------------

    // Looked at last on Tuesday evening, then off (or asleep) until Friday morning: the birthdays
    // of Wednesday and Thursday are notified once, as missed, with their day; Tuesday's was due
    // before that last look, and Friday's own comes at the morning time.
    void missedOnDaysTheMachineWasOff_data()
    {
        QTest::addColumn<bool>("restarted");
        QTest::addColumn<QStringList>("expected"); // summary, then body, of each notification
        QTest::newRow("started again at login") << true
                                                << QStringList {"Today: 1 birthday",
                                                                "",
                                                                "Ben Baker: Birthday (turns 37) (missed)",
                                                                "Wednesday, March 24",
                                                                "Cara Cole: Birthday (missed)",
                                                                "Thursday, March 25"};
        // The resumed copy sends no summary in this row, only the two missed birthdays.
        QTest::newRow("resumed from suspend")
            << false
            << QStringList {"Ben Baker: Birthday (turns 37) (missed)", "Wednesday, March 24",
                            "Cara Cole: Birthday (missed)", "Thursday, March 25"};
    }

    void missedOnDaysTheMachineWasOff()
    {
        QFETCH(bool, restarted);
        QFETCH(QStringList, expected);
        // Anna's birthday is on Tuesday, Ben's on Wednesday (born 1990, so turning 37), Cara's on
        // Thursday with no year, Dan's on Friday.
        addBirthday(QStringLiteral("Anna"), QStringLiteral("Able"), QDate(1987, 3, 23));
        addBirthday(QStringLiteral("Ben"), QStringLiteral("Baker"), QDate(1990, 3, 24));
        addBirthday(QStringLiteral("Cara"), QStringLiteral("Cole"), YearlessDate::make(3, 25));
        addBirthday(QStringLiteral("Dan"), QStringLiteral("Dunn"), QDate(2000, 3, 26));
        // The last look: Tuesday at 18:00, after Anna's 09:00 birthday.
        WallClock::pinNow(berlin(QDate(2027, 3, 23), QTime(18, 0)));
        serve();
        m_resident->start();
        notified(2); // Tuesday's summary, and Anna's birthday of that morning
        // A restart replaces the client; a resume keeps the running copy and only checks.
        if (restarted)
            startResident();
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(8, 0)));
        restarted ? m_resident->start() : m_resident->check();
        // One call per expected pair: 2 + 6/2 = 5 calls after a restart and 2 + 4/2 = 4 after a
        // resume, of which the first two are Tuesday's.
        const auto calls = notified(2 + int(expected.size()) / 2).mid(2);
        QStringList seen;
        for (const auto &call : calls)
            seen << call.summary << call.body;
        QCOMPARE(seen, expected);
        // Dan's own birthday waits for the morning time.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 26), QTime(9, 0)));
        // Tuesday's row was marked missed at the Tuesday evening look; Wednesday's and Thursday's
        // join it.
        QCOMPARE(rows(QStringLiteral("SELECT Day, State FROM MvReminderNotices WHERE substr(ItemKey, 1, 8) = "
                                     "'occasion' ORDER BY Day")),
                 (QStringList {"2027-03-23\tmissed", "2027-03-24\tmissed", "2027-03-25\tmissed"}));

        // Never again: not after a restart, not at the next look.
        if (restarted) {
            startResident();
            m_resident->start();
        }
        // Also after a restart, one more look must add nothing.
        m_resident->check();
        QCoreApplication::processEvents();
        QCOMPARE(m_server->calls().size(), 2 + int(expected.size()) / 2);
    }

    // Off for three weeks with a birthday every day: the last week's, as one notification.
    void missedAtMostAWeekBack()
    {
        // The last look is on the 5th at 20:00; the birthdays of the 6th to the 25th are written
        // after it, with no wake source to pass them on.
        WallClock::pinNow(berlin(QDate(2027, 3, 5), QTime(20, 0)));
        serve();
        m_resident->start();
        for (int day = 6; day <= 25; ++day)
            addBirthday(QStringLiteral("P%1").arg(day), QStringLiteral("Able"), QDate(1990, 3, day));
        startResident();
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(8, 0)));
        // Started again three weeks on, at 08:00 on the 26th.
        m_resident->start();
        const auto calls = notified(1);
        // Only the 19th to the 25th, seven days back, count as missed, sent together as one
        // notification.
        QCOMPARE(calls.first().summary, QStringLiteral("7 reminders due"));
        // Born 1990, so 37; five titles, then 7 minus 5, 2 more.
        QCOMPARE(calls.first().body,
                 QStringLiteral("P19 Able: Birthday (turns 37) (missed)\n"
                                "P20 Able: Birthday (turns 37) (missed)\n"
                                "P21 Able: Birthday (turns 37) (missed)\n"
                                "P22 Able: Birthday (turns 37) (missed)\n"
                                "P23 Able: Birthday (turns 37) (missed)\nand 2 more"));
        // Earliest and latest missed day, and their count.
        QCOMPARE(rows(QStringLiteral("SELECT min(Day), max(Day), count(*) FROM MvReminderNotices WHERE State = "
                                     "'missed'")),
                 QStringList(QStringLiteral("2027-03-19\t2027-03-25\t7")));
    }

    // The first start ever has no last look: nothing of earlier days is dug up.
    void firstStartDigsUpNothing()
    {
        // A birthday of yesterday, and no last look recorded in this fresh folder.
        addBirthday(QStringLiteral("Ben"), QStringLiteral("Baker"), QDate(1990, 3, 25));
        serve();
        m_resident->start();
        QCoreApplication::processEvents();
        // No summary either: nothing is due today.
        QCOMPARE(m_server->calls().size(), 0);
    }

    // ---- a copy that ends at a bad moment, a server that is slow or refuses ----------------

    // Ended after the server was asked and before its answer: the next start shows it again, once,
    // as missed; nothing is lost.
    void endedBeforeTheServerAnswered()
    {
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("14:30"));
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(14, 15)));
        serve();
        // Each answer is held a second; the calls themselves are recorded at once.
        m_server->setAnswerDelay(1000);
        m_resident->start();
        // Both calls reach the server while the to-do's row waits in state sending.
        QTRY_COMPARE(m_server->calls().size(), 2);
        QCOMPARE(rows(QStringLiteral("SELECT State FROM MvReminderNotices WHERE substr(ItemKey, 1, 4) = 'todo'")),
                 QStringList(QStringLiteral("sending")));
        startResident(); // the copy ends; the server's answers find nobody
        m_server->setAnswerDelay(0);
        // The sending row found at start is shown again, marked missed.
        m_resident->start();
        const auto calls = notified(3);
        QCOMPARE(calls.last().summary, QStringLiteral("Dentist (missed)"));
        QCOMPARE(rows(QStringLiteral("SELECT State FROM MvReminderNotices WHERE substr(ItemKey, 1, 4) = 'todo'")),
                 QStringList(QStringLiteral("missed")));
        startResident();
        m_resident->start();
        QCoreApplication::processEvents();
        // The missed row stops any further showing.
        QCOMPARE(m_server->calls().size(), 3);
    }

    // A server slow to answer holds nothing up: the plan is made and the timer set while the
    // server still sits on its answers, which come with their actions later.
    void slowServerHoldsNothingUp()
    {
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("8:15"));
        serve();
        // 1.5 s on every answer, GetCapabilities included.
        m_server->setAnswerDelay(1500);
        m_resident->start();
        // start() has already planned midnight while the first answer is still held.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 27), QTime(0, 0)));
        QCOMPARE(m_server->calls().size(), 0); // the server still ponders its capabilities
        const auto calls = notified(2);
        QCOMPARE(calls.last().summary, QStringLiteral("Dentist"));
        // Actions are included, as the capabilities answer said.
        QCOMPARE(calls.last().actions.first(), QStringLiteral("open"));
    }

    // A server that refuses: the window shows the reminder instead, and why is told; nothing is
    // notified again once the server takes notifications again.
    void refusingServerRaisesTheWindow()
    {
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("8:15"));
        serve();
        // Every Notify gets an error reply with the text Too many notifications.
        m_server->setRefusing(true);
        QSignalSpy open(m_resident.get(), &ResidentReminder::openRequested);
        m_resident->start();
        // Two raises: the day's summary and the Dentist.
        QTRY_COMPARE(open.size(), 2);
        QCOMPARE(open.first().first().toString(),
                 QStringLiteral("the notification server refused the notification: Too many notifications"));
        // Ordering by ItemKey = 'today' puts the to-do row (false, 0) before the summary row
        // (true, 1); both count as shown through the window.
        QTRY_COMPARE(rows(QStringLiteral("SELECT State FROM MvReminderNotices WHERE State <> 'looked' ORDER BY "
                                         "ItemKey = 'today'")),
                     (QStringList {QStringLiteral("shown"), QStringLiteral("shown")}));
        m_server->setRefusing(false);
        startResident();
        m_resident->start();
        QCoreApplication::processEvents();
        // The two refused calls stay recorded; nothing new was sent.
        QCOMPARE(m_server->calls().size(), 2);
    }

    // ---- changes while waiting ----------------------------------------------------------------

    // Options written while the resident copy waits reach it through the file watch: a new lead
    // time, a new morning time, reminders turned off.
    void optionsReachTheRunningCopy_data()
    {
        QTest::addColumn<int>("lead");
        QTest::addColumn<QTime>("morning");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QDateTime>("expected");
        // A 60-minute lead moves the Dentist to 09:00, where Anna's birthday already is.
        QTest::newRow("lead time") << 60 << QTime(9, 0) << true << berlin(QDate(2027, 3, 26), QTime(9, 0));
        // The birthday moves to 08:30, ahead of the Dentist's 09:45.
        QTest::newRow("morning time") << 15 << QTime(8, 30) << true << berlin(QDate(2027, 3, 26), QTime(8, 30));
        // Off: nothing before midnight.
        QTest::newRow("turned off") << 15 << QTime(9, 0) << false << berlin(QDate(2027, 3, 27), QTime(0, 0));
    }

    void optionsReachTheRunningCopy()
    {
        QFETCH(int, lead);
        QFETCH(QTime, morning);
        QFETCH(bool, on);
        QFETCH(QDateTime, expected);
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("10:00"));
        addBirthday(QStringLiteral("Anna"), QStringLiteral("Able"), QDate(1987, 3, 26));
        WallClock::pinNow(berlin(QDate(2027, 3, 26), QTime(8, 0)));
        serve();
        WakeSources wakes(m_dir->dataBase());
        connect(&wakes, &WakeSources::wake, m_resident.get(), &ResidentReminder::check);
        connect(m_resident.get(), &ResidentReminder::checked, &wakes, &WakeSources::takeStock);
        m_resident->start();
        notified(1);
        // Before the change: the birthday at 09:00, ahead of the Dentist at 09:45.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 26), QTime(9, 0)));
        setSettings([&](ResidentSettings::Values &v) {
            v.leadMinutes = lead;
            v.morningTime = morning;
            v.remindDuringDay = on;
        });
        // The change reaches the copy through the file watch, hence the retry.
        QTRY_COMPARE(m_resident->nextDue(), expected);
    }

    // The data base removed while the resident copy waits: told in the log, looked at again in an
    // hour or at the next change; a copy put back in its place, with other rows, is read.
    void dataBaseRemovedOrReplaced()
    {
        addAppointment(QStringLiteral("Dentist"), QDate(2027, 3, 26), QStringLiteral("14:30"));
        serve();
        m_resident->start();
        notified(1);
        const QString file = m_dir->dataBase();
        // Moved away, so the check that follows finds no data base.
        QVERIFY(QFile::rename(file, file + QStringLiteral(".away")));
        m_resident->check();
        // Looked at again in an hour: 08:00 plus one is 09:00.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 26), QTime(9, 0)));
        // Put back as another file, as a restore does.
        QVERIFY(QFile::copy(file + QStringLiteral(".away"), file));
        // A new appointment at 12:00 in the restored file.
        addAppointment(QStringLiteral("Plumber"), QDate(2027, 3, 26), QStringLiteral("12:00"));
        m_resident->check();
        // 12:00 minus 15 is 11:45, ahead of the Dentist's 14:15.
        QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 26), QTime(11, 45)));
    }

    // ---- bad input ------------------------------------------------------------------------------

    void followUpFarAway_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("notified"); // empty: nothing
        // Far in the future: nothing due, the next look at midnight.
        QTest::newRow("year 9999") << QDate(9999, 12, 31) << "";
        // Long overdue: sent as missed after the summary.
        QTest::newRow("long past") << QDate(1900, 1, 1) << "Call (missed)";
    }

    void followUpFarAway()
    {
        QFETCH(QDate, day);
        QFETCH(QString, notified);
        addAppointment(QStringLiteral("Call"), day, QStringLiteral("10:00"));
        serve();
        m_resident->start();
        QCoreApplication::processEvents();
        if (notified.isEmpty()) {
            QCOMPARE(m_resident->nextDue(), berlin(QDate(2027, 3, 27), QTime(0, 0)));
            QCOMPARE(m_server->calls().size(), 0);
        } else {
            // this-> reaches the helper, which the local string of the same name hides.
            QCOMPARE(this->notified(2).last().summary, notified);
        }
    }

    // Ten thousand due at once: one summary of the day, one notification of them all.
    void tenThousandAtOnce()
    {
        // Ten thousand to-dos at 8:15, all due at 08:00, now, inserted in one statement by a
        // recursive CTE.
        QCOMPARE(SqliteFiles::run(m_dir->dataBase(),
                                  QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                                 "i < 10000) INSERT INTO TblToDoList (EntryDate, Description, "
                                                 "FollowUpDate, AppointmentTime, Completed) SELECT '2027-03-26', "
                                                 "'Call ' || i, '2027-03-26', '8:15', 0 FROM n")),
                 QString());
        serve();
        m_resident->start();
        const auto calls = notified(2);
        QCOMPARE(calls.first().summary, QStringLiteral("Today: 10000 appointments"));
        QCOMPARE(calls.last().summary, QStringLiteral("10000 reminders due"));
        // 10000 minus the five listed titles leaves 9995.
        QCOMPARE(calls.last().body.split(QLatin1Char('\n')).last(), QStringLiteral("and 9995 more"));
        // One 'looked' row, and 10001 shown: the ten thousand and the day's summary.
        QCOMPARE(rows(QStringLiteral("SELECT State, count(*) FROM MvReminderNotices GROUP BY State ORDER BY State")),
                 (QStringList {QStringLiteral("looked\t1"), QStringLiteral("shown\t10001")}));
    }
};

QTEST_GUILESS_MAIN(TestResident)
#include "tst_resident.moc"
