#include "DataGridDelegate.h"

#include "DataGrid.h"
#include "DropDown.h"

#include <QComboBox>
#include <QLineEdit>

namespace mv {

// Supplies the cell editors of a DataGrid. A column with a DropDown gets that DropDown's combo
// box, and any other column gets a frameless line edit. Both report each change the user makes to
// the grid through noteEditorChange. setEditorData fills the editor from the model's edit role.
// setModelData writes it back, and a DropDown may turn the value down.
DataGridDelegate::DataGridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget *DataGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    if (DropDown *dropDown = m_grid->column(index.column()).dropDown()) {
        QComboBox *combo = dropDown->createEditor(parent);
        // Typing and picking from the list both count as a change. textEdited and activated fire
        // only for what the user does, so the delegate filling the editor itself does not report
        // one.
        connect(combo->lineEdit(), &QLineEdit::textEdited, m_grid, &DataGrid::noteEditorChange);
        connect(combo, &QComboBox::activated, m_grid, &DataGrid::noteEditorChange);
        return combo;
    }
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    connect(edit, &QLineEdit::textEdited, m_grid, &DataGrid::noteEditorChange);
    return edit;
}

void DataGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The fixed-string match finds the list entry whatever its case, and gives -1 when there
        // is none. setEditText then shows the stored text exactly, also when it is not in the
        // list.
        combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
        combo->setEditText(text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // Refilling an open editor would throw away what the user is typing.
        if (!edit->isModified())
            edit->setText(text);
    }
}

void DataGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        DropDown *dropDown = m_grid->column(index.column()).dropDown();
        // When acceptValue gives no value, the model keeps what it had. A combo box whose column
        // has no DropDown has its text taken as it stands.
        const std::optional<QString> taken = dropDown ? dropDown->acceptValue(combo->currentText()) : combo->currentText();
        if (taken)
            model->setData(index, *taken, Qt::EditRole);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // A line edit's text is always written back, an empty one included.
        model->setData(index, edit->text(), Qt::EditRole);
    }
}

} // namespace mv
