#include "importexport/AddressWindows.h"

#include "ui/WindowCatalog.h"

#include <QAction>
#include <QWidget>

namespace mv::AddressWindows {

void refresh()
{
    // The windows are reached through the catalog and their Refresh command, by the names every
    // record window gives them: this folder does not know their classes.
    for (const char *name : {"FrmNameAddress", "FrmAddressBook"}) {
        QWidget *window = WindowCatalog::loaded(QLatin1String(name));
        if (!window)
            continue;
        if (auto *refreshCommand = window->findChild<QAction *>(QStringLiteral("mnuRecordsRefresh")))
            refreshCommand->trigger();
    }
}

} // namespace mv::AddressWindows
