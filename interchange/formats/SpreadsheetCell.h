#pragma once

#include <QString>

namespace mv::interchange {

// A spreadsheet that opens a CSV file runs a cell that begins with "=", "+", "-" or "@" (or a
// tab or a carriage return before one) as a formula, and a formula can reach the network or
// other programs. Memvora's CSV export therefore writes such a cell with a leading apostrophe,
// which spreadsheets take as "this is text", and its import takes that apostrophe off again, so
// that a file Memvora wrote reads back to exactly the values it held:
//  - a cell made only of a telephone number's characters (digits, blanks, + - ( ) . /) is left
//    as it is: "+1 555 0111" stays dialable, and such a formula can only compute a number;
//  - a value that itself begins with an apostrophe before such a cell gets one more, so that
//    taking one off on import never changes a value that was not guarded.
namespace SpreadsheetCell {

// Whether `value` is written with a leading apostrophe.
bool needsGuard(const QString &value);
// `value` as it goes into a cell.
QString guarded(const QString &value);
// A cell's value as Memvora stored it: the apostrophe of a guarded cell taken off.
QString unguarded(const QString &cell);

} // namespace SpreadsheetCell

} // namespace mv::interchange
