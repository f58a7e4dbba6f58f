#pragma once

#include <QStyledItemDelegate>

namespace mv {

class DataGrid;

// Cells are edited as plain text (a line edit), or through the column's drop-down (an
// editable combo). A value the drop-down refuses is not handed to the grid at all.
class DataGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DataGridDelegate(DataGrid *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    DataGrid *m_grid;
};

} // namespace mv
