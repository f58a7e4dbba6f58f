#pragma once

#include <QString>

class QWidget;

namespace mv {

// Opening the reminder window for today, the current month or the next month (options 3 to 5
// of the main menu): prepares the two reminder record sets and shows the window.
namespace ReminderOptions {

enum class Period { Today = 3, CurrentMonth = 4, NextMonth = 5 };

struct PeriodInfo {
    int occasionReportOption;
    int toDoReportOption;
    int helpTopic;
    QString emptyMessage;
    QString title;
    QString errorTitle;
};
PeriodInfo info(Period period);

// Opens the record sets of the period into the program state. Raises the engine's error.
void openRecordsets(Period period);
// True when both prepared record sets hold no row.
bool bothEmpty();
void closeRecordsets();

// The whole option: closes an open reminder window, opens the record sets, and shows the
// window, or says there is nothing to remind of. Reports its own errors.
void open(Period period);

} // namespace ReminderOptions

} // namespace mv
