#pragma once

#include "core/engine/SchemaScript.h"

#include <QHash>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace mv {

// Whether a file's tables, indexes, views and triggers are exactly Memvora's own for the schema
// version the file carries. A file that comes from elsewhere (a backup to restore, a file to
// repair) may carry a mark and sound pages and still hold a trigger that rewrites rows, a view
// in place of a table or an index whose definition does more than index: such a file is never
// taken. The check reads the file's structure through SQLite's pragmas and compares texts; it
// runs nothing the file holds.
namespace SchemaCheck {

// The differences between the file's schema and `reference` (this build's own) as it stood at
// `version`, one line each, in words; empty when the file's schema is Memvora's. Raises the
// engine's error when the file's schema cannot be read.
QStringList differences(sqlite3 *file, const SchemaScript &reference, int version);

// The statements that create Memvora's own indexes, by index name: what a repair runs to make
// a file's indexes again.
QHash<QString, QString> indexDefinitions(const SchemaScript &reference);

} // namespace SchemaCheck

} // namespace mv
