#include "ui/WindowLayout.h"

#include "core/Connection.h"
#include "core/Log.h"
#include "core/engine/Criteria.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"

#include <QHeaderView>
#include <QTableView>
#include <QWidget>

namespace mv::WindowLayout {

namespace {

// Finds the row of `key` in a standing record set; true when there is one.
bool findRow(Recordset &rs, const QString &keyField, const QString &name)
{
    if (rs.recordCount() == 0)
        return false;
    rs.findFirst(QLatin1Char('[') + keyField + QStringLiteral("] = ") + quotedText(name));
    return !rs.noMatch();
}

// Starts editing the row of `name`, adding it when there is none yet.
void editOrAdd(Recordset &rs, const QString &keyField, const QString &name)
{
    if (findRow(rs, keyField, name)) {
        rs.edit();
    } else {
        rs.addNew();
        rs.setValue(keyField, name);
    }
}

// A save that failed half-way must not leave the standing set in the middle of an edit.
void dropPendingEdit(Recordset *rs)
{
    try {
        if (rs && rs->editMode() != EditMode::None)
            rs->cancelUpdate();
    } catch (const EngineError &error) {
        logIgnored(lcUi(), "Dropping a half-saved layout row", error);
    }
}

} // namespace

void restoreWindow(QWidget *window)
{
    try {
        Recordset *rs = Connection::instance().formOptions();
        if (!rs || !findRow(*rs, QStringLiteral("FormName"), window->objectName())
            || rs->value(QStringLiteral("Left")).toInt() == -1) {
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
            return;
        }
        const int left = rs->value(QStringLiteral("Left")).toInt();
        const int top = rs->value(QStringLiteral("Top")).toInt();
        const int height = rs->value(QStringLiteral("Height")).toInt();
        const int width = rs->value(QStringLiteral("Width")).toInt();
        window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
        window->move(left, top);
        window->resize(width, height);
    } catch (const EngineError &error) {
        logIgnored(lcUi(), "Restoring a window's position and size", error);
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
}

void saveWindow(QWidget *window)
{
    try {
        Recordset *rs = Connection::instance().formOptions();
        if (!rs)
            return;
        editOrAdd(*rs, QStringLiteral("FormName"), window->objectName());
        const bool maximised = window->isMaximized();
        // The frame's outer position, so the window reopens exactly where it stood.
        const QRect frame = window->frameGeometry();
        rs->setValue(QStringLiteral("Left"), maximised ? -1 : frame.x());
        rs->setValue(QStringLiteral("Top"), maximised ? -1 : frame.y());
        rs->setValue(QStringLiteral("Height"), maximised ? -1 : window->height());
        rs->setValue(QStringLiteral("Width"), maximised ? -1 : window->width());
        rs->update();
    } catch (const EngineError &error) {
        logIgnored(lcUi(), "Saving a window's position and size", error);
        dropPendingEdit(Connection::instance().formOptions());
    }
}

void restoreGrid(QTableView *grid)
{
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    try {
        Recordset *rs = Connection::instance().gridOptions();
        const bool found = rs && findRow(*rs, QStringLiteral("SSgridName"), grid->objectName());
        for (int i = 0; i < columns; ++i) {
            if (!found) {
                grid->setColumnWidth(i, kDefaultColumnWidth);
                continue;
            }
            // A row saved while the grid had fewer columns holds no width for the newer ones:
            // they keep the width they were designed with rather than vanish at width 0.
            const QVariant width = rs->value(QStringLiteral("Col%1").arg(i));
            if (!width.isNull())
                grid->setColumnWidth(i, width.toInt());
        }
    } catch (const EngineError &error) {
        logIgnored(lcUi(), "Restoring a grid's column widths", error);
    }
}

void saveGrid(QTableView *grid)
{
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    try {
        Recordset *rs = Connection::instance().gridOptions();
        if (!rs)
            return;
        editOrAdd(*rs, QStringLiteral("SSgridName"), grid->objectName());
        for (int i = 0; i < columns; ++i)
            rs->setValue(QStringLiteral("Col%1").arg(i), grid->columnWidth(i));
        rs->update();
    } catch (const EngineError &error) {
        logIgnored(lcUi(), "Saving a grid's column widths", error);
        dropPendingEdit(Connection::instance().gridOptions());
    }
}

} // namespace mv::WindowLayout
