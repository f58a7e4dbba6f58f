#pragma once

#include <QString>

struct sqlite3;

namespace mv {

// The tables that let the book be kept in step with a CardDAV/CalDAV server, and the triggers
// that note every change to a person, an occasion or a to-do entry. The triggers belong to the
// file, so a change is noted whoever makes it: a window, an import, a restore, an `mvdb sql`
// statement or another copy of Memvora.
//
// MvSyncChanges   one row per item changed since it was last in step (Kind 'person' or 'todo',
//                 ItemID the row's id); Deleted marks a tombstone. Seq grows with every change,
//                 so a sync can tell whether an item changed again while it was on the wire.
// MvSyncItems     the item as last in step with the server: its address there, its ETag and
//                 the server's own text of it, the base of the three-way merge.
// MvSyncSettings  the account (server, user, password command, collection) and the collection's
//                 sync token and last summary, by name. Never a password.
// MvSyncConflicts a field both sides changed: the local value stayed, the server's is kept here
//                 until the user dismisses it.
namespace SyncTables {

// The statements that add the tables and triggers to a new data base file.
QString deliveredDefinitions();
// Adds them to a file made before they existed; part of the schema upgrade's transaction. Every
// person and to-do entry already there is noted as changed, so the first sync sends them.
void upgrade(sqlite3 *db);

} // namespace SyncTables

} // namespace mv
