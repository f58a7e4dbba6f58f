#pragma once

#include "core/ReminderSets.h"
#include "core/engine/Recordset.h"

#include <QString>

#include <memory>

namespace mv {

// The main program's flags and the reminders prepared for the reminder window, one object
// for the whole run.
struct ProgramState {
    // True during start-up, while the program ends and while the maintenance window opens;
    // while it is false, windows loaded in advance only hide when the user closes them.
    bool closingAll = false;
    // Set by a window the user chose to keep open while the program was ending.
    bool closeRefused = false;
    // True while start-up loads windows in advance; such windows defer their tips.
    bool preloading = false;
    // While clear, the main window shows the tip when it brings up the name editor or the address book.
    bool hint = false;
    bool editorShown = false;
    bool viewShown = false;

    // Look-ahead days copied at start-up: occasions, then appointments.
    int occasionDays = 5;
    int appointmentDays = 5;

    // The reminder window's record sets, opened by whoever shows it and closed by the window.
    std::unique_ptr<Recordset> toDoReminders;
    std::unique_ptr<Recordset> occasionReminders;
    // What the record sets list: today's reminders (where an overdue to-do is marked), this
    // month's or next month's. The window opens them anew for the next day after midnight.
    ReminderSets::Period reminderPeriod = ReminderSets::Period::Today;
    // The printouts' report choices for the two lists: 4/5 today, 6/7 this month, 8/9 next month.
    int occasionReportOption = 4;
    int toDoReportOption = 5;

    // The printouts' report state: the template chosen last (full path) and "Report File" once
    // an option has been chosen. The printouts window clears both when it closes; every window
    // that prints through it clears them after each run.
    QString reportFile;
    QString reportSource;

    static ProgramState &instance();
};

} // namespace mv
