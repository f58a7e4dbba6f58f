/*
 * Presents a record set to Qt views as a table, with one row per bookmark and one column per
 * GridColumnDefinition. Each column is resolved to a field index by resolveFields whenever the
 * record set or the columns change. data() reads through cellValue: a typed but unsaved value from
 * the single pending row wins, otherwise storedRow reads the record by bookmark through a bounded
 * cache. setData either hands the edit to the commit handler or makes it pending. rowWritten and
 * rowDeleted keep the bookmark list and the cache in step after the data control stores or removes
 * a record.
 */
#include "ui/binding/RecordsetModel.h"

#include "core/Log.h"
#include "core/engine/EngineError.h"
#include "ui/binding/ValueText.h"

#include <algorithm>

namespace mv {

namespace {
// Rows read stay at hand while the user scrolls about; past this many the oldest go.
constexpr qsizetype CacheLimit = 2048;
} // namespace

RecordsetModel::RecordsetModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordsetModel::setRecordset(Recordset *recordset)
{
    // Only the pointer is kept; reload reads the bookmarks and field indexes from it again.
    m_recordset = recordset;
    reload();
}

void RecordsetModel::reload()
{
    beginResetModel();
    const bool open = m_recordset && m_recordset->isOpen();
    // A null or closed record set gives zero record rows.
    m_bookmarks = open ? m_recordset->bookmarks() : QVector<Bookmark>();
    // Cached rows and pending edits belong to the old record set, where the same bookmark may mean
    // another record.
    m_cache.clear();
    m_pending.clear();
    m_pendingBookmark = -1;
    resolveFields();
    m_hasAddRow = computeHasAddRow();
    endResetModel();
}

void RecordsetModel::resolveFields()
{
    // m_fields runs parallel to m_columns; an unknown field or a closed record set gives -1, so
    // that column reads empty and cannot be edited.
    m_fields.resize(m_columns.size());
    const bool open = m_recordset && m_recordset->isOpen();
    for (int i = 0; i < m_columns.size(); ++i)
        m_fields[i] = open ? m_recordset->fieldIndex(m_columns[i].dataField) : -1;
}

// ---- columns ---------------------------------------------------------------------------

void RecordsetModel::setColumns(const QList<GridColumnDefinition> &columns)
{
    beginResetModel();
    m_columns = columns;
    // Pending values are keyed by column index, which the new columns no longer match.
    m_pending.clear();
    m_pendingBookmark = -1;
    resolveFields();
    endResetModel();
}

int RecordsetModel::addColumn(const GridColumnDefinition &column)
{
    // The new column takes the old count as its index: with 3 columns it becomes column 3.
    const int at = int(m_columns.size());
    beginInsertColumns({}, at, at);
    m_columns << column;
    resolveFields();
    endInsertColumns();
    return at;
}

void RecordsetModel::setColumn(int column, const GridColumnDefinition &definition)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column] = definition;
    resolveFields();
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    // Guards against index(-1, column) when the table has no rows.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

int RecordsetModel::fieldOf(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields[column] : -1;
}

DataType RecordsetModel::typeOf(int column) const
{
    const int field = fieldOf(column);
    // A column without a field reads as text.
    return field >= 0 ? m_recordset->field(field).type : DataType::Text;
}

// ---- rows ------------------------------------------------------------------------------

bool RecordsetModel::computeHasAddRow() const { return m_addRowEnabled && isEditable(); }

bool RecordsetModel::isEditable() const
{
    return m_editable && m_recordset && m_recordset->isOpen() && m_recordset->isUpdatable();
}

void RecordsetModel::updateAddRow()
{
    const bool wanted = computeHasAddRow();
    // Views are told of an insert or removal only when the add row actually appears or goes.
    if (wanted == m_hasAddRow)
        return;
    // The add row always sits right after the last record.
    const int row = recordCount();
    if (wanted) {
        beginInsertRows({}, row, row);
        m_hasAddRow = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        m_hasAddRow = false;
        // Edits typed into the add row have no row left to live in once it is removed.
        if (m_pendingBookmark == NewRow) {
            m_pending.clear();
            m_pendingBookmark = -1;
        }
        endRemoveRows();
    }
}

void RecordsetModel::setAddRowEnabled(bool enabled)
{
    m_addRowEnabled = enabled;
    updateAddRow();
}

void RecordsetModel::setEditable(bool editable)
{
    m_editable = editable;
    updateAddRow();
    // Every cell's flags depend on the editable state, so the whole table is announced as changed.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int RecordsetModel::addRow() const { return m_hasAddRow ? recordCount() : -1; }

Bookmark RecordsetModel::bookmark(int row) const
{
    // Out-of-range rows, the add row included, give -1.
    return row >= 0 && row < m_bookmarks.size() ? m_bookmarks[row] : -1;
}

int RecordsetModel::rowOf(Bookmark bookmark) const
{
    // Bookmarks are handed out in ascending order, and new records come last.
    const auto it = std::lower_bound(m_bookmarks.begin(), m_bookmarks.end(), bookmark);
    // Only an exact match counts: with bookmarks [3, 7, 9], bookmark 7 gives row 1 and bookmark 8
    // gives -1.
    return it != m_bookmarks.end() && *it == bookmark ? int(it - m_bookmarks.begin()) : -1;
}

Bookmark RecordsetModel::rowKey(int row) const
{
    // NewRow (-2) marks the add row, which keeps it apart from -1, meaning no row at all.
    if (row >= 0 && row == addRow())
        return NewRow;
    return bookmark(row);
}

const QVector<QVariant> &RecordsetModel::storedRow(Bookmark bookmark) const
{
    // Returned when there is no record to read; value(field) on it yields an invalid QVariant.
    static const QVector<QVariant> none;
    if (bookmark < 0 || !m_recordset || !m_recordset->isOpen())
        return none;
    auto it = m_cache.find(bookmark);
    if (it != m_cache.end())
        return *it;
    // At the limit every cached row is dropped at once, and rows are read again as views ask for
    // them.
    if (m_cache.size() >= CacheLimit)
        m_cache.clear();
    // A failed read is cached as an empty row, so it is not retried until a reload or until the
    // row is written or deleted.
    QVector<QVariant> row;
    try {
        row = m_recordset->rowAt(bookmark);
    } catch (const EngineError &error) {
        // Removed by another program: the row shows empty until the grid is refreshed.
        logIgnored(lcBinding(), "Reading a grid row", error);
    }
    return *m_cache.insert(bookmark, row);
}

QVariant RecordsetModel::storedValue(int row, int column) const
{
    const int field = fieldOf(column);
    if (field < 0)
        return {};
    // value() returns an invalid QVariant for an empty row or an out-of-range field.
    return storedRow(rowKey(row)).value(field);
}

QVariant RecordsetModel::cellValue(int row, int column) const
{
    if (hasPendingValue(row, column))
        return m_pending.value(column);
    return storedValue(row, column);
}

void RecordsetModel::rowChanged(int row)
{
    // Also absorbs -1 from pendingRow() or rowOf() when there is no such row.
    if (row < 0 || row >= rowCount() || columnCount() == 0)
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

// ---- the pending row -------------------------------------------------------------------

int RecordsetModel::pendingRow() const
{
    // Without any values there is no pending row, whatever the bookmark says.
    if (m_pending.isEmpty())
        return -1;
    // A pending record that is no longer in the bookmark list gives -1.
    return m_pendingBookmark == NewRow ? addRow() : rowOf(m_pendingBookmark);
}

bool RecordsetModel::hasPendingValue(int row, int column) const
{
    // rowKey maps the add row to NewRow, so that edits of a new record are found there.
    return !m_pending.isEmpty() && rowKey(row) == m_pendingBookmark && m_pending.contains(column);
}

void RecordsetModel::setPendingValue(int row, int column, const QVariant &value)
{
    const Bookmark key = rowKey(row);
    // -1 means the row is neither a record nor the add row.
    if (key == -1 || column < 0 || column >= m_columns.size())
        return;
    // If row 2 holds edits and the user types in row 4, row 2's values are dropped and repainted
    // before row 4 takes the key.
    if (key != m_pendingBookmark)
        clearPending(); // only the current row holds edits
    m_pendingBookmark = key;
    m_pending.insert(column, value);
    Q_EMIT dataChanged(index(row, column), index(row, column));
    Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

void RecordsetModel::clearPendingValue(int row, int column)
{
    if (!hasPendingValue(row, column))
        return;
    m_pending.remove(column);
    // Once the last value is removed, the row stops being pending.
    if (m_pending.isEmpty())
        m_pendingBookmark = -1;
    Q_EMIT dataChanged(index(row, column), index(row, column));
    Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

void RecordsetModel::clearPending()
{
    // The row is taken before clearing, because pendingRow() returns -1 once m_pending is empty.
    const int row = pendingRow();
    m_pending.clear();
    m_pendingBookmark = -1;
    rowChanged(row);
}

void RecordsetModel::writePending(Recordset &recordset) const
{
    // Columns without a field are skipped, and storedForm turns empty text into null before the
    // value reaches the buffer.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        const int field = fieldOf(it.key());
        if (field >= 0)
            recordset.setValue(field, ValueText::storedForm(it.value()));
    }
}

// ---- keeping in step -------------------------------------------------------------------

void RecordsetModel::rowWritten(Bookmark bookmark, bool added)
{
    // The stale cached row goes, so the next read fetches what was stored.
    m_cache.remove(bookmark);
    // An edited record, or an added one already listed, only needs repainting.
    if (!added || rowOf(bookmark) >= 0) {
        rowChanged(rowOf(bookmark));
        return;
    }
    // The new bookmark goes in at its sorted place so that rowOf's binary search still holds; with
    // [3, 7, 9], an added bookmark 12 becomes row 3.
    const auto it = std::lower_bound(m_bookmarks.begin(), m_bookmarks.end(), bookmark);
    const int row = int(it - m_bookmarks.begin());
    beginInsertRows({}, row, row);
    m_bookmarks.insert(it, bookmark);
    endInsertRows();
    // The add row has moved down one place and is repainted there.
    rowChanged(addRow());
}

void RecordsetModel::rowDeleted(Bookmark bookmark)
{
    m_cache.remove(bookmark);
    const int row = rowOf(bookmark);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_bookmarks.removeAt(row);
    // Edits of the deleted record go with it, inside the remove bracket, so views never see a
    // pending row without its record.
    if (m_pendingBookmark == bookmark) {
        m_pending.clear();
        m_pendingBookmark = -1;
    }
    endRemoveRows();
}

void RecordsetModel::setCommitHandler(std::function<bool(const QModelIndex &, const QVariant &)> handler)
{
    m_commit = std::move(handler);
}

// ---- the model -------------------------------------------------------------------------

bool RecordsetModel::isCell(const QModelIndex &index) const
{
    // Rejects invalid indexes, indexes of another model and out-of-range ones.
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: the add row counts as one row after the records.
    return parent.isValid() ? 0 : recordCount() + (m_hasAddRow ? 1 : 0);
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

void RecordsetModel::setCellText(int column, CellText cellText) { m_cellTexts.insert(column, std::move(cellText)); }

QString RecordsetModel::displayText(int row, int column) const
{
    const QString text =
        ValueText::displayText(cellValue(row, column), typeOf(column), m_columns.value(column).numberFormat);
    const auto special = m_cellTexts.constFind(column);
    // The column's cell text function is applied only to record rows, never to the add row.
    return special == m_cellTexts.cend() || row >= recordCount() ? text : (*special)(row, text);
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index))
        return {};
    const int row = index.row();
    const int column = index.column();
    const DataType type = typeOf(column);
    // Boolean columns show a check box instead of text.
    const bool yesNo = type == DataType::Boolean;
    switch (role) {
    case Qt::DisplayRole: return yesNo ? QVariant() : QVariant(displayText(row, column));
    case Qt::EditRole:
        // Edited as text: the engine reads what was typed when the row is stored.
        return yesNo ? cellValue(row, column) : QVariant(ValueText::editText(cellValue(row, column)));
    case Qt::CheckStateRole:
        if (!yesNo)
            return {};
        {
            const QVariant value = cellValue(row, column);
            // Null counts as unchecked.
            return int(!value.isNull() && value.toBool() ? Qt::Checked : Qt::Unchecked);
        }
    default: return {};
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_columns[section].caption;
        if (role == Qt::TextAlignmentRole)
            return int(m_columns[section].captionAlignment);
        return {};
    }
    // The add row's header reads "*"; other rows get the base class's header.
    if (role == Qt::DisplayRole && section >= 0 && section == addRow())
        return QStringLiteral("*");
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Columns without a field are never editable; boolean ones are toggled rather than edited as
    // text.
    if (isEditable() && fieldOf(index.column()) >= 0)
        flags |= typeOf(index.column()) == DataType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool RecordsetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!isCell(index))
        return false;
    const Qt::ItemFlags itemFlags = flags(index);
    QVariant taken = value;
    // A check state becomes a bool: Qt::Checked gives true, anything else false.
    if (role == Qt::CheckStateRole && (itemFlags & Qt::ItemIsUserCheckable))
        taken = value.toInt() == int(Qt::Checked);
    else if (role != Qt::EditRole || !(itemFlags & Qt::ItemIsEditable))
        return false;
    // With a handler set, the handler decides and its result goes back to the view; nothing
    // becomes pending here.
    if (m_commit)
        return m_commit(index, taken);
    setPendingValue(index.row(), index.column(), taken);
    return true;
}

} // namespace mv
