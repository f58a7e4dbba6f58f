#pragma once

namespace mv {

// What a window asks of the program that runs it ("the main window"): each program
// implements it, so a window never depends on a program it is not linked into.
class ProgramHost {
public:
    virtual ~ProgramHost() = default;
    virtual void exitProgram() = 0;
    virtual void showAbout() = 0;

    static ProgramHost *current();
    static void set(ProgramHost *host);
};

} // namespace mv
