#pragma once

namespace mv {

// Shows a busy pointer for as long as it lives, and puts the default pointer back on every
// way out of the handler that made it, exceptions included.
class WaitCursor {
public:
    enum Kind { Hourglass = 11, ArrowHourglass = 13 };
    explicit WaitCursor(Kind kind = Hourglass);
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // Number of busy pointers in force; 0 means the default pointer shows.
    static int depth();

    // What puts the busy pointer on the screen and takes it off again, installed by a program
    // with windows (MessageBoxes::install). Without it busy pointers are only counted: core
    // itself needs no graphical library, so that `Reminder --list` loads none.
    using ShowPointer = void (*)(Kind kind);
    using RestorePointer = void (*)();
    static void setPointer(ShowPointer show, RestorePointer restore);
};

} // namespace mv
