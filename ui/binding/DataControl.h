#pragma once

#include "core/engine/Database.h"
#include "core/engine/Recordset.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace mv {

class BoundControl;
class RecordEditor;

// What the data control is about to do when it raises validate(): the window's handler
// reads it, and sets it to Cancel to keep the current record.
namespace DataAction {
enum Code : int {
    Cancel = 0,
    MoveFirst = 1,
    MovePrevious = 2,
    MoveNext = 3,
    MoveLast = 4,
    AddNew = 5,
    Update = 6,
    Delete = 7,
    Find = 8,
    Bookmark = 9,
    Close = 10,
    Unload = 11,
};
}

// Binds a record set to a window's entry controls and grids. Every change of the current
// record goes through it: it raises validate() with the action about to happen and the save
// flag (whether any bound control or grid holds edits), writes the edits when the flag stays
// set, makes the change, reloads the controls from the new current record and raises
// reposition(). Code that moves the record set itself bypasses all of that, so windows
// move, add, delete and find through the data control.
//
// Engine errors (no current record, a value the field cannot take, ...) reach the caller as
// EngineError; the windows trap them as they trap every other error.
class DataControl : public QObject {
    Q_OBJECT
public:
    explicit DataControl(QObject *parent = nullptr);
    ~DataControl() override;

    // Where refresh() opens the record source: a table name, a saved query or an SQL text.
    void setDatabase(Database *database) { m_database = database; }
    Database *database() const { return m_database; }
    // A new record source takes effect at the next refresh().
    void setRecordSource(const QString &source);
    const QString &recordSource() const { return m_recordSource; }
    void setRecordsetType(RecordsetType type) { m_type = type; }

    // Binds a record set that the caller opened and keeps owning. The record set stands for
    // the record source until the source is set again. Replacing a bound record set raises
    // validate() with Close first; false when the handler cancelled.
    bool setRecordset(Recordset *recordset);
    Recordset *recordset() const { return m_recordset; }
    // Re-reads the records: opens the record source anew when it was set since the last
    // opening, else re-queries the bound record set. The first record becomes current.
    // Raises validate() with Close first; false when the handler cancelled.
    bool refresh();

    // Bound entry controls: the field is the control's `tag` property.
    void bind(QWidget *control);
    // Binds every entry control under `container` whose tag is not empty.
    void bindChildren(QWidget *container);
    void unbind(QWidget *control);
    bool isBound(const QWidget *control) const;
    // Whether the user changed the control's bound value since it was loaded or written.
    bool controlChanged(const QWidget *control) const;
    void setControlChanged(QWidget *control, bool changed);
    // The save flag: whether any bound control or grid holds edits.
    bool dataChanged() const;

    // Reloads the bound controls and grids from the current record, dropping their edits.
    void updateControls();
    // Writes the edits into the current record (or the new one being added) and stores it,
    // without raising validate(). False when a grid's beforeUpdate refused.
    bool updateRecord();
    // Drops the new record being added or the edit in progress; the controls show the
    // record that is current again.
    void cancelUpdate();
    EditMode editMode() const;

    // Each raises validate() first and returns false when the handler cancelled (or a grid
    // refused to store its row); the record set is then where it was, edits and all.
    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();
    bool addNew();
    // Deletes the current record; the next one (or, at the end, the last one) becomes current.
    bool deleteRecord();
    bool findFirst(const QString &criteria);
    bool findLast(const QString &criteria);
    bool findNext(const QString &criteria);
    bool findPrevious(const QString &criteria);
    bool noMatch() const;
    bool setBookmark(mv::Bookmark bookmark);
    mv::Bookmark bookmark() const;
    bool bof() const;
    bool eof() const;
    // Stores the edits of the current record as the control's own Update: validate() first.
    bool saveRecord();
    // Let go of the record set (an owned one is closed): validate() with Close or Unload
    // first. False when the handler cancelled: the window stays.
    bool close();
    bool unload();

    // Grids register their pending row here, so that the save flag and the writes cover it.
    void addEditor(RecordEditor *editor);
    void removeEditor(RecordEditor *editor);

Q_SIGNALS:
    // Before the current record is left, written, deleted or let go. Connect directly: the
    // handler answers through the references.
    void validate(int &action, bool &save);
    // After the current record changed (also to a new record being added).
    void reposition();
    // A record set was bound, re-read or let go: everything read from the old one is stale.
    void recordsetChanged();
    void recordWritten(mv::Bookmark bookmark, bool added);
    void recordDeleted(mv::Bookmark bookmark);

private:
    Recordset &current() const;
    std::vector<RecordEditor *> editors() const;
    // Raises validate() and writes when the flag stays set; true when the action may go on.
    bool leaveRecord(int action);
    bool write();
    bool updateOrSettle(Recordset &recordset, bool &tookTheirs);
    // The controls show the new current record; reposition() is raised.
    void arrived();
    void reloadEditors();
    void bindRecordset(Recordset *recordset, std::unique_ptr<Recordset> owned);
    bool letGo(int action);
    BoundControl *bindingOf(const QWidget *control) const;

    Database *m_database = nullptr;
    QString m_recordSource;
    bool m_sourcePending = false;
    RecordsetType m_type = RecordsetType::Dynaset;
    std::unique_ptr<Recordset> m_owned;
    Recordset *m_recordset = nullptr;
    std::vector<std::unique_ptr<BoundControl>> m_controls;
    std::vector<RecordEditor *> m_editors;
};

} // namespace mv
