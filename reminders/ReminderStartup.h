#pragma once

#include <functional>

namespace mv {

class FrmReminder;
class TodaysListsLoader;

// The start-up of the Reminder program, from its splash window to today's reminders: the data
// base and the settings row, today's two lists, the reminder window, and "No Reminders for
// Today" over an empty one. Every failure is told to the user and ends the program.
class ReminderStartup {
public:
    // The program's title, by which a second copy finds the first.
    static constexpr const char *kProgramTitle = "Memvora Reminders";

    // Runs the start-up; returns the reminder window, or null when the program must end. The
    // window is built while today's lists are read, by `loader` when the program has started it
    // already (before its application object), else by a loader of the start-up's own; `built`
    // is told of the window as soon as it is built.
    static FrmReminder *run(const std::function<void(FrmReminder *)> &built = {}, TodaysListsLoader *loader = nullptr);

    // Closing the reminder window ends the program, and with it every window it opened (a
    // dialer hangs up, the hidden printouts window goes).
    static void endProgramWhenClosed(FrmReminder *window);
};

} // namespace mv
