/*
 * Builds the editor for each DataGrid cell: an editable combo from the column's DropDown when one
 * is attached, otherwise a frameless line edit. Either way typing is capped at the text size of
 * the column's field. Every keystroke or list pick calls the grid's noteEditorChange, so the grid
 * reports changed data while a cell is still open. setEditorData fills the editor from the cell's
 * edit-role text. setModelData hands the text back to the model, and combo text first goes through
 * the drop-down's acceptValue, so a refused value never reaches setData.
 */
#include "ui/binding/DataGridDelegate.h"

#include "ui/binding/DataGrid.h"
#include "ui/binding/DropDown.h"
#include "ui/binding/TypingLimit.h"

#include <QComboBox>
#include <QLineEdit>

namespace mv {

DataGridDelegate::DataGridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

namespace {

// The longest text a cell's field holds; 0 when the field is not a text of limited size.
int textLimit(const DataGrid *grid, int column)
{
    const RecordsetModel *model = grid->recordsetModel();
    const int field = model->fieldOf(column);
    // A column bound to no field, a grid with no record set, or a non-text field gets 0, which
    // createEditor reads as no limit.
    if (field < 0 || !model->recordset() || model->typeOf(column) != DataType::Text)
        return 0;
    return model->recordset()->field(field).size;
}

} // namespace

// A cell takes no more text than its field holds, as an entry box does.
QWidget *DataGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int limit = textLimit(m_grid, index.column());
    if (DropDown *dropDown = m_grid->column(index.column()).dropDown()) {
        QComboBox *combo = dropDown->createEditor(parent);
        if (limit > 0)
            TypingLimit::set(combo->lineEdit(), limit);
        // Both typing and picking from the list count as a change; a pick made without typing
        // raises no textEdited.
        connect(combo->lineEdit(), &QLineEdit::textEdited, m_grid, &DataGrid::noteEditorChange);
        connect(combo, &QComboBox::activated, m_grid, &DataGrid::noteEditorChange);
        return combo;
    }
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (limit > 0)
        TypingLimit::set(edit, limit);
    connect(edit, &QLineEdit::textEdited, m_grid, &DataGrid::noteEditorChange);
    return edit;
}

void DataGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // MatchFixedString matches without regard to case; an unlisted text gives index -1 and no
        // selection, and setEditText then still shows the cell's own text.
        combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
        combo->setEditText(text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // Refilling an open editor would throw away what the user is typing.
        if (!edit->isModified())
            TypingLimit::show(edit, text);
    }
}

void DataGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        DropDown *dropDown = m_grid->column(index.column()).dropDown();
        const std::optional<QString> taken =
            dropDown ? dropDown->acceptValue(combo->currentText()) : combo->currentText();
        // An empty optional means notInList refused the value, so the cell keeps what it held.
        if (taken)
            model->setData(index, *taken, Qt::EditRole);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        model->setData(index, edit->text(), Qt::EditRole);
    }
}

} // namespace mv
