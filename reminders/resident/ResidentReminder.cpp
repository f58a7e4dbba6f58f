#include "reminders/resident/ResidentReminder.h"

#include "core/Connection.h"
#include "core/Log.h"
#include "core/engine/Clock.h"
#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "core/engine/WallClock.h"

#include <QScopeGuard>

#include <algorithm>
#include <exception>

namespace mv {

namespace {

using ReminderNotices::State;

// Runs `work` on the data base, opened for it and closed after it: between wakes the resident
// copy holds no file and no lock. False, with the reason logged, when it could not be done.
template<typename F> bool withDataBase(const char *what, F &&work)
{
    Connection &connection = Connection::instance();
    const bool wasOpen = connection.isOpen();
    try {
        if (!wasOpen)
            connection.openQuietly();
        auto close = qScopeGuard([&connection, wasOpen] {
            if (!wasOpen)
                connection.closeDataBase();
        });
        work(*connection.database());
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcReminders()).noquote() << "the resident reminder could not" << what << "-" << error.what();
        return false;
    }
}

// A day's timer: Qt's timers take at most a little under 25 days; a longer wait is cut short
// and the plan asked again.
constexpr qint64 kLongestWaitMs = qint64(24) * 3600 * 1000;

} // namespace

ResidentReminder::ResidentReminder(DesktopNotifier *notifier, QObject *parent) : QObject(parent), m_notifier(notifier)
{
    m_timer.setSingleShot(true);
    // A coarse timer may be 5% late: minutes on a wait of an hour.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ResidentReminder::check);
    connect(m_notifier, &DesktopNotifier::actionInvoked, this, &ResidentReminder::answer);
    connect(m_notifier, &DesktopNotifier::closed, this, [this](quint64 tag, uint reason) {
        const Notice notice = m_shown.take(tag);
        // 2: dismissed by the user. An action's own close leaves the state the action wrote.
        if (reason == 2 && !notice.items.isEmpty())
            withDataBase("note a dismissed notification", [&](Database &db) {
                const auto entries = ReminderNotices::read(db);
                for (const DueItem &item : notice.items) {
                    const State state = entries.value(ReminderNotices::keyOf(item.key, item.day)).state;
                    if (state == State::Shown || state == State::Missed)
                        ReminderNotices::mark(db, item.key, item.day, State::Closed);
                }
            });
    });
    connect(m_notifier, &DesktopNotifier::failed, this, [this](quint64 tag, const QString &why) {
        m_shown.remove(tag);
        Q_EMIT openRequested(why);
    });
}

void ResidentReminder::start()
{
    m_startedAt = WallClock::now();
    check();
}

void ResidentReminder::check()
{
    ReminderPlan plan;
    const bool read = withDataBase("read today's reminders", [&](Database &db) {
        ReminderPlan::Input in;
        in.settings = ResidentSettings::read(db);
        in.zone = WallClock::zone();
        in.now = WallClock::now();
        in.startedAt = m_startedAt;
        in.items = DueItems::read(db, in.settings, in.zone);
        in.notices = ReminderNotices::read(db);
        plan = ReminderPlan::make(in);
        // Written before the server is asked: a crash in between loses one notification rather
        // than showing it again at every restart.
        for (const Notice &notice : plan.notices) {
            if (notice.kind == Notice::Kind::Today)
                ReminderNotices::mark(db, ReminderPlan::todayKey(), notice.day, State::Shown);
            for (const DueItem &item : notice.items)
                ReminderNotices::mark(db, item.key, item.day, notice.missed ? State::Missed : State::Shown);
        }
        ReminderNotices::forgetBefore(db, Clock::today().addYears(-1));
    });
    if (!read) {
        // Tried again at the next event, or in an hour (a data base being restored).
        arm(WallClock::now().addSecs(3600));
        Q_EMIT checked();
        return;
    }
    QString noServer;
    if (!plan.notices.isEmpty() && !m_notifier->serverPresent(&noServer))
        Q_EMIT openRequested(noServer); // the window shows them all at once
    else
        for (const Notice &notice : plan.notices)
            notify(notice);
    arm(plan.next);
    Q_EMIT checked();
}

void ResidentReminder::notify(const Notice &notice)
{
    const quint64 tag = ++m_lastTag;
    m_shown.insert(tag, notice);
    QString why;
    if (!m_notifier->show(notice, tag, &why)) {
        m_shown.remove(tag);
        Q_EMIT openRequested(why);
    }
}

void ResidentReminder::arm(const QDateTime &next)
{
    m_next = next;
    const qint64 wait = std::clamp(WallClock::now().msecsTo(next), qint64(0), kLongestWaitMs);
    m_timer.start(std::chrono::milliseconds(wait));
}

void ResidentReminder::markAll(const Notice &notice, State state, const QDateTime &snoozedUntil)
{
    withDataBase("note the answer to a notification", [&](Database &db) {
        for (const DueItem &item : notice.items)
            ReminderNotices::mark(db, item.key, item.day, state, snoozedUntil);
    });
}

void ResidentReminder::answer(quint64 tag, const QString &action)
{
    const Notice notice = m_shown.value(tag);
    if (action == QLatin1String("open")) {
        markAll(notice, State::Opened);
        Q_EMIT openRequested(QString());
    } else if (action == QLatin1String("snooze")) {
        int minutes = 10;
        withDataBase("read the snooze length",
                     [&](Database &db) { minutes = ResidentSettings::read(db).snoozeMinutes; });
        markAll(notice, State::Snoozed, WallClock::now().addSecs(60 * minutes));
        check();
    } else if (action == QLatin1String("done")) {
        for (const DueItem &item : notice.items)
            if (item.toDoId > 0)
                completeToDo(item.toDoId);
        markAll(notice, State::Done);
    }
}

// As ticking "Task Completed?" in the reminder window does: the entry's Completed written
// through the engine at once; the window purges the ticked entries when it closes.
void ResidentReminder::completeToDo(qint64 toDoId)
{
    withDataBase("tick the entry as completed", [toDoId](Database &db) {
        auto rows = db.openRecordset(QStringLiteral("TblToDoList"));
        rows->findFirst(QStringLiteral("ToDoID = %1").arg(toDoId));
        if (rows->noMatch()) {
            qCInfo(lcReminders()) << "the to-do entry" << toDoId << "was deleted before it was ticked as completed";
            return;
        }
        rows->edit();
        rows->setValue(QStringLiteral("Completed"), true);
        rows->update();
    });
}

void ResidentReminder::pauseUntilTomorrow()
{
    withDataBase("pause the notifications", [](Database &db) {
        ResidentSettings::Values values = ResidentSettings::read(db);
        values.pausedUntil = Clock::today().addDays(1);
        ResidentSettings::write(db, values);
    });
    check();
}

} // namespace mv
