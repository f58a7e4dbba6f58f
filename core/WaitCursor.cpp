#include "core/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace mv {

namespace {
int &counter()
{
    static int n = 0;
    return n;
}
} // namespace

WaitCursor::WaitCursor(Kind kind)
{
    ++counter();
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(kind == ArrowHourglass ? Qt::BusyCursor : Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    --counter();
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

int WaitCursor::depth() { return counter(); }

} // namespace mv
