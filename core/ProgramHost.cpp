#include "core/ProgramHost.h"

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

} // namespace mv
