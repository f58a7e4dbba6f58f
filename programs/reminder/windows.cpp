// memvora-reminder-windows.so: the windows of the Reminder program, loaded by its window program
// (window.cpp) while today's lists are read. It only assembles: the windows it links are
// registered in the window catalog, and the start-up takes it to the reminder window.

#include "core/Connection.h"
#include "core/Log.h"
#include "core/ProgramHost.h"
#include "core/SingleInstance.h"
#include "dialer/FrmDialer.h"
#include "greetings/frmSendGreeting.h"
#include "printouts/FrmPrintouts.h"
#include "programs/reminder/ReminderWindows.h"
#include "reminders/FrmReminder.h"
#include "reminders/ReminderStartup.h"
#include "ui/FirstPaintReport.h"
#include "ui/FrmAbout.h"
#include "ui/MessageBoxes.h"
#include "ui/WindowCatalog.h"
#include "ui/WindowRoutines.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

class ReminderHost : public mv::ProgramHost {
public:
    // "Exit" closes the reminder window, which ends the program.
    void exitProgram() override
    {
        if (window)
            window->close();
    }
    void showAbout() override
    {
        mv::FrmAbout about(window);
        about.exec();
    }
    QPointer<mv::FrmReminder> window;
};

} // namespace

extern "C" Q_DECL_EXPORT int mvRunReminderWindows(const ReminderWindowsStart &start)
{
    QApplication app(*start.argc, start.argv);
    QApplication::setApplicationName(QLatin1String(mv::ReminderStartup::kProgramTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("memvora-reminder"));
    mv::MessageBoxes::install();
    // Copies started in the same instant: only one of them listens, the others end here.
    mv::SingleInstance &instance = *start.instance;
    if (instance.listen() == mv::SingleInstance::Claim::OtherCopyActivated)
        return 0;

    // Never shown here: the reminder window prints and previews through it.
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmPrintouts"), [] { return new mv::FrmPrintouts; });
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmDialer"), [] { return new mv::FrmDialer; });
    mv::WindowCatalog::registerWindow(QStringLiteral("frmSendGreeting"), [] { return new mv::frmSendGreeting; });

    ReminderHost host;
    mv::ProgramHost::set(&host);
    const QElapsedTimer sinceStart = start.sinceStart;
    mv::FrmReminder *window = mv::ReminderStartup::run(
        [&sinceStart](mv::FrmReminder *built) {
            mv::FirstPaintReport::watch(built, sinceStart); // MV_REPORT_FIRST_PAINT=1: the start-up benchmark
        },
        start.loader);
    if (!window)
        return 1;
    host.window = window;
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
    static ReminderHost host;
    static bool prepared = false;
    if (host.window) {
        mv::WindowRoutines::bringToFront(host.window);
        return;
    }
    if (!std::exchange(prepared, true)) {
        mv::MessageBoxes::install();
        mv::WindowCatalog::registerWindow(QStringLiteral("FrmPrintouts"), [] { return new mv::FrmPrintouts; });
        mv::WindowCatalog::registerWindow(QStringLiteral("FrmDialer"), [] { return new mv::FrmDialer; });
        mv::WindowCatalog::registerWindow(QStringLiteral("frmSendGreeting"), [] { return new mv::frmSendGreeting; });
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
    host.window = window;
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
