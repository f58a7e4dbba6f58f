#pragma once

// The occasion queries as data base files of schema version 2 hold them, before occasions had
// an index by month and day: every occasion's next date worked out on every run. They are the
// rule the indexed queries must keep, and what a version 2 file is made of in the tests.

#include <QString>

namespace enginetest {

struct SavedQueryText {
    const char *name;
    const char *text;
};

inline constexpr SavedQueryText kSecondVersionOccasionQueries[] = {
    {"QrySpecOccReminder",
     "SELECT PersonName AS [Name], DateToRemember AS [Date to remember], Occasion, HomePhone, EmailAddress, Notes\n"
     "  FROM (SELECT *, CASE WHEN ThisYear >= Today THEN ThisYear ELSE NextYear END AS NextDate FROM MvOccurrences)\n"
     "  WHERE julianday(NextDate) - julianday(Today) BETWEEN 0 AND :ReminderDays\n"
     "  ORDER BY NextDate, PersonName"},
    {"QrySpecOccCurrMonth",
     "SELECT PersonName AS [Name], DateToRemember AS [Date to remember], Occasion, HomePhone, EmailAddress, Notes\n"
     "  FROM MvOccurrences\n"
     "  WHERE substr(DateToRemember, 6, 2) = strftime('%m', Today)\n"
     "  ORDER BY substr(DateToRemember, 9, 2), PersonName"},
    {"QrySpecOccNextMonth",
     "SELECT PersonName AS [Name], DateToRemember AS [Date to remember], Occasion, HomePhone, EmailAddress, Notes\n"
     "  FROM MvOccurrences\n"
     "  WHERE substr(DateToRemember, 6, 2) = strftime('%m', date(Today, 'start of month', '+1 month'))\n"
     "  ORDER BY substr(DateToRemember, 9, 2), PersonName"},
};

inline QString sqlQuoted(const char *text)
{
    return QLatin1Char('\'') + QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1String("''"))
        + QLatin1Char('\'');
}

// Statements that turn a delivered data base into one of schema version 2.
inline QString toSecondVersion()
{
    QString statements = QStringLiteral("DROP INDEX IdxSpecOccMonthDay;\n");
    for (const SavedQueryText &q : kSecondVersionOccasionQueries)
        statements += QStringLiteral("UPDATE MvSavedQueries SET SqlText = %1 WHERE Name = %2;\n")
                          .arg(sqlQuoted(q.text), sqlQuoted(q.name));
    return statements + QStringLiteral("PRAGMA user_version=2;\n");
}

} // namespace enginetest
