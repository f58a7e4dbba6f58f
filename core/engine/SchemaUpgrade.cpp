#include "core/engine/SchemaUpgrade.h"

#include "core/engine/CardUids.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileCheck.h"
#include "core/engine/KeyUpgrade.h"
#include "core/engine/OccasionQueries.h"
#include "core/engine/ResidentReminderTables.h"
#include "core/engine/SavedQueries.h"
#include "core/engine/Sqlite.h"
#include "core/engine/SyncTables.h"
#include "core/engine/ToDoQueries.h"

#include <algorithm>
#include <sqlite3.h>

namespace mv::SchemaUpgrade {

namespace {

int versionOf(sqlite3 *db) { return sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt(); }

// Earlier builds imported a company's card, or a card with a last name only, without a first
// name, which the editor asks of everyone: such a row could be opened but never saved. It is
// given the first name an import gives it now: the company's name, else the one name it has.
void fillFirstNames(sqlite3 *db)
{
    const QString blankFirst = QStringLiteral("trim(IFNULL(FirstName, '')) = ''");
    sql::exec(db,
              QStringLiteral("UPDATE TblNameAddress SET FirstName = substr(trim(CompanyName), 1, 35) WHERE %1 "
                             "AND trim(IFNULL(CompanyName, '')) <> ''")
                  .arg(blankFirst));
    // A name too long for the first name stays whole in the last name.
    sql::exec(db,
              QStringLiteral("UPDATE TblNameAddress SET FirstName = substr(trim(LastName), 1, 35), "
                             "LastName = CASE WHEN length(trim(LastName)) <= 35 THEN NULL ELSE LastName END "
                             "WHERE %1 AND trim(IFNULL(LastName, '')) <> ''")
                  .arg(blankFirst));
}

// What each version adds to the one before it. A step runs inside the upgrade's transaction
// and leaves every row of the file as it found it, but for the rows a step is there to mend.
void runSteps(sqlite3 *db, int from)
{
    if (from < 2)
        SavedQueries::addDeclarations(db);
    if (from < 3)
        OccasionQueries::upgrade(db);
    if (from < 4) {
        ToDoQueries::upgrade(db);
        fillFirstNames(db);
        CardUids::upgrade(db);
    }
    if (from < 5)
        KeyUpgrade::upgrade(db);
    if (from < 6)
        SyncTables::upgrade(db);
    if (from < 7)
        ResidentReminderTables::upgrade(db);
    static_assert(FileCheck::kDataBaseVersion == 7, "a new schema version needs its upgrade step here");
}

} // namespace

void refuseNewer(sqlite3 *db, const QString &path)
{
    const int version = versionOf(db);
    if (version <= FileCheck::kDataBaseVersion)
        return;
    qCWarning(sql::log()).noquote() << QStringLiteral("%1 has schema version %2; this build knows up to %3")
                                           .arg(path)
                                           .arg(version)
                                           .arg(FileCheck::kDataBaseVersion);
    throw EngineError::standard(Err::UnrecognizedFormat, path);
}

void upgrade(sqlite3 *db, const QString &path)
{
    if (versionOf(db) >= FileCheck::kDataBaseVersion)
        return;
    try {
        sql::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        // Read again under the write lock: another program may have upgraded the file meanwhile.
        const int from = std::max(versionOf(db), FileCheck::kFirstVersion);
        if (from < FileCheck::kDataBaseVersion) {
            runSteps(db, from);
            sql::exec(db, QStringLiteral("PRAGMA user_version=%1").arg(FileCheck::kDataBaseVersion));
        }
        sql::exec(db, QStringLiteral("COMMIT"));
        if (from < FileCheck::kDataBaseVersion)
            qCInfo(sql::log()).noquote() << "upgraded" << path << "from schema version" << from << "to"
                                         << FileCheck::kDataBaseVersion;
    } catch (const EngineError &error) {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        qCWarning(sql::log()).noquote() << "upgrading" << path << "failed, opened as it is:" << error.what();
    }
}

} // namespace mv::SchemaUpgrade
