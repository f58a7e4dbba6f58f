#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// Memvora's own icons and pictures, drawn as SVG and compiled into the programs.
//
// An icon is named by the key of the toolbar tool that runs its command ("New", "Save", "CallUp",
// "RepairCompact", ...), so a window sets a tool's icon from the tool's key alone. One command has
// one icon wherever it appears. Besides the tool keys there are the pictures of the address book's
// name tree ("Open", "Closed", "Leaf"), the two views of the to-do list ("FormView", "GridView"),
// "Refresh" and the application's own icon "Memvora".
//
// A few commands are also reachable by a second, plainer name: "PrintPreview" (Preview),
// "Dial" (CallUp), "Mail" (SendMail), "Greetings" (SendGreeting) and "Repair" (RepairCompact).
//
// Names are case-sensitive; a name not in the set gives a null icon or a null picture.
// Use from the user-interface thread only.
namespace mv::Icons {

// The icon of that name, with crisp pixmaps for the usual toolbar and menu sizes (16 to 64 pixels).
QIcon get(const QString &name);

// A picture rendered to fit `size` (logical pixels), keeping its proportions: the main menu's
// picture "MainMenu" (160 x 220), or any icon. An empty size gives the picture at its own size.
QPixmap picture(const QString &name, QSize size);

// Every icon name get() knows, without the second names.
QStringList names();

// The second names and the icon each stands for.
QStringList aliases();
QString aliasTarget(const QString &alias);

// The larger pictures, which only picture() gives.
QStringList pictureNames();

} // namespace mv::Icons
