// Utilities: backup, restore, compact and repair of Memvora's data base in a program of its own,
// which also runs when Memvora cannot open the file. The program only assembles: the start-up
// takes it to the maintenance window, and closing that window ends it.

#include "core/CommandLine.h"
#include "core/Connection.h"
#include "core/Log.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramHost.h"
#include "core/SingleInstance.h"
#include "maintenance/FrmUtilities.h"
#include "maintenance/UtilitiesStartup.h"
#include "ui/FrmAbout.h"
#include "ui/MessageBoxes.h"
#include "ui/WindowRoutines.h"

#include <QApplication>
#include <QPointer>

#include <memory>

namespace {

class UtilitiesHost : public mv::ProgramHost {
public:
    // "Exit" closes the maintenance window, which ends the program.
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
    QPointer<mv::FrmUtilities> window;
};

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> answered =
            mv::CommandLine::answer(argc, argv, QStringLiteral("Utilities"),
                                    QStringLiteral("Backup, restore, compact and repair of Memvora's data base.")))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(mv::UtilitiesStartup::kProgramTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("memvora-utilities"));
    mv::MessageBoxes::install();
    mv::ProgramDirectory::set(QCoreApplication::applicationDirPath());

    mv::SingleInstance instance(QLatin1String(mv::UtilitiesStartup::kProgramTitle), mv::ProgramDirectory::path());
    if (instance.claim() == mv::SingleInstance::Claim::OtherCopyActivated)
        return 0;

    UtilitiesHost host;
    mv::ProgramHost::set(&host);
    std::unique_ptr<mv::FrmUtilities> window(mv::UtilitiesStartup::run());
    if (!window)
        return 1;
    host.window = window.get();
    QObject::connect(&instance, &mv::SingleInstance::activationRequested, window.get(), [w = window.get()] {
        qCInfo(lcMaintenance) << "a later start brought the maintenance window to the front";
        mv::WindowRoutines::bringToFront(w);
    });
    window->exec();
    window.reset();
    mv::ProgramHost::set(nullptr);
    mv::Connection::instance().closeDataBase();
    return 0;
}
