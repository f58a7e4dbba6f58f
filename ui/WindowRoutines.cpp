/*
 * Positions windows and controls, brings a window to the front, and gives the platform name and
 * program title for captions.
 */
#include "ui/WindowRoutines.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QVariant>
#include <QWidget>

namespace mv::WindowRoutines {

void centerOnScreen(QWidget *window)
{
    if (window->isMinimized() || window->isMaximized())
        return;
    // Falls back to the primary screen when the window has none yet; with no screen at all the
    // window stays put.
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    // Centres the outer frame in the available area; an area of 1920x1040 at 0,0 and an 800x600
    // frame give 560,220.
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

namespace {
// A control larger than its room goes to 0 instead of a negative offset.
int centred(int room, int size) { return size <= room ? (room - size) / 2 : 0; }
} // namespace

void centerHorizontally(QWidget *control)
{
    if (QWidget *parent = control->parentWidget())
        control->move(centred(parent->contentsRect().width(), control->width()), control->y());
}

void centerVertically(QWidget *control)
{
    if (QWidget *parent = control->parentWidget())
        control->move(control->x(), centred(parent->contentsRect().height(), control->height()));
}

QString platformName()
{
    const QString name = QSysInfo::prettyProductName();
    // prettyProductName may be empty; the kernel type stands in then.
    return name.isEmpty() ? QSysInfo::kernelType() : name;
}

QString programTitle() { return QStringLiteral("Memvora"); }

void bringToFront(QWidget *window)
{
    if (!window)
        return;
    // Clearing the minimised flag restores the window before it is shown and raised.
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace mv::WindowRoutines
