#pragma once

namespace mv {

// The message boxes and beeps of a program with windows: what the message routine of core
// shows through once a program has installed it.
namespace MessageBoxes {
void install();
} // namespace MessageBoxes

} // namespace mv
