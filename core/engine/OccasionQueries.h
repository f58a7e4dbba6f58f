#pragma once

#include <QString>

struct sqlite3;

namespace mv {

// The saved queries that find occasions by the month and day they recur on, and the index
// that answers them. An occasion's month and day ("MM-DD" of DateToRemember) is kept in the
// index IdxSpecOccMonthDay, so the occasions due in the next days, or in a month, are read as
// one or two ranges of that index instead of working out a date for every occasion.
//
// The range only narrows the rows: each query still applies the rule of MvOccurrences (an
// occasion recurs on its month and day, one dated 29 February on 28 February in years without
// that day), so the rows are exactly those the rule gives.
namespace OccasionQueries {

// The statements that add the index and the queries to a new data base file.
QString deliveredDefinitions();

// Brings a file made before the index existed up to date: adds the index and writes the new
// text of each of the queries that the file holds (a query a maintainer removed stays
// removed). Part of the schema upgrade's transaction.
void upgrade(sqlite3 *db);
// Creates the occasions' index by month and day where it is missing.
void createIndex(sqlite3 *db);

} // namespace OccasionQueries

} // namespace mv
