// memvora-reminder-window: the Reminder program's window, started by `Reminder` (launcher.cpp)
// with the programs' folder as its one argument. It links Qt Core and Memvora's core alone
// (libmemvora-core.so), which load in a few milliseconds, and starts reading today's lists at
// once; meanwhile it loads its windows, with Qt's graphical libraries, from the module beside it
// (memvora-reminder-windows.so, windows.cpp), which shares its one copy of the connection.

#include "core/ProgramDirectory.h"
#include "core/SingleInstance.h"
#include "core/TodaysListsLoader.h"
#include "programs/reminder/ReminderWindows.h"
#include "reminders/ReminderStartup.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <dlfcn.h>

namespace {

// The module's entry point, loaded from this program's own folder; null after telling why.
RunReminderWindows loadWindows()
{
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QLatin1Char('/')
        + QLatin1String(kReminderWindowsModule);
    // Bound whole now, while the lists are read, rather than call by call once the window shows.
    void *module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    void *entry = module ? ::dlsym(module, kRunReminderWindows) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "Reminder: the windows could not be loaded: %s\n", ::dlerror());
        return nullptr;
    }
    return reinterpret_cast<RunReminderWindows>(entry);
}

} // namespace

int main(int argc, char *argv[])
{
    ReminderWindowsStart start {&argc, argv, nullptr, nullptr, {}};
    start.sinceStart.start();
    // The programs' folder, where the launcher is (handed over as the one argument): this program
    // itself is installed apart.
    mv::ProgramDirectory::set(argc > 1 ? QString::fromLocal8Bit(argv[1])
                                       : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());

    // A running copy is asked to come to the front before anything else is done; otherwise
    // today's lists are read while the windows and Qt's graphical libraries load, the
    // application object connects to the desktop (10 ms and more on X11) and the windows are
    // built.
    mv::SingleInstance instance(QLatin1String(mv::ReminderStartup::kProgramTitle), mv::ProgramDirectory::path());
    if (instance.activateRunningCopy())
        return 0;
    mv::TodaysListsLoader loader;
    loader.start();

    const RunReminderWindows runWindows = loadWindows();
    if (!runWindows)
        return 1;
    start.instance = &instance;
    start.loader = &loader;
    return runWindows(start);
}
