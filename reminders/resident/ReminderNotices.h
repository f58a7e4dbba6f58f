#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

namespace mv {

class Database;

// What became of the notification of each item on the day it fell due (MvReminderNotices), kept
// in the data base so that a restart, or a second start after a crash, never shows it again.
namespace ReminderNotices {

enum class State {
    None, // not notified yet
    // Handed to the notification server, whose answer has not come: a copy that ended before it
    // came (killed, or the machine off) notifies it again, as missed.
    Sending,
    Shown, // notified on time
    Missed, // notified late, marked "missed": due while the machine was off or asleep
    Snoozed, // to be notified again at `snoozedUntil`
    Done, // ticked as completed from the notification
    Opened, // the reminder window was opened from it
    Closed, // dismissed by the user
};

struct Entry {
    State state = State::None;
    QDateTime snoozedUntil; // UTC
};

// "key|yyyy-MM-dd" of an item and its day, as read() keys its entries.
QString keyOf(const QString &itemKey, const QDate &day);

QHash<QString, Entry> read(Database &db);
void mark(Database &db, const QString &itemKey, const QDate &day, State state, const QDateTime &snoozedUntil = {});
// Many at once, in one transaction: ten thousand items due together are one write.
struct Mark {
    QString itemKey;
    QDate day;
    State state = State::None;
    QDateTime snoozedUntil;
};
void mark(Database &db, const QList<Mark> &marks);
// Forgets the entries of days long gone, which no list shows any more; an overdue to-do keeps
// the day it fell due on, so its entry is kept while the entry exists at all.
void forgetBefore(Database &db, const QDate &day);

QString name(State state);

// The moment the resident copy last looked at what is due (UTC); invalid before its first look.
// What fell due between that moment and its next look, while nothing ran, is notified as missed.
QDateTime lastLooked(Database &db);
void setLastLooked(Database &db, const QDateTime &moment);

} // namespace ReminderNotices

} // namespace mv
