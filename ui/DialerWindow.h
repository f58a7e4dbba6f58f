#pragma once

#include <QStringList>

namespace mv {

// What the windows that dial a person's number (the name editor, the address book, the
// reminder list) ask of the program's dialer window, so none of them depends on its library.
// Each entry of the list is a label (a kind of number or a person's name), a tab and the number.
class DialerWindow {
public:
    virtual ~DialerWindow() = default;
    // Replaces the offered numbers by these entries and selects the first, so that its number
    // stands ready to be dialled.
    virtual void setNumbers(const QStringList &entries) = 0;
};

namespace Dialer {
// Loads the program's dialer window ("FrmDialer") through the window catalog, fills its list
// and shows it in front. False when the program has no dialer or it could not be loaded.
bool open(const QStringList &entries);
} // namespace Dialer

} // namespace mv
