#pragma once

#include <QGroupBox>
#include <QHash>
#include <QString>
#include <QVariant>

namespace mv {

class DataControl;
class DataGrid;

// The tabular view of the to-do list: every entry in the grid SSGridToDoList inside the frame
// FrameDatasheetView, over the same data control as the form view. A follow-up date typed into
// a cell must read as a date, or the cell gets its old value back.
class ToDoGrid : public QGroupBox {
    Q_OBJECT
public:
    explicit ToDoGrid(DataControl *records, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    // The field of the grid's current column.
    QString currentField() const;

    // The cell of a field in the row being edited, else in the current row: what was typed,
    // else what is stored.
    QVariant value(const QString &field) const;
    // Puts a value into that cell as code does; it is stored with the row.
    void setValue(const QString &field, const QVariant &value);
    // The values typed into the row and not yet stored, by field.
    QHash<QString, QVariant> typedValues() const;

    // Lays the grid out at 95 per cent of the frame's width, centred.
    void fitGrid();

Q_SIGNALS:
    // The user changed a cell.
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void checkDateCell(int column, const QVariant &oldValue, bool &cancel);

    DataGrid *m_grid;
};

} // namespace mv
