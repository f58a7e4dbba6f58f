#pragma once

namespace mv {

// What the printouts window offers the windows that print through it without showing it.
class ReportRunnerWindow {
public:
    virtual ~ReportRunnerWindow() = default;
    // Chooses printout `option` (0 labels, 1 address book, ... 11 birth stones and flowers),
    // as clicking its option button does.
    virtual void chooseOption(int option) = 0;
    // The window's print and print preview commands, with their messages.
    virtual void printReport() = 0;
    virtual void previewReport() = 0;
};

// The one routine by which a window prints: the printouts window (loaded hidden when it is not
// loaded) is given the option, runs its print or preview command, and the chosen report file
// and report source are cleared afterwards. A program without the printouts window does
// nothing; a failure is logged, never shown (the printouts window reports its own).
namespace ReportRunner {

constexpr const char *kWindowName = "FrmPrintouts";

enum class Output { Printer, Preview };
void run(int option, Output output);

} // namespace ReportRunner

} // namespace mv
