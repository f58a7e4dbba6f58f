#pragma once

class QWidget;
class QTableView;

namespace mv {

// Where each window reopens and how wide each grid's columns are, kept in TblFormOptions and
// TblSSgridOptions through the program's standing record sets. Positions and sizes are in
// logical pixels; -1 in every field records a maximised window.
namespace WindowLayout {

// A column without a stored width: 1815 twips at 96 dots per inch.
constexpr int kDefaultColumnWidth = 121;

// Restores the window's saved position and size, keyed by its object name; a window
// without a saved row, or one saved maximised, opens maximised. Any failure maximises.
void restoreWindow(QWidget *window);
// Saves the window's position and size; failures are ignored.
void saveWindow(QWidget *window);

// Sets each column's width from the grid's saved row, keyed by the grid's object name, or to
// the default width when it has none. A column the row holds no width for keeps its own; a
// failure leaves the remaining columns as they are.
void restoreGrid(QTableView *grid);
void saveGrid(QTableView *grid);

} // namespace WindowLayout

} // namespace mv
