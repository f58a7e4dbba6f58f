/*
 * Takes the program from its splash window to the main menu. run opens the data base, loads the
 * preferences, prepares the reminders and preloads windows when the settings ask for it, then
 * creates the main window, shows any reminders and starts the automatic sync. The steps that can
 * end start-up return false, and run then returns null at once. Program-state flags are raised
 * while the windows are made and lowered at the end.
 */
#include "mainmenu/MemvoraStartup.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/WaitCursor.h"
#include "core/engine/EngineError.h"
#include "mainmenu/FrmMainMenu.h"
#include "mainmenu/ReminderOptions.h"
#include "ui/FrmSplashScreen.h"
#include "ui/Help.h"
#include "ui/WindowCatalog.h"
#include "ui/WindowRoutines.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <new>

namespace mv {

namespace {

// Beeps and shows the fatal open error; the caller then returns false, so run ends start-up.
void sayCannotOpen()
{
    Messages::beep();
    Messages::show(QStringLiteral("Error opening database. Exiting application"), Msg::OkOnly | Msg::Critical,
                   QStringLiteral("ERROR"));
}

} // namespace

bool MemvoraStartup::openDataBase(FrmSplashScreen &splash)
{
    Connection &connection = Connection::instance();
    connection.setProgram(Connection::Program::Memvora);
    // Cleared first, so that repairFailed below tells about this open attempt only.
    connection.setRepairFailed(false);
    if (connection.openDataBase())
        return true;
    // A plain open failure ends here; only a failed repair leads on to the maintenance window.
    if (!connection.repairFailed()) {
        sayCannotOpen();
        return false;
    }
    // A failed repair leads to the maintenance window, where a backup can be restored.
    try {
        QWidget *utilities = WindowCatalog::load(QStringLiteral("FrmUtilities"));
        if (auto *dialog = qobject_cast<QDialog *>(utilities)) {
            // The splash is hidden while the modal maintenance window runs, and shown again for
            // the remaining steps.
            splash.hide();
            dialog->exec();
            WindowCatalog::unload(dialog);
            splash.show();
            // Success needs both: the repair flag still clear and the connection open after
            // whatever the user did in the window.
            return !connection.repairFailed() && connection.isOpen();
        }
    } catch (const std::exception &error) {
        ErrorReport::show(error, WindowRoutines::programTitle() + QStringLiteral(" load error"));
        return false;
    }
    // Reached when the loaded window is null or is not a dialog.
    sayCannotOpen();
    return false;
}

bool MemvoraStartup::loadPreferences()
{
    Connection &connection = Connection::instance();
    try {
        // An engine error of NoCurrentRecord leads on to default settings; any other engine error
        // is logged and start-up goes on. Exceptions of other types are not caught here.
        connection.openStandingRecordsets();
        connection.settings()->moveFirst();
        return true;
    } catch (const EngineError &error) {
        if (error.number() != Err::NoCurrentRecord) {
            logIgnored(lcMainMenu(), "Opening the standing record sets", error);
            return true; // single steps from here on are not fatal
        }
    }
    // Without options the program cannot go on, so start-up ends when no defaults can be made.
    if (Settings::createDefaults())
        return true;
    Messages::beep();
    Messages::show(QStringLiteral("Could not retrieve options - Contact Tech. Support"), Msg::OkOnly | Msg::Critical,
                   QStringLiteral("Memvora"));
    return false;
}

void MemvoraStartup::prepareReminders()
{
    // The look-ahead days are taken where the queries are given them: 5 for a setting that
    // cannot be read or used.
    try {
        ReminderOptions::openRecordsets(ReminderOptions::Period::Today);
    } catch (const std::exception &error) {
        logIgnored(lcMainMenu(), "Preparing today's reminders", error);
        // Closing after a failure leaves no half-opened record sets behind.
        ReminderOptions::closeRecordsets();
    }
}

void MemvoraStartup::preloadWindows(FrmSplashScreen &splash)
{
    splash.setLoadInfo(QStringLiteral("Loading Address Book..."));
    // A window that cannot be loaded in advance is loaded when the user opens it.
    ignoringErrors(lcMainMenu(), "Loading the address book in advance",
                   [] { WindowCatalog::load(QStringLiteral("FrmAddressBook")); });
    ignoringErrors(lcMainMenu(), "Loading the name editor in advance",
                   [] { WindowCatalog::load(QStringLiteral("FrmNameAddress")); });
}

void MemvoraStartup::showReminders()
{
    // Nothing to remind of: the prepared sets are closed and no window opens.
    if (ReminderOptions::bothEmpty()) {
        ReminderOptions::closeRecordsets();
        return;
    }
    ProgramState &state = ProgramState::instance();
    // The report options of the today period, the same pair that ReminderOptions::info gives for
    // Period::Today.
    state.occasionReportOption = 4;
    state.toDoReportOption = 5;
    QWidget *window = WindowCatalog::load(QStringLiteral("FrmReminder"));
    if (!window) {
        // Without a window nobody takes over the record sets, so they are closed here.
        ReminderOptions::closeRecordsets();
        return;
    }
    Help::setTopic(window, 1005);
    window->show();
    window->repaint();
}

FrmMainMenu *MemvoraStartup::run()
{
    // The wait cursor lasts for the whole of run, through every return.
    WaitCursor busy(WaitCursor::ArrowHourglass);
    Help::install(*qApp, ProgramDirectory::file(QStringLiteral("Memvora.hlp")));

    FrmSplashScreen splash(WindowRoutines::programTitle());
    splash.show();
    splash.repaint();
    // Lets the splash paint before the steps that follow, which run without going back to the
    // event loop.
    QApplication::processEvents();

    if (!openDataBase(splash))
        return nullptr;
    splash.setLoadInfo(QStringLiteral("Loading Preferences..."));
    if (!loadPreferences())
        return nullptr;

    // Read once, so that the reminders are shown later only when they were prepared here.
    const bool showRemindersSetting = Settings::showReminders();
    if (showRemindersSetting) {
        splash.setLoadInfo(QStringLiteral("Loading Reminders..."));
        prepareReminders();
    }
    ProgramState &state = ProgramState::instance();
    state.closingAll = true;
    state.preloading = true;
    state.hint = true;
    if (Settings::preLoadForms())
        preloadWindows(splash);

    FrmMainMenu *main = nullptr;
    try {
        main = new FrmMainMenu;
        // The window deletes itself when it is closed; the caller may hold the pointer only until
        // then.
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->show();
        main->repaint();
        if (QPushButton *first = main->optionButton(0))
            first->setFocus();
        if (showRemindersSetting)
            showReminders();
        main->startAutomaticSync();
    } catch (const std::bad_alloc &) {
        Messages::show(QStringLiteral("There is not enough free memory to run this program. Quit one or more programs, "
                                      "and then try again. ")
                           + Msg::pressF1(),
                       Msg::OkOnly | Msg::Critical, QStringLiteral("Memvora"), 1063);
        // The window may be half made or null here; deleting null does nothing.
        delete main;
        return nullptr;
    } catch (const EngineError &error) {
        // This engine error gets its own message pointing to Utilities and ends start-up. Any
        // other engine error is reported, and start-up goes on with the window as made so far.
        if (error.number() == 3340) {
            Messages::show(QStringLiteral("Error: Database is corrupt; Please run Utilities"),
                           Msg::OkOnly | Msg::Critical, QStringLiteral("Memvora"));
            delete main;
            return nullptr;
        }
        ErrorReport::show(error, WindowRoutines::programTitle() + QStringLiteral(" load error"));
    } catch (const std::exception &error) {
        // Whatever else a window throws while it opens ends in the same report.
        ReminderOptions::closeRecordsets();
        ErrorReport::show(error, WindowRoutines::programTitle() + QStringLiteral(" load error"));
    }
    // Reached after success or after a reported error; the flags raised above are lowered only on
    // this path.
    state.preloading = false;
    state.closingAll = false;
    splash.close();
    return main;
}

} // namespace mv
