#include "todolist/FrmToDoList.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/WaitCursor.h"
#include "core/engine/Clock.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "resources/icons/Icons.h"
#include "todolist/ToDoFields.h"
#include "todolist/ToDoForm.h"
#include "todolist/ToDoGrid.h"
#include "ui/FrmTipWizard.h"
#include "ui/Help.h"
#include "ui/RecordEditing.h"
#include "ui/ReportRunner.h"
#include "ui/ToolTips.h"
#include "ui/WindowLayout.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGrid.h"
#include "ui/binding/ValueText.h"
#include "ui/records/FrmFind.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QToolBar>

#include <optional>

namespace mv {

namespace {

// Shared by the window's traits and the tip wizard shown by load().
constexpr int kHelpTopic = 1004;
const QString kInvalidFollowUp = QStringLiteral("Invalid Appointment/followup date; Cannot save current record");
const QString kInvalidTime = QStringLiteral("Invalid appointment time; Cannot save current record");
const QString kTip =
    QStringLiteral("To add a new entry; Click the New Entry button on the toolbar or Select New from the Records Menu");

// The toolbar's groups: a new one begins at each of these tool indexes.
const QList<int> kToolGroupStarts = {4, 8, 9, 13, 14};

// Room between the edge of the window and what it shows.
constexpr int kMargin = 12;

RecordWindowTraits toDoTraits()
{
    RecordWindowTraits t;
    t.objectName = QStringLiteral("FrmToDoList");
    t.caption = QStringLiteral("Appointments/To Do List");
    t.helpTopic = kHelpTopic;
    t.loadErrorTitle = QStringLiteral("Form To Do List Load Error");
    // Asking before a delete starts on No, so pressing Enter keeps the record.
    t.deleteDefaultsToNo = true;
    t.deleteQuestion = QStringLiteral("Are you sure you want to delete this record?");
    // Only the address book windows are loaded in advance; the to-do list always unloads.
    t.loadsInAdvance = false;
    t.gridMovesRecords = true;
    return t;
}

} // namespace

// The order below matters: the commands must exist before the menus and the toolbar that list
// them, and the form must exist before bindChildren and connectEvents use it.
FrmToDoList::FrmToDoList(QWidget *parent) : RecordWindow(toDoTraits(), parent)
{
    setWindowIcon(Icons::get(QStringLiteral("ToDoList")));
    m_records = new DataControl(this);
    m_records->setObjectName(QStringLiteral("dctlToDoList"));
    m_records->setRecordSource(ToDoFields::kRecordSource);
    setRecords(m_records);

    addCommands();
    buildMenus();
    // Each index starts a group, so Cut (4), Find (8), First (9), Close (13) and Help (14) each
    // open a new group of toolbar buttons.
    m_toolbar = addCommandToolbar("tbToDoList", kToolGroupStarts);
    buildArea();
    // Bound before the window's own change handlers are connected, so that those find the
    // boxes' changed flags already set.
    m_records->bindChildren(m_form);
    connectEvents();
    resize(900, 620);

    // Runs last, once every control it fills or enables exists.
    load();
}

FrmToDoList::~FrmToDoList() { detachHandlers(); }

// ---- building the window ---------------------------------------------------------------

void FrmToDoList::addCommands()
{
    using namespace EnableRules;
    // A null enabling rule leaves the command without a rule, and a tool index of -1 gives it no
    // toolbar button.
    CommandTable &table = commands();
    const QKeySequence none;
    // clang-format off
    // key, handler, enabling rule, tool index, tool tip,
    // menu item, its caption, shortcut, pop-up item, its caption (, icon when not the key's)
    table.add({"New", [this] { newRecord(); }, nullptr, 0, QStringLiteral("New entry"),
               "mnuRecordsNew", QStringLiteral("&New"), none, "PopUp_New", QStringLiteral("&New record")});
    // Ctrl+S saves even when the File menu is closed; whileUnsaved governs when Save is offered.
    table.add({"Save", [this] { saveRecord(); }, whileUnsaved, 1, QStringLiteral("Save record"),
               "mnuFileSave", QStringLiteral("&Save record"), QKeySequence(Qt::CTRL | Qt::Key_S),
               "PopUp_Save", QStringLiteral("&Save record")});
    table.add({"Print", [this] { print(false); }, withRecords, 2, QStringLiteral("Print"),
               "mnuFilePrint", QStringLiteral("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P)});
    table.add({"Delete", [this] { deleteRecord(); }, onStoredRecord, 3, QStringLiteral("Delete record"),
               "mnuEditDelete", QStringLiteral("&Delete"), none, "PopUp_Delete", QStringLiteral("&Delete record")});
    table.add({"Cut", [this] { cut(); }, nullptr, 4, QStringLiteral("Cut"),
               "mnuEditCut", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X)});
    table.add({"Copy", [this] { copy(); }, nullptr, 5, QStringLiteral("Copy"),
               "mnuEditCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C)});
    table.add({"Paste", [this] { paste(); }, nullptr, 6, QStringLiteral("Paste"),
               "mnuEditPaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V)});
    table.add({"Undo", [this] { undoRecord(); }, whileUnsaved, 7, QStringLiteral("Undo record"),
               "mnuEditUndo", QStringLiteral("&Undo record"), QKeySequence(Qt::CTRL | Qt::Key_Z),
               "PopUp_Undo", QStringLiteral("&Undo record")});
    table.add({"Find", [this] { find(); }, nullptr, 8, QStringLiteral("Find"),
               "mnuEditFind", QStringLiteral("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F)});
    table.add({"First", [this] { goFirst(); }, nullptr, 9, QStringLiteral("First record"),
               "mnuGoToFirst", QStringLiteral("&First"), none, "PopUp_First", QStringLiteral("&First record")});
    table.add({"Previous", [this] { goPrevious(); }, nullptr, 10, QStringLiteral("Previous record"),
               "mnuGoToPrevious", QStringLiteral("&Previous"), none, "PopUp_Previous", QStringLiteral("&Previous record")});
    // In the pop-up menu "&New record" already takes n, so Next uses e in both of its captions.
    table.add({"Next", [this] { goNext(); }, nullptr, 11, QStringLiteral("Next record"),
               "mnuGoToNext", QStringLiteral("N&ext"), none, "PopUp_Next", QStringLiteral("N&ext record")});
    table.add({"Last", [this] { goLast(); }, nullptr, 12, QStringLiteral("Last record"),
               "mnuGoToLast", QStringLiteral("&Last"), none, "PopUp_Last", QStringLiteral("&Last record")});
    table.add({"Close", [this] { close(); }, nullptr, 13, QStringLiteral("Close"),
               "mnuFileClose", QStringLiteral("&Close")});
    table.add({"Help", [this] { Help::contextHelp(this); }, nullptr, 14, QStringLiteral("Help")});
    // Print preview has no toolbar button, so it names its own icon.
    table.add({"PrintPreview", [this] { print(true); }, withRecords, -1, {},
               "mnuPrintPreview", QStringLiteral("Print Pre&view"), none, nullptr, {}, "Preview"});
    table.add({"SortAscending", [this] { quickSort(true); }, nullptr, -1, {},
               "mnuQuickSortAsc", QStringLiteral("&Ascending")});
    table.add({"SortDescending", [this] { quickSort(false); }, nullptr, -1, {},
               "mnuQuickSortDesc", QStringLiteral("&Descending")});
    // Refresh has no Alt letter in the Records menu.
    table.add({"Refresh", [this] { refreshRecords(); }, nullptr, -1, {}, "mnuRecordsRefresh", QStringLiteral("Refresh")});
    table.add({"FormView", [this] { switchView(true); }, nullptr, -1, {},
               "mnuViewForm", QStringLiteral("&Form view")});
    table.add({"TabularView", [this] { switchView(false); }, nullptr, -1, {},
               "mnuViewTabular", QStringLiteral("&Tabular view"), none, nullptr, {}, "GridView"});
    // clang-format on
    addProgramCommands();
    // Checkable so switchView can tick the view that is shown and unloadWindow can read the choice
    // back.
    for (const char *view : {"mnuViewForm", "mnuViewTabular"})
        table.item(QLatin1String(view))->setCheckable(true);
}

void FrmToDoList::buildMenus()
{
    CommandTable &table = commands();

    QMenu *file = addMenu(nullptr, "mnuFile", QStringLiteral("&File"));
    // The commands are re-evaluated each time File opens, so Save and Print reflect the current
    // record.
    connect(file, &QMenu::aboutToShow, this, &FrmToDoList::refreshCommands);
    table.fillMenu(file, {"mnuPrintPreview", "mnuFilePrint", "", "mnuFileSave", "", "mnuFileClose", "mnuFileExit"});

    QMenu *edit = addMenu(nullptr, "mnuEdit", QStringLiteral("&Edit"));
    table.fillMenu(
        edit, {"mnuEditUndo", "", "mnuEditCut", "mnuEditCopy", "mnuEditPaste", "", "mnuEditDelete", "", "mnuEditFind"});
    // Offered as in every editor's Edit menu, but there is nothing to replace with in a list of
    // appointments: it stays greyed.
    QAction *replace = edit->addAction(QStringLiteral("R&eplace..."));
    replace->setObjectName(QStringLiteral("mnuEditReplace"));
    replace->setEnabled(false);
    followEditMenu(edit, table.item(QStringLiteral("mnuEditCut")), table.item(QStringLiteral("mnuEditCopy")),
                   table.item(QStringLiteral("mnuEditPaste")));

    QMenu *records = addMenu(nullptr, "mnuRecords", QStringLiteral("&Records"));
    table.fillMenu(records, {"mnuRecordsNew"});
    // The Go To menu lists First, Last, Next, Previous, an order that differs from the toolbar's.
    table.fillMenu(addMenu(records, "mnuRecordsGoTo", QStringLiteral("Go To")),
                   {"mnuGoToFirst", "mnuGoToLast", "mnuGoToNext", "mnuGoToPrevious"});
    table.fillMenu(addMenu(records, "mnuQuickSort", QStringLiteral("Quick Sort")),
                   {"mnuQuickSortAsc", "mnuQuickSortDesc"});
    table.fillMenu(records, {"", "mnuRecordsRefresh"});

    table.fillMenu(addMenu(nullptr, "mnuView", QStringLiteral("&View")), {"mnuViewForm", "mnuViewTabular"});

    table.fillMenu(addMenu(nullptr, "mnuHelp", QStringLiteral("&Help")),
                   {"mnuHelpContents", "mnuHelpSearch", "mnuHelpTechSup", "", "mnuHelpAbout"});

    // The pop-up menu of the window, never shown on the menu bar.
    table.fillMenu(popupMenu(),
                   {"PopUp_Undo", "", "PopUp_Save", "PopUp_New", "PopUp_Delete", "", "PopUp_First", "PopUp_Last",
                    "PopUp_Next", "PopUp_Previous"});
}

void FrmToDoList::buildArea()
{
    // The area has no layout: the date, form and grid are placed by hand in layoutView, which the
    // event filter installed below runs on each resize.
    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("ToDoListArea"));
    m_todaysDate = new QLabel(m_area);
    m_todaysDate->setObjectName(QStringLiteral("lblTodaysDate"));
    QFont bold = m_todaysDate->font();
    bold.setBold(true);
    m_todaysDate->setFont(bold);
    m_form = new ToDoForm(m_area);
    // At least 640 wide, and never resized after this, so the layout only has to move the form.
    m_form->setFixedSize(m_form->sizeHint().expandedTo(QSize(640, 0)));
    m_grid = new ToDoGrid(m_records, m_area);
    // Hidden until switchView picks the view.
    m_grid->hide();
    // The form view has to fit below the date, whatever the size of the window.
    m_area->setMinimumSize(m_form->width() + 2 * kMargin,
                           m_todaysDate->sizeHint().height() + m_form->height() + 3 * kMargin);
    // For example, a form 640 wide gives a minimum width of 640 + 24 = 664, and a minimum height
    // of the date's height plus the form's height plus 36.
    setCentralWidget(m_area);
    m_area->installEventFilter(this);
    // The pop-up menu is offered on the bare area and on both views.
    for (QWidget *w : {m_area, static_cast<QWidget *>(m_form), static_cast<QWidget *>(m_grid)})
        offerPopupMenuOn(w);
}

void FrmToDoList::connectEvents()
{
    // Only line edits and plain text edits in the form's tab order are watched; other kinds of box
    // cause no change of mode.
    for (QWidget *box : m_form->tabOrder()) {
        if (auto *edit = qobject_cast<QLineEdit *>(box))
            connect(edit, &QLineEdit::textChanged, this, [this, edit] { noteFormChange(edit); });
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { noteFormChange(memo); });
    }
    connect(m_grid, &ToDoGrid::changed, this, &FrmToDoList::noteGridChange);
    connect(m_records, &DataControl::reposition, this, &FrmToDoList::noteArrival);
    DataGrid *grid = m_grid->grid();
    // Button 2 opens the pop-up menu at the pointer, after mapping the pointer from grid
    // coordinates to screen coordinates.
    connect(grid, &DataGrid::mouseUp, this, [this, grid](int button, int, int x, int y) {
        if (button == 2)
            showPopupMenu(grid->mapToGlobal(QPoint(x, y)));
    });
    // Errors from storing an edit made in the grid are reported with their number and description.
    connect(grid, &DataGrid::writeFailed, this, [](int number, const QString &description) {
        ErrorReport::show(number, description, QStringLiteral("Save record error"));
    });
}

// ---- load ---------------------------------------------------------------------------------

void FrmToDoList::load()
{
    // Held in an optional so the hourglass can end before the tip appears; on an early return it
    // ends when the optional goes out of scope.
    std::optional<WaitCursor> busy(std::in_place, WaitCursor::Hourglass);
    try {
        setModeQuietly(RecordMode::Browse);
        m_todaysDate->setText(QStringLiteral("Today's date: ")
                              + ValueText::displayText(Clock::today(), DataType::Date, ValueText::LongDate));
        Database *db = Connection::instance().database();
        // A missing database becomes an engine error, which the catch below reports as a load
        // failure.
        if (!db)
            throw EngineError::standard(Err::ObjectInvalid);
        m_records->setDatabase(db);
        m_records->refresh();
        // With no entries, the entry boxes are disabled.
        if (recordsEmpty())
            enableEntries(false);
    } catch (const std::exception &error) {
        // After a load failure none of the restoring below runs.
        reportLoadFailure(error);
        return;
    }

    // From here on nothing stops the window from showing.
    ignoringErrors(lcToDoList(), "refresh the commands", [this] { refreshCommands(); });
    // The window's size is restored before the view is chosen, so layoutView works with the final
    // size.
    WindowLayout::restoreWindow(this);
    ignoringErrors(lcToDoList(), "show the view chosen last", [this] { switchView(Settings::toDoListFormView()); });
    // Restored after the view is switched, so the grid's layout is applied to the grid as it is
    // then set up.
    WindowLayout::restoreGrid(m_grid->grid());
    ToolTips::applySetting(m_toolbar);
    // The cursor returns to normal before the tip dialog can appear.
    busy.reset();

    ignoringErrors(lcToDoList(), "show the tip", [this] {
        if (recordsEmpty() && Settings::showTipWizard())
            frmTipWizard::showTip(kTip, kHelpTopic, this);
    });
}

// ---- the two views ------------------------------------------------------------------------

void FrmToDoList::switchView(bool formView)
{
    try {
        // Values are carried over only on a real change of view; a call for the view already shown
        // just reapplies visibility, checks, layout and focus.
        if (formView != m_formView) {
            // What was typed in the view being left is carried over, so that the entry on screen
            // is the one that will be stored.
            QHash<QString, QVariant> typed;
            // From the form, only fields whose box the data control flags as changed are carried,
            // using the text as shown.
            if (m_formView) {
                for (const ToDoFields::Field &field : ToDoFields::kFields) {
                    const QString name = QLatin1String(field.name);
                    if (m_records->controlChanged(m_form->boxFor(name)))
                        typed.insert(name, m_form->text(name));
                }
            } else {
                // Leaving the grid, the cell still being edited is committed first, so that
                // typedValues includes it.
                m_grid->grid()->commitCellEdit();
                typed = m_grid->typedValues();
            }
            // The controls are updated only when something was typed; afterwards the typed values
            // are written into the view being entered.
            if (!typed.isEmpty())
                m_records->updateControls();
            m_formView = formView;
            for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
                if (formView)
                    m_form->setText(it.key(), ValueText::editText(it.value()));
                else
                    m_grid->setValue(it.key(), it.value());
            }
        }
        // Repeated for the call that changes nothing, so the flag is set either way.
        m_formView = formView;
        m_form->setVisible(formView);
        m_grid->setVisible(!formView);
        commands().item(QStringLiteral("mnuViewForm"))->setChecked(formView);
        commands().item(QStringLiteral("mnuViewTabular"))->setChecked(!formView);
        layoutView();
        // When the list is empty the entries are disabled, and focus is then left where it is.
        QWidget *focus = formView ? m_form->box(0) : static_cast<QWidget *>(m_grid->grid());
        if (focus->isEnabled())
            focus->setFocus();
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("View error"));
    }
}

// The view stands in the middle of the window, never above the date under the toolbar. The
// form keeps its size; the grid's frame takes 95 per cent of the window's width and what
// height there is below the date.
void FrmToDoList::layoutView()
{
    // For example, in an area 1000 by 600 with the date ending so that lowest is 40, the form 640
    // wide sits at x = 180. The grid frame is 950 wide with sides of 25, and 600 - 40 - 25 = 535
    // high, at y = max(40, 32) = 40.
    const int width = m_area->width();
    const int height = m_area->height();
    m_todaysDate->adjustSize();
    m_todaysDate->move(kMargin, kMargin / 2);
    const int lowest = m_todaysDate->geometry().bottom() + kMargin;
    if (m_formView) {
        const QSize size = m_form->size();
        m_form->move((width - size.width()) / 2, std::max(lowest, (height - size.height()) / 2));
        return;
    }
    const int frameWidth = int(width * 0.95);
    const int side = (width - frameWidth) / 2;
    // Clamped to zero when the area is shorter than the space the date takes.
    const int frameHeight = std::max(0, height - lowest - side);
    m_grid->setGeometry(side, std::max(lowest, (height - frameHeight) / 2), frameWidth, frameHeight);
}

bool FrmToDoList::eventFilter(QObject *watched, QEvent *event)
{
    // Errors from laying out on resize are only logged, and the event still goes on to
    // RecordWindow.
    if (watched == m_area && event->type() == QEvent::Resize)
        ignoringErrors(lcToDoList(), "lay out the view", [this] { layoutView(); });
    return RecordWindow::eventFilter(watched, event);
}

// Reads from the visible view: the form gives its box's text, the grid gives its cell value.
QVariant FrmToDoList::shownValue(const QString &field) const
{
    if (m_formView)
        return m_form->text(field);
    return m_grid->value(field);
}

// ---- the record protocol: what is particular to an entry ----------------------------------

bool FrmToDoList::followUpDateValid() const { return ValueText::isDate(shownValue(ToDoFields::kFollowUpDate)); }

void FrmToDoList::fillEntryDate()
{
    // A valid entry date is kept; otherwise today is written in the form the current view takes.
    if (ValueText::isDate(shownValue(ToDoFields::kEntryDate)))
        return;
    if (m_formView)
        m_form->setText(ToDoFields::kEntryDate, ValueText::editText(Clock::today()));
    else
        m_grid->setValue(ToDoFields::kEntryDate, Clock::today());
}

// Commits any grid cell edit, whichever view is shown.
void FrmToDoList::commitInput() { m_grid->grid()->commitCellEdit(); }

// What keeps the entry from being stored, with the form the user is asked for.
QString FrmToDoList::saveRefusal(bool) const
{
    if (!followUpDateValid())
        return kInvalidFollowUp + QStringLiteral(" (a date such as %1)").arg(ValueText::dateExample());
    if (!ValueText::isTimeOfDay(shownValue(ToDoFields::kAppointmentTime)))
        return kInvalidTime + QStringLiteral(" (a time of day such as %1)").arg(ValueText::timeExample());
    return {};
}

QString FrmToDoList::leaveQuestion(bool needsWrite) const
{
    // Empty when nothing needs writing or the entry can be stored; otherwise the refusal is turned
    // into the question ". Discard all changes?".
    const QString refusal = needsWrite ? saveRefusal(false) : QString();
    return refusal.isEmpty() ? refusal : refusal + QStringLiteral(". Discard all changes?");
}

bool FrmToDoList::writeRecord()
{
    // Done before the update, so a missing entry date is stored as today.
    fillEntryDate();
    if (!m_records->updateRecord())
        return false;
    // Save shows the entry it stored; leaving an entry goes on to wherever the user went.
    if (m_saving)
        m_records->setBookmark(m_records->recordset()->lastModified());
    return true;
}

void FrmToDoList::saveRecord()
{
    m_saving = true;
    // The guard clears the flag even if the base saveRecord throws.
    auto saved = qScopeGuard([this] { m_saving = false; });
    RecordWindow::saveRecord();
}

void FrmToDoList::afterNewRecord()
{
    // In the form view the entry date box fills in today's date as it takes the focus.
    if (m_formView)
        m_form->enterEntryDate();
    else
        m_grid->grid()->setFocus();
}

// Closing settles the entry as leaving it does: stored when it can be, else the user is asked
// whether to give it up.
bool FrmToDoList::settleChangesOnClose() { return settleByLeaveCheck(); }

void FrmToDoList::unloadWindow()
{
    // Each step's errors are logged without stopping the rest. The grid's layout is saved only
    // when the grid is the view shown.
    ignoringErrors(lcToDoList(), "let go of the entries", [this] { m_records->unload(); });
    WindowLayout::saveWindow(this);
    if (!m_formView)
        WindowLayout::saveGrid(m_grid->grid());
    ignoringErrors(lcToDoList(), "remember the view", [this] {
        // Read from the menu check, which switchView keeps equal to m_formView.
        Settings::setToDoListFormView(commands().item(QStringLiteral("mnuViewForm"))->isChecked());
    });
}

// Only an entry being browsed becomes one being edited: a new entry stays new, and an empty
// list has nothing to edit.
void FrmToDoList::noteFormChange(QWidget *box)
{
    // controlChanged keeps out changes the data control does not flag, such as its own filling of
    // the boxes.
    if (recordMode() == RecordMode::Browse && m_records->controlChanged(box))
        setMode(RecordMode::Edit);
}

void FrmToDoList::noteGridChange()
{
    DataGrid *grid = m_grid->grid();
    // Typing into the grid's add row starts a new entry once the cell is taken (below).
    if (recordMode() != RecordMode::Browse || grid->currentIndex().row() == grid->recordsetModel()->addRow())
        return;
    if (grid->dataChanged())
        setMode(RecordMode::Edit);
}

void FrmToDoList::noteArrival()
{
    // When the data control has moved onto a new record, for instance the grid's add row, the
    // window follows into Add mode unless it is already there.
    if (m_records->editMode() == EditMode::Add && recordMode() != RecordMode::Add)
        setMode(RecordMode::Add);
}

// ---- the window's own commands ------------------------------------------------------------

void FrmToDoList::refreshRecords()
{
    ignoringErrors(lcToDoList(), "refresh", [this] {
        // If the refresh fails, nothing else happens. An empty result shows the empty state;
        // otherwise the entries are re-enabled and sorted by follow-up date, ascending. The
        // commands are refreshed in every case.
        if (!m_records->refresh())
            return;
        if (recordsEmpty()) {
            showEmpty();
        } else {
            enableEntries(true);
            RecordEditing::sortRecords(*m_records, ToDoFields::kTable, ToDoFields::kFollowUpDate,
                                       QStringLiteral("ASC"));
        }
    });
    refreshCommands();
}

QString FrmToDoList::focusedField() const
{
    // Returns the grid's current column when focus is in the grid, otherwise the focused widget's
    // "tag" property. It is empty when nothing has focus or the widget has no tag, and quickSort
    // and find then beep and ask for a field.
    QWidget *focus = focusWidget();
    if (!focus)
        return {};
    DataGrid *grid = m_grid->grid();
    if (focus == grid || grid->isAncestorOf(focus))
        return m_grid->currentField();
    return focus->property("tag").toString();
}

void FrmToDoList::quickSort(bool ascending)
{
    ignoringErrors(lcToDoList(), "quick sort", [this, ascending] {
        const QString field = focusedField();
        if (field.isEmpty()) {
            Messages::beep();
            Messages::show(QStringLiteral("First select a valid field to sort on"), Msg::OkOnly | Msg::Information,
                           QStringLiteral("Sort"));
            return;
        }
        RecordEditing::sortRecords(*m_records, ToDoFields::kTable, field,
                                   ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    });
}

void FrmToDoList::find()
{
    ignoringErrors(lcToDoList(), "find", [this] {
        const QString field = focusedField();
        if (field.isEmpty()) {
            Messages::beep();
            Messages::show(QStringLiteral("First select a valid field to search"), Msg::OkOnly | Msg::Information,
                           QStringLiteral("Find"));
            return;
        }
        FrmFind::open(m_records->recordset(), m_records, field, this);
    });
}

// The to-do list prints as "Today's appointments reminder" of the printouts window.
void FrmToDoList::print(bool preview)
{
    ReportRunner::run(5, preview ? ReportRunner::Output::Preview : ReportRunner::Output::Printer);
}

void FrmToDoList::cut() { RecordEditing::cut(); }
void FrmToDoList::copy() { RecordEditing::copy(); }
// Paste is the only one of the three that is given the recordset.
void FrmToDoList::paste() { RecordEditing::paste(m_records->recordset()); }

} // namespace mv
