// Reminder: today's reminders in a window of their own, beside Memvora on the same data base, or
// with --list as plain text for a terminal, or with --background resident, notifying what falls
// due. This launcher links nothing but the C library and becomes one of the three programs that
// do the work, each loading only what it needs: the list (memvora-reminder-list, list.cpp) no
// graphical library, the window (memvora-reminder-window, window.cpp) no more than before, the
// resident copy (memvora-reminder-resident, resident.cpp) no window until one is opened. They are found beside it in
// the build and in ../lib/memvora once installed, and are handed the programs' folder, where the launcher is.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char kUsage[] = "Usage: Reminder [--list | --background | --help | --version]\n"
                      "\n"
                      "Without an option, shows today's reminders of Memvora in a window; a second start brings\n"
                      "the running window to the front.\n"
                      "\n"
                      "  --list     prints today's reminders as plain text and ends, without a window: the\n"
                      "             appointments and to-do items, then the occasions, one line each with date,\n"
                      "             what, who and telephone number separated by tabs. It runs beside an open\n"
                      "             Reminder window and never raises it. Exit code 0; a data base that cannot\n"
                      "             be opened is told on standard error with a non-zero exit code.\n"
                      "  --background\n"
                      "             stays running without a window and shows a desktop notification when\n"
                      "             an appointment or occasion falls due (\"Remind me during the day\" in\n"
                      "             the options); a later Reminder without options opens the window from it.\n"
                      "  --help     shows this text.\n"
                      "  --version  shows the program's version.\n";

// The folder this program was started from, without a trailing slash.
std::string programsFolder()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0)
        return ".";
    path.resize(std::size_t(length));
    // The kernel gives an absolute path: its folder ends at the last slash, the root being "/".
    return path.substr(0, std::max<std::size_t>(path.rfind('/'), 1));
}

// Becomes `program`, handing it the programs' folder; returns only when it cannot be started.
int become(const char *program, char *self)
{
    const std::string programs = programsFolder();
    // Why the program that is there could not be started, rather than that the other place is empty.
    int failure = ENOENT;
    for (const std::string &folder : {programs, programs + "/../lib/memvora"}) {
        const std::string path = folder + '/' + program;
        char *const arguments[] = {self, const_cast<char *>(programs.c_str()), nullptr};
        ::execv(path.c_str(), arguments);
        if (errno != ENOENT)
            failure = errno;
    }
    std::fprintf(stderr, "Reminder: %s could not be started from %s: %s\n", program, programs.c_str(),
                 std::strerror(failure));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 1)
        return become("memvora-reminder-window", argv[0]);
    if (std::strcmp(argv[1], "--list") == 0 && argc == 2)
        return become("memvora-reminder-list", argv[0]);
    if (std::strcmp(argv[1], "--background") == 0 && argc == 2)
        return become("memvora-reminder-resident", argv[0]);
    if ((std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0) && argc == 2) {
        std::printf("Reminder %d.%d.%d\n", MV_VERSION_MAJOR, MV_VERSION_MINOR, MV_VERSION_PATCH);
        return 0;
    }
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    std::fputs(kUsage, help ? stdout : stderr);
    return help ? 0 : 2;
}
