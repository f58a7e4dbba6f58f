#pragma once

#include <QString>

struct sqlite3;

namespace mv {

// The saved query of today's to-do reminders, QryToDoListReminder: the entries due from today
// to today + ReminderDays, and before them the unfinished ones whose follow-up date has passed,
// so that a task stays in the reminders until it is done. Entries ticked as completed are left
// out once their day has passed.
namespace ToDoQueries {

// The statement that adds the query to a new data base file.
QString deliveredDefinitions();

// Writes the query's text into a file made when it dropped a task the day after it was due (a
// query a maintainer removed stays removed). Part of the schema upgrade's transaction.
void upgrade(sqlite3 *db);

} // namespace ToDoQueries

} // namespace mv
