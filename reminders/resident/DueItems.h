#pragma once

#include "core/ResidentSettings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

namespace mv {

class Database;

// What the resident reminder may notify today, and when: the rows of today's reminder lists,
// read by the very saved queries the reminder window and `Reminder --list` read
// (QryToDoListReminder, QrySpecOccReminder), asked for today alone, so that a notification and
// the lists never disagree on what is due.
struct DueItem {
    enum class Kind { Appointment, Occasion };
    Kind kind = Kind::Appointment;
    // Names the item and the day it falls due on, for what became of its notification.
    QString key;
    QDate day;
    // When it is notified, in UTC: an appointment its lead time before its time of day, an
    // appointment without a time and an occasion at the morning time.
    QDateTime due;
    QString summary;
    QString body;
    // An unfinished to-do whose day has passed: the list marks it "(overdue)".
    bool overdue = false;
    // An occasion of a day before today, missed while nothing ran: in none of today's lists.
    bool earlierDay = false;
    bool nextDay = false; // an appointment of tomorrow whose lead time begins today
    qint64 toDoId = 0; // the to-do entry, 0 for an occasion
    QString occasion; // what the occasion is ("Birthday")
};

namespace DueItems {

// Today's (Clock::today()) items of the open data base, times of day read in `zone`.
QList<DueItem> read(Database &db, const ResidentSettings::Values &settings, const QTimeZone &zone);

// The occasions of the days between `since` and today, at most kMissedDays back, that fell due
// (at the morning time) after `since`: what a machine that was off or asleep missed. Today's own
// items are read(); an unfinished to-do of an earlier day is among them, as overdue.
inline constexpr int kMissedDays = 7;
QList<DueItem> missedOccasions(Database &db, const ResidentSettings::Values &settings, const QTimeZone &zone,
                               const QDateTime &since);

// "Anna Able: Birthday (turns 40)": the age only where the year of birth is known.
QString occasionSummary(const QString &name, const QString &occasion, const QDate &dateToRemember, const QDate &onDay);

} // namespace DueItems

} // namespace mv
