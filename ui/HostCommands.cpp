/*
 * Forwards Exit and About to the current ProgramHost when one exists. Without one, Exit does
 * nothing and About runs its own about box.
 */
#include "ui/HostCommands.h"

#include "core/ProgramHost.h"
#include "ui/FrmAbout.h"

namespace mv::HostCommands {

void exitProgram()
{
    if (ProgramHost *host = ProgramHost::current())
        host->exitProgram();
}

void showAbout(QWidget *window)
{
    if (ProgramHost *host = ProgramHost::current())
        host->showAbout();
    else
        FrmAbout(window).exec();
}

} // namespace mv::HostCommands
