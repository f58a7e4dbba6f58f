#pragma once

#include <QString>

#include <optional>

namespace mv::CommandLine {

// What a program that takes no options of its own makes of its command line, before it opens a
// window or the data base: --help and --version are answered on standard output, and anything
// else is refused with the usage on standard error. Returns the exit code when the program is to
// end at once (0 after an answer, 2 for a refusal); nothing when it is to start.
std::optional<int> answer(int argc, char *argv[], const QString &program, const QString &description);

} // namespace mv::CommandLine
