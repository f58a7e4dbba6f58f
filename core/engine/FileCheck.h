#pragma once

#include "core/engine/SchemaScript.h"

#include <QString>

#include <cstdint>

struct sqlite3;

namespace mv {

// Whether a file is one of Memvora's. SQLite opens any SQLite file, so Memvora's files carry
// a mark in their header: an application id of their own and the schema version. Opening,
// repairing and restoring all ask here before they trust a file.
namespace FileCheck {

enum class Kind {
    DataBase, // Memvora.mdb
    Workgroup, // MVSYSTEM.MDW
};

// The application ids, the ASCII of "MVDB" and "MVWG".
constexpr std::int32_t kDataBaseMark = 0x4D564442;
constexpr std::int32_t kWorkgroupMark = 0x4D565747;
// The version of the work group file's one table.
constexpr int kWorkgroupVersion = 1;
// Files made before the mark existed all hold the first version of the tables.
constexpr int kFirstVersion = 1;
// The version of the data base's tables this build makes, reads and upgrades older files to.
// 2: the saved queries' parameters are declared with their types (MvQueryParameters).
// 3: occasions are found by their month and day through an index (IdxSpecOccMonthDay).
// 4: today's to-do reminders keep the overdue entries; every person has a first name; the
//    UIDs of imported cards are kept (MvCardUids).
// 5: occasions, to-do entries and the pick list never give a deleted row's id to a new one.
// 6: changes to people, occasions and to-do entries are noted for sync, with the items as last in
//    step with the server, the account and the conflicts (MvSync..., core/engine/SyncTables).
// 7: the resident reminder's settings and what became of each notification it showed
//    (MvResidentSettings, MvReminderNotices).
constexpr int kDataBaseVersion = 7;

constexpr std::int32_t markOf(Kind kind) { return kind == Kind::DataBase ? kDataBaseMark : kWorkgroupMark; }

enum class Verdict {
    Marked, // carries Memvora's mark
    EarlierBuild, // no mark, but every table Memvora has always had: made before the mark existed
    Unmarked, // no mark and not all of Memvora's tables: empty, or one of ours missing tables
    Foreign, // another application's mark, or only tables of somebody else's
};

// Reads the mark and the tables of an open file. Raises the engine's errors for a file that
// SQLite cannot read (garbage gives 3343, a damaged file 3049).
Verdict examine(sqlite3 *db, Kind kind);

// Marks a file made by an earlier build, in one transaction; a file that another program
// marked in the meantime is left as it is.
void stamp(sqlite3 *db, Kind kind);

// The marks of a new file; part of the transaction that creates it.
QString markStatements(Kind kind, int version);

// The one check for a data base file from anywhere (a backup to restore, a file to repair):
// true for Memvora's own data base, marked or made by an earlier build. Reads the file
// without changing it; false for anything else, a missing file or a directory included.
bool isMemvoraFile(const QString &path, Kind kind = Kind::DataBase);

// What a file chosen to be restored turns out to be, worst first.
enum class Suitability {
    Unreadable, // cannot be opened for reading (permissions)
    NotMemvora, // not a Memvora data base: a folder, garbage, an empty file, another program's file
    ForeignSchema, // marked as Memvora's, but its tables, indexes, views or triggers are not Memvora's
    NewerSchema, // Memvora's, but made by a later version than this build knows
    Damaged, // Memvora's, but its pages fail the integrity check
    Sound,
};
struct Examination {
    Suitability suitability = Suitability::Unreadable;
    int version = 0; // the schema version the file carries, when it could be read
    QString difference; // with ForeignSchema: the first way its schema differs from Memvora's
    // The bytes the data base takes in the file, as its header says when it can be believed (a
    // file may run on past its last page: sparse, or padded); otherwise the file's size.
    qint64 contentSize = 0;
};

// Examines a data base file without changing it: its mark, its schema version, its schema
// against `reference` (this build's own) and, when `wholeFile` is set, every page (PRAGMA
// integrity_check). Never raises.
Examination examineFile(const QString &path, bool wholeFile, const SchemaScript &reference);

} // namespace FileCheck

} // namespace mv
