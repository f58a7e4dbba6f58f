// mvbench_resident: what `Reminder --background` costs while it waits, and how close to its due
// moment a notification arrives.
//
//   mvbench_resident PROGRAMS DATADIR [IDLE_SECONDS]
//
// DATADIR holds a data base made by mvbench_generate (N people). The benchmark writes one
// appointment into it, due (its time less the default lead of 15 minutes) at a full minute after
// the idle span, starts PROGRAMS/memvora-reminder-resident on DATADIR (offscreen, TZ=UTC) on a
// private session bus with a notification server of its own, and reports:
//   - the resident memory (VmRSS) once the start-up notifications are in, and the peak (VmHWM);
//   - the context switches of the process over IDLE_SECONDS (default 60) while nothing is due;
//   - how long after its due moment the appointment's Notify reaches the server.

#include "tests/resident/FakeNotificationServer.h"
#include "tests/resident/PrivateBus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

// A field of /proc/PID/status, in its own unit (kB for memory).
qlonglong statusField(qint64 pid, const char *name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name) + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

qlonglong switches(qint64 pid)
{
    return statusField(pid, "voluntary_ctxt_switches") + statusField(pid, "nonvoluntary_ctxt_switches");
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` or the deadline; false on the deadline.
template<typename F> bool waitFor(F done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        waitMs(20);
    }
    return true;
}

bool addAppointment(const QString &dataBase, const QDateTime &dueUtc)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(dataBase).constData(), &db) != SQLITE_OK)
        return false;
    const QDateTime at = dueUtc.addSecs(15 * 60);
    const QByteArray sql = QStringLiteral("INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate, "
                                          "AppointmentTime, Completed) VALUES ('%1', 'Benchmark appointment', '%1', "
                                          "'%2', 0)")
                               .arg(at.date().toString(Qt::ISODate), at.time().toString(QStringLiteral("HH:mm")))
                               .toUtf8();
    const bool done = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "Usage: mvbench_resident PROGRAMS DATADIR [IDLE_SECONDS]\n");
        return 2;
    }
    const QString programs = QString::fromLocal8Bit(argv[1]);
    const QString data = QString::fromLocal8Bit(argv[2]);
    const int idle = argc > 3 ? QByteArray(argv[3]).toInt() : 60;

    PrivateBus bus;
    if (!bus.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(bus.error()));
        return 1;
    }
    FakeNotificationServer server(bus.address(), {QStringLiteral("actions"), QStringLiteral("body")});
    // Due at the first full minute after the start-up and the idle span.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime due = now.addSecs(idle + 20);
    due = QDateTime(due.date(), QTime(due.time().hour(), due.time().minute()), QTimeZone::utc()).addSecs(60);
    if (!addAppointment(QDir(data).filePath(QStringLiteral("Memvora.mdb")), due)) {
        std::fprintf(stderr, "the appointment could not be written\n");
        return 1;
    }

    QProcess resident;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    resident.setProcessEnvironment(env);
    resident.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    resident.start(QDir(programs).filePath(QStringLiteral("memvora-reminder-resident")), {data});
    if (!resident.waitForStarted())
        return 1;
    const qint64 pid = resident.processId();
    // The start-up: today's summary (and whatever the generated book has due by now).
    if (!waitFor([&] { return !server.calls().isEmpty(); }, 60000)) {
        std::fprintf(stderr, "no notification within a minute of the start\n");
        return 1;
    }
    waitMs(2000);
    const int startCalls = server.calls().size();
    const qlonglong rss = statusField(pid, "VmRSS");
    const qlonglong before = switches(pid);
    waitMs(idle * 1000);
    const qlonglong after = switches(pid);
    const bool arrived = waitFor(
        [&] {
            const auto calls = server.calls();
            return std::any_of(calls.cbegin(), calls.cend(),
                               [](const auto &c) { return c.summary == QLatin1String("Benchmark appointment"); });
        },
        int(QDateTime::currentDateTimeUtc().msecsTo(due)) + 10000);
    const qint64 late = QDateTime::currentDateTimeUtc().msecsTo(due) * -1;
    const qlonglong peak = statusField(pid, "VmHWM");
    resident.terminate();
    resident.waitForFinished(5000);

    std::printf("start-up notifications: %d\n", startCalls);
    std::printf("resident memory after start-up: %.1f MiB (peak %.1f MiB)\n", rss / 1024.0, peak / 1024.0);
    std::printf("context switches over %d s idle: %lld\n", idle, after - before);
    if (arrived)
        std::printf("appointment notified %lld ms after its due moment %s\n", late,
                    qPrintable(due.toString(Qt::ISODate)));
    else
        std::printf("appointment not notified within 10 s of its due moment\n");
    return arrived ? 0 : 1;
}
