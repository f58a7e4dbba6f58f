#pragma once

#include <QString>

struct sqlite3;

namespace mv {

// The UIDs of the cards an import brought in, each with the person it became (MvCardUids): a
// card imported again is that person, also after the person's name has been changed since.
namespace CardUids {

// The statement that adds the table to a new data base file.
QString deliveredDefinitions();
// Adds the table to a file made before it existed; part of the schema upgrade's transaction.
void upgrade(sqlite3 *db);

} // namespace CardUids

} // namespace mv
