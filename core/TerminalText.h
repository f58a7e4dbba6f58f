#pragma once

#include <QString>
#include <QStringView>

namespace mv::TerminalText {

// Appends one field of a line written to a terminal (Reminder --list, mvdb). What a user typed
// can hold anything, and a terminal acts on what it is sent: an escape sequence in a name could
// clear or recolour the screen, retitle the window or answer for the user. So a tab or a line
// break becomes a blank (it would break the line apart), and every other control character
// (the C0 range, DEL, the C1 range) and the marks that reorder text on screen are written out
// visibly as \xHH or \uHHHH instead.
void appendField(QString &line, QStringView text);

// `text` made safe for a terminal in the same way.
QString visible(QStringView text);

} // namespace mv::TerminalText
