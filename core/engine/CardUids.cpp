/*
 * Keeps the single CREATE TABLE IF NOT EXISTS statement that both new files and upgraded files
 * get. Running it on a file that already has the table changes nothing.
 */
#include "core/engine/CardUids.h"

#include "core/engine/Sqlite.h"

namespace mv::CardUids {

namespace {

const char *const kTable = "CREATE TABLE IF NOT EXISTS MvCardUids (Uid TEXT NOT NULL UNIQUE, NameID INTEGER NOT NULL)";

} // namespace

QString deliveredDefinitions() { return QString::fromLatin1(kTable) + QStringLiteral(";\n"); }

void upgrade(sqlite3 *db) { sql::exec(db, QString::fromLatin1(kTable)); }

} // namespace mv::CardUids
