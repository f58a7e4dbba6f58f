#pragma once

namespace mv {

// What a window asks of the program that runs it ("the main window"): each program
// implements it, so a window never depends on a program it is not linked into.
class ProgramHost {
public:
    virtual ~ProgramHost() = default;
    virtual void exitProgram() = 0;
    virtual void showAbout() = 0;
    // Ends the program at once, with nothing more shown: the data base is closed and the
    // process exits. A test's host records the request instead.
    virtual void endAtOnce(int exitCode);

    static ProgramHost *current();
    static void set(ProgramHost *host);
    // The current host's endAtOnce(), or the same without a host.
    static void endProgramAtOnce(int exitCode);
};

} // namespace mv
