#pragma once

#include <QString>

struct sqlite3;

namespace mv {

// The two tables of the resident reminder (schema version 6). MvResidentSettings holds its one
// row of settings: whether it reminds during the day, the lead time of an appointment, the
// snooze length, the morning time of occasions and of appointments without a time, and the day
// notifications are paused until. MvReminderNotices holds, per item and day it fell due, what
// became of its notification (shown, missed, snoozed until a moment, done, opened), so that a
// restart never shows a notification twice.
namespace ResidentReminderTables {

// The statements that add both tables to a new data base file.
QString deliveredDefinitions();
// The settings row of a new user, reminders during the day on: a delivered row, not part of the
// definitions, so that a repair, which makes the tables anew from the definitions, keeps the
// user's own row rather than adding a second.
QString deliveredRows();

// Adds both tables to a file made before them, with the settings row of a user who has not
// asked for reminders during the day: off until ticked in the options. Part of the schema
// upgrade's transaction.
void upgrade(sqlite3 *db);

} // namespace ResidentReminderTables

} // namespace mv
