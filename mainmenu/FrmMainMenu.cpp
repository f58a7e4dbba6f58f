/*
 * Serves as the program's main window: a menu bar, a toolbar and a column of numbered option
 * buttons with captions, all of which funnel into runOption by index (0 to 9) or into
 * runToolbarKey by key. Windows are opened by name through WindowCatalog, as modeless windows or
 * as dialogs run with exec and unloaded afterwards. Flags on ProgramState are shared with those
 * windows: editorShown and viewShown are set as windows open, and closingAll and closeRefused
 * coordinate mass closing. The SyncCommand is stopped before the database is closed, both for
 * Utilities and at shutdown, and closeEvent runs endProgram until it succeeds once.
 */
#include "mainmenu/FrmMainMenu.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/Sound.h"
#include "core/WaitCursor.h"
#include "mainmenu/ClickableLabel.h"
#include "mainmenu/ReminderOptions.h"
#include "mainmenu/SyncCommand.h"
#include "resources/icons/Icons.h"
#include "ui/CommonDialogs.h"
#include "ui/FrmTipWizard.h"
#include "ui/Help.h"
#include "ui/HostCommands.h"
#include "ui/Printer.h"
#include "ui/ToolTips.h"
#include "ui/WindowCatalog.h"
#include "ui/WindowLayout.h"
#include "ui/WindowRoutines.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

namespace mv {

namespace {

// Shown by the tip wizard when the names or address book window opens, unless ProgramState's hint
// is set.
const QString kTip =
    QStringLiteral("To add a new entry; Click the New Entry button on the toolbar or Select New from the "
                   "Records Menu");

// The key names the action's icon and object name, and is the string runToolbarKey dispatches on;
// text is the caption under the icon and tip is its tooltip.
struct Tool {
    const char *key;
    const char *text;
    const char *tip;
};

// The toolbar's tools in order, with their keys; a separator stands before "Help".
const Tool kTools[] = {
    {"NamesAddresses", "Names", "Enter or view names and addresses"},
    {"AddressBook", "Address Book", "Open the address book"},
    {"ToDoList", "To Do", "Appointments and to-do list"},
    {"CurrentReminders", "Today", "Today's reminders"},
    {"CurrMonReminder", "This Month", "Reminders for the current month"},
    {"NextMonReminder", "Next Month", "Reminders for next month"},
    {"Printouts", "Printouts", "Print address lists, labels and reminders"},
    {"Utilities", "Utilities", "Back up, restore, compact or repair the data base"},
    {"Options", "Options", "View and change the options"},
    {"Synchronize", "Sync", "Synchronize the address book with the server"},
    {"Help", "Help", "Help on the main menu"},
    {"Exit", "Exit", "Exit Memvora"},
};

// Indexed by option number, in the same order as optionCaption and the cases of runOption, so
// entry i is the icon of the button that runs option i.
const char *kOptionIcons[FrmMainMenu::kOptionCount] = {
    "NamesAddresses",  "AddressBook", "ToDoList",  "CurrentReminders", "CurrMonReminder",
    "NextMonReminder", "Printouts",   "Utilities", "Options",          "Exit"};

} // namespace

// The index must lie in 0 to kOptionCount - 1, since it indexes the array directly.
QString FrmMainMenu::optionCaption(int index)
{
    // The doubled ampersand is the caption's stored form; buildOptions turns it back into one
    // ampersand before showing it in a plain-text label.
    static const char *captions[kOptionCount] = {"Enter/View names && addresses",
                                                 "Address Book",
                                                 "Appointments/To Do List",
                                                 "Today's Reminders",
                                                 "Current Month Reminders",
                                                 "Next Month Reminders",
                                                 "Printouts",
                                                 "Utilities",
                                                 "View options",
                                                 "Exit"};
    return QString::fromLatin1(captions[index]);
}

FrmMainMenu::FrmMainMenu(QWidget *parent) : QMainWindow(parent)
{
    // Held for the whole of the window's construction.
    WaitCursor wait;
    setObjectName(QStringLiteral("FrmMainMenu"));
    setWindowTitle(WindowRoutines::programTitle());
    setWindowIcon(Icons::get(QStringLiteral("Memvora")));
    // Help topic 1000 belongs to the main menu window itself.
    Help::setTopic(this, 1000);
    try {
        // The sync command is created first because menu items, toolbar tools and the options case
        // of runOption all call through m_sync.
        m_sync = new SyncCommand(this, statusBar());
        m_sync->setObjectName(QStringLiteral("SyncCommand"));
        buildMenus();
        buildToolbar();
        buildOptions();
        // Wide enough for every tool in sight.
        resize(std::max(720, m_toolbar->sizeHint().width()), 520);
        // Placed after the default size is set, so that whatever the restored layout sets is not
        // then overwritten by it; it also relies on buildToolbar having created m_toolbar.
        WindowLayout::restoreWindow(this);
        ToolTips::applySetting(m_toolbar);
    } catch (const std::exception &error) {
        // A construction failure is reported rather than thrown, so the window still exists;
        // out-of-memory failures get their own message with help topic 1063.
        if (ErrorReport::isOutOfMemory(ErrorReport::describe(error).number))
            Messages::show(ErrorReport::outOfMemoryLoading(), Msg::OkOnly | Msg::Exclamation, QStringLiteral("Memvora"),
                           1063);
        else
            ErrorReport::show(error, QStringLiteral("Main Menu load error"));
    }
}

void FrmMainMenu::buildMenus()
{
    // Creates a named action on the menu and connects its trigger to the handler; the action is
    // returned but no caller keeps it.
    auto item = [this](QMenu *menu, const char *name, const QString &caption, auto handler) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // The items that open no option report their own failures; nothing leaves a handler.
    auto reporting = [](const QString &title, auto handler) {
        // The title and handler are captured by value, so the wrapper still holds them after
        // buildMenus returns and locals such as helpError are gone.
        return [title, handler] {
            try {
                handler();
            } catch (const std::exception &error) {
                ErrorReport::show(error, title);
            }
        };
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    // Import and export are windows of their own, opened by name through the catalog.
    item(file, "mnuFileImport", QStringLiteral("&Import..."),
         reporting(QStringLiteral("Import - Memvora"), [this] { showModal(QStringLiteral("FrmImport")); }));
    item(file, "mnuFileExport", QStringLiteral("&Export..."),
         reporting(QStringLiteral("Export - Memvora"), [this] { showModal(QStringLiteral("FrmExport")); }));
    file->addSeparator();
    // Not wrapped in reporting, because synchronize and printerSetup catch and report their own
    // exceptions.
    item(file, "mnuFileSynchronize", QStringLiteral("S&ynchronize"), [this] { synchronize(); });
    file->addSeparator();
    item(file, "mnuFilePrinterSetup", QStringLiteral("Printer set&up..."), [this] { printerSetup(); });
    file->addSeparator();
    // close() goes through closeEvent, and so through endProgram's check that every window agrees
    // to close.
    item(file, "mnuFileExit", QStringLiteral("E&xit"), [this] { close(); });

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    // The View items use the same option indices (0 to 5) as the buttons and captions.
    item(view, "mnuViewNamesandAddresses", QStringLiteral("&Names and Addresses"), [this] { runOption(0); });
    item(view, "mnuViewAddressBook", QStringLiteral("&Address Book"), [this] { runOption(1); });
    item(view, "mnuViewToDoList", QStringLiteral("Appointments/To Do &List"), [this] { runOption(2); });
    view->addSeparator();
    item(view, "mnuViewCurrentReminders", QStringLiteral("Today's &reminders"), [this] { runOption(3); });
    item(view, "mnuViewCurrentMonthReminders", QStringLiteral("Current &month reminders"), [this] { runOption(4); });
    item(view, "mnuViewNextMonthReminders", QStringLiteral("Next month reminders"), [this] { runOption(5); });

    QMenu *tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    // Printouts, Utilities and Options are options 6, 7 and 8.
    item(tools, "mnuToolsPrintouts", QStringLiteral("&Printouts"), [this] { runOption(6); });
    item(tools, "mnuToolsUtilities", QStringLiteral("&Utilities"), [this] { runOption(7); });
    item(tools, "mnuToolsOptions", QStringLiteral("&Options..."), [this] { runOption(8); });

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    const QString helpError = QStringLiteral("Help error");
    item(help, "mnuHelpContents", QStringLiteral("&Contents"), reporting(helpError, [this] { Help::contents(this); }));
    item(help, "mnuHelpSearch", QStringLiteral("&Search for Help On..."),
         reporting(helpError, [this] { Help::search(this); }));
    item(help, "mnuHelpTechSup", QStringLiteral("&Technical Support..."),
         reporting(helpError, [this] { Help::technicalSupport(this); }));
    help->addSeparator();
    // The About caption is built from the program title, for example "About " + title + "...".
    item(help, "mnuHelpAbout", QStringLiteral("About ") + WindowRoutines::programTitle() + QStringLiteral("..."),
         reporting(QStringLiteral("About error"), [this] { HostCommands::showAbout(this); }));
}

void FrmMainMenu::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Main menu"));
    m_toolbar->setObjectName(QStringLiteral("TbMainMenu"));
    // The toolbar is fixed in place and shows text under 28-pixel icons.
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(28, 28));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const Tool &tool : kTools) {
        const QString key = QLatin1String(tool.key);
        // Help is the only tool preceded by a separator, which sets it apart from the option tools
        // before it.
        if (key == QLatin1String("Help"))
            m_toolbar->addSeparator();
        QAction *action = m_toolbar->addAction(Icons::get(key), QLatin1String(tool.text));
        action->setObjectName(key);
        action->setToolTip(QLatin1String(tool.tip));
        // The key is captured by value, and runToolbarKey maps it to an option or a command each
        // time the tool is triggered.
        connect(action, &QAction::triggered, this, [this, key] { runToolbarKey(key); });
    }
}

void FrmMainMenu::buildOptions()
{
    auto *central = new QWidget(this);
    m_picture = new QLabel(central);
    m_picture->setObjectName(QStringLiteral("ImgMainMenu"));
    m_picture->setPixmap(Icons::picture(QStringLiteral("MainMenu"), QSize(180, 250)));
    m_picture->setAlignment(Qt::AlignCenter);

    m_frameOptions = new QGroupBox(QStringLiteral("Select from the following options"), central);
    m_frameOptions->setObjectName(QStringLiteral("FrameOptions"));
    auto *grid = new QGridLayout(m_frameOptions);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    // Each option fills one grid row, with its button in column 0 and its caption in column 1.
    for (int i = 0; i < kOptionCount; ++i) {
        auto *button = new QPushButton(Icons::get(QLatin1String(kOptionIcons[i])), QString(), m_frameOptions);
        // Object names run cmdOpt_0 to cmdOpt_9 and lblOpt_0 to lblOpt_9, following the option
        // index.
        button->setObjectName(QStringLiteral("cmdOpt_%1").arg(i));
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(40, 34);
        // The caption shows with one ampersand where "&&" stands.
        QString caption = optionCaption(i);
        // replace changes the caption in place, so "Enter/View names && addresses" becomes
        // "Enter/View names & addresses".
        auto *label = new ClickableLabel(caption.replace(QLatin1String("&&"), QLatin1String("&")), m_frameOptions);
        label->setObjectName(QStringLiteral("lblOpt_%1").arg(i));
        // As plain text, the ampersand shows literally instead of being read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setCursor(Qt::PointingHandCursor);
        // The button shows only an icon, so it takes the caption's text as its accessible name.
        button->setAccessibleName(label->text());
        // The button and its label both run the same option index.
        connect(button, &QPushButton::clicked, this, [this, i] { runOption(i); });
        connect(label, &ClickableLabel::clicked, this, [this, i] { runOption(i); });
        grid->addWidget(button, i, 0);
        grid->addWidget(label, i, 1);
        // Buttons are appended in index order, so optionButton(i) returns the button of option i.
        m_optionButtons << button;
    }
    // Picture and options sit in the middle of the window, never under the toolbar.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_picture, 0, Qt::AlignVCenter);
    row->addSpacing(24);
    row->addWidget(m_frameOptions, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto *outer = new QVBoxLayout(central);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    setCentralWidget(central);
}

// QList::value returns a null pointer for an index outside the list instead of failing.
QPushButton *FrmMainMenu::optionButton(int index) const { return m_optionButtons.value(index); }

void FrmMainMenu::runToolbarKey(const QString &key)
{
    try {
        static const QStringList optionKeys = {
            QStringLiteral("NamesAddresses"),   QStringLiteral("AddressBook"),     QStringLiteral("ToDoList"),
            QStringLiteral("CurrentReminders"), QStringLiteral("CurrMonReminder"), QStringLiteral("NextMonReminder"),
            QStringLiteral("Printouts"),        QStringLiteral("Utilities"),       QStringLiteral("Options")};
        // The first nine keys sit at the index of their option, so "CurrMonReminder" at position 4
        // runs option 4; Exit is sent to option 9, and an unknown key does nothing.
        if (const qsizetype index = optionKeys.indexOf(key); index >= 0)
            runOption(int(index));
        else if (key == QLatin1String("Synchronize"))
            synchronize();
        else if (key == QLatin1String("Help"))
            Help::contextHelp(this);
        else if (key == QLatin1String("Exit"))
            runOption(9);
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Toolbar Error"));
    }
}

void FrmMainMenu::runOption(int index)
{
    try {
        switch (index) {
        case 0:
            // Each address window has its own shown flag, tip topic and the object name of the
            // field that takes focus.
            showAddressWindow(QStringLiteral("FrmNameAddress"), &ProgramState::instance().editorShown, 1002,
                              QStringLiteral("CmbPrefix"));
            break;
        case 1:
            showAddressWindow(QStringLiteral("FrmAddressBook"), &ProgramState::instance().viewShown, 1003,
                              QStringLiteral("txtFields_0"));
            break;
        case 2: showToDoList(); break;
        // The three reminder options differ only in the period passed.
        case 3: ReminderOptions::open(ReminderOptions::Period::Today); break;
        case 4: ReminderOptions::open(ReminderOptions::Period::CurrentMonth); break;
        case 5: ReminderOptions::open(ReminderOptions::Period::NextMonth); break;
        case 6: showModeless(QStringLiteral("FrmPrintouts")); break;
        case 7: openUtilities(); break;
        case 8:
            // showModal returns at once when FrmOptions is not registered, so the sync is
            // rescheduled whether or not the dialog ran.
            showModal(QStringLiteral("FrmOptions"));
            m_sync->schedule(false);
            break;
        // Like the Exit menu item, this goes through closeEvent.
        case 9: close(); break;
        default: break;
        }
    } catch (const std::exception &error) {
        // Every failure of an option goes to reportOptionFailure with the option index, so the
        // report can use that option's title.
        reportOptionFailure(index, error);
    }
}

void FrmMainMenu::reportOptionFailure(int index, const std::exception &error)
{
    // Out-of-memory is checked first, for every option, and takes precedence over the option's own
    // title.
    if (ErrorReport::isOutOfMemory(ErrorReport::describe(error).number)) {
        Messages::show(ErrorReport::outOfMemoryOpeningWindow(), Msg::OkOnly | Msg::Critical, QStringLiteral("Memvora"));
        return;
    }
    switch (index) {
    case 3: ErrorReport::show(error, ReminderOptions::info(ReminderOptions::Period::Today).errorTitle); break;
    case 4: ErrorReport::show(error, ReminderOptions::info(ReminderOptions::Period::CurrentMonth).errorTitle); break;
    case 5: ErrorReport::show(error, ReminderOptions::info(ReminderOptions::Period::NextMonth).errorTitle); break;
    case 7: ErrorReport::show(error, QStringLiteral("Utilities load error")); break;
    default:
        // The other options leave their windows' failures unsaid, but not unrecorded.
        logIgnored(lcMainMenu(), "Opening a window from the main menu", error);
        break;
    }
}

// When the catalog yields no window nothing changes; otherwise the window is shown and brought
// forward before the flag, tip and focus steps, and focus is given only when a child with that
// name exists.
void FrmMainMenu::showAddressWindow(const QString &name, bool *shownFlag, int tipTopic, const QString &focusName)
{
    QWidget *window = WindowCatalog::load(name);
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
    *shownFlag = true;
    if (!ProgramState::instance().hint)
        frmTipWizard::showTip(kTip, tipTopic, window);
    if (QWidget *focus = window->findChild<QWidget *>(focusName))
        focus->setFocus();
}

// The first field is focused only when the window's form-view action exists and is checked.
void FrmMainMenu::showToDoList()
{
    QWidget *window = WindowCatalog::load(QStringLiteral("FrmToDoList"));
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
    auto *formView = window->findChild<QAction *>(QStringLiteral("mnuViewForm"));
    if (formView && formView->isChecked())
        if (QWidget *first = window->findChild<QWidget *>(QStringLiteral("TxtFields_0")))
            first->setFocus();
}

void FrmMainMenu::showModeless(const QString &name)
{
    if (QWidget *window = WindowCatalog::load(name)) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

// exec blocks until the dialog closes, and only then is it unloaded from the catalog.
void FrmMainMenu::showModal(const QString &name)
{
    if (!WindowCatalog::has(name))
        return;
    QWidget *window = WindowCatalog::load(name);
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->exec();
        WindowCatalog::unload(dialog);
    }
}

void FrmMainMenu::openUtilities()
{
    // The maintenance window arrives with its own part of Memvora; until a program registers
    // it, the option does nothing.
    if (!WindowCatalog::has(QStringLiteral("FrmUtilities")))
        return;
    ProgramState &state = ProgramState::instance();
    // The loaded windows other than this one; when there are none, Utilities opens without asking.
    const QList<QWidget *> others = WindowCatalog::loadedWindows(this);
    if (!others.isEmpty()) {
        const bool editorOrBookShown = std::any_of(others.begin(), others.end(), [](QWidget *w) {
            return w->isVisible()
                && (w->objectName() == QLatin1String("FrmNameAddress")
                    || w->objectName() == QLatin1String("FrmAddressBook"));
        });
        // The count includes the main menu: with two other windows and neither address window
        // visible, 2 + 1 > 3 is false, so they are closed without asking, while three others give
        // 4 > 3 and a question.
        if (others.size() + 1 > 3 || editorOrBookShown) {
            Messages::beep();
            const int answer =
                Messages::show(QStringLiteral("Utilities requires exclusive access to the database. Would you "
                                              "like to close all open Windows?"),
                               Msg::YesNoCancel | Msg::Information, QStringLiteral("Utilities"));
            // Both No and Cancel abandon opening Utilities.
            if (answer != Msg::Yes)
                return;
        }
        // closingAll is set only for the duration of the unloads and cleared straight after.
        state.closingAll = true;
        for (QWidget *w : others)
            WindowCatalog::unload(w);
        state.closingAll = false;
        // If any window is still loaded after the unloads, Utilities is not opened.
        if (!WindowCatalog::loadedWindows(this).isEmpty())
            return;
    }
    QWidget *utilities = WindowCatalog::load(QStringLiteral("FrmUtilities"));
    auto *dialog = qobject_cast<QDialog *>(utilities);
    if (!dialog)
        return;
    WindowLayout::restoreWindow(dialog);
    if (QWidget *toolbar = dialog->findChild<QToolBar *>())
        ToolTips::applySetting(toolbar);
    // The sync is stopped, then the recordsets are closed before the database, so the dialog runs
    // with the database closed; nothing here reopens it afterwards.
    m_sync->stop();
    ReminderOptions::closeRecordsets();
    Connection::instance().closeDataBase();
    dialog->exec();
    WindowCatalog::unload(dialog);
}

void FrmMainMenu::synchronize()
{
    try {
        m_sync->synchronize();
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Synchronize error"));
    }
}

// Scheduled with true here, against false after the options dialog.
void FrmMainMenu::startAutomaticSync() { m_sync->schedule(true); }

void FrmMainMenu::printerSetup()
{
    try {
        // The set-up is kept on the program's printer, for every print that follows.
        CommonDialogs::printerSetup(this, Printer::instance());
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Printer setup error"));
    }
}

// Returns false, with both flags reset, as soon as one window's unload sets closeRefused; the loop
// stops there, so later windows stay loaded and the main window stays open.
bool FrmMainMenu::endProgram()
{
    ProgramState &state = ProgramState::instance();
    state.closingAll = true;
    state.closeRefused = false;
    for (QWidget *window : WindowCatalog::loadedWindows(this)) {
        WindowCatalog::unload(window);
        if (state.closeRefused)
            break;
    }
    if (state.closeRefused) {
        state.closeRefused = false;
        state.closingAll = false;
        return false;
    }
    m_sync->stop();
    // The last steps ignore their failures: the program ends all the same.
    ignoringErrors(lcMainMenu(), "Playing the closing sound", [] { Sound::play(Sound::timeToGo(), Sound::SyncFlags); });
    ignoringErrors(lcMainMenu(), "Saving the main window's place", [this] { WindowLayout::saveWindow(this); });
    ignoringErrors(lcMainMenu(), "Closing the data base", [] {
        // Recordsets are closed before the database connection they read from.
        ReminderOptions::closeRecordsets();
        Connection::instance().closeDataBase();
    });
    return true;
}

void FrmMainMenu::closeEvent(QCloseEvent *event)
{
    // m_ended makes a second close event quit at once instead of running endProgram again.
    if (m_ended || endProgram()) {
        m_ended = true;
        event->accept();
        QApplication::quit();
    } else {
        event->ignore();
    }
}

} // namespace mv
