/*
 * Loads the dialer window by name through the window catalog and, if it implements DialerWindow,
 * fills and raises it; otherwise returns false.
 */
#include "ui/DialerWindow.h"

#include "ui/WindowCatalog.h"

#include <QWidget>

namespace mv::Dialer {

bool open(const QStringList &entries)
{
    QWidget *window = WindowCatalog::load(QStringLiteral("FrmDialer"));
    auto *dialer = dynamic_cast<DialerWindow *>(window);
    if (!dialer)
        return false;
    dialer->setNumbers(entries);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace mv::Dialer
