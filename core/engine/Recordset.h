#pragma once

#include "core/engine/Criteria.h"
#include "core/engine/Database.h"
#include "core/engine/FieldType.h"

#include <QHash>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

struct sqlite3;

namespace mv::sql {
class Statement;
}

namespace mv {

using Bookmark = qint64;

enum class EditMode { None = 0, InProgress = 1, Add = 2 };

// A field that another program changed while this one edited it: the value the edit began
// from, the value stored now, and the value of the edit.
struct EditConflict {
    QString field;
    QVariant read;
    QVariant theirs;
    QVariant mine;
};

// A record set in the engine's two kinds. A dynaset over one table keeps the row ids of
// its source in order and reads a row when it becomes current, so a large table opens fast
// and small; a snapshot, and a dynaset over a join or a computed source, holds its rows.
class Recordset {
public:
    struct Source {
        QString sql; // the SELECT as SQLite reads it
        QVariantMap parameters; // named parameters of a saved query
        QString table; // set when the source is a plain table name
    };

    Recordset(Database *db, Source source, RecordsetType type);
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    RecordsetType type() const { return m_type; }
    bool isUpdatable() const { return m_keyset; }
    const QString &baseTable() const { return m_table; }

    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    int recordCount() const;
    int absolutePosition() const;

    void findFirst(const QString &criteria);
    void findLast(const QString &criteria);
    void findNext(const QString &criteria);
    void findPrevious(const QString &criteria);
    bool noMatch() const { return m_noMatch; }

    Bookmark bookmark() const;
    void setBookmark(Bookmark bookmark);
    Bookmark lastModified() const;
    // Rows read by bookmark without making them current, so a grid can show many rows while
    // the current record, and an edit in progress on it, stay as they are.
    QVector<Bookmark> bookmarks() const; // every row not deleted, in order
    QVector<QVariant> rowAt(Bookmark bookmark) const;

    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    void deleteRecord();
    EditMode editMode() const { return m_editMode; }

    // An update of an edited row writes only the fields set during the edit, and only while
    // each still holds the value it had when the row was read; when another program changed
    // one of them meanwhile, update() writes nothing, raises Err::WriteConflict and leaves the
    // edit open with the conflicts listed here, for the caller to settle with one of the two
    // calls below before it updates again (or to cancel).
    const QVector<EditConflict> &conflicts() const { return m_conflicts; }
    void keepMine(); // the next update writes the edit over the other program's values
    void takeTheirs(); // the conflicting fields take the stored values and leave the edit

    int fieldCount() const { return int(m_fields.size()); }
    const FieldInfo &field(int index) const;
    const FieldInfo &field(const QString &name) const;
    int fieldIndex(const QString &name) const; // -1 when there is none
    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    void setValue(int index, const QVariant &value);
    void setValue(const QString &name, const QVariant &value);

    void requery();
    void close();
    bool isOpen() const { return m_db != nullptr; }

private:
    void open();
    void describe(const QString &sql);
    void loadKeyset();
    void loadRows();
    void checkOrderKeys(const QString &sql) const;
    void checkOpen() const;
    void checkCurrent() const;
    void checkWritable() const;
    qint64 rowCount() const;
    bool isDeleted(qint64 pos) const;
    bool land(qint64 pos); // makes pos current, false when its row is gone
    void stepTo(qint64 from, int direction);
    const QVector<QVariant> &currentRow() const;
    QVector<QVariant> fetchRow(qint64 rowid) const;
    void reserveCounter();
    bool writeEdit(const QList<int> &fields); // false when a checked field no longer holds its read value
    void noteConflicts(const QList<int> &fields);
    void find(const QString &criteria, qint64 from, int direction, bool fresh);
    const std::unordered_set<qint64> &matchingRowids(const Criteria &criteria, bool fresh);
    qint64 dataVersion(bool fresh) const;

    Database *m_db;
    Source m_source;
    RecordsetType m_type;
    bool m_keyset = false;
    QString m_table;
    QList<FieldInfo> m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    QVector<QVariant> m_defaults;
    int m_counterField = -1;

    std::vector<qint64> m_rowids; // dynaset: row ids in source order
    std::vector<char> m_deleted;
    std::vector<QVector<QVariant>> m_rows; // held rows
    qint64 m_pos = -1;
    mutable QVector<QVariant> m_current; // dynaset: the current row, read when landing
    mutable qint64 m_currentPos = -2;

    EditMode m_editMode = EditMode::None;
    QVector<QVariant> m_buffer;
    QVector<bool> m_changed;
    QVector<QVariant> m_read; // the edited row as it was read, which the update checks
    QVector<QVariant> m_stored; // the row as another program left it, after a conflict
    QVector<EditConflict> m_conflicts;
    Bookmark m_lastModified = -1;
    bool m_noMatch = false;

    const Criteria &parsed(const QString &text);
    std::unique_ptr<Criteria> m_criteria; // the last criterion, parsed once for a run of finds
    mutable std::unique_ptr<sql::Statement> m_fetch; // reads one row by row id; reset after each use
    mutable std::unique_ptr<sql::Statement> m_dataVersion; // PRAGMA data_version, for a new search

    struct MatchCache {
        QString criteria;
        qint64 totalChanges = -1;
        qint64 dataVersion = -1;
        std::unordered_set<qint64> rowids;
    } m_matchCache;
};

} // namespace mv
