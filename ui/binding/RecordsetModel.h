#pragma once

#include "core/engine/Recordset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QVector>

#include <functional>

namespace mv {

// One column of a grid: what it shows and how.
struct GridColumnDefinition {
    QString caption;
    QString dataField;
    QString numberFormat; // "MMMM d", ValueText::ShortDate, ... or empty
    Qt::Alignment captionAlignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A table model over a record set: one row per record, addressed by bookmark, read only when
// a view asks for it and without moving the record set's current record. Below the records
// an optional add row stands for a new record. Edits are held as one pending row (the
// current record's, or the new record's) until the grid has them written: a typed value
// stays the text the user typed, and the engine converts it when the row is stored.
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetModel(QObject *parent = nullptr);

    void setRecordset(Recordset *recordset);
    Recordset *recordset() const { return m_recordset; }

    void setColumns(const QList<GridColumnDefinition> &columns);
    const QList<GridColumnDefinition> &columns() const { return m_columns; }
    int addColumn(const GridColumnDefinition &column);
    void setColumn(int column, const GridColumnDefinition &definition);
    // The record set's field behind a column, or -1.
    int fieldOf(int column) const;
    DataType typeOf(int column) const;

    void setAddRowEnabled(bool enabled);
    void setEditable(bool editable);
    bool isEditable() const;
    // The add row's index, or -1 when there is none.
    int addRow() const;
    int recordCount() const { return int(m_bookmarks.size()); }
    Bookmark bookmark(int row) const; // -1 for the add row
    int rowOf(Bookmark bookmark) const; // -1 when not shown

    // A cell as the grid holds it: the pending value when there is one, else the stored one.
    QVariant cellValue(int row, int column) const;
    QVariant storedValue(int row, int column) const;

    // The pending row: the values typed into one row that are not stored yet.
    bool hasPendingValues() const { return !m_pending.isEmpty(); }
    bool pendingIsNew() const { return hasPendingValues() && m_pendingBookmark == NewRow; }
    int pendingRow() const;
    bool hasPendingValue(int row, int column) const;
    void setPendingValue(int row, int column, const QVariant &value);
    void clearPendingValue(int row, int column);
    void clearPending();
    void writePending(Recordset &recordset) const;

    // Keeping in step with the data control.
    void rowWritten(Bookmark bookmark, bool added);
    void rowDeleted(Bookmark bookmark);
    void reload();

    // A column whose cells read by other fields of their row too (a date marked "overdue"): the
    // function is given the row and the text the column's format makes of the cell.
    using CellText = std::function<QString(int row, const QString &text)>;
    void setCellText(int column, CellText cellText);
    // A cell as it is shown, with the column's format and its cell text.
    QString displayText(int row, int column) const;

    // Where the grid takes over a cell edit from a view; without it an edit becomes pending.
    void setCommitHandler(std::function<bool(const QModelIndex &, const QVariant &)> handler);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    static constexpr Bookmark NewRow = -2;

    bool isCell(const QModelIndex &index) const;
    Bookmark rowKey(int row) const;
    const QVector<QVariant> &storedRow(Bookmark bookmark) const;
    void resolveFields();
    void rowChanged(int row);
    bool computeHasAddRow() const;
    void updateAddRow();

    Recordset *m_recordset = nullptr;
    QList<GridColumnDefinition> m_columns;
    QHash<int, CellText> m_cellTexts;
    QVector<int> m_fields;
    QVector<Bookmark> m_bookmarks;
    mutable QHash<Bookmark, QVector<QVariant>> m_cache;
    bool m_addRowEnabled = true;
    bool m_hasAddRow = false;
    bool m_editable = true;
    Bookmark m_pendingBookmark = -1;
    QHash<int, QVariant> m_pending; // column -> value
    std::function<bool(const QModelIndex &, const QVariant &)> m_commit;
};

} // namespace mv
