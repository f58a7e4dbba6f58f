/*
 * Builds the tabular view of the to-do list from the field table: one grid column per field in
 * column order, both date columns shown as short dates, bound to the data control the window
 * passes in. The grid's change signal is passed on as changed, and its column-update check turns
 * back a follow-up date cell that does not read as a date. Values go in and out by field name,
 * turned into a column through the field table.
 */
#include "todolist/ToDoGrid.h"

#include "core/Log.h"
#include "core/Messages.h"
#include "todolist/ToDoFields.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGrid.h"
#include "ui/binding/ValueText.h"

#include <QHeaderView>
#include <QResizeEvent>

namespace mv {

namespace {

// The grid's columns in their order.
QList<const ToDoFields::Field *> columnsInOrder()
{
    // Indexed by column: each field's column number picks its slot, so EntryDate (0), FollowUpDate
    // (1) and AppointmentTime (2) come first and AdditionalNotes (6) last; the seven distinct
    // numbers 0 to 6 fill every slot.
    QList<const ToDoFields::Field *> columns(std::size(ToDoFields::kFields), nullptr);
    for (const ToDoFields::Field &field : ToDoFields::kFields)
        columns[field.column] = &field;
    return columns;
}

int columnOf(const QString &field)
{
    const ToDoFields::Field *f = ToDoFields::byName(field);
    // -1 for a name the field table lacks; value and setValue test for it, while the constructor
    // passes only names that are in the table.
    return f ? f->column : -1;
}

} // namespace

ToDoGrid::ToDoGrid(DataControl *records, QWidget *parent) : QGroupBox(parent), m_grid(new DataGrid(this))
{
    setObjectName(QStringLiteral("FrameDatasheetView"));
    m_grid->setObjectName(QStringLiteral("SSGridToDoList"));
    // Find and sort take the field of the current column when the grid has the focus.
    m_grid->setProperty("tag", ToDoFields::kTable);
    for (const ToDoFields::Field *field : columnsInOrder()) {
        const int column = m_grid->addColumn(field->caption, QLatin1String(field->name));
        // The longer captions take a second line rather than lose their end.
        m_grid->column(column).setCaptionAlignment(
            Qt::Alignment::fromInt(int(Qt::AlignLeft | Qt::AlignVCenter) | int(Qt::TextWordWrap)));
    }
    // Room for the two lines of a wrapped caption, plus 8 pixels.
    m_grid->horizontalHeader()->setMinimumHeight(2 * m_grid->fontMetrics().lineSpacing() + 8);
    m_grid->column(columnOf(ToDoFields::kEntryDate)).setNumberFormat(ValueText::ShortDate);
    m_grid->column(columnOf(ToDoFields::kFollowUpDate)).setNumberFormat(ValueText::ShortDate);
    m_grid->setDataControl(records);

    connect(m_grid, &DataGrid::change, this, &ToDoGrid::changed);
    // Direct, so that cancel, passed by reference, is set before the grid goes on with the update.
    connect(m_grid, &DataGrid::beforeColumnUpdate, this, &ToDoGrid::checkDateCell, Qt::DirectConnection);
}

QString ToDoGrid::currentField() const { return m_grid->column(m_grid->currentColumn()).dataField(); }

QVariant ToDoGrid::value(const QString &field) const
{
    const int column = columnOf(field);
    return column < 0 ? QVariant() : m_grid->column(column).value();
}

void ToDoGrid::setValue(const QString &field, const QVariant &value)
{
    if (const int column = columnOf(field); column >= 0)
        m_grid->column(column).setValue(value);
}

QHash<QString, QVariant> ToDoGrid::typedValues() const
{
    QHash<QString, QVariant> typed;
    const RecordsetModel *model = m_grid->recordsetModel();
    // A negative row means no row is being edited, and the result is then empty.
    const int row = model->pendingRow();
    if (row < 0)
        return typed;
    for (const ToDoFields::Field &field : ToDoFields::kFields)
        if (model->hasPendingValue(row, field.column))
            typed.insert(QLatin1String(field.name), model->cellValue(row, field.column));
    return typed;
}

void ToDoGrid::checkDateCell(int column, const QVariant &, bool &cancel)
{
    ignoringErrors(lcToDoList(), "check a follow-up date cell", [&] {
        // Any column but the follow-up date passes unchecked, as does a follow-up date that reads
        // as a date.
        if (column != columnOf(ToDoFields::kFollowUpDate) || ValueText::isDate(m_grid->column(column).value()))
            return;
        Messages::beep();
        Messages::show(QStringLiteral("Invalid date entered (a date such as %1)").arg(ValueText::dateExample()),
                       Msg::OkOnly | Msg::Information, QStringLiteral("Date entry error"));
        cancel = true; // the cell holds its old value again
    });
}

void ToDoGrid::fitGrid()
{
    const QRect inside = contentsRect();
    // A frame 400 pixels wide inside gives a grid 380 wide and a margin of 10, used at top and
    // bottom as well, so the height loses 20.
    const int width = int(inside.width() * 0.95);
    const int margin = (inside.width() - width) / 2;
    m_grid->setGeometry(inside.left() + margin, inside.top() + margin, width, inside.height() - 2 * margin);
}

void ToDoGrid::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    // Each resize lays the grid out again from the new contents rectangle.
    fitGrid();
}

} // namespace mv
