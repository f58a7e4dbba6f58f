// memvora-reminder-windows.so: the windows of the Reminder program, loaded by its window program
// (window.cpp) while today's lists are read. It only assembles: the windows it links are
// registered in the window catalog, and the start-up takes it to the reminder window.

#include "core/Connection.h"
#include "core/Log.h"
#include "core/SingleInstance.h"
#include "dialer/FrmDialer.h"
#include "greetings/frmSendGreeting.h"
#include "printouts/FrmPrintouts.h"
#include "programs/reminder/ReminderWindows.h"
#include "reminders/FrmReminder.h"
#include "reminders/ReminderStartup.h"
#include "ui/FirstPaintReport.h"
#include "ui/MessageBoxes.h"
#include "ui/WindowCatalog.h"
#include "ui/WindowHost.h"
#include "ui/WindowRoutines.h"

#include <QApplication>
#include <QTimer>

#include <utility>

namespace {

// The windows the reminder window opens: it prints and previews through the printouts window,
// which is never shown here.
void registerWindows()
{
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmPrintouts"), [] { return new mv::FrmPrintouts; });
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmDialer"), [] { return new mv::FrmDialer; });
    mv::WindowCatalog::registerWindow(QStringLiteral("frmSendGreeting"), [] { return new mv::frmSendGreeting; });
}

} // namespace

extern "C" Q_DECL_EXPORT int mvRunReminderWindows(const ReminderWindowsStart &start)
{
    QApplication app(*start.argc, start.argv);
    mv::WindowHost::setUpApplication(QLatin1String(mv::ReminderStartup::kProgramTitle),
                                     QStringLiteral("memvora-reminder"), mv::WindowHost::Folder::AlreadySet);
    // Copies started in the same instant: only one of them listens, the others end here.
    mv::SingleInstance &instance = *start.instance;
    if (instance.listen() == mv::SingleInstance::Claim::OtherCopyActivated)
        return 0;

    registerWindows();

    mv::WindowHost host;
    mv::ProgramHost::set(&host);
    const QElapsedTimer sinceStart = start.sinceStart;
    mv::FrmReminder *window = mv::ReminderStartup::run(
        [&sinceStart](mv::FrmReminder *built) {
            mv::FirstPaintReport::watch(built, sinceStart); // MV_REPORT_FIRST_PAINT=1: the start-up benchmark
        },
        start.loader);
    if (!window)
        return 1;
    host.setWindow(window);
    QObject::connect(&instance, &mv::SingleInstance::activationRequested, window, [window] {
        qCInfo(lcReminders) << "a later start brought the reminder window to the front";
        mv::WindowRoutines::bringToFront(window);
    });
    mv::ReminderStartup::endProgramWhenClosed(window);
    const int result = app.exec();
    mv::ProgramHost::set(nullptr);
    mv::Connection::instance().closeStandingRecordsets();
    mv::Connection::instance().closeDataBase();
    return result;
}

extern "C" Q_DECL_EXPORT void mvOpenReminderWindow()
{
    static mv::WindowHost host;
    static bool prepared = false;
    if (QWidget *open = host.window()) {
        mv::WindowRoutines::bringToFront(open);
        return;
    }
    if (!std::exchange(prepared, true)) {
        // The resident copy named the application and its desktop file itself.
        mv::MessageBoxes::install();
        registerWindows();
        mv::ProgramHost::set(&host);
    }
    // The resident copy holds no data base between its wakes; the window holds it while open.
    const auto letGo = [] {
        mv::Connection::instance().closeStandingRecordsets();
        mv::Connection::instance().closeDataBase();
    };
    mv::FrmReminder *window = mv::ReminderStartup::run();
    if (!window) {
        letGo();
        return;
    }
    host.setWindow(window);
    // Closing the window leaves the resident copy running, with every window it opened gone.
    QObject::connect(window, &mv::FrmReminder::closed, qApp, [window, letGo] {
        QTimer::singleShot(0, qApp, [window, letGo] {
            for (QWidget *other : mv::WindowCatalog::loadedWindows(window))
                mv::WindowCatalog::unload(other);
            mv::WindowCatalog::unload(window);
            letGo();
        });
    });
}
