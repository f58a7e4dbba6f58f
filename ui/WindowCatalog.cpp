#include "ui/WindowCatalog.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace mv::WindowCatalog {

namespace {
QHash<QString, Maker> &makers()
{
    static QHash<QString, Maker> m;
    return m;
}

QList<QPointer<QWidget>> &windows()
{
    static QList<QPointer<QWidget>> w;
    return w;
}

void prune()
{
    windows().removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
}
} // namespace

void registerWindow(const QString &name, Maker maker) { makers().insert(name, std::move(maker)); }

QStringList names() { return makers().keys(); }

bool has(const QString &name) { return makers().contains(name); }

QWidget *loaded(const QString &name)
{
    prune();
    for (const auto &w : windows())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

QWidget *load(const QString &name)
{
    if (QWidget *w = loaded(name))
        return w;
    const auto it = makers().constFind(name);
    if (it == makers().constEnd())
        return nullptr;
    QWidget *w = (*it)();
    // A window whose load failed past showing (a damaged data base) is never shown.
    if (w && w->property(kLoadFailedProperty).toBool()) {
        delete w;
        return nullptr;
    }
    if (w)
        adopt(w);
    return w;
}

void adopt(QWidget *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    windows().append(window);
}

QList<QWidget *> loadedWindows(const QWidget *except)
{
    prune();
    QList<QWidget *> result;
    for (auto it = windows().crbegin(); it != windows().crend(); ++it)
        if (*it != except)
            result << *it;
    return result;
}

bool unload(QWidget *window)
{
    if (!window)
        return true;
    // A window that stays loaded in advance hides on close unless the program is closing
    // everything; its close handler decides, and may refuse.
    if (!window->close())
        return false;
    if (window->isVisible())
        return false;
    windows().removeAll(window);
    window->deleteLater();
    return true;
}

} // namespace mv::WindowCatalog
