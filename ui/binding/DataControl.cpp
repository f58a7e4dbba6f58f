/*
 * Holds one record set, borrowed from the caller or owned after refresh() opens it, together with
 * the bindings it owns for tagged controls and the grid editors it only points to. Each move, add,
 * delete, find or bookmark call runs the same sequence: leaveRecord() commits pending input,
 * raises validate() and writes when the save flag stays set, then the record set acts, then
 * arrived() reloads every editor and raises reposition(). write() collects the edits and stores
 * them. Write conflicts go to the user through updateOrSettle().
 */
#include "ui/binding/DataControl.h"

#include "core/engine/EngineError.h"
#include "ui/binding/BoundControl.h"
#include "ui/binding/EditConflictQuestion.h"

#include <QWidget>

#include <algorithm>
#include <exception>

namespace mv {

DataControl::DataControl(QObject *parent) : QObject(parent) {}

DataControl::~DataControl()
{
    // The bindings disconnect from their widgets as they go; the owned record set goes last.
    m_controls.clear();
}

void DataControl::setRecordSource(const QString &source)
{
    m_recordSource = source;
    // Only marks the source; the bound record set stays until refresh() opens the new source over
    // it.
    m_sourcePending = true;
}

Recordset &DataControl::current() const
{
    // Every call that needs a record set goes through this, so with nothing bound, or a closed
    // set, the caller gets ObjectInvalid as an EngineError.
    if (!m_recordset || !m_recordset->isOpen())
        throw EngineError::standard(Err::ObjectInvalid);
    return *m_recordset;
}

std::vector<RecordEditor *> DataControl::editors() const
{
    // Bound controls come first, then registered editors in registration order; writing, loading
    // and the save flag all follow this order.
    std::vector<RecordEditor *> all;
    for (const auto &control : m_controls)
        all.push_back(control.get());
    all.insert(all.end(), m_editors.begin(), m_editors.end());
    return all;
}

// ---- record set ------------------------------------------------------------------------

void DataControl::bindRecordset(Recordset *recordset, std::unique_ptr<Recordset> owned)
{
    // The old record set lives until everyone has heard that it is gone.
    std::unique_ptr<Recordset> old = std::move(m_owned);
    m_owned = std::move(owned);
    m_recordset = recordset;
    Q_EMIT recordsetChanged();
}

bool DataControl::setRecordset(Recordset *recordset)
{
    // Validate runs only when a different record set replaces one. Rebinding the same pointer
    // skips it but still reloads the controls.
    if (m_recordset && m_recordset != recordset && !leaveRecord(DataAction::Close))
        return false;
    // Cleared so that the next refresh() re-queries this record set instead of opening the source
    // over it.
    m_sourcePending = false;
    bindRecordset(recordset, nullptr);
    arrived();
    return true;
}

bool DataControl::refresh()
{
    if (m_recordset && !leaveRecord(DataAction::Close))
        return false;
    // For example, after setRecordSource() the first refresh() opens the source and the second one
    // re-queries. With no database or an empty source, nothing is re-read, but the controls are
    // still reloaded.
    if ((m_sourcePending || !m_recordset) && m_database && !m_recordSource.isEmpty()) {
        std::unique_ptr<Recordset> opened = m_database->openRecordset(m_recordSource, m_type);
        Recordset *recordset = opened.get();
        m_sourcePending = false;
        bindRecordset(recordset, std::move(opened));
    } else if (m_recordset) {
        m_recordset->requery();
        // Same object, new rows: listeners are told anyway, since anything they read is stale.
        Q_EMIT recordsetChanged();
    }
    arrived();
    return true;
}

bool DataControl::letGo(int action)
{
    if (m_recordset && !leaveRecord(action))
        return false;
    // Only an owned set is closed; one the caller bound stays open.
    if (m_owned)
        m_owned->close();
    bindRecordset(nullptr, nullptr);
    // The editors load from null, so they clear; reposition() is not raised here.
    reloadEditors();
    return true;
}

bool DataControl::close() { return letGo(DataAction::Close); }
bool DataControl::unload() { return letGo(DataAction::Unload); }

// ---- bound controls --------------------------------------------------------------------

void DataControl::bind(QWidget *control)
{
    // A control that is already bound keeps its one binding.
    if (!control || isBound(control))
        return;
    std::unique_ptr<BoundControl> binding = BoundControl::create(control);
    if (!binding)
        return;
    // Removes this control's binding, and any binding whose QPointer has already gone null. After
    // unbind() the handler finds nothing left to erase.
    connect(control, &QObject::destroyed, this, [this, control] {
        std::erase_if(m_controls,
                      [control](const auto &b) { return b->widget() == nullptr || b->widget() == control; });
    });
    // The new binding shows the current record at once instead of waiting for the next move.
    if (m_recordset)
        binding->load(m_recordset);
    m_controls.push_back(std::move(binding));
}

void DataControl::bindChildren(QWidget *container)
{
    // Searches the whole tree below the container; create() leaves out kinds of control it does
    // not support.
    for (QWidget *child : container->findChildren<QWidget *>())
        if (!child->property("tag").toString().isEmpty())
            bind(child);
}

void DataControl::unbind(QWidget *control)
{
    std::erase_if(m_controls, [control](const auto &b) { return b->widget() == control; });
}

BoundControl *DataControl::bindingOf(const QWidget *control) const
{
    for (const auto &binding : m_controls)
        if (binding->widget() == control)
            return binding.get();
    return nullptr;
}

bool DataControl::isBound(const QWidget *control) const { return bindingOf(control) != nullptr; }

bool DataControl::controlChanged(const QWidget *control) const
{
    const BoundControl *binding = bindingOf(control);
    return binding && binding->isChanged();
}

void DataControl::setControlChanged(QWidget *control, bool changed)
{
    if (BoundControl *binding = bindingOf(control))
        binding->setChanged(changed);
}

void DataControl::addEditor(RecordEditor *editor)
{
    // Raw pointers, not owned; adding an editor twice keeps one entry.
    if (std::find(m_editors.begin(), m_editors.end(), editor) == m_editors.end())
        m_editors.push_back(editor);
}

void DataControl::removeEditor(RecordEditor *editor) { std::erase(m_editors, editor); }

bool DataControl::dataChanged() const
{
    const auto all = editors();
    return std::any_of(all.begin(), all.end(), [](RecordEditor *e) { return e->hasEdits(); });
}

// ---- writing ---------------------------------------------------------------------------

void DataControl::reloadEditors()
{
    // Every editor drops its edits even when one cannot read the record; the first failure
    // then reaches the caller.
    std::exception_ptr failure;
    for (RecordEditor *editor : editors()) {
        try {
            // A closed record set is passed as null, so the editors clear instead of reading it.
            editor->load(m_recordset && m_recordset->isOpen() ? m_recordset : nullptr);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void DataControl::updateControls() { reloadEditors(); }

EditMode DataControl::editMode() const
{
    return m_recordset && m_recordset->isOpen() ? m_recordset->editMode() : EditMode::None;
}

bool DataControl::write()
{
    Recordset &recordset = current();
    const auto all = editors();
    // A refusal here returns before any edit is started, so nothing has been written.
    for (RecordEditor *editor : all)
        if (editor->hasEdits() && !editor->aboutToWrite())
            return false;
    // A last-word handler may have dropped the edits itself; then there is nothing to store,
    // unless a new record is being added, which is stored as it stands.
    const bool anyEdits = std::any_of(all.begin(), all.end(), [](RecordEditor *e) { return e->hasEdits(); });
    // A new record with no edits is still stored; for example, addNew() then updateRecord() adds a
    // record with only its default values.
    if (!anyEdits && recordset.editMode() != EditMode::Add)
        return true;
    // Only an edit begun by this call is cancelled on failure; an Add or Edit that was already
    // open stays open.
    const bool startedEdit = recordset.editMode() == EditMode::None;
    if (startedEdit)
        recordset.edit();
    try {
        for (RecordEditor *editor : all)
            if (editor->hasEdits())
                editor->writeTo(recordset);
        // Read before update(), which ends the add.
        const bool added = recordset.editMode() == EditMode::Add;
        bool tookTheirs = false;
        if (!updateOrSettle(recordset, tookTheirs)) {
            if (startedEdit)
                recordset.cancelUpdate();
            return false;
        }
        // Taken before the editors and listeners run, so the bookmark is the stored record's.
        const mv::Bookmark written = recordset.lastModified();
        // Every editor's flag is cleared, including editors that had no edits.
        for (RecordEditor *editor : all)
            editor->written();
        Q_EMIT recordWritten(written, added);
        if (tookTheirs)
            reloadEditors(); // the controls show the other program's values that were taken
    } catch (...) {
        // An edit this write began is not left open behind the caller's back.
        if (startedEdit && recordset.editMode() != EditMode::None)
            recordset.cancelUpdate();
        throw;
    }
    return true;
}

// Another program's change to a field being edited is never written over unasked: the user
// keeps theirs, takes the other program's, or goes back to the edit with nothing written.
bool DataControl::updateOrSettle(Recordset &recordset, bool &tookTheirs)
{
    // Retries until update() succeeds, a different error is thrown, or the user goes back. Any
    // other answer tries the update again.
    for (;;) {
        try {
            recordset.update();
            return true;
        } catch (const EngineError &error) {
            // Other engine errors go on to write(), which cancels an edit it began and rethrows.
            if (error.number() != Err::WriteConflict)
                throw;
            const auto answer = EditConflictQuestion::ask(recordset);
            if (answer == EditConflictQuestion::Answer::GoBack)
                return false;
            // Once set, it stays set over later rounds, so the controls are reloaded if any round
            // took the other program's values.
            tookTheirs = tookTheirs || answer == EditConflictQuestion::Answer::TakeTheirs;
        }
    }
}

bool DataControl::updateRecord()
{
    // Called only for its throw when nothing is bound.
    current();
    // Pending typed input becomes an edit before write() checks hasEdits(); validate() is not
    // raised.
    for (RecordEditor *editor : editors())
        editor->commitInput();
    return write();
}

void DataControl::cancelUpdate()
{
    Recordset &recordset = current();
    if (recordset.editMode() != EditMode::None)
        recordset.cancelUpdate();
    // Reloads even when nothing was being edited, so control edits are dropped too.
    arrived();
}

bool DataControl::leaveRecord(int action)
{
    current();
    for (RecordEditor *editor : editors())
        editor->commitInput();
    // The handler may change both values. Only Cancel stops the action; any other code is ignored.
    int code = action;
    bool save = dataChanged();
    Q_EMIT validate(code, save);
    if (code == DataAction::Cancel)
        return false;
    // A handler that clears save lets the action go on without writing, and arrived() then drops
    // the edits.
    return !save || write();
}

void DataControl::arrived()
{
    // Controls show the new record before reposition() handlers read them.
    reloadEditors();
    Q_EMIT reposition();
}

// The controls keep what they show: after storing a new record the record set is back on
// the record that was current before it, and the window moves to the new one itself.
bool DataControl::saveRecord() { return leaveRecord(DataAction::Update); }

// ---- moves -----------------------------------------------------------------------------

bool DataControl::moveFirst()
{
    // On false the record set has not moved, and the edits are still in the controls.
    if (!leaveRecord(DataAction::MoveFirst))
        return false;
    current().moveFirst();
    arrived();
    return true;
}

bool DataControl::moveLast()
{
    if (!leaveRecord(DataAction::MoveLast))
        return false;
    current().moveLast();
    arrived();
    return true;
}

bool DataControl::moveNext()
{
    if (!leaveRecord(DataAction::MoveNext))
        return false;
    current().moveNext();
    arrived();
    return true;
}

bool DataControl::movePrevious()
{
    if (!leaveRecord(DataAction::MovePrevious))
        return false;
    current().movePrevious();
    arrived();
    return true;
}

bool DataControl::addNew()
{
    if (!leaveRecord(DataAction::AddNew))
        return false;
    current().addNew();
    arrived();
    return true;
}

bool DataControl::deleteRecord()
{
    Recordset &recordset = current();
    // A record not yet added is not in the record set; deleting would hit the one before it.
    if (recordset.editMode() == EditMode::Add)
        throw EngineError::standard(Err::NoCurrentRecord);
    if (!leaveRecord(DataAction::Delete))
        return false;
    // Taken before the delete, while the record can still be read.
    const mv::Bookmark gone = recordset.bookmark();
    recordset.deleteRecord();
    // For example, deleting the last of 5 records leaves moveNext() at eof with 4 left, so the
    // last one becomes current. If none are left, it stays at eof and the controls load empty.
    recordset.moveNext();
    if (recordset.eof() && recordset.recordCount() > 0)
        recordset.moveLast();
    // Told once there is a current record again, so no one reads the deleted one.
    Q_EMIT recordDeleted(gone);
    arrived();
    return true;
}

bool DataControl::findFirst(const QString &criteria)
{
    if (!leaveRecord(DataAction::Find))
        return false;
    // Whether a match was found is read afterwards through noMatch().
    current().findFirst(criteria);
    arrived();
    return true;
}

bool DataControl::findLast(const QString &criteria)
{
    if (!leaveRecord(DataAction::Find))
        return false;
    current().findLast(criteria);
    arrived();
    return true;
}

bool DataControl::findNext(const QString &criteria)
{
    if (!leaveRecord(DataAction::Find))
        return false;
    current().findNext(criteria);
    arrived();
    return true;
}

bool DataControl::findPrevious(const QString &criteria)
{
    if (!leaveRecord(DataAction::Find))
        return false;
    current().findPrevious(criteria);
    arrived();
    return true;
}

bool DataControl::noMatch() const { return current().noMatch(); }

bool DataControl::setBookmark(mv::Bookmark bookmark)
{
    if (!leaveRecord(DataAction::Bookmark))
        return false;
    current().setBookmark(bookmark);
    arrived();
    return true;
}

// These three throw, like the moves, when no open record set is bound.
mv::Bookmark DataControl::bookmark() const { return current().bookmark(); }
bool DataControl::bof() const { return current().bof(); }
bool DataControl::eof() const { return current().eof(); }

} // namespace mv
