/*
 * Runs the main menu's reminder options for one of three periods. info gives each period its
 * report options, help topic and message texts. open unloads any reminder window, opens the
 * period's record sets, stores the report options in the program state and loads a fresh window.
 * It closes the record sets itself when no window takes them over or when an error occurs.
 */
#include "mainmenu/ReminderOptions.h"

#include "core/ErrorReport.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ReminderSets.h"
#include "core/engine/EngineError.h"
#include "ui/Help.h"
#include "ui/WindowCatalog.h"

#include <QWidget>

#include <new>

namespace mv::ReminderOptions {

PeriodInfo info(Period period)
{
    switch (period) {
    case Period::Today:
        return {4,
                5,
                1005,
                QStringLiteral("No reminders for today."),
                QStringLiteral("Current Reminders"),
                QStringLiteral("Current reminders error")};
    case Period::CurrentMonth:
        return {6,
                7,
                1006,
                QStringLiteral("No reminders for this month."),
                QStringLiteral("Monthly Reminders"),
                QStringLiteral("Monthly reminders error")};
    case Period::NextMonth:
    // default also catches a Period value outside the three named ones, which then behaves as next
    // month.
    default:
        return {8,
                9,
                1007,
                QStringLiteral("No reminders for next month."),
                QStringLiteral("Next month Reminders"),
                QStringLiteral("Next month reminders error")};
    }
}

namespace {
// Maps this namespace's period onto the ReminderSets one, with the same fallback to next month.
ReminderSets::Period setsOf(Period period)
{
    switch (period) {
    case Period::Today: return ReminderSets::Period::Today;
    case Period::CurrentMonth: return ReminderSets::Period::CurrentMonth;
    case Period::NextMonth:
    default: return ReminderSets::Period::NextMonth;
    }
}
} // namespace

void openRecordsets(Period period) { ReminderSets::open(setsOf(period)); }

bool bothEmpty() { return ReminderSets::bothEmpty(); }

void closeRecordsets() { ReminderSets::close(); }

void open(Period period)
{
    const PeriodInfo pi = info(period);
    try {
        if (QWidget *shown = WindowCatalog::loaded(QStringLiteral("FrmReminder")))
            WindowCatalog::unload(shown);
        openRecordsets(period);
        // The report options go into the program state before the window is loaded.
        ProgramState &state = ProgramState::instance();
        state.occasionReportOption = pi.occasionReportOption;
        state.toDoReportOption = pi.toDoReportOption;
        // The window shows first; an empty period is then said over it.
        QWidget *window = WindowCatalog::load(QStringLiteral("FrmReminder"));
        // The title of the empty-list box is the box's own: the window keeps its caption.
        if (window) {
            Help::setTopic(window, pi.helpTopic);
            window->show();
            window->raise();
        }
        // Read before the sets may be closed just below.
        const bool empty = bothEmpty();
        // Without a reminder window nobody takes over the record sets.
        if (!window)
            closeRecordsets();
        if (empty) {
            Messages::beep();
            Messages::show(pi.emptyMessage, Msg::OkOnly | Msg::Information, pi.title);
        }
    } catch (const std::exception &error) {
        // The record sets are closed on any error, so none stay open without a window.
        closeRecordsets();
        // Lack of memory gets the fixed opening-window text; other errors are shown under the
        // period's error title.
        if (ErrorReport::isOutOfMemory(ErrorReport::describe(error).number))
            Messages::show(ErrorReport::outOfMemoryOpeningWindow(), Msg::OkOnly | Msg::Critical,
                           QStringLiteral("Memvora"));
        else
            ErrorReport::show(error, pi.errorTitle);
    }
}

} // namespace mv::ReminderOptions
