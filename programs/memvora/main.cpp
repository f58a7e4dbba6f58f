// Memvora: the main program. It only assembles: the windows it links are registered in the
// window catalog, and the start-up takes it from the splash window to the main menu.

#include "addressbook/FrmAddressBook.h"
#include "addressbook/FrmNameAddress.h"
#include "core/CommandLine.h"
#include "core/ProgramDirectory.h"
#include "core/SingleInstance.h"
#include "dialer/FrmDialer.h"
#include "greetings/frmSendGreeting.h"
#include "importexport/FrmExport.h"
#include "importexport/FrmImport.h"
#include "mainmenu/FrmMainMenu.h"
#include "mainmenu/MemvoraStartup.h"
#include "maintenance/FrmUtilities.h"
#include "options/FrmOptions.h"
#include "printouts/FrmPrintouts.h"
#include "reminders/FrmReminder.h"
#include "todolist/FrmToDoList.h"
#include "ui/WindowCatalog.h"
#include "ui/WindowHost.h"
#include "ui/WindowRoutines.h"

#include <QApplication>

// Starts the program: a command-line request that gets its own answer ends it before any window
// exists, and a copy that finds another already running exits. The catalog then gets one factory
// per window name, one window host is installed for the program, and the start-up produces the
// main menu, which the host takes. Exit codes are the answered one, 0 when another copy took over,
// 1 when start-up yields no menu, and otherwise the event loop's.
int main(int argc, char *argv[])
{
    // This runs before QApplication is built, so an answered request returns its code without
    // starting the application.
    if (const std::optional<int> answered = mv::CommandLine::answer(
            argc, argv, QStringLiteral("Memvora"),
            QStringLiteral("Your address book, occasions, appointments and to-dos, with their reminders.")))
        return *answered;
    QApplication app(argc, argv);
    mv::WindowHost::setUpApplication(mv::WindowRoutines::programTitle(), QStringLiteral("org.memvora.Memvora"),
                                     mv::WindowHost::Folder::OfExecutable);
    mv::SingleInstance instance(mv::WindowRoutines::programTitle(), mv::ProgramDirectory::path());
    // Only the OtherCopyActivated outcome stops this copy; any other claim result goes on to start
    // up.
    if (instance.claim() == mv::SingleInstance::Claim::OtherCopyActivated)
        return 0;

    // Each lambda builds a new window each time the catalog calls it for that name.
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmNameAddress"), [] { return new mv::FrmNameAddress; });
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmReminder"), [] { return new mv::FrmReminder; });
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmPrintouts"), [] { return new mv::FrmPrintouts; });
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmToDoList"), [] { return new mv::FrmToDoList; });
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmDialer"), [] { return new mv::FrmDialer; });
    mv::WindowCatalog::registerWindow(QStringLiteral("frmSendGreeting"), [] { return new mv::frmSendGreeting; });
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmOptions"), [] { return new mv::FrmOptions; });
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmAddressBook"), [] { return new mv::FrmAddressBook; });
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmUtilities"), [] { return new mv::FrmUtilities; });
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmImport"), [] { return new mv::FrmImport; });
    mv::WindowCatalog::registerWindow(QStringLiteral("FrmExport"), [] { return new mv::FrmExport; });

    mv::WindowHost host;
    // The host is a local of main, so the pointer handed over stays valid until app.exec returns.
    mv::ProgramHost::set(&host);
    mv::FrmMainMenu *main = mv::MemvoraStartup::run();
    if (!main)
        return 1;
    host.setWindow(main);
    // With main as the context object, Qt drops this connection if the menu is destroyed.
    QObject::connect(&instance, &mv::SingleInstance::activationRequested, main,
                     [main] { mv::WindowRoutines::bringToFront(main); });
    return app.exec();
}
