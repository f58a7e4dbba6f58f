#pragma once

#include <QString>

class QWidget;

namespace mv {

// Small routines every window of the three programs shares.
namespace WindowRoutines {

// Moves a window to the middle of its screen; does nothing to a minimised or maximised one.
void centerOnScreen(QWidget *window);
// Restores a minimised window and brings it to the front (a second copy of the program asked).
void bringToFront(QWidget *window);
// Centres a control within its container: half the room left over, or 0 when it does not fit.
void centerHorizontally(QWidget *control);
void centerVertically(QWidget *control);
// The running system's name for the about and splash windows, e.g. "Debian GNU/Linux 12 (bookworm)".
QString platformName();
// "Memvora" + "   Version " + version + " (32-bit)" style caption pieces.
QString programTitle();

} // namespace WindowRoutines

} // namespace mv
