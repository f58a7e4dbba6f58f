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
    connect(m_notifier, &DesktopNotifier::shown, this, [this](quint64 tag, uint) { delivered(m_shown.value(tag)); });
    // A server that refused or never answered: the window shows the reminder instead.
    connect(m_notifier, &DesktopNotifier::failed, this, [this](quint64 tag, const QString &why) {
        const Notice notice = m_shown.take(tag);
        Q_EMIT openRequested(why);
        delivered(notice);
    });
}

void ResidentReminder::start()
{
    m_startedAt = WallClock::now();
    check();
}

namespace {

// The rows of MvReminderNotices a notice stands for, each in `state`; today's summary in the state
// of an item shown on time.
QList<ReminderNotices::Mark> marksOf(const Notice &notice, State itemState)
{
    QList<ReminderNotices::Mark> marks;
    if (notice.kind == Notice::Kind::Today)
        marks << ReminderNotices::Mark {
            ReminderPlan::todayKey(), notice.day, itemState == State::Sending ? State::Sending : State::Shown, {}};
    for (const DueItem &item : notice.items)
        marks << ReminderNotices::Mark {item.key, item.day, itemState, {}};
    return marks;
}

QStringList keysOf(const Notice &notice)
{
    QStringList keys;
    for (const ReminderNotices::Mark &mark : marksOf(notice, State::Shown))
        keys << ReminderNotices::keyOf(mark.itemKey, mark.day);
    return keys;
}

} // namespace

void ResidentReminder::check()
{
    ReminderPlan plan;
    const bool read = withDataBase("read today's reminders", [&](Database &db) {
        ReminderPlan::Input in;
        in.settings = ResidentSettings::read(db);
        in.zone = WallClock::zone();
        in.now = WallClock::now();
        in.startedAt = m_startedAt;
        in.items = DueItems::read(db, in.settings, in.zone)
            + DueItems::missedOccasions(db, in.settings, in.zone, ReminderNotices::lastLooked(db));
        in.notices = ReminderNotices::read(db);
        // What this copy handed to the server is on its way, not yet to be sent again.
        for (const QString &key : std::as_const(m_sending))
            in.notices[key].state = State::Shown;
        plan = ReminderPlan::make(in);
        // Written before the server is asked, and again once it answered: a copy that ends in
        // between notifies it again at its next start, as missed, rather than lose it. That once
        // more is written down as missed at once: it is never sent a third time.
        QList<ReminderNotices::Mark> marks;
        for (const Notice &notice : plan.notices)
            for (ReminderNotices::Mark mark : marksOf(notice, State::Sending)) {
                if (in.notices.value(ReminderNotices::keyOf(mark.itemKey, mark.day)).state == State::Sending)
                    mark.state = State::Missed;
                marks << mark;
            }
        ReminderNotices::mark(db, marks);
        ReminderNotices::setLastLooked(db, in.now);
        ReminderNotices::forgetBefore(db, Clock::today().addYears(-1));
    });
    if (!read) {
        // Tried again at the next event, or in an hour (a data base being restored).
        arm(WallClock::now().addSecs(3600));
        Q_EMIT checked();
        return;
    }
    for (const Notice &notice : plan.notices)
        for (const QString &key : keysOf(notice))
            m_sending.insert(key);
    QString noServer;
    if (!plan.notices.isEmpty() && !m_notifier->serverPresent(&noServer)) {
        Q_EMIT openRequested(noServer); // the window shows them all at once
        for (const Notice &notice : plan.notices)
            delivered(notice);
    } else {
        for (const Notice &notice : plan.notices)
            notify(notice);
    }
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
        delivered(notice);
    }
}

void ResidentReminder::delivered(const Notice &notice)
{
    for (const QString &key : keysOf(notice))
        m_sending.remove(key);
    withDataBase("note a notification shown", [&](Database &db) {
        // An answer of the user that came with the server's own (an action before Notify's
        // reply was read) has written its state already.
        const auto entries = ReminderNotices::read(db);
        QList<ReminderNotices::Mark> marks;
        for (const ReminderNotices::Mark &mark : marksOf(notice, notice.missed ? State::Missed : State::Shown))
            if (entries.value(ReminderNotices::keyOf(mark.itemKey, mark.day)).state == State::Sending)
                marks << mark;
        ReminderNotices::mark(db, marks);
    });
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
