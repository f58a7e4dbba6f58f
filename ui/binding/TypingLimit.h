#pragma once

#include <QString>

class QLineEdit;

namespace mv::TypingLimit {

// A text field's size limits what the user types into a box, never what the box shows: a
// longer value that another program stored is shown whole, can be reworked within its own
// length, and is never cut on its way back to the data base.

// Sets the box's limit to `size` characters; a smaller limit the box already has stays.
void set(QLineEdit *edit, int size);
// The limit set, or the box's own length when none was.
int of(const QLineEdit *edit);
// Puts a text into the box whole, however long.
void show(QLineEdit *edit, const QString &text);

} // namespace mv::TypingLimit
