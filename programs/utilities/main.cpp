// Utilities: backup, restore, compact and repair of Memvora's data base in a program of its own,
// which also runs when Memvora cannot open the file. The program only assembles: the start-up
// takes it to the maintenance window, and closing that window ends it.

#include "core/CommandLine.h"
#include "core/Connection.h"
#include "core/Log.h"
#include "core/ProgramDirectory.h"
#include "core/SingleInstance.h"
#include "maintenance/FrmUtilities.h"
#include "maintenance/UtilitiesStartup.h"
#include "ui/WindowHost.h"
#include "ui/WindowRoutines.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    if (const std::optional<int> answered =
            mv::CommandLine::answer(argc, argv, QStringLiteral("Utilities"),
                                    QStringLiteral("Backup, restore, compact and repair of Memvora's data base.")))
        return *answered;
    QApplication app(argc, argv);
    mv::WindowHost::setUpApplication(QLatin1String(mv::UtilitiesStartup::kProgramTitle),
                                     QStringLiteral("memvora-utilities"), mv::WindowHost::Folder::OfExecutable);

    mv::SingleInstance instance(QLatin1String(mv::UtilitiesStartup::kProgramTitle), mv::ProgramDirectory::path());
    if (instance.claim() == mv::SingleInstance::Claim::OtherCopyActivated)
        return 0;

    mv::WindowHost host;
    mv::ProgramHost::set(&host);
    std::unique_ptr<mv::FrmUtilities> window(mv::UtilitiesStartup::run());
    if (!window)
        return 1;
    host.setWindow(window.get());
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
