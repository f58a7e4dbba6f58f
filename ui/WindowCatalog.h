#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace mv {

// The windows a program can open, by name. The program registers a maker for each window
// it links, so the main menu opens the name editor without depending on its library, and an
// option whose window a program does not have simply does nothing.
namespace WindowCatalog {

using Maker = std::function<QWidget *()>;

// A window sets this property when its load failed so badly that it must not be shown.
constexpr const char *kLoadFailedProperty = "loadFailed";

void registerWindow(const QString &name, Maker maker);
bool has(const QString &name);
// The names of every window registered, in no particular order.
QStringList names();
// The loaded window of that name, loading it (hidden) when it is not loaded yet; null when
// the program has no such window or the window failed to load.
QWidget *load(const QString &name);
// Counts a window its program made itself among the loaded ones (the Reminder program builds
// its reminder window while today's lists are still being read).
void adopt(QWidget *window);
// The loaded window of that name, or null.
QWidget *loaded(const QString &name);
// Every loaded top-level window of the program except `except`, newest first.
QList<QWidget *> loadedWindows(const QWidget *except = nullptr);
// Unloads a window: it is closed for good (a window may refuse, and stays).
bool unload(QWidget *window);

} // namespace WindowCatalog

} // namespace mv
