// The real `Reminder --background` (the program the launcher becomes) against a notification
// server of the test's own on a private bus, ended with SIGKILL at random moments and started
// again: whatever moment it ends at, every reminder due is notified, none more than once besides
// the one notice marked missed, and what it notified is written down for good.

#include "core/ResidentSettings.h"
#include "core/engine/YearlessDate.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/resident/FakeNotificationServer.h"
#include "tests/resident/PrivateBus.h"
#include "tests/support/SqliteFiles.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace enginetest;

class TestResidentKill : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<TestProgramDir> m_dir;
    QTemporaryDir m_runtime;

    void startResident(QProcess &resident) { startProgram(resident, QStringLiteral("memvora-reminder-resident")); }

    void startProgram(QProcess &resident, const QString &program)
    {
        PrivateBus::endWithParent(resident);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        resident.setProcessEnvironment(env);
        resident.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        resident.start(TestProgramDir::programBin() + QLatin1Char('/') + program, {m_dir->path()});
        QVERIFY(resident.waitForStarted());
    }

    QStringList rows(const QString &sql)
    {
        auto db = openDb(*m_dir);
        return dump(*db, sql);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY2(m_bus->isRunning(), qPrintable(m_bus->error()));
        m_server = std::make_unique<FakeNotificationServer>(
            m_bus->address(), QStringList {QStringLiteral("actions"), QStringLiteral("body")});
        QVERIFY(m_server->isServing());
        m_dir = std::make_unique<TestProgramDir>();
    }

    void cleanupTestCase()
    {
        m_server.reset();
        m_dir.reset();
    }

    // `Reminder --background` while the reminder window runs (a login with the window open):
    // the window comes to the front, the second copy ends, and nothing is notified by it.
    void secondCopyBesideTheWindow()
    {
        QProcess window;
        startProgram(window, QStringLiteral("memvora-reminder-window"));
        // Listening once its socket is there, beside the lock it takes turns with.
        QTRY_VERIFY_WITH_TIMEOUT(
            !QDir(m_runtime.path()).entryList({QStringLiteral("Memvora Reminders-*")}, QDir::System).isEmpty(), 20000);
        const qsizetype before = m_server->calls().size();
        QProcess resident;
        startResident(resident);
        QVERIFY(resident.waitForFinished(20000));
        QCOMPARE(resident.exitStatus(), QProcess::NormalExit);
        QCOMPARE(resident.exitCode(), 0);
        QCOMPARE(window.state(), QProcess::Running);
        QCOMPARE(m_server->calls().size(), before);
        window.kill();
        QVERIFY(window.waitForFinished(10000));
    }

    void killedAtRandomMoments()
    {
        // The program reads the real clock: what is due is due whenever the test runs, on
        // yesterday's date and at a morning time of midnight.
        const QDate today = QDateTime::currentDateTimeUtc().date();
        QStringList expected;
        {
            auto db = openDb(*m_dir);
            ResidentSettings::Values settings = ResidentSettings::read(*db);
            settings.remindDuringDay = true;
            settings.morningTime = QTime(0, 0);
            ResidentSettings::write(*db, settings);
            for (const char *what : {"Dentist", "Plumber", "Call the bank"}) {
                addToDo(*db, QString::fromLatin1(what), today.addDays(-1));
                expected << QString::fromLatin1(what);
            }
            for (const char *who : {"Anna", "Ben"}) {
                addOccasion(*db, addPerson(*db, QString::fromLatin1(who), QStringLiteral("Able")),
                            YearlessDate::make(today.month(), today.day()), QStringLiteral("Birthday"));
                expected << QString::fromLatin1(who) + QStringLiteral(" Able: Birthday");
            }
        }

        // MV_KILL_SEED repeats a run's moments.
        const quint32 seed = qEnvironmentVariableIsSet("MV_KILL_SEED") ? qEnvironmentVariable("MV_KILL_SEED").toUInt()
                                                                       : QRandomGenerator::global()->generate();
        qInfo() << "kill moments from seed" << seed;
        QRandomGenerator random(seed);
        for (int round = 0; round < 12; ++round) {
            QProcess resident;
            startResident(resident);
            QTest::qWait(random.bounded(400));
            // Only ever ended by the test: a copy that ends by itself has failed.
            QVERIFY2(resident.state() == QProcess::Running,
                     qPrintable(QStringLiteral("the resident copy ended by itself in round %1 with exit code %2")
                                    .arg(round)
                                    .arg(resident.exitCode())));
            resident.kill();
            QVERIFY(resident.waitForFinished(10000));
        }

        // Started once more and left to finish: every item is written down as notified.
        QProcess resident;
        startResident(resident);
        QTRY_COMPARE_WITH_TIMEOUT(
            rows(QStringLiteral("SELECT count(*) FROM MvReminderNotices WHERE State IN ('shown', 'missed') AND "
                                "ItemKey <> 'today'")),
            QStringList(QString::number(expected.size())), 20000);
        resident.kill();
        QVERIFY(resident.waitForFinished(10000));
        const qsizetype notified = m_server->calls().size();

        // And a start after that, once it has looked (its last look written down again), adds nothing.
        QCOMPARE(SqliteFiles::run(m_dir->dataBase(),
                                  QStringLiteral("DELETE FROM MvReminderNotices WHERE ItemKey = 'looked'")),
                 QString());
        startResident(resident);
        QTRY_COMPARE_WITH_TIMEOUT(
            rows(QStringLiteral("SELECT count(*) FROM MvReminderNotices WHERE ItemKey = 'looked'")),
            QStringList(QStringLiteral("1")), 20000);
        resident.kill();
        QVERIFY(resident.waitForFinished(10000));
        QCOMPARE(m_server->calls().size(), notified);

        // Nothing lost; shown twice only where the copy ended between the server's taking it and
        // its answer, and then the second time as missed.
        int summaries = 0;
        for (const FakeNotificationServer::Call &call : m_server->calls())
            summaries += call.summary.startsWith(QLatin1String("Today: ")) ? 1 : 0;
        QVERIFY(summaries <= 1);
        for (const QString &item : std::as_const(expected)) {
            QStringList shown;
            for (const FakeNotificationServer::Call &call : m_server->calls())
                if (call.summary.startsWith(item))
                    shown << call.summary;
            QVERIFY2(!shown.isEmpty(), qPrintable(item + QStringLiteral(" was never notified")));
            QVERIFY2(shown.size() == 1 || (shown.size() == 2 && shown.last().endsWith(QLatin1String("(missed)"))),
                     qPrintable(shown.join(QStringLiteral(", "))));
        }
    }
};

QTEST_GUILESS_MAIN(TestResidentKill)
#include "tst_residentkill.moc"
