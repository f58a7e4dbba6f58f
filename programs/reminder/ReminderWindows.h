#pragma once

#include <QElapsedTimer>

namespace mv {
class SingleInstance;
class TodaysListsLoader;
} // namespace mv

// What the Reminder window program (window.cpp) hands the module of its windows (windows.cpp),
// memvora-reminder-windows.so, once it has loaded it beside itself: both are built together, so
// the entry point takes C++ types under a C name that dlsym can find.
struct ReminderWindowsStart {
    int *argc; // main's own, which the application object keeps a reference to
    char **argv;
    mv::SingleInstance *instance; // no running copy answered it
    mv::TodaysListsLoader *loader; // started: today's lists are being read
    QElapsedTimer sinceStart; // started at the top of main
};

// Runs the reminder window to the end of the program and returns its exit code.
extern "C" int mvRunReminderWindows(const ReminderWindowsStart &start);
using RunReminderWindows = int (*)(const ReminderWindowsStart &);

// The resident copy (resident.cpp) opens today's reminders in its own application object, and
// again at each later call; a window already open comes to the front.
extern "C" void mvOpenReminderWindow();
using OpenReminderWindow = void (*)();

inline constexpr char kReminderWindowsModule[] = "memvora-reminder-windows.so";
inline constexpr char kRunReminderWindows[] = "mvRunReminderWindows";
inline constexpr char kOpenReminderWindow[] = "mvOpenReminderWindow";
