#pragma once

#include <QString>

class QAction;
class QWidget;

namespace mv {

class DataControl;
class Recordset;

// The record windows' shared services: ordering a window's records on one field, and the
// Edit menu's cut, copy and paste on whatever control has the focus, checked against the
// field behind that control.
namespace RecordEditing {

// Re-opens the control's records as "SELECT * FROM [table] ORDER BY [field] order;" and
// refreshes the control. Reports its own failures (a memo field has its own message);
// true when the records were re-ordered.
bool sortRecords(DataControl &control, const QString &table, const QString &field, const QString &order);

// Enables Cut, Copy and Paste for the control that has the focus.
void updateEditMenu(QAction *cut, QAction *copy, QAction *paste);
void copy();
void cut();
// Inserts the clipboard's text into the focused control once it fits the field behind the
// control (its tag, or the data field of a grid's current column) in `recordset`.
void paste(Recordset *recordset);

} // namespace RecordEditing

} // namespace mv
