/*
 * Turns a toolbar's tool tips off by installing one named event filter on the toolbar and its
 * current children, and turns them back on by deleting that filter.
 */
#include "ui/ToolTips.h"

#include "core/Connection.h"
#include "core/Settings.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace mv::ToolTips {

namespace {
// Eats the tool tip events of a toolbar and of its buttons while tips are off.
class Silencer : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows tool tip events; every other event passes on.
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::ToolTip; }
};

void install(QWidget *widget, Silencer *silencer)
{
    widget->installEventFilter(silencer);
    // Only children that exist now get the filter, so widgets added later still show tips.
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(silencer);
}
} // namespace

void apply(QWidget *toolbar, bool show)
{
    // The object name lets later calls find this toolbar's filter; Qt drops a deleted filter from
    // every object it was installed on.
    auto *existing = toolbar->findChild<QObject *>(QStringLiteral("mvToolTipSilencer"), Qt::FindDirectChildrenOnly);
    if (show) {
        delete existing;
        return;
    }
    // Already silenced, so no second filter is made.
    if (existing)
        return;
    auto *silencer = new Silencer(toolbar);
    silencer->setObjectName(QStringLiteral("mvToolTipSilencer"));
    install(toolbar, silencer);
}

void applySetting(QWidget *toolbar) { apply(toolbar, Settings::showToolTips()); }

} // namespace mv::ToolTips
