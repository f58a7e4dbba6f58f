#pragma once

#include <QString>
#include <QVariant>

namespace mv {

// The two record sets the reminder window shows, opened into the program state by whoever shows
// the window (the start-ups of Memvora and of the Reminder program, the main menu's reminder
// options, `Reminder --list`) and closed by the window.
namespace ReminderSets {

enum class Period { Today, CurrentMonth, NextMonth };
// Updatable for the window, where a task is ticked off; ReadOnly for a list that is only read
// through once, which then holds both sets' rows, each read by one statement rather than the
// to-dos a row at a time.
enum class Access { Updatable, ReadOnly };

// Opens the to-do set (updatable unless told) and the occasion set (read-only) of the period. For today the
// saved queries take `ReminderDays2` and `ReminderDays1` as their parameter `ReminderDays`; a
// setting that cannot be read, or that the parameter cannot take (empty, text, out of range),
// counts as 5. The days used become the program's look-ahead days. Raises the engine's error,
// and 3420 when no data base is open (after a maintenance window that could not reopen it).
void open(Period period, Access access = Access::Updatable);
bool bothEmpty();
void close();

// Today's reminders also list the unfinished to-dos whose follow-up date has passed, and mark
// them: the date shown with " (overdue)" after it. The month lists mark nothing.
QString followUpText(const QString &dateText, const QVariant &followUpDate, const QVariant &completed);

} // namespace ReminderSets

} // namespace mv
