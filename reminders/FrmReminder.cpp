/*
 * Shows two reminder lists from the record sets held in ProgramState: to-dos, whose Completed tick
 * is the only editable cell, and special occasions, in two frames under today's date. The
 * constructor builds menus, toolbar and frames without touching the data base; loadLists then
 * binds the grids' data controls to the open record sets and restores the saved layout, either at
 * once or when a caller passes another Lists value and calls it later. A half-minute timer rebinds
 * the lists when the day changes, and ticks are written as they are made. Closing stores ticks,
 * deletes completed tasks, saves the layout, lets go of the record sets and emits closed; a load
 * failure sets kLoadFailedProperty, which loadLists and followTheDay check.
 */
#include "reminders/FrmReminder.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Launchers.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ReminderSets.h"
#include "core/Sound.h"
#include "core/WaitCursor.h"
#include "core/engine/Clock.h"
#include "core/engine/EngineError.h"
#include "resources/icons/Icons.h"
#include "ui/DialerWindow.h"
#include "ui/Help.h"
#include "ui/HostCommands.h"
#include "ui/ToolTips.h"
#include "ui/WindowCatalog.h"
#include "ui/WindowLayout.h"
#include "ui/WindowRoutines.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGrid.h"
#include "ui/records/CommandTable.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace mv {

namespace {

// Column indexes in the order setUpToDoGrid adds its columns, Description 0 through
// AdditionalNotes 6; reordering the addColumn calls without this enum would point the FollowUpDate
// cell text and format at the wrong columns.
enum ToDoColumn {
    Description,
    FollowUpDate,
    AppointmentTime,
    Completed,
    ContactPhoneNo,
    ContactPerson,
    AdditionalNotes
};
// Same rule for setUpOccasionGrid: DateToRemember is 1 and EmailAddress is 4, as used by loadLists
// and mailAddresses.
enum OccasionColumn { Name, DateToRemember, Occasion, HomePhone, EmailAddress, Notes };

// Date pattern for the two date columns: full month name, then the day without a leading zero.
const QString kMonthDay = QStringLiteral("MMMM d");

// Null and empty-string values count as blank; a value holding only spaces does not.
bool isBlank(const QVariant &value) { return value.isNull() || value.toString().isEmpty(); }

} // namespace

FrmReminder::FrmReminder(QWidget *parent, Lists lists) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmReminder"));
    // Closing does not delete the object, so closeEvent can be reached again; m_closed makes any
    // later close accept at once.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(Icons::get(QStringLiteral("CurrentReminders")));
    // Made before build, because addCommands, buildMenus and buildToolbar all read from this
    // table.
    m_commands = std::make_unique<CommandTable>(this);
    // The wait cursor covers building and, with LoadNow, reading the lists; it goes when the
    // constructor returns.
    WaitCursor busy;
    // A failed build already set kLoadFailedProperty, so a later loadLists call returns false at
    // once.
    if (build() && lists == Lists::LoadNow)
        loadLists();
}

FrmReminder::~FrmReminder() = default;

// ---- load ----------------------------------------------------------------------------------

// The window without its lists: nothing here reads the data base.
bool FrmReminder::build()
{
    // Any std::exception from these steps marks the window failed instead of leaving the
    // constructor.
    try {
        setWindowTitle(QStringLiteral("Reminder - ") + WindowRoutines::programTitle());
        Help::setTopic(this, HelpTopic::TodaysReminders);
        addCommands();
        buildMenus();
        buildToolbar();
        buildFrames();
        // Sets m_shownDay before the timer starts, so the first followTheDay sees no change of
        // day.
        showToday();
        // Checked twice a minute: a window left open overnight shows the new day soon after
        // midnight, whatever the clock did meanwhile (a suspend, a change of time zone).
        m_dayTimer = new QTimer(this);
        m_dayTimer->setObjectName(QStringLiteral("tmrNewDay"));
        // 30 000 ms, so a new day is noticed at most half a minute late.
        m_dayTimer->setInterval(30 * 1000);
        connect(m_dayTimer, &QTimer::timeout, this, &FrmReminder::followTheDay);
        m_dayTimer->start();
        return true;
    } catch (const std::exception &error) {
        reportLoadFailure(error);
        return false;
    }
}

bool FrmReminder::loadLists()
{
    // Nothing is bound in a window whose build or earlier load failed.
    if (property(WindowCatalog::kLoadFailedProperty).toBool())
        return false;
    WaitCursor busy;
    try {
        // Both lists are checked before either is bound, so a closed second list leaves neither
        // grid bound.
        ProgramState &state = ProgramState::instance();
        // A list its caller has closed already cannot be shown.
        for (const Recordset *list : {state.toDoReminders.get(), state.occasionReminders.get()})
            if (list && !list->isOpen())
                throw EngineError::standard(Err::ObjectInvalid);
        // A list that ProgramState does not hold is skipped, leaving that grid without rows rather
        // than failing.
        if (state.toDoReminders)
            m_toDoControl->setRecordset(state.toDoReminders.get());
        if (state.occasionReminders)
            m_occasionControl->setRecordset(state.occasionReminders.get());
        // Set after binding, together with the right-aligned caption for that column.
        m_occasionGrid->column(DateToRemember).setNumberFormat(kMonthDay);
        m_occasionGrid->column(DateToRemember).setCaptionAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } catch (const std::exception &error) {
        reportLoadFailure(error);
        return false;
    }

    // From here on failures only go to the log: the lists are shown. The sound starts once the
    // window is on the screen, so an audio system slow to wake never holds the reminders back.
    m_soundDue = !ReminderSets::bothEmpty();
    // A failure in these layout steps is kept from the caller, and loadLists still returns true.
    ignoringErrors(lcReminders(), "restore the reminder window's layout", [this] {
        // Default size first; restoreWindow may replace it with a saved one.
        resize(900, 620);
        WindowLayout::restoreWindow(this);
        for (DataGrid *grid : {m_toDoGrid, m_occasionGrid}) {
            WindowLayout::restoreGrid(grid);
            // A column still at the default width shows its whole caption.
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->columnWidth(c) == WindowLayout::kDefaultColumnWidth)
                    grid->setColumnWidth(c, qMax(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)));
        }
    });
    ignoringErrors(lcReminders(), "set the toolbar's tips", [this] { ToolTips::applySetting(m_toolbar); });
    return true;
}

void FrmReminder::showToday()
{
    // Stored so followTheDay can compare it with Clock::today() every half minute.
    m_shownDay = Clock::today();
    m_todaysDate->setText(QStringLiteral("Today's date: ") + QLocale().toString(m_shownDay, QLocale::LongFormat));
}

// A new day: the date, and the lists read again for it (today's reminders for the new today,
// a month's for the month it now is), the ticks made so far stored first.
void FrmReminder::followTheDay()
{
    // Nothing happens after the window closed, on the same day, or when the lists never loaded.
    if (m_closed || Clock::today() == m_shownDay || property(WindowCatalog::kLoadFailedProperty).toBool())
        return;
    showToday();
    ignoringErrors(lcReminders(), "read the reminders of the new day", [this] {
        // Pending ticks are written before the controls close, else they would be lost;
        // cancelUpdate then drops any edit still open.
        storeTicks();
        m_toDoGrid->cancelUpdate();
        m_toDoControl->close();
        m_occasionControl->close();
        ProgramState &state = ProgramState::instance();
        // After ReminderSets::open with the stored period, the controls are bound to whatever
        // record sets ProgramState then holds.
        ReminderSets::open(state.reminderPeriod);
        m_toDoControl->setRecordset(state.toDoReminders.get());
        m_occasionControl->setRecordset(state.occasionReminders.get());
    });
}

void FrmReminder::reportLoadFailure(const std::exception &error)
{
    // A window that could not show its lists is never shown; its caller closes the record sets.
    setProperty(WindowCatalog::kLoadFailedProperty, true);
    const ErrorReport::Failure failure = ErrorReport::describe(error);
    // While preloading, or when the failure number is ResumeWithoutError, the failure only goes to
    // the log; otherwise the user gets a beep and a message box.
    if (ProgramState::instance().preloading || failure.number == ErrorReport::ResumeWithoutError) {
        logIgnored(lcReminders(), "load the reminder window", error);
        return;
    }
    Messages::beep();
    ErrorReport::show(failure.number, failure.description, QStringLiteral("Reminder List Load Error"));
}

void FrmReminder::addCommands()
{
    // Each entry pairs a handler with its toolbar place, menu name and optional pop-up name;
    // buildMenus and buildToolbar then pick entries by those names and indexes.
    CommandTable &table = *m_commands;
    const auto exitProgram = [] { HostCommands::exitProgram(); };
    const auto about = [this] { HostCommands::showAbout(this); };
    const auto preview = [this] { print(ReportRunner::Output::Preview); };
    const auto print = [this] { this->print(ReportRunner::Output::Printer); };
    // An empty shortcut, filling that field for entries that go on to name a pop-up item or icon.
    const QKeySequence none;
    // clang-format off
    // key, handler, enabling rule, tool index, tool tip,
    // menu item, its caption, shortcut, pop-up item, its caption (, icon when not the key's)
    table.add({"Preview", preview, nullptr, 0, QStringLiteral("Print Preview"),
               "mnuPrintPreview", QStringLiteral("Print Pre&view")});
    // The only command with a keyboard shortcut: Ctrl+P.
    table.add({"Print", print, nullptr, 1, QStringLiteral("Print"),
               "mnuFilePrint", QStringLiteral("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P)});
    table.add({"SendMail", [this] { sendMail(); }, nullptr, 2, QStringLiteral("Send Mail"),
               "mnuFileSendMail", QStringLiteral("Send &mail..."), none, "PopUp_SendMail", QStringLiteral("Send &mail...")});
    table.add({"CallUp", [this] { dial(); }, nullptr, 3, QStringLiteral("Dial"),
               "mnuFileCallUp", QStringLiteral("&Dial..."), none, "PopUp_Dial", QStringLiteral("&Dial...")});
    table.add({"SendGreeting", [this] { sendGreeting(); }, nullptr, 4, QStringLiteral("Send free greeting via Internet"),
               "mnuSendGreeting", QStringLiteral("Send greeting..."), none, "PopUp_SendGreeting",
               QStringLiteral("Send greeting...")});
    table.add({"Close", [this] { close(); }, nullptr, 5, QStringLiteral("Close"),
               "mnuFileClose", QStringLiteral("&Close")});
    table.add({"Help", [this] { Help::contextHelp(this); }, nullptr, 6, QStringLiteral("Help")});
    // Tool index -1 keeps these commands off the toolbar; the last field names the icon, which
    // differs from the key only for HelpContents.
    table.add({"Exit", exitProgram, nullptr, -1, {}, "mnuFileExit", QStringLiteral("E&xit"), none, nullptr, {}, ""});
    table.add({"HelpContents", [this] { Help::contents(this); }, nullptr, -1, {},
               "mnuHelpContents", QStringLiteral("&Contents"), none, nullptr, {}, "Help"});
    table.add({"HelpSearch", [this] { Help::search(this); }, nullptr, -1, {},
               "mnuHelpSearch", QStringLiteral("&Search for Help On..."), none, nullptr, {}, ""});
    table.add({"TechnicalSupport", [this] { Help::technicalSupport(this); }, nullptr, -1, {},
               "mnuHelpTechSup", QStringLiteral("&Technical Support..."), none, nullptr, {}, ""});
    table.add({"About", about, nullptr, -1, {}, "mnuHelpAbout",
               QStringLiteral("About ") + WindowRoutines::programTitle() + QStringLiteral("..."), none, nullptr, {}, ""});
    // clang-format on
}

void FrmReminder::buildMenus()
{
    // The menu and its action get the same object name, so a lookup by name finds either.
    auto menu = [this](const char *name, const QString &title) {
        QMenu *m = menuBar()->addMenu(title);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    m_commands->fillMenu(menu("mnuFile", QStringLiteral("&File")),
                         {"mnuPrintPreview", "mnuFilePrint", "", "mnuFileSendMail", "mnuFileCallUp", "mnuSendGreeting",
                          "", "mnuFileClose", "mnuFileExit"});
    m_commands->fillMenu(menu("mnuHelp", QStringLiteral("&Help")),
                         {"mnuHelpContents", "mnuHelpSearch", "mnuHelpTechSup", "", "mnuHelpAbout"});
    // Shared by the event filter and the grids' mouseUp handler, which both open it at the
    // pointer.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("FormPopupMenu"));
    m_commands->fillMenu(m_popup, {"PopUp_SendMail", "PopUp_Dial", "PopUp_SendGreeting"});
}

void FrmReminder::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Reminder"));
    m_toolbar->setObjectName(QStringLiteral("tbReminder"));
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(24, 24));
    m_commands->fillToolbar(m_toolbar, {2, 5});
}

void FrmReminder::buildFrames()
{
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("ReminderArea"));
    m_todaysDate = new QLabel(m_central);
    m_todaysDate->setObjectName(QStringLiteral("lblTodaysDate"));
    QFont bold = m_todaysDate->font();
    bold.setBold(true);
    m_todaysDate->setFont(bold);

    m_toDoFrame = new QGroupBox(QStringLiteral("Appointments/To Do List"), m_central);
    m_toDoFrame->setObjectName(QStringLiteral("FrameToDoList"));
    m_occasionFrame = new QGroupBox(QStringLiteral("Special Occasion/Events Reminder"), m_central);
    m_occasionFrame->setObjectName(QStringLiteral("FrameSpecialOccasionReminder"));

    // The data controls belong to the window, not the frames; each names the query it reads, and
    // the occasion list is a snapshot.
    m_toDoControl = new DataControl(this);
    m_toDoControl->setObjectName(QStringLiteral("dctlToDoListReminder"));
    m_toDoControl->setRecordSource(QStringLiteral("QryToDoListCurrMonth"));
    m_occasionControl = new DataControl(this);
    m_occasionControl->setObjectName(QStringLiteral("dctlOccasionReminder"));
    m_occasionControl->setRecordSource(QStringLiteral("QrySpecOccCurrMonth"));
    m_occasionControl->setRecordsetType(RecordsetType::Snapshot);

    m_toDoGrid = new DataGrid(m_toDoFrame);
    m_toDoGrid->setObjectName(QStringLiteral("SSGridToDoListReminder"));
    m_occasionGrid = new DataGrid(m_occasionFrame);
    m_occasionGrid->setObjectName(QStringLiteral("SSGridOccasionReminder"));
    // Columns and data controls are set before the event filters and signal connections below.
    setUpToDoGrid();
    setUpOccasionGrid();

    // The pop-up menu answers the right button over the window, either frame and either grid.
    for (QWidget *w : {static_cast<QWidget *>(m_central), static_cast<QWidget *>(m_toDoFrame),
                       static_cast<QWidget *>(m_occasionFrame)})
        w->installEventFilter(this);
    for (DataGrid *grid : {m_toDoGrid, m_occasionGrid})
        connect(grid, &DataGrid::mouseUp, this, [this, grid](int button, int, int x, int y) {
            // Button 2 from the grid's mouseUp opens the pop-up; its x and y are taken relative to
            // the viewport and mapped to the screen.
            if (button == 2)
                m_popup->popup(grid->viewport()->mapToGlobal(QPoint(x, y)));
        });
    setCentralWidget(m_central);
}

void FrmReminder::setUpToDoGrid()
{
    DataGrid *grid = m_toDoGrid;
    grid->addColumn(QStringLiteral("Description"), QStringLiteral("Description"));
    grid->addColumn(QStringLiteral("Appointment / FollowUp Date"), QStringLiteral("FollowUpDate"));
    grid->addColumn(QStringLiteral("Appointment Time"), QStringLiteral("AppointmentTime"));
    grid->addColumn(QStringLiteral("Task Completed?"), QStringLiteral("Completed"));
    grid->addColumn(QStringLiteral("Contact Phone #"), QStringLiteral("ContactPhoneNo"));
    grid->addColumn(QStringLiteral("Contact Person"), QStringLiteral("ContactPerson"));
    grid->addColumn(QStringLiteral("Additional Notes"), QStringLiteral("AdditionalNotes"));
    grid->column(FollowUpDate).setNumberFormat(kMonthDay);
    // A follow-up cell's text comes from its own text, its date value and that row's Completed
    // value, read through the captured model.
    grid->recordsetModel()->setCellText(FollowUpDate, [model = grid->recordsetModel()](int row, const QString &text) {
        return ReminderSets::followUpText(text, model->cellValue(row, FollowUpDate), model->cellValue(row, Completed));
    });
    // No new rows; updates stay allowed so a tick can be written back.
    grid->setAllowAddNew(false);
    grid->setAllowUpdate(true);
    // Only the tick is the user's to change; the rest is edited in the to-do list.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setDataControl(m_toDoControl);
    // A tick is written at once, so that another program (and the purge) sees it.
    connect(grid, &DataGrid::change, this, [this] { QTimer::singleShot(0, this, [this] { storeTicks(); }); });
    // Write failures reach the user under the title "Update Error".
    connect(grid, &DataGrid::writeFailed, this, [](int number, const QString &description) {
        ErrorReport::show(number, description, QStringLiteral("Update Error"));
    });
}

void FrmReminder::setUpOccasionGrid()
{
    DataGrid *grid = m_occasionGrid;
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Name"));
    grid->addColumn(QStringLiteral("Date to remember"), QStringLiteral("Date to remember"));
    grid->addColumn(QStringLiteral("Occasion"), QStringLiteral("Occasion"));
    grid->addColumn(QStringLiteral("Home Phone"), QStringLiteral("HomePhone"));
    grid->addColumn(QStringLiteral("E-mail Address"), QStringLiteral("EmailAddress"));
    grid->addColumn(QStringLiteral("Notes / Plans"), QStringLiteral("Notes"));
    grid->setAllowAddNew(false);
    // The occasion list is read-only: no updates and no new rows.
    grid->setAllowUpdate(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setDataControl(m_occasionControl);
}

// Each frame takes 95% of the window's inner width and each grid 95% of its frame's, centred;
// the two frames share the height below today's date.
void FrmReminder::placeFrames()
{
    // Example: an 800×600 area with a 20-pixel label puts the label at (20, 8), 760 wide; top is
    // 36, each frame 760×274 at y 36 and 318; each grid 722 wide at x 19.
    const int width = m_central->width();
    const int height = m_central->height();
    const int gap = 8;
    const int labelHeight = m_todaysDate->sizeHint().height();
    m_todaysDate->setGeometry(int(width * 0.025), gap, int(width * 0.95), labelHeight);
    const int frameWidth = int(width * 0.95);
    const int top = gap + labelHeight + gap;
    // The 80-pixel floor keeps the frames usable in a very small window, even if they then reach
    // past its bottom.
    const int frameHeight = qMax(80, (height - top - 2 * gap) / 2);
    m_toDoFrame->setGeometry((width - frameWidth) / 2, top, frameWidth, frameHeight);
    m_occasionFrame->setGeometry((width - frameWidth) / 2, top + frameHeight + gap, frameWidth, frameHeight);
    for (QGroupBox *frame : {m_toDoFrame, m_occasionFrame}) {
        auto *grid = frame == m_toDoFrame ? m_toDoGrid : m_occasionGrid;
        const int gridWidth = int(frameWidth * 0.95);
        // The font height plus 6 leaves room for the frame's caption above the grid.
        const int captionHeight = frame->fontMetrics().height() + 6;
        grid->setGeometry((frameWidth - gridWidth) / 2, captionHeight, gridWidth,
                          qMax(20, frameHeight - captionHeight - gap));
    }
}

bool FrmReminder::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the central area and both frames: a resize of the central area places the
    // frames again, and a right-button release over any of them opens the pop-up and is consumed.
    if (watched == m_central && event->type() == QEvent::Resize) {
        ignoringErrors(lcReminders(), "place the reminder frames", [this] { placeFrames(); });
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            m_popup->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- commands ------------------------------------------------------------------------------

DataGrid *FrmReminder::focusedGrid() const
{
    // The focus may sit on the grid or on a child of it, such as an editor; with focus elsewhere
    // the result is null.
    const QWidget *focus = focusWidget();
    for (DataGrid *grid : {m_toDoGrid, m_occasionGrid})
        if (focus && (focus == grid || grid->isAncestorOf(focus)))
            return grid;
    return nullptr;
}

// An unknown key does nothing.
void FrmReminder::runToolbarKey(const QString &key)
{
    // Each tool's handler keeps its own failures; the toolbar adds none of its own.
    if (QAction *action = m_commands->action(key))
        action->trigger();
}

void FrmReminder::print(ReportRunner::Output output)
{
    DataGrid *grid = focusedGrid();
    // With no grid focused there is nothing to print, so the user only hears a beep.
    if (!grid) {
        Messages::beep();
        return;
    }
    const ProgramState &state = ProgramState::instance();
    // Which report runs depends on the focused grid: the to-do option for the to-do grid, the
    // occasion option otherwise.
    const int option = grid == m_toDoGrid ? state.toDoReportOption : state.occasionReportOption;
    ReportRunner::run(option, output);
}

QStringList FrmReminder::mailAddresses() const
{
    QStringList addresses;
    // Every row of the occasion grid is read by bookmark; blank addresses are skipped, duplicates
    // are kept.
    for (int row = 0; row < m_occasionGrid->rowCount(); ++row) {
        const QVariant address = m_occasionGrid->cellValue(m_occasionGrid->rowBookmark(row), EmailAddress);
        if (!isBlank(address))
            addresses << address.toString();
    }
    return addresses;
}

void FrmReminder::sendMail()
{
    ignoringErrors(lcReminders(), "send mail to the listed people", [this] { Launchers::sendMailTo(mailAddresses()); });
}

QStringList FrmReminder::dialerEntries(const DataGrid *source) const
{
    QStringList entries;
    // No data control, no record set or a closed one gives an empty list.
    const Recordset *rows = source->dataControl() ? source->dataControl()->recordset() : nullptr;
    if (!rows || !rows->isOpen())
        return entries;
    const bool occasions = source == m_occasionGrid;
    // The two lists name their person and phone fields differently.
    const int nameField = rows->fieldIndex(occasions ? QStringLiteral("Name") : QStringLiteral("ContactPerson"));
    const int phoneField = rows->fieldIndex(occasions ? QStringLiteral("HomePhone") : QStringLiteral("ContactPhoneNo"));
    // A list lacking either field gives an empty list.
    if (nameField < 0 || phoneField < 0)
        return entries;
    // Read by bookmark: the list's current row is never moved.
    for (const Bookmark bookmark : rows->bookmarks()) {
        const QVector<QVariant> row = rows->rowAt(bookmark);
        // Rows without a phone are skipped; each entry is the name, a tab, then the phone.
        if (!isBlank(row.value(phoneField)))
            entries << row.value(nameField).toString() + QLatin1Char('\t') + row.value(phoneField).toString();
    }
    return entries;
}

void FrmReminder::dial()
{
    ignoringErrors(lcReminders(), "fill the dialer", [this] {
        const DataGrid *grid = focusedGrid();
        QStringList entries;
        {
            WaitCursor busy;
            // Without a focused grid the occasion list is used; the wait cursor ends before the
            // dialer opens.
            entries = dialerEntries(grid ? grid : m_occasionGrid);
        }
        // A program without the dialer dials nothing.
        Dialer::open(entries);
    });
}

void FrmReminder::sendGreeting()
{
    ignoringErrors(lcReminders(), "open the greetings", [] {
        // Nothing happens if the catalog has no greeting window or it is not a dialog; otherwise
        // it runs modally and is unloaded after.
        if (!WindowCatalog::has(QStringLiteral("frmSendGreeting")))
            return;
        auto *dialog = qobject_cast<QDialog *>(WindowCatalog::load(QStringLiteral("frmSendGreeting")));
        if (!dialog)
            return;
        dialog->exec();
        WindowCatalog::unload(dialog);
    });
}

// ---- close ---------------------------------------------------------------------------------

void FrmReminder::storeTicks()
{
    ignoringErrors(lcReminders(), "store a task's tick", [this] {
        // A write happens only when the to-do grid holds an unsaved change; a failure goes to the
        // log.
        if (m_toDoGrid->dataChanged())
            m_toDoGrid->updateRow();
    });
}

void FrmReminder::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // std::exchange clears the flag, so only the first paint after a load plays the sound; the
    // zero timer lets the paint finish first.
    if (!std::exchange(m_soundDue, false))
        return;
    QTimer::singleShot(0, this, [] {
        ignoringErrors(lcReminders(), "play the reminder sound",
                       [] { Sound::play(Sound::reminder(), Sound::AsyncFlags); });
    });
}

void FrmReminder::closeEvent(QCloseEvent *event)
{
    // A second close, possible since the window is not deleted on close, skips the whole closing
    // work.
    if (m_closed) {
        event->accept();
        return;
    }
    // Set first, so the day timer leaves the lists alone during and after closing.
    m_closed = true;
    {
        WaitCursor busy;
        // Stored before the DELETE so that a tick made just now is removed too.
        storeTicks();
        // Every task ticked as completed, here or in an earlier list, leaves the to-do table.
        ignoringErrors(lcReminders(), "delete the completed tasks", [] {
            Connection &connection = Connection::instance();
            // Without an open connection the deletion is skipped and only logged.
            if (!connection.isOpen())
                throw EngineError::standard(Err::ObjectInvalid);
            connection.database()->execute(QStringLiteral("DELETE FROM TblToDoList WHERE [Completed] = True"),
                                           FailOnError);
        });
        ignoringErrors(lcReminders(), "save the reminder window's layout", [this] {
            WindowLayout::saveWindow(this);
            WindowLayout::saveGrid(m_toDoGrid);
            WindowLayout::saveGrid(m_occasionGrid);
        });
        // The grids let go of the record sets before they are closed.
        ignoringErrors(lcReminders(), "let go of the reminder lists", [this] {
            // Any open edit is dropped and both controls closed before ReminderSets::close below.
            m_toDoGrid->cancelUpdate();
            m_toDoControl->close();
            m_occasionControl->close();
        });
    }
    // Runs even when the steps above failed, since those failures were only logged.
    ReminderSets::close();
    event->accept();
    // Emitted last, once the record sets are closed; mvOpenReminderWindow unloads the windows and
    // closes the data base on this signal.
    Q_EMIT closed();
}

} // namespace mv
