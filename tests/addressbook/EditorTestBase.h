#pragma once

// What the tests of the name and address editor share: a fresh program directory with the
// delivered data base, the editor on screen, and a user's hands (boxes, tools, grid cells, keys).

#include "addressbook/FrmNameAddress.h"
#include "tests/support/CellTyping.h"
#include "tests/support/ProgramTestBase.h"
#include "ui/binding/DataGrid.h"

#include <QAction>
#include <QPointer>

namespace mv {

class EditorTestBase : public ProgramTestBase {
    Q_OBJECT

protected:
    QPointer<FrmNameAddress> m_w;

    void closeProgram() { ProgramTestBase::closeProgram(m_w); }

    FrmNameAddress *showEditor()
    {
        m_w = new FrmNameAddress;
        m_w->show();
        m_w->activateWindow();
        if (!QTest::qWaitForWindowActive(m_w))
            qWarning("the editor did not become active");
        return m_w;
    }

    template<class W = QWidget> W *child(const QString &name) const
    {
        W *w = m_w->findChild<W *>(name);
        if (!w)
            qWarning("no child %s", qPrintable(name));
        return w;
    }
    QLineEdit *box(int index) const { return child<QLineEdit>(QStringLiteral("txtFields_%1").arg(index)); }
    QAction *action(const QString &name) const { return child<QAction>(name); }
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
