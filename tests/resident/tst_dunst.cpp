// The resident reminder against a real notification server: dunst on a private session bus,
// drawing on an Xvfb display of the test's own. What it was sent is read back from dunst itself,
// with `dunstctl history`.

#include "core/Connection.h"
#include "core/ProgramDirectory.h"
#include "core/engine/Clock.h"
#include "core/engine/WallClock.h"
#include "reminders/resident/DesktopNotifier.h"
#include "reminders/resident/ResidentReminder.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/resident/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace enginetest;

// One Xvfb, one dunst and one private bus serve the whole run: started in initTestCase and ended
// in cleanupTestCase, with dunst and every dunstctl sharing environment().
class TestDunst : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateBus> m_bus;
    QTemporaryDir m_home;
    QProcess m_xvfb;
    QProcess m_dunst;
    QString m_display;

    // Every process started for dunst gets the private bus, the Xvfb display and a home of the
    // test's own, whose config folder holds no settings file.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
        env.insert(QStringLiteral("DISPLAY"), m_display);
        // No configuration of the user's: dunst's own defaults.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("HOME"), m_home.path());
        return env;
    }

    QString dunstctl(const QStringList &arguments)
    {
        QProcess ctl;
        ctl.setProcessEnvironment(environment());
        ctl.start(QStringLiteral("dunstctl"), arguments);
        // On timeout the output is empty, which history() reads as no entries and the count checks
        // read as 0.
        if (!ctl.waitForFinished(10000))
            return {};
        return QString::fromUtf8(ctl.readAllStandardOutput());
    }

    // The history's notifications, newest first, each as the fields dunst shows.
    QList<QJsonObject> history()
    {
        QList<QJsonObject> result;
        // dunstctl history prints an object whose "data" holds an array of arrays of entries; they
        // are flattened into one list.
        const QJsonArray pages = QJsonDocument::fromJson(dunstctl({QStringLiteral("history")}).toUtf8())
                                     .object()
                                     .value(QStringLiteral("data"))
                                     .toArray();
        for (const QJsonValue &page : pages)
            for (const QJsonValue &entry : page.toArray())
                result << entry.toObject();
        return result;
    }

    static QString field(const QJsonObject &entry, const char *name)
    {
        // Each field of an entry is an object with its value under "data"; a missing field reads
        // as an empty string.
        return entry.value(QLatin1String(name)).toObject().value(QStringLiteral("data")).toVariant().toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipped rather than failed when any of the four programs is missing.
        for (const char *program : {"dunst", "dunstctl", "Xvfb", "dbus-daemon"})
            if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
                QSKIP(qPrintable(
                    QStringLiteral("%1 is not installed (scripts/install-deps.sh)").arg(QLatin1String(program))));
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY2(m_bus->isRunning(), qPrintable(m_bus->error()));
        // Xvfb picks a free display and writes its number to the descriptor given.
        PrivateBus::endWithParent(m_xvfb);
        PrivateBus::endWithParent(m_dunst);
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("800x600x24")});
        QVERIFY(m_xvfb.waitForStarted());
        // Xvfb writes the display number as a line to descriptor 1, its standard output; the wait
        // ends once bytes are readable or a line is already buffered, for at most 10 s.
        QVERIFY(QTest::qWaitFor([this] { return m_xvfb.waitForReadyRead(100) || m_xvfb.canReadLine(); }, 10000));
        // A number N becomes the display name ":N"; with no output the name is just ":" and the
        // check below fails.
        m_display = QLatin1Char(':') + QString::fromLatin1(m_xvfb.readAllStandardOutput()).trimmed();
        QVERIFY2(m_display.size() > 1, "Xvfb told no display");

        QDir().mkpath(m_home.filePath(QStringLiteral("config/dunst")));
        m_dunst.setProcessEnvironment(environment());
        m_dunst.start(QStringLiteral("dunst"), {});
        QVERIFY(m_dunst.waitForStarted());
        // A separate connection watches the bus until dunst owns the notification service, so the
        // test never talks to dunst before it serves.
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("dunst-watch"));
        QVERIFY(QTest::qWaitFor(
            [&bus] { return bus.interface()->isServiceRegistered(DesktopNotifier::kService).value(); }, 10000));
    }

    void cleanupTestCase()
    {
        // dunst, a client of both the display and the bus, ends before Xvfb; the bus daemon goes
        // last.
        for (QProcess *process : {&m_dunst, &m_xvfb}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
        m_bus.reset();
    }

    // An appointment at its lead time and an overdue to-do reach dunst with their texts, the
    // program's name and their urgency.
    void appointmentReachesDunst()
    {
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        Connection::instance().setProgram(Connection::Program::Reminder);
        const QTimeZone utc = QTimeZone::utc();
        WallClock::pinZone(utc);
        // Now is pinned at 10:45 UTC, exactly the Dentist's 11:00 minus the default 15 minutes'
        // lead, so it is due at the first look.
        WallClock::pinNow(QDateTime(QDate(2027, 5, 3), QTime(10, 45), utc));
        {
            auto db = openDb(dir);
            addToDo(*db, QStringLiteral("Dentist"), QDate(2027, 5, 3), false,
                    {{QStringLiteral("AppointmentTime"), QStringLiteral("11:00")},
                     {QStringLiteral("ContactPerson"), QStringLiteral("Dr. Dee")}});
            addToDo(*db, QStringLiteral("Tax return"), QDate(2027, 4, 30));
        }
        DesktopNotifier notifier(QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("resident")));
        QVERIFY(notifier.offersActions());
        ResidentReminder resident(&notifier);
        QSignalSpy shown(&notifier, &DesktopNotifier::shown);
        resident.start();
        // Three notifications: the day's summary, the Dentist at its lead time and the Tax return
        // of an earlier day, overdue.
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 3, 10000);
        // Displayed plus waiting, since dunst may hold some back in its queue.
        QCOMPARE(dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).trimmed().toInt()
                     + dunstctl({QStringLiteral("count"), QStringLiteral("waiting")}).trimmed().toInt(),
                 3);

        // Into the history, where dunst tells what it showed.
        dunstctl({QStringLiteral("close-all")});
        // Entries reach the history only after close-all, and not at once, hence the retry.
        QTRY_COMPARE_WITH_TIMEOUT(history().size(), 3, 10000);
        QMap<QString, QJsonObject> bySummary;
        for (const QJsonObject &entry : history())
            bySummary.insert(field(entry, "summary"), entry);
        // QMap keys come sorted, so the order here is alphabetical and not the order of sending.
        QCOMPARE(bySummary.keys(),
                 (QStringList {QStringLiteral("Dentist"), QStringLiteral("Tax return (missed)"),
                               QStringLiteral("Today: 2 appointments")}));
        const QJsonObject dentist = bySummary.value(QStringLiteral("Dentist"));
        QCOMPARE(field(dentist, "appname"), QStringLiteral("Memvora Reminders"));
        // The 11:00 appointment time comes out on a 12-hour clock, followed by the contact person
        // on its own line.
        QCOMPARE(field(dentist, "body"), QStringLiteral("11:00 AM\nDr. Dee"));
        QCOMPARE(field(dentist, "category"), QStringLiteral("reminder"));
        // dunst keeps no urgency in its history, but shows it by its timeouts: a normal one goes
        // after 10 s, a critical one stays until dismissed.
        QCOMPARE(field(dentist, "timeout").toLongLong(), 10'000'000LL);
        // The missed Tax return is the critical one; the Dentist's 10'000'000 above is 10 s in
        // microseconds.
        QCOMPARE(field(bySummary.value(QStringLiteral("Tax return (missed)")), "timeout").toLongLong(), 0LL);
        ProgramDirectory::set(QString());
    }
};

QTEST_GUILESS_MAIN(TestDunst)
#include "tst_dunst.moc"
