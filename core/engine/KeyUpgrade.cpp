#include "core/engine/KeyUpgrade.h"

#include "core/engine/OccasionQueries.h"
#include "core/engine/Sqlite.h"

#include <QString>

namespace mv::KeyUpgrade {

namespace {

// Each table as schema version 5 makes it, and its indexes: Memvora's own statements, never
// ones read from the file.
struct Rebuilt {
    const char *table;
    const char *columns;
    const char *definition;
    const char *indexes;
};

constexpr Rebuilt kTables[] = {
    {"TblSpecOccDetails", "SpecOccID, NameID, DateToRemember, Occasion, Notes",
     "CREATE TABLE TblSpecOccDetails (\n"
     "    SpecOccID      INTEGER PRIMARY KEY AUTOINCREMENT,\n"
     "    NameID         INTEGER NOT NULL REFERENCES TblNameAddress(NameID) ON DELETE CASCADE,\n"
     "    DateToRemember DATE,\n"
     "    Occasion       VARCHAR(50),\n"
     "    Notes          VARCHAR(255)\n"
     ")",
     "CREATE INDEX IdxSpecOccNameID ON TblSpecOccDetails(NameID)"},
    {"TblToDoList",
     "ToDoID, EntryDate, Description, FollowUpDate, AppointmentTime, ContactPhoneNo, ContactPerson, "
     "AdditionalNotes, Completed",
     "CREATE TABLE TblToDoList (\n"
     "    ToDoID          INTEGER PRIMARY KEY AUTOINCREMENT,\n"
     "    EntryDate       DATE,\n"
     "    Description     VARCHAR(255),\n"
     "    FollowUpDate    DATE,\n"
     "    AppointmentTime VARCHAR(50),\n"
     "    ContactPhoneNo  VARCHAR(50),\n"
     "    ContactPerson   VARCHAR(100),\n"
     "    AdditionalNotes LONGTEXT,\n"
     "    Completed       BOOLEAN NOT NULL DEFAULT 0\n"
     ")",
     "CREATE INDEX IdxToDoFollowUp ON TblToDoList(FollowUpDate)"},
    {"TblLkpOccPreRel", "LkpID, Id, [Desc]",
     "CREATE TABLE TblLkpOccPreRel (\n"
     "    LkpID  INTEGER PRIMARY KEY AUTOINCREMENT,\n"
     "    Id     VARCHAR(1) NOT NULL,\n"
     "    [Desc] VARCHAR(50) NOT NULL\n"
     ")",
     "CREATE INDEX IdxLkpIdDesc ON TblLkpOccPreRel(Id, [Desc])"},
};

} // namespace

void upgrade(sqlite3 *db)
{
    // The views read the tables by name: renamed the old way, they are neither rewritten to
    // the old table's new name nor checked while the new table is not there yet.
    sql::exec(db, QStringLiteral("PRAGMA legacy_alter_table=ON"));
    try {
        for (const Rebuilt &t : kTables) {
            const QString table = QString::fromLatin1(t.table);
            const QString old = QStringLiteral("MvKeyUpgrade") + table;
            sql::exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, old));
            sql::exec(db, QString::fromLatin1(t.definition));
            // Inserting every row under its own id sets the next id past the highest one.
            sql::exec(db,
                      QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                          .arg(table, QString::fromLatin1(t.columns), old));
            sql::exec(db, QStringLiteral("DROP TABLE %1").arg(old));
            // An empty table has given no id yet: it has no next id to keep either.
            sql::exec(db,
                      QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1' AND NOT EXISTS (SELECT 1 "
                                     "FROM %1)")
                          .arg(table));
            sql::exec(db, QString::fromLatin1(t.indexes));
        }
        // The occasions' index by month and day belongs to them too.
        OccasionQueries::createIndex(db);
    } catch (...) {
        sql::exec(db, QStringLiteral("PRAGMA legacy_alter_table=OFF"));
        throw;
    }
    sql::exec(db, QStringLiteral("PRAGMA legacy_alter_table=OFF"));
}

} // namespace mv::KeyUpgrade
