#include "ui/binding/DataGrid.h"

#include "core/Log.h"
#include "core/engine/EngineError.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGridDelegate.h"
#include "ui/binding/DropDown.h"
#include "ui/binding/RecordEditor.h"
#include "ui/binding/ValueText.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScopedValueRollback>

namespace mv {

namespace {

// The record the record set is on, or -1 when there is none: before the first or after the
// last record, a new record being added, or a record deleted under it.
Bookmark currentBookmarkOf(const Recordset *recordset)
{
    if (!recordset || !recordset->isOpen() || recordset->editMode() == EditMode::Add || recordset->bof()
        || recordset->eof())
        return -1;
    try {
        return recordset->bookmark();
    } catch (const EngineError &error) {
        logIgnored(lcBinding(), "Finding the grid row of the current record", error);
        return -1;
    }
}

} // namespace

// The grid's pending row, as the data control sees it among its editors.
class DataGrid::RowEditor : public RecordEditor {
public:
    explicit RowEditor(DataGrid *grid) : m_grid(grid) {}

    void commitInput() override { m_grid->commitEditor(); }
    bool hasEdits() const override { return m_grid->m_model->hasPendingValues(); }
    bool aboutToWrite() override { return m_grid->aboutToWrite(); }
    void writeTo(Recordset &recordset) override { m_grid->m_model->writePending(recordset); }
    void written() override { m_grid->m_model->clearPending(); }
    void load(const Recordset *) override
    {
        m_grid->dropEditor();
        m_grid->m_model->clearPending();
    }

private:
    DataGrid *m_grid;
};

// ---- columns ---------------------------------------------------------------------------

GridColumnDefinition DataGridColumn::definition() const { return m_grid->m_model->columns().value(m_index); }
void DataGridColumn::setDefinition(const GridColumnDefinition &definition)
{
    m_grid->m_model->setColumn(m_index, definition);
}

QString DataGridColumn::caption() const { return definition().caption; }
QString DataGridColumn::dataField() const { return definition().dataField; }
QString DataGridColumn::numberFormat() const { return definition().numberFormat; }
Qt::Alignment DataGridColumn::captionAlignment() const { return definition().captionAlignment; }

void DataGridColumn::setCaption(const QString &caption)
{
    GridColumnDefinition s = definition();
    s.caption = caption;
    setDefinition(s);
}

void DataGridColumn::setDataField(const QString &field)
{
    GridColumnDefinition s = definition();
    s.dataField = field;
    setDefinition(s);
}

void DataGridColumn::setNumberFormat(const QString &format)
{
    GridColumnDefinition s = definition();
    s.numberFormat = format;
    setDefinition(s);
}

void DataGridColumn::setCaptionAlignment(Qt::Alignment alignment)
{
    GridColumnDefinition s = definition();
    s.captionAlignment = alignment;
    setDefinition(s);
}

bool DataGridColumn::isVisible() const { return !m_grid->isColumnHidden(m_index); }

void DataGridColumn::setVisible(bool visible)
{
    if (visible == isVisible())
        return;
    if (!visible) {
        m_grid->m_hiddenWidths.insert(m_index, m_grid->columnWidth(m_index));
        m_grid->setColumnHidden(m_index, true);
    } else {
        m_grid->setColumnHidden(m_index, false);
        m_grid->setColumnWidth(m_index, m_grid->m_hiddenWidths.take(m_index));
    }
}

int DataGridColumn::width() const
{
    if (!isVisible())
        return m_grid->m_hiddenWidths.value(m_index);
    return m_grid->columnWidth(m_index);
}

void DataGridColumn::setWidth(int width)
{
    if (!isVisible())
        m_grid->m_hiddenWidths.insert(m_index, width);
    else
        m_grid->setColumnWidth(m_index, width);
}

QVariant DataGridColumn::value() const
{
    const int row = m_grid->activeRow();
    return row < 0 ? QVariant() : m_grid->m_model->cellValue(row, m_index);
}

void DataGridColumn::setValue(const QVariant &value)
{
    const int row = m_grid->activeRow();
    if (row < 0 || !m_grid->bringControlTo(row))
        return;
    m_grid->m_model->setPendingValue(row, m_index, value);
}

QString DataGridColumn::text() const { return ValueText::editText(value()); }

void DataGridColumn::setDropDown(DropDown *dropDown) { m_grid->m_dropDowns.insert(m_index, dropDown); }
DropDown *DataGridColumn::dropDown() const { return m_grid->m_dropDowns.value(m_index); }

// ---- the grid --------------------------------------------------------------------------

namespace {

// The row numbers beside a grid. Qt sizes a header from the contents of its first and last
// hundred sections, two hundred measurements of text each time a grid of many rows is laid out;
// the numbers only widen as they go, so the last ones, with the new row's "*", give the width.
class RowNumberHeader : public QHeaderView {
public:
    explicit RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        // As the table's own row header: a click selects the row, the current row's number is bold.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override
    {
        const int sections = count();
        if (sections <= kMeasured)
            return QHeaderView::sizeHint();
        if (m_hint.isValid() && m_sections == sections)
            return m_hint;
        QSize hint = sectionSizeFromContents(0);
        for (int section = sections - kMeasured + 1; section < sections; ++section)
            hint = hint.expandedTo(sectionSizeFromContents(section));
        m_sections = sections;
        m_hint = hint;
        return hint;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_hint = QSize();
        QHeaderView::changeEvent(event);
    }

private:
    static constexpr int kMeasured = 4; // the first section and the last three
    mutable QSize m_hint;
    mutable int m_sections = 0;
};

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent),
      m_model(new RecordsetModel(this)),
      m_rowEditor(std::make_unique<RowEditor>(this))
{
    setVerticalHeader(new RowNumberHeader(this));
    setModel(m_model);
    setItemDelegate(new DataGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A bold caption over the current column would no longer fit a column of the default width.
    horizontalHeader()->setHighlightSections(false);
    m_model->setCommitHandler(
        [this](const QModelIndex &index, const QVariant &value) { return commitCell(index, value); });
}

DataGrid::~DataGrid()
{
    if (m_control)
        m_control->removeEditor(m_rowEditor.get());
}

void DataGrid::setDataControl(DataControl *control)
{
    if (m_control) {
        disconnect(m_control, nullptr, this, nullptr);
        disconnect(m_control, nullptr, m_model, nullptr);
        m_control->removeEditor(m_rowEditor.get());
    }
    m_control = control;
    if (control) {
        control->addEditor(m_rowEditor.get());
        // Rows coming and going move the view's current index; that is no move of the user's,
        // and the data control's reposition() that follows puts the grid right.
        connect(control, &DataControl::recordsetChanged, this, [this] {
            const QScopedValueRollback following(m_following, true);
            m_model->setRecordset(m_control->recordset());
            initColumns();
        });
        connect(control, &DataControl::recordWritten, this, [this](Bookmark bookmark, bool added) {
            const QScopedValueRollback following(m_following, true);
            m_model->rowWritten(bookmark, added);
        });
        connect(control, &DataControl::recordDeleted, this, [this](Bookmark bookmark) {
            const QScopedValueRollback following(m_following, true);
            m_model->rowDeleted(bookmark);
        });
        connect(control, &DataControl::reposition, this, &DataGrid::followControl);
    }
    m_model->setRecordset(control ? control->recordset() : nullptr);
    initColumns();
    followControl();
}

DataControl *DataGrid::dataControl() const { return m_control; }

void DataGrid::initColumns()
{
    const Recordset *recordset = m_model->recordset();
    if (m_columnsInitialised || !recordset || !recordset->isOpen())
        return;
    if (m_model->columnCount() == 0) {
        QList<GridColumnDefinition> columns;
        for (int i = 0; i < recordset->fieldCount(); ++i)
            columns << GridColumnDefinition {
                recordset->field(i).name, recordset->field(i).name, {}, Qt::AlignLeft | Qt::AlignVCenter};
        m_model->setColumns(columns);
    }
    m_columnsInitialised = true;
    Q_EMIT columnInit();
}

int DataGrid::addColumn(const QString &caption, const QString &dataField)
{
    return m_model->addColumn(GridColumnDefinition {caption, dataField, {}, Qt::AlignLeft | Qt::AlignVCenter});
}

// Before the user has picked a cell, the current column is the first one the user can see: a
// hidden column (a key kept for the rows' sake) is never what find, sort or paste should work on.
int DataGrid::currentColumn() const
{
    if (currentIndex().isValid() && !isColumnHidden(currentIndex().column()))
        return currentIndex().column();
    for (int column = 0; column < columnCount(); ++column)
        if (!isColumnHidden(column))
            return column;
    return 0;
}

void DataGrid::setCurrentColumn(int column)
{
    const int row = currentRow();
    if (row >= 0 && column >= 0 && column < columnCount())
        setCurrentIndex(m_model->index(row, column));
}

int DataGrid::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

// While the user moves to another row the row being left is the one being stored, and the
// one the columns' values are about.
int DataGrid::activeRow() const
{
    const int pending = m_model->pendingRow();
    return pending >= 0 ? pending : currentRow();
}

QVariant DataGrid::cellValue(Bookmark bookmark, int column) const
{
    const int row = m_model->rowOf(bookmark);
    return row < 0 ? QVariant() : m_model->cellValue(row, column);
}

QString DataGrid::cellText(Bookmark bookmark, int column) const
{
    const int row = m_model->rowOf(bookmark);
    return row < 0 ? QString() : m_model->displayText(row, column);
}

void DataGrid::setAllowAddNew(bool allow) { m_model->setAddRowEnabled(allow); }
void DataGrid::setAllowUpdate(bool allow) { m_model->setEditable(allow); }

bool DataGrid::dataChanged() const { return m_model->hasPendingValues() || m_editorChanged; }

// ---- following the data control --------------------------------------------------------

bool DataGrid::isControlOn(Bookmark bookmark) const
{
    return bookmark >= 0 && currentBookmarkOf(m_control ? m_control->recordset() : nullptr) == bookmark;
}

int DataGrid::rowOfControl() const
{
    const Recordset *recordset = m_control ? m_control->recordset() : nullptr;
    if (!recordset || !recordset->isOpen())
        return -1;
    if (recordset->editMode() == EditMode::Add)
        return m_model->addRow();
    const Bookmark bookmark = currentBookmarkOf(recordset);
    return bookmark < 0 ? -1 : m_model->rowOf(bookmark);
}

void DataGrid::followControl()
{
    // While a cell is being taken the data control is only catching up with the grid.
    if (m_following || m_committing || !m_control)
        return;
    const int row = rowOfControl();
    const QScopedValueRollback following(m_following, true);
    if (row < 0)
        selectionModel()->clearCurrentIndex();
    else if (currentRow() != row)
        setCurrentIndex(m_model->index(row, currentColumn()));
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_following || !m_control || !current.isValid() || (previous.isValid() && previous.row() == current.row()))
        return;
    const Recordset *recordset = m_control->recordset();
    if (!recordset || !recordset->isOpen())
        return;
    bool moved = true;
    try {
        if (current.row() == m_model->addRow()) {
            // The add row is not a record yet: leaving an edited row for it stores the row.
            if (m_model->hasPendingValues() && !m_model->pendingIsNew())
                moved = m_control->saveRecord();
        } else {
            const Bookmark bookmark = m_model->bookmark(current.row());
            if (!isControlOn(bookmark))
                moved = m_control->setBookmark(bookmark);
        }
    } catch (const std::exception &error) {
        reportFailure(error);
        moved = false;
    }
    if (!moved) {
        // Back to the row the data control kept.
        int row = rowOfControl();
        if (row < 0 && previous.isValid())
            row = previous.row();
        const QScopedValueRollback following(m_following, true);
        if (row >= 0)
            setCurrentIndex(m_model->index(row, current.column()));
    }
}

// ---- editing ---------------------------------------------------------------------------

// The data control is on the row's record, or adding a new one for the add row.
bool DataGrid::bringControlTo(int row)
{
    if (!m_control)
        return true;
    try {
        if (row == m_model->addRow())
            return m_control->editMode() == EditMode::Add || m_control->addNew();
        const Bookmark bookmark = m_model->bookmark(row);
        return isControlOn(bookmark) || m_control->setBookmark(bookmark);
    } catch (const std::exception &error) {
        reportFailure(error);
        return false;
    }
}

bool DataGrid::commitCell(const QModelIndex &index, const QVariant &value)
{
    const QScopedValueRollback committing(m_committing, true);
    const int row = index.row();
    const int column = index.column();
    if (!bringControlTo(row))
        return false;
    const bool hadPending = m_model->hasPendingValue(row, column);
    const QVariant old = m_model->cellValue(row, column);
    m_model->setPendingValue(row, column, value);
    bool cancel = false;
    Q_EMIT beforeColumnUpdate(column, old, cancel);
    if (cancel) {
        // The edit is taken, but the cell holds its old value again.
        if (hadPending)
            m_model->setPendingValue(row, column, old);
        else
            m_model->clearPendingValue(row, column);
        return true;
    }
    Q_EMIT change();
    return true;
}

void DataGrid::noteEditorChange()
{
    m_editorChanged = true;
    Q_EMIT change();
}

void DataGrid::commitEditor()
{
    if (m_committing || state() != QAbstractItemView::EditingState)
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataGrid::dropEditor()
{
    if (m_committing || state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    m_editorChanged = false;
}

bool DataGrid::aboutToWrite()
{
    bool cancel = false;
    Q_EMIT beforeUpdate(cancel);
    return !cancel;
}

bool DataGrid::updateRow()
{
    if (!m_control)
        return true;
    commitEditor();
    if (!m_model->hasPendingValues())
        return true;
    const bool adding = m_model->pendingIsNew();
    if (!m_control->updateRecord())
        return false;
    // The stored new record becomes the current row, as the user would expect.
    if (adding)
        m_control->setBookmark(m_control->recordset()->lastModified());
    return true;
}

void DataGrid::cancelUpdate()
{
    dropEditor();
    const bool wasNew = m_model->pendingIsNew();
    m_model->clearPending();
    if (wasNew && m_control && m_control->editMode() == EditMode::Add)
        m_control->cancelUpdate();
}

void DataGrid::refresh()
{
    dropEditor();
    m_model->reload();
    followControl();
}

void DataGrid::reportFailure(const std::exception &error)
{
    if (const auto *engine = dynamic_cast<const EngineError *>(&error))
        Q_EMIT writeFailed(engine->number(), engine->description());
    else
        Q_EMIT writeFailed(0, QString::fromLocal8Bit(error.what()));
}

void DataGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    int button = 0;
    if (event->button() == Qt::LeftButton)
        button = 1;
    else if (event->button() == Qt::RightButton)
        button = 2;
    else if (event->button() == Qt::MiddleButton)
        button = 4;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int shift = (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    Q_EMIT mouseUp(button, shift, at.x(), at.y());
}

} // namespace mv
