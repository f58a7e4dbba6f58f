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
// refreshes the control; the control's record source stays as it was. The ordered record set
// is kept alive beside the control until the control lets go of it. Reports its own failures
// (a memo field has its own message) and then leaves the records as they were; true when the
// records were re-ordered, false also when the window refused to leave its record.
bool sortRecords(DataControl &control, const QString &table, const QString &field, const QString &order);

// The controls they work on: a text box (line edit, plain or rich text edit, also the editor
// of a grid cell), a plain combo box, a data combo (or a grid column's drop-down while it is
// open) and a data grid's current cell. Anything else, a check box for one, has no Cut, Copy
// or Paste. A read-only text box offers Copy only.

// Enables Cut, Copy and Paste for the control that has the focus. Any of the actions may be
// null. Call it when the Edit menu is about to show.
void updateEditMenu(QAction *cut, QAction *copy, QAction *paste);
void copy();
void cut();
// Inserts the clipboard's text into the focused control once it fits the field behind the
// control (the data field of a grid's current column, else its tag) in `recordset`. A control
// with an empty tag, or a null `recordset`, takes the text unchecked. A text field refuses a
// paste that would leave the control longer than the field's size (or than a line edit's own
// limit), counting what stays of the control's text around the replaced selection.
void paste(Recordset *recordset);

} // namespace RecordEditing

} // namespace mv
