/*
 * Counts the WaitCursor objects alive in a function-local static. Each construction and
 * destruction is passed on to the show and restore functions that setPointer installed; without
 * them only the count changes.
 */
#include "core/WaitCursor.h"

namespace mv {

namespace {
int &counter()
{
    static int n = 0;
    return n;
}

struct Pointer {
    WaitCursor::ShowPointer show = nullptr;
    WaitCursor::RestorePointer restore = nullptr;
};

Pointer &pointer()
{
    static Pointer p;
    return p;
}
} // namespace

WaitCursor::WaitCursor(Kind kind)
{
    ++counter();
    if (pointer().show)
        pointer().show(kind);
}

WaitCursor::~WaitCursor()
{
    // Restore is called once for each destruction, not only when the count drops to 0.
    --counter();
    if (pointer().restore)
        pointer().restore();
}

int WaitCursor::depth() { return counter(); }

void WaitCursor::setPointer(ShowPointer show, RestorePointer restore) { pointer() = {show, restore}; }

} // namespace mv
