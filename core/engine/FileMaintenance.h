#pragma once

#include <QString>
#include <QStringList>

namespace mv {

// What a new data base file is made of: the statements that create its tables and saved
// queries, and the rows delivered with it.
struct SchemaScript {
    QString definitions;
    QString seedRows;
    QStringList seedTables; // tables the delivered rows go into
    int version = 1;
};

struct RepairReport {
    bool wasDamaged = false;
    bool rebuilt = false; // rows were copied into a fresh file
    QString keptOriginal; // where the damaged file was kept, when it was rebuilt
    int rowsRecovered = 0;
    int tablesWithLosses = 0; // tables where some rows could not be read
};

// File-level work of the engine. Each takes the data base's lock exclusively and refuses
// with 3356 while another program (or another connection of this one) has the file open.
namespace FileMaintenance {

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
