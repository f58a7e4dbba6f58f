#pragma once

// Typing into a cell of a grid as a user does: the cell's editor opens, its text is typed
// over, and Enter takes it. For the tests of windows with a data grid.

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

namespace mv::CellTyping {

// Opens the editor of `index` and types `text` over what it holds; the editor, or null when
// the cell cannot be edited.
inline QWidget *type(QAbstractItemView *view, const QModelIndex &index, const QString &text)
{
    view->setCurrentIndex(index);
    view->edit(index);
    QWidget *editor = view->indexWidget(index);
    if (!editor)
        return nullptr;
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    return editor;
}

// Types into the cell and presses Enter; true once the cell's editor has closed.
inline bool enter(QAbstractItemView *view, const QModelIndex &index, const QString &text)
{
    QWidget *editor = type(view, index, text);
    if (!editor)
        return false;
    QTest::keyClick(editor, Qt::Key_Return);
    return QTest::qWaitFor([&] { return view->indexWidget(index) == nullptr; });
}

} // namespace mv::CellTyping
