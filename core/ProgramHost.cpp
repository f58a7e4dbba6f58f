#include "core/ProgramHost.h"

#include "core/Connection.h"

#include <cstdlib>

namespace mv {

namespace {
ProgramHost *&host()
{
    static ProgramHost *h = nullptr;
    return h;
}
} // namespace

ProgramHost *ProgramHost::current() { return host(); }
void ProgramHost::set(ProgramHost *h) { host() = h; }

namespace {
// The data base is closed first, so that its lock and journal do not outlive the program.
[[noreturn]] void closeAndExit(int exitCode)
{
    Connection::instance().closeDataBase();
    std::exit(exitCode);
}
} // namespace

void ProgramHost::endAtOnce(int exitCode) { closeAndExit(exitCode); }

void ProgramHost::endProgramAtOnce(int exitCode)
{
    if (ProgramHost *h = host())
        h->endAtOnce(exitCode);
    else
        closeAndExit(exitCode);
}

} // namespace mv
