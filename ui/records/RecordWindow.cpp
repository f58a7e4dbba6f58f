#include "ui/records/RecordWindow.h"

#include "core/ErrorReport.h"
#include "core/HelpTopics.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ProgramHost.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/WaitCursor.h"
#include "core/engine/EngineError.h"
#include "ui/FrmTipWizard.h"
#include "ui/Help.h"
#include "ui/HostCommands.h"
#include "ui/RecordEditing.h"
#include "ui/WindowCatalog.h"
#include "ui/WindowRoutines.h"
#include "ui/binding/DataCombo.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGrid.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

namespace mv {

namespace {

bool isTextEditor(const QObject *object)
{
    return qobject_cast<const QLineEdit *>(object) || qobject_cast<const QPlainTextEdit *>(object)
        || qobject_cast<const QTextEdit *>(object);
}

// Where the user types text: a text box, or an editable combo (a lookup list, a grid
// column's drop-down).
bool takesTypedText(const QObject *object)
{
    const auto *combo = qobject_cast<const QComboBox *>(object);
    return isTextEditor(object) || (combo && combo->isEditable());
}

bool isEditKey(const QKeyEvent *key)
{
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Copy)
        || key->matches(QKeySequence::Paste);
}

} // namespace

RecordWindow::RecordWindow(const RecordWindowTraits &traits, QWidget *parent)
    : QMainWindow(parent),
      m_traits(traits),
      m_commands(this)
{
    setObjectName(traits.objectName);
    setWindowTitle(traits.caption);
    Help::setTopic(this, traits.helpTopic);
    // Right clicks on the window bring up the record pop-up menu, not the toolbar's.
    setContextMenuPolicy(Qt::NoContextMenu);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("FormPopupMenu"));
    // Undo, cut, copy and paste typed in any box of the window, a grid cell's editor
    // included, are the window's commands with their checks, not the box's own.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { routeEditKeys(now); });
}

RecordWindow::~RecordWindow() { detachHandlers(); }

void RecordWindow::detachHandlers()
{
    disconnect(qApp, nullptr, this, nullptr);
    for (QObject *child : findChildren<QObject *>()) {
        QObject::disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
}

void RecordWindow::setRecords(DataControl *records)
{
    m_records = records;
    connect(records, &DataControl::validate, this, &RecordWindow::checkLeavingRecord, Qt::DirectConnection);
}

bool RecordWindow::recordsEmpty() const
{
    const Recordset *records = m_records ? m_records->recordset() : nullptr;
    return !records || !records->isOpen() || (records->bof() && records->eof());
}

// ---- mode word and command states --------------------------------------------------------

void RecordWindow::setMode(RecordMode mode)
{
    m_mode = mode;
    refreshCommands();
}

void RecordWindow::refreshCommands() { m_commands.refresh(m_mode); }

void RecordWindow::showChangesMadeElsewhere()
{
    if (m_mode != RecordMode::Browse && m_mode != RecordMode::NoRecord)
        return;
    if (QAction *refresh = m_commands.action(QStringLiteral("Refresh")))
        refresh->trigger();
}

// ---- commands ----------------------------------------------------------------------------

void RecordWindow::newRecord()
{
    const RecordMode before = m_mode;
    try {
        // Set before the data control moves, so that the move does not load what belongs to
        // the record it arrives at: the new record has nothing yet.
        m_mode = RecordMode::Add;
        if (recordsEmpty())
            enableEntries(true);
        if (!m_records->addNew()) {
            // The user stays on the record being left, with its changes.
            setMode(before);
            return;
        }
        afterNewRecord();
        setMode(RecordMode::Add);
    } catch (const std::exception &error) {
        if (m_records->editMode() != EditMode::Add) {
            if (recordsEmpty())
                enableEntries(false);
            else
                m_mode = before == RecordMode::NoRecord ? RecordMode::Browse : before;
        }
        refreshCommands();
        ErrorReport::show(error, QStringLiteral("New record error"));
    }
}

void RecordWindow::saveRecord()
{
    try {
        commitInput();
        const bool needsWrite = m_records->dataChanged() || m_records->editMode() == EditMode::Add;
        const QString refusal = saveRefusal(needsWrite);
        if (!refusal.isEmpty()) {
            Messages::beep();
            Messages::show(refusal, Msg::OkOnly | Msg::Exclamation, QStringLiteral("Save record"));
            return;
        }
        WaitCursor busy;
        if (!writeRecord())
            return;
        setMode(RecordMode::Browse);
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Save record error"));
    }
}

void RecordWindow::undoRecord()
{
    discardChanges();
    try {
        m_mode = RecordMode::Browse;
        if (recordsEmpty())
            showEmpty();
        refreshCommands();
    } catch (const std::exception &error) {
        if (ErrorReport::describe(error).number == Err::NoCurrentRecord)
            logIgnored(lcRecords(), "undo: no current record", error);
        else
            ErrorReport::show(error, QStringLiteral("Undo error"));
    }
}

void RecordWindow::deleteRecord()
{
    try {
        ignoringErrors(lcRecords(), "play the delete question's sound",
                       [] { Sound::play(Sound::areYouSure(), Sound::AsyncFlags); });
        const int style = Msg::YesNo | Msg::Question | (m_traits.deleteDefaultsToNo ? Msg::DefaultButton2 : 0);
        if (Messages::show(m_traits.deleteQuestion, style, QStringLiteral("Delete record")) != Msg::Yes)
            return;
        WaitCursor busy;
        // What was typed about the record goes with the record.
        discardChanges();
        m_mode = RecordMode::Browse;
        m_records->deleteRecord();
        m_records->refresh();
        if (recordsEmpty())
            showEmpty();
        refreshCommands();
    } catch (const std::exception &error) {
        refreshCommands();
        ErrorReport::show(error, QStringLiteral("Delete error"));
    }
}

// A move that leaves a record with changes writes them first (the check before leaving a
// record reports a failed write itself and keeps the window where it is); anything else that
// goes wrong with a move is not the user's concern.
void RecordWindow::goFirst()
{
    ignoringErrors(lcRecords(), "move to the first record", [this] { m_records->moveFirst(); });
}

void RecordWindow::goLast()
{
    ignoringErrors(lcRecords(), "move to the last record", [this] { m_records->moveLast(); });
}

void RecordWindow::goNext()
{
    ignoringErrors(lcRecords(), "move to the next record", [this] {
        if (m_records->moveNext() && m_records->eof()) {
            Messages::beep();
            m_records->moveLast();
        }
    });
}

void RecordWindow::goPrevious()
{
    ignoringErrors(lcRecords(), "move to the previous record", [this] {
        if (m_records->movePrevious() && m_records->bof()) {
            Messages::beep();
            m_records->moveFirst();
        }
    });
}

// ---- hooks with a common answer -------------------------------------------------------------

void RecordWindow::discardChanges()
{
    ignoringErrors(lcRecords(), "drop the record's changes", [this] {
        if (m_mode == RecordMode::Edit)
            m_records->updateControls();
        else
            m_records->cancelUpdate();
    });
    setMode(RecordMode::Browse);
}

void RecordWindow::enableEntries(bool enable)
{
    if (!enable)
        m_mode = RecordMode::NoRecord;
    else if (m_mode == RecordMode::NoRecord)
        m_mode = RecordMode::Browse;
    for (QWidget *w : findChildren<QWidget *>()) {
        const bool entry =
            (isTextEditor(w) || qobject_cast<QComboBox *>(w)) && !w->property("tag").toString().isEmpty();
        if (entry || qobject_cast<DataGrid *>(w))
            w->setEnabled(enable);
    }
}

void RecordWindow::showEmpty() { enableEntries(false); }

// ---- the check before the current record is left --------------------------------------------

// Asks whether the changes that cannot be saved may go. Yes: they go and the move goes ahead
// without writing; No or Cancel: the move is cancelled and the user stays on the record.
bool RecordWindow::askDiscardOrStay(const QString &question, int &action, bool &save)
{
    Messages::beep();
    if (Messages::show(question, Msg::YesNoCancel | Msg::Exclamation | Msg::DefaultButton2,
                       WindowRoutines::programTitle())
        == Msg::Yes) {
        save = false;
        discardChanges();
        return true;
    }
    action = DataAction::Cancel;
    return false;
}

void RecordWindow::checkLeavingRecord(int &action, bool &save)
{
    if (action == DataAction::Bookmark && !m_traits.gridMovesRecords)
        return; // the window's own move after it saved
    if (action == DataAction::Unload) {
        save = false; // closing has dealt with the changes already
        return;
    }
    try {
        commitInput();
        const bool adding = m_records->editMode() == EditMode::Add;
        if (!save && !hasPendingRows()) {
            // A new record left without a single entry is given up, as the move drops it.
            if (m_mode == RecordMode::Add && adding) {
                discardChanges();
                if (recordsEmpty())
                    showEmpty();
                refreshCommands();
            }
            return;
        }
        const QString question = leaveQuestion(save || adding);
        if (!question.isEmpty()) {
            askDiscardOrStay(question, action, save);
            return;
        }
        // The window writes, so that a failure is told and stops the move; the data
        // control has nothing left to write.
        if (!writeRecord()) {
            action = DataAction::Cancel;
            return;
        }
        save = false;
        setMode(RecordMode::Browse);
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Save record error"));
        if (ErrorReport::describe(error).number == Err::RecordDeleted) {
            // Another program deleted the record: nothing can ever store these changes, and
            // the window moves on to a record that exists.
            save = false;
            discardChanges();
            return;
        }
        action = DataAction::Cancel;
        refreshCommands();
    }
}

// ---- building the window -------------------------------------------------------------------

void RecordWindow::refreshCommandsOnOpen(QMenu *menu)
{
    connect(menu, &QMenu::aboutToShow, this, &RecordWindow::refreshCommands);
}

void RecordWindow::enableClipboardItemsOnOpen(QMenu *edit)
{
    followEditMenu(edit, m_commands.item(QStringLiteral("mnuEditCut")), m_commands.item(QStringLiteral("mnuEditCopy")),
                   m_commands.item(QStringLiteral("mnuEditPaste")));
}

// ---- field events --------------------------------------------------------------------------

void RecordWindow::noteFieldChange(QWidget *control)
{
    if (m_mode == RecordMode::Browse && m_records && m_records->controlChanged(control))
        setMode(RecordMode::Edit);
}

void RecordWindow::selectWholeText(QObject *box)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
        QTimer::singleShot(0, memo, &QPlainTextEdit::selectAll);
    else if (auto *combo = qobject_cast<DataCombo *>(box))
        QTimer::singleShot(0, combo->lineEdit(), &QLineEdit::selectAll);
}

// ---- load ----------------------------------------------------------------------------------

void RecordWindow::showLoadingPointer(std::optional<WaitCursor> &busy)
{
    if (ProgramState::instance().preloading) {
        busy.emplace(WaitCursor::ArrowHourglass);
        QCoreApplication::processEvents();
    } else {
        busy.emplace(WaitCursor::Hourglass);
    }
}

void RecordWindow::offerTipWhenEmpty(const QString &tip)
{
    ignoringErrors(lcRecords(), "show the tip", [this, &tip] {
        if (!recordsEmpty() || !Settings::showTipWizard())
            return;
        ProgramState &state = ProgramState::instance();
        if (state.preloading)
            state.hint = false; // the main window shows it when it first brings the window up
        else
            frmTipWizard::showTip(tip, m_traits.helpTopic, this);
    });
}

void RecordWindow::reportLoadFailure(const std::exception &error)
{
    const ErrorReport::Failure failure = ErrorReport::describe(error);
    // Loading in advance says nothing: the window simply loads as far as it can.
    if (ProgramState::instance().preloading || failure.number == ErrorReport::ResumeWithoutError) {
        logIgnored(lcRecords(), "load a window", error);
        return;
    }
    if (ErrorReport::isOutOfMemory(failure.number)) {
        Messages::show(ErrorReport::outOfMemoryLoading(), Msg::OkOnly | Msg::Exclamation, QStringLiteral("Memvora"),
                       HelpTopic::OutOfMemory);
    } else if (Err::isDamagedFile(failure.number)) {
        Messages::show(QStringLiteral("Error: Database is corrupt; Please run Utilities"), Msg::OkOnly | Msg::Critical,
                       QStringLiteral("Memvora"));
        m_loadFailed = true;
        setProperty(WindowCatalog::kLoadFailedProperty, true);
        ProgramHost::endProgramAtOnce(1);
    } else {
        ErrorReport::show(failure.number, failure.description, m_traits.loadErrorTitle);
    }
}

// ---- menus and toolbar ---------------------------------------------------------------------

QMenu *RecordWindow::addMenu(QMenu *parent, const char *name, const QString &title)
{
    QMenu *menu = parent ? parent->addMenu(title) : menuBar()->addMenu(title);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

void RecordWindow::followEditMenu(QMenu *edit, QAction *cut, QAction *copy, QAction *paste)
{
    connect(edit, &QMenu::aboutToShow, this, [this, cut, copy, paste] {
        refreshCommands();
        RecordEditing::updateEditMenu(cut, copy, paste);
    });
    // The items carry the keyboard's Ctrl+X, Ctrl+C and Ctrl+V: once the menu has closed they
    // must not stay disabled for a control that no longer has the focus.
    connect(edit, &QMenu::aboutToHide, this, [this, cut, copy, paste] {
        QTimer::singleShot(0, this, [this, cut, copy, paste] {
            for (QAction *item : {cut, copy, paste})
                m_commands.resync(item);
        });
    });
}

void RecordWindow::addProgramCommands()
{
    const auto exitProgram = [] { HostCommands::exitProgram(); };
    const auto about = [this] { HostCommands::showAbout(this); };
    const QKeySequence none;
    // clang-format off
    m_commands.add({"Exit", exitProgram, nullptr, -1, {}, "mnuFileExit", QStringLiteral("E&xit"), none, nullptr, {}, ""});
    m_commands.add({"HelpContents", [this] { Help::contents(this); }, nullptr, -1, {},
                    "mnuHelpContents", QStringLiteral("&Contents"), none, nullptr, {}, "Help"});
    m_commands.add({"HelpSearch", [this] { Help::search(this); }, nullptr, -1, {},
                    "mnuHelpSearch", QStringLiteral("&Search for Help On..."), none, nullptr, {}, ""});
    m_commands.add({"TechnicalSupport", [this] { Help::technicalSupport(this); }, nullptr, -1, {},
                    "mnuHelpTechSup", QStringLiteral("&Technical Support..."), none, nullptr, {}, ""});
    m_commands.add({"About", about, nullptr, -1, {}, "mnuHelpAbout",
                    QStringLiteral("About ") + WindowRoutines::programTitle() + QStringLiteral("..."), none, nullptr, {}, ""});
    // clang-format on
}

QToolBar *RecordWindow::addCommandToolbar(const char *name, const QList<int> &groupStarts)
{
    QToolBar *toolbar = addToolBar(QStringLiteral("Records"));
    toolbar->setObjectName(QLatin1String(name));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize(QSize(24, 24));
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_commands.fillToolbar(toolbar, groupStarts);
    return toolbar;
}

// ---- pop-up menu and keys -------------------------------------------------------------------

void RecordWindow::offerPopupMenuOn(QWidget *widget) { widget->installEventFilter(this); }

void RecordWindow::showPopupMenu(const QPoint &globalPosition)
{
    refreshCommands();
    m_popup->popup(globalPosition);
}

void RecordWindow::routeEditKeys(QWidget *now)
{
    if (now && takesTypedText(now) && isAncestorOf(now))
        now->installEventFilter(this);
}

bool RecordWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Left unclaimed, the key reaches the window's command through its menu item.
        if (takesTypedText(watched) && isEditKey(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton && !isTextEditor(watched) && !qobject_cast<QComboBox *>(watched)
            && !qobject_cast<QAbstractSpinBox *>(watched)) {
            showPopupMenu(mouse->globalPosition().toPoint());
            event->accept();
            return true;
        }
        break;
    }
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- close ---------------------------------------------------------------------------------

bool RecordWindow::settleChangesOnClose()
{
    if (m_mode != RecordMode::Add && m_mode != RecordMode::Edit)
        return true;
    saveRecord();
    if (m_mode != RecordMode::Add && m_mode != RecordMode::Edit)
        return true;
    Messages::beep();
    const int answer = Messages::show(QStringLiteral("Could not save changes; Discard all changes?"),
                                      Msg::YesNo | Msg::Question | Msg::DefaultButton2,
                                      WindowRoutines::programTitle() + QStringLiteral(" - ") + m_traits.caption);
    if (answer != Msg::Yes)
        return false;
    discardChanges();
    return true;
}

bool RecordWindow::settleByLeaveCheck()
{
    if (m_mode != RecordMode::Add && m_mode != RecordMode::Edit)
        return true;
    int action = DataAction::Close;
    bool save = m_records->dataChanged() || m_records->editMode() == EditMode::Add;
    checkLeavingRecord(action, save);
    return action != DataAction::Cancel;
}

void RecordWindow::closeEvent(QCloseEvent *event)
{
    ProgramState &state = ProgramState::instance();
    if (!settleChangesOnClose()) {
        event->ignore();
        if (state.closingAll)
            state.closeRefused = true;
        return;
    }
    if (m_traits.loadsInAdvance && Settings::preLoadForms() && !state.closingAll) {
        // Loaded in advance: the window only hides, keeping its record and record sets.
        if (m_traits.shownFlag)
            *m_traits.shownFlag = false;
        event->accept();
        return;
    }
    ignoringErrors(lcRecords(), "unload a record window", [this] { unloadWindow(); });
    event->accept();
    // Unloaded: the next opening loads the window afresh.
    deleteLater();
}

} // namespace mv
