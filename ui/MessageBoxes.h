#pragma once

namespace mv {

// The message boxes, beeps and busy pointer of a program with windows: what the message routine
// and the wait cursor of core show through once a program has installed them.
namespace MessageBoxes {
void install();
} // namespace MessageBoxes

} // namespace mv
