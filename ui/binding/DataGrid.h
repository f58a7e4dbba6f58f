#pragma once

#include "ui/binding/RecordsetModel.h"

#include <QPointer>
#include <QTableView>

#include <memory>

namespace mv {

class DataControl;
class DataGrid;
class DropDown;

// A handle on one column of a grid, by index.
class DataGridColumn {
public:
    DataGridColumn(DataGrid *grid, int index) : m_grid(grid), m_index(index) {}

    int index() const { return m_index; }
    QString caption() const;
    void setCaption(const QString &caption);
    QString dataField() const;
    void setDataField(const QString &field);
    QString numberFormat() const;
    void setNumberFormat(const QString &format);
    Qt::Alignment captionAlignment() const;
    void setCaptionAlignment(Qt::Alignment alignment);
    bool isVisible() const;
    void setVisible(bool visible);
    // In logical pixels; a hidden column keeps its width for when it is shown again.
    int width() const;
    void setWidth(int width);

    // The cell of the row with typed values not yet stored, else of the current row: the
    // value typed (as typed), else the stored one.
    QVariant value() const;
    // Sets that cell as code does: no change or column event is raised.
    void setValue(const QVariant &value);
    // That cell as it is edited (dates in the short format).
    QString text() const;

    void setDropDown(DropDown *dropDown);
    DropDown *dropDown() const;

private:
    GridColumnDefinition definition() const;
    void setDefinition(const GridColumnDefinition &definition);

    DataGrid *m_grid;
    int m_index;
};

// A grid over the record set of a data control. The grid's current row is the data control's
// current record: moving to another row moves the data control (which raises its validate
// first), and a move of the data control moves the grid. Typed cell values are held as one
// pending row and stored when the user leaves the row, or by updateRow(); typing into the add
// row at the bottom starts a new record.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataControl(DataControl *control);
    DataControl *dataControl() const;
    RecordsetModel *recordsetModel() const { return m_model; }

    // Columns defined before the grid meets its first record set stay; without any, the grid
    // shows every field of the record set.
    int columnCount() const { return m_model->columnCount(); }
    int addColumn(const QString &caption, const QString &dataField);
    DataGridColumn column(int index) { return DataGridColumn(this, index); }
    int currentColumn() const;
    void setCurrentColumn(int column);

    // Records shown; the add row is not one of them.
    int rowCount() const { return m_model->recordCount(); }
    Bookmark rowBookmark(int row) const { return m_model->bookmark(row); }
    QVariant cellValue(Bookmark bookmark, int column) const;
    QString cellText(Bookmark bookmark, int column) const; // as shown, with the column's format

    void setAllowAddNew(bool allow);
    void setAllowUpdate(bool allow);

    using QTableView::dataChanged;
    // Whether the current row holds typed values not yet stored (or a cell is being typed in).
    bool dataChanged() const;
    // Stores the pending row through the data control: beforeUpdate() first. False when the
    // handler cancelled; engine errors reach the caller. Named apart from QWidget::update(),
    // which repaints.
    bool updateRow();
    // Drops the pending row; a new record being added is given up.
    void cancelUpdate();
    // Takes the value of a cell still being typed in, as leaving the cell would (the column
    // events run), so that the pending row can be checked before it is stored.
    void commitCellEdit() { commitEditor(); }
    // Reads the rows again from the record set; the pending row is dropped.
    void refresh();

Q_SIGNALS:
    // The grid is bound and its columns are set up: the moment to attach drop-downs.
    void columnInit();
    // A cell was changed by the user (each keystroke, a pick from a list, a tick).
    void change();
    // The user finished editing a cell; the cell holds the new value. Setting cancel puts the
    // old value back into the cell.
    void beforeColumnUpdate(int column, const QVariant &oldValue, bool &cancel);
    // The pending row is about to be stored. Setting cancel keeps it unsaved.
    void beforeUpdate(bool &cancel);
    // Button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; position in the grid.
    void mouseUp(int button, int shift, int x, int y);
    // Storing a row the user left failed in the engine; the row stays pending.
    void writeFailed(int number, const QString &description);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class DataGridColumn;
    friend class DataGridDelegate;
    class RowEditor;

    void noteEditorChange();
    void initColumns();
    void followControl();
    int rowOfControl() const;
    bool isControlOn(Bookmark bookmark) const;
    int currentRow() const;
    int activeRow() const;
    bool bringControlTo(int row);
    bool commitCell(const QModelIndex &index, const QVariant &value);
    void commitEditor();
    void dropEditor();
    bool aboutToWrite();
    void reportFailure(const std::exception &error);

    RecordsetModel *m_model;
    std::unique_ptr<RowEditor> m_rowEditor;
    QPointer<DataControl> m_control;
    QHash<int, QPointer<DropDown>> m_dropDowns;
    QHash<int, int> m_hiddenWidths;
    bool m_columnsInitialised = false;
    bool m_editorChanged = false;
    bool m_committing = false;
    bool m_following = false;
};

} // namespace mv
