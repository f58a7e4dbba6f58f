/*
 * Builds the SQL for the two reminder tables and their settings row, as text for a new file and as
 * statements run on an older one. The creates use IF NOT EXISTS and the insert runs only on an
 * empty settings table, so repeating upgrade changes nothing.
 */
#include "core/engine/ResidentReminderTables.h"

#include "core/engine/Sqlite.h"

namespace mv::ResidentReminderTables {

namespace {

const char *const kSettings = "CREATE TABLE IF NOT EXISTS MvResidentSettings (\n"
                              "    RemindDuringDay BOOLEAN NOT NULL DEFAULT 0,\n"
                              "    LeadMinutes     INTEGER NOT NULL DEFAULT 15,\n"
                              "    SnoozeMinutes   INTEGER NOT NULL DEFAULT 10,\n"
                              "    MorningTime     VARCHAR(5) NOT NULL DEFAULT '09:00',\n"
                              "    PausedUntil     DATE\n"
                              ")";

const char *const kNotices = "CREATE TABLE IF NOT EXISTS MvReminderNotices (\n"
                             "    ItemKey      TEXT NOT NULL,\n"
                             "    Day          DATE NOT NULL,\n"
                             "    State        TEXT NOT NULL,\n"
                             "    SnoozedUntil TEXT,\n"
                             "    PRIMARY KEY (ItemKey, Day)\n"
                             ")";

// Adds a row only when the table has none, keeping it to one row; the other columns take their
// defaults, such as LeadMinutes 15.
QString settingsRow(bool remindDuringDay)
{
    return QStringLiteral("INSERT INTO MvResidentSettings (RemindDuringDay) SELECT %1 "
                          "WHERE NOT EXISTS (SELECT 1 FROM MvResidentSettings)")
        .arg(remindDuringDay ? 1 : 0);
}

} // namespace

QString deliveredDefinitions()
{
    return QString::fromLatin1(kSettings) + QStringLiteral(";\n") + QString::fromLatin1(kNotices)
        + QStringLiteral(";\n");
}

// A new file starts with RemindDuringDay 1.
QString deliveredRows() { return settingsRow(true) + QStringLiteral(";\n"); }

void upgrade(sqlite3 *db)
{
    sql::exec(db, QString::fromLatin1(kSettings));
    sql::exec(db, QString::fromLatin1(kNotices));
    // Must follow the creates, since the insert reads MvResidentSettings; an older file gets
    // RemindDuringDay 0.
    sql::exec(db, settingsRow(false));
}

} // namespace mv::ResidentReminderTables
