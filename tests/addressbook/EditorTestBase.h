#pragma once

// What the tests of the name and address editor share: a fresh program directory with the
// delivered data base, the editor on screen, and a user's hands (boxes, tools, grid cells, keys).

#include "addressbook/FrmNameAddress.h"
#include "tests/support/CellTyping.h"
#include "tests/support/RecordWindowTestBase.h"
#include "ui/binding/DataGrid.h"

namespace mv {

class EditorTestBase : public RecordWindowTestBase<FrmNameAddress> {
    Q_OBJECT

protected:
    FrmNameAddress *showEditor() { return showWindow(); }

    DataGrid *grid() const { return child<DataGrid>(QStringLiteral("SSgrdSpecOccDetails")); }
    QString firstName() const { return box(0)->text(); }
    QModelIndex cell(int row, int column) const { return grid()->model()->index(row, column); }
    int addRow() const { return grid()->recordsetModel()->addRow(); }

    // Types into a cell and presses Enter; true once the cell's editor has closed.
    bool enterCell(int row, int column, const QString &text)
    {
        grid()->setFocus();
        return CellTyping::enter(grid(), cell(row, column), text);
    }
};

} // namespace mv
