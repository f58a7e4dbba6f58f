#include "core/engine/OccasionQueries.h"

#include "core/engine/SavedQueries.h"
#include "core/engine/Sqlite.h"

namespace mv::OccasionQueries {

namespace {

// The month and day of an occasion, "MM-DD"; the queries name it in these very words, which
// is how SQLite knows the index answers them.
const char *const kIndex =
    "CREATE INDEX IF NOT EXISTS IdxSpecOccMonthDay ON TblSpecOccDetails(substr(DateToRemember, 6, 5))";

struct Query {
    const char *name;
    const char *text;
};

// QrySpecOccReminder reads the days from today to today + ReminderDays as one range of month
// and day, or two when they run over the year's end ("12-20" to "12-31" and "01-01" to "01-04").
// A range that ends on 28 February also takes 29 February, whose occasions fall on the 28th in a
// common year. From 365 days on every occasion falls due, and with fewer than none, or none
// given, no occasion does.
//
// The month queries read the month's range ("05" up to "06") beside the rule they always had.
constexpr Query kQueries[] = {
    {"QrySpecOccReminder",
     "WITH DueSpan AS (\n"
     "  SELECT Days,\n"
     "         CASE WHEN Days >= 365 THEN '' WHEN Days >= 0 THEN FromKey END AS Low1,\n"
     "         CASE WHEN Days >= 365 OR FromKey > ToKey THEN '99-99' ELSE ToKey END AS High1,\n"
     "         CASE WHEN Days BETWEEN 0 AND 364 AND FromKey > ToKey THEN '' END AS Low2,\n"
     "         ToKey AS High2\n"
     "  FROM (SELECT Days, substr(Today, 6, 5) AS FromKey,\n"
     "               replace(substr(date(Today, printf('%+d days', Days)), 6, 5), '02-28', '02-29') AS ToKey\n"
     "        FROM (SELECT mv_today() AS Today, :ReminderDays AS Days)))\n"
     "SELECT PersonName AS [Name], DateToRemember AS [Date to remember], Occasion, HomePhone, EmailAddress, Notes\n"
     "FROM (SELECT v.*, s.Days, CASE WHEN ThisYear >= Today THEN ThisYear ELSE NextYear END AS NextDate\n"
     "      FROM DueSpan s JOIN MvOccurrences v\n"
     "        ON substr(v.DateToRemember, 6, 5) BETWEEN s.Low1 AND s.High1\n"
     "        OR substr(v.DateToRemember, 6, 5) BETWEEN s.Low2 AND s.High2)\n"
     "WHERE julianday(NextDate) - julianday(Today) BETWEEN 0 AND Days\n"
     "ORDER BY NextDate, PersonName"},
    {"QrySpecOccCurrMonth",
     "SELECT PersonName AS [Name], DateToRemember AS [Date to remember], Occasion, HomePhone, EmailAddress, Notes\n"
     "FROM MvOccurrences\n"
     "WHERE substr(DateToRemember, 6, 5) >= strftime('%m', mv_today())\n"
     "  AND substr(DateToRemember, 6, 5) < printf('%02d', strftime('%m', mv_today()) + 1)\n"
     "  AND substr(DateToRemember, 6, 2) = strftime('%m', Today)\n"
     "ORDER BY substr(DateToRemember, 9, 2), PersonName"},
    {"QrySpecOccNextMonth",
     "SELECT PersonName AS [Name], DateToRemember AS [Date to remember], Occasion, HomePhone, EmailAddress, Notes\n"
     "FROM MvOccurrences\n"
     "WHERE substr(DateToRemember, 6, 5) >= strftime('%m', date(mv_today(), 'start of month', '+1 month'))\n"
     "  AND substr(DateToRemember, 6, 5) < printf('%02d', strftime('%m', date(mv_today(), 'start of month', "
     "'+1 month')) + 1)\n"
     "  AND substr(DateToRemember, 6, 2) = strftime('%m', date(Today, 'start of month', '+1 month'))\n"
     "ORDER BY substr(DateToRemember, 9, 2), PersonName"},
};

} // namespace

QString deliveredDefinitions()
{
    QString statements = QString::fromLatin1(kIndex) + QStringLiteral(";\n");
    for (const Query &q : kQueries)
        statements += SavedQueries::insertStatement(QString::fromUtf8(q.name), QString::fromUtf8(q.text));
    return statements;
}

void createIndex(sqlite3 *db) { sql::exec(db, QString::fromLatin1(kIndex)); }

void upgrade(sqlite3 *db)
{
    createIndex(db);
    for (const Query &q : kQueries)
        SavedQueries::replaceText(db, QString::fromUtf8(q.name), QString::fromUtf8(q.text));
}

} // namespace mv::OccasionQueries
