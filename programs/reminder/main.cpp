// Reminder: today's reminders in a window of their own, beside Memvora on the same data base.
// `Reminder --list` prints them for a terminal instead. The program only assembles: the windows
// it links are registered in the window catalog, and the start-up takes it to the reminder window.

#include "core/Connection.h"
#include "core/Log.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramHost.h"
#include "core/SingleInstance.h"
#include "dialer/FrmDialer.h"
#include "greetings/frmSendGreeting.h"
#include "printouts/FrmPrintouts.h"
#include "reminders/FrmReminder.h"
#include "reminders/ReminderListing.h"
#include "reminders/ReminderStartup.h"
#include "ui/FirstPaintReport.h"
#include "ui/FrmAbout.h"
#include "ui/MessageBoxes.h"
#include "ui/WindowCatalog.h"
#include "ui/WindowRoutines.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "Usage: Reminder [--list | --help]\n"
                      "\n"
                      "Without an option, shows today's reminders of Memvora in a window; a second start brings\n"
                      "the running window to the front.\n"
                      "\n"
                      "  --list   prints today's reminders as plain text and ends, without a window: the\n"
                      "           appointments and to-do items, then the occasions, one line each with date,\n"
                      "           what, who and telephone number separated by tabs. It runs beside an open\n"
                      "           Reminder window and never raises it. Exit code 0; a data base that cannot\n"
                      "           be opened is told on standard error with a non-zero exit code.\n"
                      "  --help   shows this text.\n";

// Set as the program host for the run of the event loop; `window` is a QPointer, so it reads null
// once the reminder window has been destroyed, and also before it is assigned after start-up.
class ReminderHost : public mv::ProgramHost {
public:
    // "Exit" closes the reminder window, which ends the program.
    void exitProgram() override
    {
        // Null before start-up hands over the window or after it is gone: Exit then does nothing.
        if (window)
            window->close();
    }
    void showAbout() override
    {
        // With a null window the About box opens without a parent; exec() blocks in its own modal
        // loop until it is closed.
        mv::FrmAbout about(window);
        about.exec();
    }
    QPointer<mv::FrmReminder> window;
};

int listReminders(int argc, char *argv[])
{
    // Only a core application: the listing creates no widgets.
    QCoreApplication app(argc, argv);
    mv::ProgramDirectory::set(QCoreApplication::applicationDirPath());
    QTextStream out(stdout);
    QTextStream err(stderr);
    return mv::ReminderListing::run(out, err);
}

} // namespace

int main(int argc, char *argv[])
{
    // Started before any argument check or application object, so the first-paint report counts
    // the whole start-up.
    QElapsedTimer sinceStart;
    sinceStart.start();
    // Any argument leads here, and only a lone "--list" lists: `Reminder --list x` has argc 3 and
    // gets the usage on standard error with exit code 2, while "--help" or "-h" gets it on
    // standard output with 0.
    if (argc > 1) {
        if (std::strcmp(argv[1], "--list") == 0 && argc == 2)
            return listReminders(argc, argv);
        const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        std::fputs(kUsage, help ? stdout : stderr);
        return help ? 0 : 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(mv::ReminderStartup::kProgramTitle));
    // Closing the last window does not quit by itself; ending the program is left to
    // endProgramWhenClosed below.
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("memvora-reminder"));
    mv::MessageBoxes::install();
    // Set before SingleInstance, which is keyed on this folder.
    mv::ProgramDirectory::set(QCoreApplication::applicationDirPath());

    mv::SingleInstance instance(QLatin1String(mv::ReminderStartup::kProgramTitle), mv::ProgramDirectory::path());
    // When a running copy answers, it has been asked to come forward and this start ends with 0.
    if (instance.claim() == mv::SingleInstance::Claim::OtherCopyActivated)
        return 0;

    // Never shown here: the reminder window prints and previews through it.
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmPrintouts"), [] { return new mv::FrmPrintouts; });
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmDialer"), [] { return new mv::FrmDialer; });
    mv::WindowCatalog::registerWindow(QStringLiteral("frmSendGreeting"), [] { return new mv::frmSendGreeting; });

    ReminderHost host;
    mv::ProgramHost::set(&host);
    mv::FrmReminder *window = mv::ReminderStartup::run([&sinceStart](mv::FrmReminder *built) {
        mv::FirstPaintReport::watch(built, sinceStart); // MV_REPORT_FIRST_PAINT=1: the start-up benchmark
    });
    // A start-up that yields no window ends with exit code 1 before the event loop runs.
    if (!window)
        return 1;
    host.window = window;
    // With the window as context, the connection ends when the window is destroyed.
    QObject::connect(&instance, &mv::SingleInstance::activationRequested, window, [window] {
        qCInfo(lcReminders) << "a later start brought the reminder window to the front";
        mv::WindowRoutines::bringToFront(window);
    });
    mv::ReminderStartup::endProgramWhenClosed(window);
    const int result = app.exec();
    mv::ProgramHost::set(nullptr);
    // Recordsets are closed before the data base they read from.
    mv::Connection::instance().closeStandingRecordsets();
    mv::Connection::instance().closeDataBase();
    return result;
}
