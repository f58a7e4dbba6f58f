// memvora-reminder-list: `Reminder --list`, started by the launcher (launcher.cpp) with the
// programs' folder as its one argument. It prints today's reminders and ends, and loads no
// graphical library.

#include "core/ProgramDirectory.h"
#include "reminders/ReminderListing.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    mv::ProgramDirectory::set(arguments.size() > 1 ? arguments.at(1) : QCoreApplication::applicationDirPath());
    QTextStream out(stdout);
    QTextStream err(stderr);
    return mv::ReminderListing::run(out, err);
}
