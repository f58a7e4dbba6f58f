#include "core/engine/ToDoQueries.h"

#include "core/engine/SavedQueries.h"

namespace mv::ToDoQueries {

namespace {

const char *const kName = "QryToDoListReminder";

// Both ranges are read through the index on FollowUpDate; ordered by the date, the overdue
// entries come before today's.
const char *const kText =
    "SELECT Description, FollowUpDate, AppointmentTime, Completed, ContactPhoneNo, ContactPerson, AdditionalNotes\n"
    "FROM TblToDoList\n"
    "WHERE FollowUpDate BETWEEN mv_today() AND date(mv_today(), printf('%+d days', :ReminderDays))\n"
    "   OR (FollowUpDate < mv_today() AND Completed = 0)\n"
    "ORDER BY FollowUpDate";

} // namespace

QString deliveredDefinitions()
{
    return SavedQueries::insertStatement(QString::fromLatin1(kName), QString::fromLatin1(kText));
}

void upgrade(sqlite3 *db) { SavedQueries::replaceText(db, QString::fromLatin1(kName), QString::fromLatin1(kText)); }

} // namespace mv::ToDoQueries
