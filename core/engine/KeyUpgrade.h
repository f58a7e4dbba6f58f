#pragma once

struct sqlite3;

namespace mv::KeyUpgrade {

// Files made before schema version 5 gave the occasions, the to-do entries and the pick list
// keys that SQLite hands out again: the highest id deleted went to the next new row, while
// another window or program still held it for the old one (a tick, a note or a delete then
// reached the wrong row). Rebuilds those three tables with keys that are never given twice,
// keeping every row and id, their indexes as Memvora makes them, and the views that read them;
// the next id follows the highest one in each table. Runs inside the upgrade's transaction.
void upgrade(sqlite3 *db);

} // namespace mv::KeyUpgrade
