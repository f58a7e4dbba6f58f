#pragma once

#include "reminders/resident/DesktopNotifier.h"
#include "reminders/resident/ReminderPlan.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

namespace mv {

// `Reminder --background` without its windows: at each wake it opens the data base, works out
// what is due (ReminderPlan), notifies it, writes down what became of each notification, closes
// the data base again (so that Utilities may compact or restore meanwhile) and sets its one
// timer to the next due moment. Nothing wakes it in between but that timer and the events the
// program hands to check(): a change of the data base, a clock or time zone change, a resume.
class ResidentReminder : public QObject {
    Q_OBJECT
public:
    explicit ResidentReminder(DesktopNotifier *notifier, QObject *parent = nullptr);

    // Takes "now" as the start, for today's summary, and checks.
    void start();
    // Works out what is due at WallClock::now(), notifies it and sets the timer to the next moment.
    void check();
    // The moment the timer is set for (UTC); invalid while no data base could be read.
    QDateTime nextDue() const { return m_next; }
    // What the tray's "Pause until tomorrow" does: nothing is notified before tomorrow.
    void pauseUntilTomorrow();

Q_SIGNALS:
    // The reminder window, with today's reminders, is to be opened: asked from a notification,
    // or in place of one when no notification server answers.
    void openRequested(const QString &why);
    void checked();

private:
    void notify(const Notice &notice);
    // The server took the notice (or the window showed it instead): what it stands for is
    // written down as shown, or as missed.
    void delivered(const Notice &notice);
    void answer(quint64 tag, const QString &action);
    void markAll(const Notice &notice, ReminderNotices::State state, const QDateTime &snoozedUntil = {});
    void completeToDo(qint64 toDoId);
    void arm(const QDateTime &next);

    DesktopNotifier *m_notifier;
    QTimer m_timer;
    QDateTime m_startedAt;
    QDateTime m_next;
    QHash<quint64, Notice> m_shown; // by tag, until closed
    // The items (ReminderNotices::keyOf) handed to the server whose answer has not come yet:
    // written down as "sending", and planned no more meanwhile.
    QSet<QString> m_sending;
    quint64 m_lastTag = 0;
};

} // namespace mv
