// Reminder: today's reminders in a window of their own, beside Memvora on the same data base.
// `Reminder --list` prints them for a terminal instead. This program needs no graphical library,
// so the list starts as fast as the data base opens; the window is a program of its own
// (memvora-reminder-window, window.cpp), which this one becomes.

#include "core/ProgramDirectory.h"
#include "reminders/ReminderListing.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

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

const char kWindowProgram[] = "memvora-reminder-window";

int listReminders(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    mv::ProgramDirectory::set(QCoreApplication::applicationDirPath());
    QTextStream out(stdout);
    QTextStream err(stderr);
    return mv::ReminderListing::run(out, err);
}

// Becomes the window program, found beside this one (the build) or in ../lib/memvora (an
// install), handing it the programs' folder. Returns only when it cannot be started.
int showWindow(const char *self)
{
    const QString programs = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    for (const QString &folder : {programs, programs + QStringLiteral("/../lib/memvora")}) {
        const QByteArray window = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kWindowProgram));
        const QByteArray folderArgument = QFile::encodeName(programs);
        char *const arguments[] = {const_cast<char *>(self), const_cast<char *>(folderArgument.constData()), nullptr};
        ::execv(window.constData(), arguments);
    }
    std::fprintf(stderr, "Reminder: %s, the reminder window, could not be started from %s: %s\n", kWindowProgram,
                 QFile::encodeName(programs).constData(), std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 1)
        return showWindow(argv[0]);
    if (std::strcmp(argv[1], "--list") == 0 && argc == 2)
        return listReminders(argc, argv);
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    std::fputs(kUsage, help ? stdout : stderr);
    return help ? 0 : 2;
}
