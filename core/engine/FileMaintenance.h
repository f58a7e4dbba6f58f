#pragma once

#include "core/engine/SchemaScript.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

struct sqlite3;

namespace mv {

// What a repair could save of one of the book's tables.
struct TableRecovery {
    QString table;
    int recovered = 0;
    int held = -1; // the rows the damaged file held, as far as it could be read; -1 when it could not
    bool lostRows() const { return held < 0 || recovered < held; }
};

struct RepairReport {
    bool wasDamaged = false;
    bool rebuilt = false; // rows were copied into a fresh file
    QString keptOriginal; // where the damaged file was kept, when it was rebuilt
    int rowsRecovered = 0;
    int tablesWithLosses = 0; // tables where some rows could not be read
    // With `rebuilt`: the people, occasions and to-do entries, in that order.
    QList<TableRecovery> book;
    bool lostRows() const
    {
        return std::any_of(book.cbegin(), book.cend(), [](const TableRecovery &t) { return t.lostRows(); });
    }
};

// File-level work of the engine. Each takes the data base's lock exclusively and refuses
// with 3356 while another program (or another connection of this one) has the file open.
namespace FileMaintenance {

// SQLite's own write lock on a data base file, held by a transaction that is begun and never
// writes: no other writer, one of Memvora's programs or any other program, can commit to the
// file until it is released. Compact, repair and restore hold it from before their copy is made
// until the copy has taken the file's name, so that no committed row is left behind in the file
// they replace. Raises 3356 when another writer keeps the lock for seconds.
class WriterHold {
public:
    explicit WriterHold(const QString &path);
    ~WriterHold();
    WriterHold(const WriterHold &) = delete;
    WriterHold &operator=(const WriterHold &) = delete;

private:
    sqlite3 *m_db = nullptr;
};

// Writes a new data base file; the file appears under its name only once it is complete.
void createDatabase(const QString &path, const SchemaScript &schema);

// Copies the data base into `destination`, leaving out free space; the source is untouched.
void compactDatabase(const QString &source, const QString &destination);

// Checks the file and mends it in place: a damaged index is rebuilt; otherwise every row
// that can still be read is copied into a fresh file made from `schema`, which takes the
// data base's name, and the damaged original is kept beside it under a clear name.
RepairReport repairDatabase(const QString &path, const SchemaScript &schema);

// A consistent copy of an open or closed data base, through the engine (never byte by byte).
void backupDatabase(const QString &source, const QString &destination);

// The schema version a file carries (0 when it cannot be read).
int schemaVersion(const QString &path);

} // namespace FileMaintenance

} // namespace mv
