#pragma once

#include <QString>

struct sqlite3;

namespace mv {

// Brings a data base file made by an earlier build up to the schema version of this one
// (FileCheck::kDataBaseVersion, in the file's user_version), and refuses a file that a later
// build has made, whose tables this build cannot know.
namespace SchemaUpgrade {

// Raises 3343 for a file of a later schema version, before anything is written to it.
void refuseNewer(sqlite3 *db, const QString &path);

// Runs every step from the file's version to this build's in one transaction, so the file is
// either upgraded whole or left exactly as it was. Another program that opened the file at the
// same time finds it upgraded and does nothing. A file that cannot be written (read-only, held
// by a long transaction) is opened as it is; the failure is logged.
void upgrade(sqlite3 *db, const QString &path);

} // namespace SchemaUpgrade

} // namespace mv
