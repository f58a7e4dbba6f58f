#include "reminders/ReminderStartup.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramState.h"
#include "core/ReminderSets.h"
#include "core/TodaysListsLoader.h"
#include "core/WaitCursor.h"
#include "core/engine/EngineError.h"
#include "reminders/FrmReminder.h"
#include "ui/FrmSplashScreen.h"
#include "ui/Help.h"
#include "ui/WindowCatalog.h"
#include "ui/WindowRoutines.h"

#include <QApplication>

#include <memory>
#include <new>

namespace mv {

namespace {

const QString kMemvora = QStringLiteral("Memvora");

// A start-up failure no step handled: told by its number, and the program ends.
void reportStartupFailure(int number, const QString &description)
{
    Messages::beep();
    if (ErrorReport::isOutOfMemory(number))
        Messages::show(QStringLiteral("There is not enough free memory to run this program. Quit one or more programs, "
                                      "and then try again"),
                       Msg::OkOnly | Msg::Critical, kMemvora);
    else if (number == 3340)
        Messages::show(QStringLiteral("Error: Database is corrupt; Please run Utilities"), Msg::OkOnly | Msg::Critical,
                       kMemvora);
    else
        ErrorReport::show(number, description, kMemvora + QStringLiteral(" load error"));
}

bool openDataBase()
{
    Connection &connection = Connection::instance();
    if (connection.openDataBase())
        return true;
    Messages::beep();
    Messages::show(QStringLiteral("Error opening database. Exiting application"), Msg::OkOnly | Msg::Critical,
                   QStringLiteral("ERROR"));
    return false;
}

// The standing record sets; false, after telling the user, when there is no settings row.
bool openSettings()
{
    Connection &connection = Connection::instance();
    try {
        connection.openStandingRecordsets();
        connection.settings()->moveFirst();
        return true;
    } catch (const EngineError &error) {
        if (error.number() != Err::NoCurrentRecord)
            throw;
    }
    // The Reminder program has no options of its own to set up the row with.
    Messages::beep();
    Messages::show(QStringLiteral("Could not retrieve options - Please start ") + kMemvora
                       + QStringLiteral(" and set up options first!"),
                   Msg::OkOnly | Msg::Critical, kMemvora);
    return false;
}

// Shows the window built ahead with today's lists, opened since.
bool showReminders(FrmReminder *window)
{
    ProgramState &state = ProgramState::instance();
    state.occasionReportOption = 4;
    state.toDoReportOption = 5;
    if (!window->loadLists())
        return false; // the window has said why
    window->show();
    window->repaint();
    return true;
}

// Steps up to the reminder window, under the start-up's pointer. Today's lists are read on a
// thread of their own while the splash window shows and the reminder window is built.
FrmReminder *start(const std::function<void(FrmReminder *)> &built, TodaysListsLoader *started)
{
    using Reached = TodaysListsLoader::Reached;
    TodaysListsLoader own;
    TodaysListsLoader &loader = started ? *started : own;
    if (!started)
        own.start();

    WaitCursor busy(WaitCursor::ArrowHourglass);
    Help::install(*qApp, ProgramDirectory::file(QStringLiteral("Memvora.hlp")));

    FrmSplashScreen splash(kMemvora);
    splash.show();
    splash.repaint();
    QApplication::processEvents();

    std::unique_ptr<FrmReminder> window;
    try {
        window = std::make_unique<FrmReminder>(nullptr, FrmReminder::Lists::LoadLater);
        const Reached reached = loader.finish();
        if (window->property(WindowCatalog::kLoadFailedProperty).toBool()) {
            ReminderSets::close();
            return nullptr; // the window has said why it could not be built
        }
        WindowCatalog::adopt(window.get());
        if (built)
            built(window.get());
        if (reached < Reached::DataBaseOpen && !openDataBase())
            return nullptr;
        splash.setLoadInfo(QStringLiteral("Loading Reminders..."));
        if (reached < Reached::SettingsRead && !openSettings())
            return nullptr;
        if (reached < Reached::ListsOpen)
            ReminderSets::open(ReminderSets::Period::Today);
        if (!showReminders(window.get())) {
            ReminderSets::close();
            return nullptr;
        }
    } catch (const std::bad_alloc &) {
        loader.finish();
        ReminderSets::close();
        reportStartupFailure(Err::OutOfMemory, {});
        return nullptr;
    } catch (const std::exception &error) {
        loader.finish();
        ReminderSets::close();
        const ErrorReport::Failure failure = ErrorReport::describe(error);
        reportStartupFailure(failure.number, failure.description);
        return nullptr;
    }
    splash.close();
    return window.release();
}

} // namespace

FrmReminder *ReminderStartup::run(const std::function<void(FrmReminder *)> &built, TodaysListsLoader *loader)
{
    FrmReminder *window = start(built, loader);
    // Said over the window, which stays open.
    if (window && ReminderSets::bothEmpty())
        Messages::show(QStringLiteral("No Reminders for Today"), Msg::OkOnly | Msg::Information,
                       kMemvora + QStringLiteral(" Reminder"));
    return window;
}

void ReminderStartup::endProgramWhenClosed(FrmReminder *window)
{
    QObject::connect(window, &FrmReminder::closed, qApp, [window] {
        for (QWidget *other : WindowCatalog::loadedWindows(window))
            WindowCatalog::unload(other);
        QCoreApplication::quit();
    });
}

} // namespace mv
