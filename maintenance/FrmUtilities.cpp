/*
 * Builds the maintenance dialog and sends its five operations (database backup, system-file
 * backup, restore, compact, and repair and compact) to MaintenanceCommands from four places: the
 * menus, the toolbar, the option buttons and their clickable labels. addCommands registers every
 * entry point once in a CommandTable, and build then lays out the menus and toolbar by those keys,
 * so addCommands must run first. A compact or repair calls MaintenanceCommands::compact while a
 * timer creeps the progress bar toward 90, and its completion callback fills the bar before
 * resetProgress hides it. Closing goes through done, which reopens the database once, in the way
 * the host program needs.
 */
#include "maintenance/FrmUtilities.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/MaintenanceCommands.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramHost.h"
#include "core/ProgramState.h"
#include "core/engine/EngineError.h"
#include "resources/icons/Icons.h"
#include "ui/CommonDialogs.h"
#include "ui/Help.h"
#include "ui/HostCommands.h"
#include "ui/WindowLayout.h"
#include "ui/WindowRoutines.h"
#include "ui/records/CommandTable.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace mv {

namespace {

// Identifier handed to Help::setTopic in the constructor for this window's context help.
constexpr int kHelpTopic = 1009;
// The bar moves by this much per timer tick, and advanceProgress also keeps the bar one step short
// of 100, so with 10 the creeping bar stops at 90.
constexpr int kProgressStep = 10;
const QString kMemvora = QStringLiteral("Memvora");
// Default filter for the file dialogs; it matches, word for word, an entry of the filter lists
// built in backUp and restoreDataBase.
const QString kDataBaseFilter = QStringLiteral("Databases (*.mdb)");
const QString kSystemFilter = QStringLiteral("Database system files (*.mdw)");

// Lets pending paint and input events run, so the progress bar just made visible is drawn before
// the long engine call starts.
void letEventsRun() { QCoreApplication::processEvents(); }

// Beeps, then shows a one-button message; the title defaults to the program name held in kMemvora.
void say(const QString &text, int icon, const QString &title = kMemvora)
{
    Messages::beep();
    Messages::show(text, Msg::OkOnly | icon, title);
}

} // namespace

FrmUtilities::FrmUtilities(Host host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("FrmUtilities"));
    setWindowTitle(QStringLiteral("Utilities"));
    setWindowIcon(Icons::get(QStringLiteral("Utilities")));
    setSizeGripEnabled(true);
    Help::setTopic(this, kHelpTopic);
    // Any exception while building is reported and swallowed, so the constructor never throws and
    // the caller still gets a window, built as far as it got.
    try {
        addCommands();
        build();
        resize(560, 440);
        // The About caption is set only after build, because item() looks the entry up by the menu
        // key that addCommands registered; it carries the running program's title.
        m_commands->item(QStringLiteral("mnuHelpAbout"))
            ->setText(QStringLiteral("About ") + WindowRoutines::programTitle() + QStringLiteral("..."));
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Utilities load error"), Msg::Exclamation);
    }
}

// The command table is released here; the toolbar, frame, bar and timer were made with this dialog
// as parent and go with it through Qt's parent ownership.
FrmUtilities::~FrmUtilities() { delete m_commands; }

// Both proposed names sit in the program's data folder; the file dialog only proposes them, and
// the user may pick any path.
QString FrmUtilities::proposedBackup() { return ProgramDirectory::dataFile(QStringLiteral("MemvoraBak.mdb")); }
QString FrmUtilities::proposedSystemBackup() { return ProgramDirectory::dataFile(QStringLiteral("MVSystemBak.mdw")); }

// ---- building the window ---------------------------------------------------------------

void FrmUtilities::addCommands()
{
    m_commands = new CommandTable(this);
    const auto exitProgram = [this] {
        // The Utilities program has nothing but this window: Exit closes it, which ends it.
        if (m_host == Host::UtilitiesProgram)
            close();
        else
            HostCommands::exitProgram();
    };
    // An empty key sequence for the entries that spell out their later optional fields, so they
    // get no keyboard shortcut.
    const QKeySequence none;
    // clang-format off
    // key, handler, enabling rule, tool index, tool tip, menu item, its caption (, icon when not the key's)
    m_commands->add({"RepairCompact", [this] { repairAndCompact(); }, nullptr, 0,
                     QStringLiteral("Repair and Compact database"), "mnuToolsRepairCompact",
                     QStringLiteral("&Repair and Compact database")});
    m_commands->add({"Compact", [this] { compactDataBase(); }, nullptr, 1, QStringLiteral("Compact database"),
                     "mnuToolsCompact", QStringLiteral("&Compact database")});
    m_commands->add({"Backup", [this] { backUpDataBase(); }, nullptr, 2, QStringLiteral("Backup database"),
                     "mnuToolsBackup", QStringLiteral("&Backup database")});
    m_commands->add({"Restore", [this] { restoreDataBase(); }, nullptr, 3, QStringLiteral("Restore from backups"),
                     "mnuToolsRestore", QStringLiteral("Restore from Backups")});
    m_commands->add({"Close", [this] { close(); }, nullptr, 4, QStringLiteral("Close"),
                     "mnuFileClose", QStringLiteral("&Close")});
    m_commands->add({"Help", [this] { Help::contextHelp(this); }, nullptr, 5, QStringLiteral("Help")});
    // The last string names the icon when it is not the key's own: the system backup borrows the
    // Backup icon and the help contents the Help icon, while the other entries pass an empty
    // string.
    m_commands->add({"BackupSysDB", [this] { backUpSystemDataBase(); }, nullptr, -1, {},
                     "mnuToolsBackupSysDB", QStringLiteral("Backup system database"), none, nullptr, {}, "Backup"});
    m_commands->add({"Exit", exitProgram, nullptr, -1, {}, "mnuFileExit", QStringLiteral("E&xit"), none, nullptr, {}, ""});
    m_commands->add({"HelpContents", [this] { Help::contents(this); }, nullptr, -1, {},
                     "mnuHelpContents", QStringLiteral("&Contents"), none, nullptr, {}, "Help"});
    m_commands->add({"HelpSearch", [this] { Help::search(this); }, nullptr, -1, {},
                     "mnuHelpSearch", QStringLiteral("&Search for Help On..."), none, nullptr, {}, ""});
    m_commands->add({"TechnicalSupport", [this] { Help::technicalSupport(this); }, nullptr, -1, {},
                     "mnuHelpTechSup", QStringLiteral("&Technical Support..."), none, nullptr, {}, ""});
    m_commands->add({"About", [this] { HostCommands::showAbout(this); }, nullptr, -1, {},
                     "mnuHelpAbout", QStringLiteral("About..."), none, nullptr, {}, ""});
    // clang-format on
}

void FrmUtilities::build()
{
    auto *menuBar = new QMenuBar(this);
    auto menu = [menuBar](const char *name, const QString &title) {
        QMenu *m = menuBar->addMenu(title);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    // Menus are filled by the menu keys given in addCommands, so each key named in these lists
    // must match one registered there.
    m_commands->fillMenu(menu("mnuFile", QStringLiteral("&File")), {"mnuFileClose", "", "mnuFileExit"});
    m_commands->fillMenu(
        menu("mnuTools", QStringLiteral("&Tools")),
        {"mnuToolsRepairCompact", "mnuToolsCompact", "", "mnuToolsBackup", "mnuToolsRestore", "mnuToolsBackupSysDB"});
    m_commands->fillMenu(menu("mnuHelp", QStringLiteral("&Help")),
                         {"mnuHelpContents", "mnuHelpSearch", "mnuHelpTechSup", "", "mnuHelpAbout"});

    m_toolbar = new QToolBar(QStringLiteral("Utilities"), this);
    m_toolbar->setObjectName(QStringLiteral("tbUtilities"));
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    // The set holds 4, the tool index that addCommands gave Close.
    m_commands->fillToolbar(m_toolbar, {4});

    m_frameOptions = new QGroupBox(QStringLiteral("Select from the following options"), this);
    m_frameOptions->setObjectName(QStringLiteral("FrameOptions"));
    auto *grid = new QGridLayout(m_frameOptions);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    // One row of the options frame: object names for the button and its label, the label's text,
    // the icon key, and the member both of them run.
    struct Option {
        const char *button;
        const char *label;
        const char *caption;
        const char *icon;
        void (FrmUtilities::*run)();
    };
    const Option options[] = {
        {"CmdBackup", "lblBackup", "Backup database", "Backup", &FrmUtilities::backUpDataBase},
        {"CmdBackupSystemDB", "lblBackupSystemBD", "Backup system database", "Backup",
         &FrmUtilities::backUpSystemDataBase},
        {"CmdRestore", "lblRestore", "Restore database from Backups", "Restore", &FrmUtilities::restoreDataBase},
        {"CmdCompact", "lblCompact", "Compact database", "Compact", &FrmUtilities::compactDataBase},
        {"cmdRepairCompact", "lblRepairCompact", "Repair and Compact database", "RepairCompact",
         &FrmUtilities::repairAndCompact},
    };
    int row = 0;
    // Each row puts a fixed-size icon button in column 0 and its caption in column 1. Both run the
    // same member, the button through its clicked signal and the label through eventFilter and
    // m_labelOperations.
    for (const Option &option : options) {
        auto *button = new QPushButton(Icons::get(QLatin1String(option.icon)), QString(), m_frameOptions);
        button->setObjectName(QLatin1String(option.button));
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(40, 34);
        auto *label = new QLabel(QLatin1String(option.caption), m_frameOptions);
        label->setObjectName(QLatin1String(option.label));
        label->setCursor(Qt::PointingHandCursor);
        // The dialog filters the label's events, so a left-button release on the text runs the
        // row's operation.
        label->installEventFilter(this);
        // The button shows only an icon, so it takes the label's text as its accessible name.
        button->setAccessibleName(label->text());
        // The member pointer is copied out of the array, which is local to build, so the lambda
        // keeps its own copy after build returns.
        const auto run = option.run;
        connect(button, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
        grid->addWidget(button, row, 0);
        grid->addWidget(label, row, 1);
        m_labelOperations.insert(label, run);
        ++row;
    }

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("PBarUtilities"));
    // The range 0 to 100 matches the 100 used as the cap in advanceProgress. The bar stays hidden
    // until an engine operation starts.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setVisible(false);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrUtilities"));
    // One step every 25 ms: nine ticks, about 225 ms, take the bar from 0 to 90, where it waits
    // for the operation to return.
    m_timer->setInterval(25);
    connect(m_timer, &QTimer::timeout, this,
            [this] { ignoringErrors(lcMaintenance(), "Advancing the progress bar", [this] { advanceProgress(); }); });

    // The options stay in the middle of the window, below the toolbar whatever its size.
    auto *middle = new QHBoxLayout;
    middle->addStretch(1);
    middle->addWidget(m_frameOptions);
    middle->addStretch(1);
    // The menu bar is set on the outer layout, the toolbar comes next, and the progress bar gets
    // its own bottom row with 16-pixel side margins.
    auto *outer = new QVBoxLayout(this);
    outer->setMenuBar(menuBar);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->addWidget(m_toolbar);
    outer->addStretch(1);
    outer->addLayout(middle);
    outer->addStretch(1);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 0, 16, 0);
    bar->addWidget(m_progressBar);
    outer->addLayout(bar);
}

bool FrmUtilities::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release counts as a click on a label; every other event passes on to
    // QDialog.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // value() gives a null member pointer for any object not in m_labelOperations, and
        // qobject_cast gives null for a watched object that is not a label, so such events are not
        // consumed.
        if (const auto operation = m_labelOperations.value(qobject_cast<QLabel *>(watched))) {
            (this->*operation)();
            // Returning true keeps the release from reaching the label once the operation has run.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmUtilities::runToolbarKey(const QString &key)
{
    // The tools are compared in this order, and the first that matches runs; failures here go
    // unsaid, to the log.
    ignoringErrors(lcMaintenance(), "Running a tool of the maintenance window", [this, &key] {
        // A key that is not in this list does nothing; the list matches the six toolbar entries
        // registered in addCommands.
        for (const char *tool : {"RepairCompact", "Compact", "Backup", "Restore", "Close", "Help"}) {
            if (key == QLatin1String(tool)) {
                // Triggering the registered action runs the same handler as the menu item, so the
                // toolbar and the menus share one path.
                m_commands->action(key)->trigger();
                return;
            }
        }
    });
}

// ---- the operations --------------------------------------------------------------------

void FrmUtilities::backUpDataBase() { backUp(false); }
void FrmUtilities::backUpSystemDataBase() { backUp(true); }

// systemFile picks the dialog's title, filter list, proposed name and default filter. Both cases
// end in the same MaintenanceCommands::backUp call.
void FrmUtilities::backUp(bool systemFile)
{
    const QString filter = systemFile
        ? QStringLiteral("All Files (*.*);;Database system files (*.mdw);;Backup files (*.bak)")
        : QStringLiteral("All Files (*.*);;Databases (*.mdb);;Backup files (*.bak)");
    const QString target = systemFile ? CommonDialogs::saveFileName(this, QStringLiteral("Backup system database"),
                                                                    proposedSystemBackup(), filter, kSystemFilter)
                                      : CommonDialogs::saveFileName(this, QStringLiteral("Backup database"),
                                                                    proposedBackup(), filter, kDataBaseFilter);
    // An empty name, as a cancelled dialog gives, stops here before anything is written.
    if (target.isEmpty())
        return;
    // Overwrite::Ask leaves the decision about an existing target file to MaintenanceCommands.
    MaintenanceCommands::backUp(target, systemFile, MaintenanceCommands::Overwrite::Ask);
}

void FrmUtilities::restoreDataBase()
{
    const QString source = CommonDialogs::openFileName(
        this, QStringLiteral("Restore database from Backups"), proposedBackup(),
        QStringLiteral("All Files (*.*);;Databases (*.mdb);;Backup files (*.bak)"), kDataBaseFilter);
    // An empty source stops here, so restore is only called with a chosen file.
    if (source.isEmpty())
        return;
    MaintenanceCommands::restore(source);
}

void FrmUtilities::compactDataBase() { runEngineOperation(false); }
void FrmUtilities::repairAndCompact() { runEngineOperation(true); }

void FrmUtilities::runEngineOperation(bool repair)
{
    try {
        Messages::beep();
        const int answer = Messages::show(
            QStringLiteral("This process will now %1 the ").arg(repair ? "Repair and Compact" : "Compact") + kMemvora
                + QStringLiteral(" database. Please make sure you have backed up the database first. "
                                 "Click OK to continue or Cancel to exit"),
            Msg::OkCancel | Msg::Information, kMemvora);
        // Any answer but OK returns before the bar, the timer or the engine is touched.
        if (answer != Msg::Ok)
            return;
        // Each run restarts the bar at its minimum. m_progress mirrors the bar so that
        // advanceProgress counts up from there.
        m_progress = m_progressBar->minimum();
        m_progressBar->setValue(m_progress);
        m_progressBar->setVisible(true);
        m_timer->start();
        // Events run once here, so the bar just shown is painted before the engine call takes
        // over.
        letEventsRun();
        // On completion the callback stops the timer and fills the bar to its maximum, so no later
        // tick pulls it back below full.
        MaintenanceCommands::compact(repair, [this, repair] {
            if (repair) {
                m_progressBar->setValue(m_progressBar->maximum());
                m_timer->stop();
            } else {
                m_timer->stop();
                m_progressBar->setValue(m_progressBar->maximum());
            }
        });
        // Once compact returns, the bar is hidden and reset, whether or not the callback ever ran.
        resetProgress();
    } catch (const std::exception &error) {
        // The bar never stays behind the report as if the work were still going on.
        resetProgress();
        // The report's title names the operation that failed.
        ErrorReport::show(error,
                          repair ? QStringLiteral("Repair/Compact Error") : QStringLiteral("Compact Database Error"),
                          Msg::Exclamation);
    }
}

// The timer is stopped first, so no tick changes the value after it has been reset to the minimum.
void FrmUtilities::resetProgress()
{
    m_timer->stop();
    m_progress = 0;
    m_progressBar->setValue(m_progressBar->minimum());
    m_progressBar->setVisible(false);
}

void FrmUtilities::advanceProgress()
{
    // Adds one step, capped at 100 minus the step. From 80 a tick gives 90, and from 90 it stays
    // at 90, so only the completion callback ever fills the bar.
    m_progress = std::min(m_progress + kProgressStep, 100 - kProgressStep);
    m_progressBar->setValue(m_progress);
}

// ---- closing ---------------------------------------------------------------------------

void FrmUtilities::done(int result)
{
    // m_closing makes the timer stop and the reopen run once, however many times done is called.
    if (!m_closing) {
        m_closing = true;
        m_timer->stop();
        reopenOnClose();
    }
    // QDialog::done still runs on every call, so the dialog closes with the given result.
    QDialog::done(result);
}

void FrmUtilities::reopenOnClose()
{
    Connection &connection = Connection::instance();
    try {
        // When the open fails, the database stays closed. Under the main program the user is told
        // and the program ends with code 1; under the Utilities program the method just returns.
        if (!connection.openDataBase()) {
            // The Utilities program's open has said why; Memvora cannot go on without its data base.
            if (m_host == Host::MainProgram) {
                say(QStringLiteral("Error opening database. Exiting application"), Msg::Critical,
                    QStringLiteral("ERROR"));
                ProgramHost::endProgramAtOnce(1);
            }
            return;
        }
        // The open worked, so the repair-failed flag is cleared before the standing record sets
        // are opened and the settings are moved to their first row.
        connection.setRepairFailed(false);
        connection.openStandingRecordsets();
        connection.settings()->moveFirst();
    } catch (const EngineError &error) {
        // An empty settings table is no fault of this window: Memvora's start-up makes the row.
        if (error.number() == Err::NoCurrentRecord) {
            logIgnored(lcMaintenance(), "Reopening the settings after maintenance", error);
        } else {
            ErrorReport::show(error, QStringLiteral("Utilities error"), Msg::Exclamation);
            // For the Utilities program any other error stops here and skips saving the window's
            // place. Under the main program it goes on to the save and the closingAll reset.
            if (m_host == Host::UtilitiesProgram)
                return;
        }
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Utilities error"), Msg::Exclamation);
        if (m_host == Host::UtilitiesProgram)
            return;
    }
    // The place is saved only after the reopen has gone through or been let pass, and a failure
    // here is only logged.
    ignoringErrors(lcMaintenance(), "Saving the maintenance window's place",
                   [this] { WindowLayout::saveWindow(this); });
    // Only under the main program is ProgramState's closingAll flag reset.
    if (m_host == Host::MainProgram)
        ProgramState::instance().closingAll = false;
}

} // namespace mv
