#include "mainmenu/ReminderOptions.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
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
    default:
        return {8,
                9,
                1007,
                QStringLiteral("No reminders for next month."),
                QStringLiteral("Next month Reminders"),
                QStringLiteral("Next month reminders error")};
    }
}

void openRecordsets(Period period)
{
    Database *db = Connection::instance().database();
    ProgramState &state = ProgramState::instance();
    closeRecordsets();
    if (period == Period::Today) {
        QueryDef toDo = db->queryDef(QStringLiteral("QryToDoListReminder"));
        toDo.setParameter(QStringLiteral("ReminderDays"), Settings::reminderDays2());
        QueryDef occasions = db->queryDef(QStringLiteral("QrySpecOccReminder"));
        occasions.setParameter(QStringLiteral("ReminderDays"), Settings::reminderDays1());
        state.toDoReminders = toDo.openRecordset(RecordsetType::Dynaset);
        state.occasionReminders = occasions.openRecordset(RecordsetType::Snapshot);
        return;
    }
    const bool current = period == Period::CurrentMonth;
    state.toDoReminders =
        db->openRecordset(current ? QStringLiteral("QryToDoListCurrMonth") : QStringLiteral("QryToDoListNextMonth"),
                          RecordsetType::Dynaset);
    state.occasionReminders =
        db->openRecordset(current ? QStringLiteral("QrySpecOccCurrMonth") : QStringLiteral("QrySpecOccNextMonth"),
                          RecordsetType::Snapshot);
}

bool bothEmpty()
{
    const ProgramState &state = ProgramState::instance();
    return (!state.toDoReminders || state.toDoReminders->recordCount() == 0)
        && (!state.occasionReminders || state.occasionReminders->recordCount() == 0);
}

void closeRecordsets()
{
    ProgramState &state = ProgramState::instance();
    state.toDoReminders.reset();
    state.occasionReminders.reset();
}

void open(Period period)
{
    const PeriodInfo pi = info(period);
    try {
        if (QWidget *shown = WindowCatalog::loaded(QStringLiteral("FrmReminder")))
            WindowCatalog::unload(shown);
        openRecordsets(period);
        ProgramState &state = ProgramState::instance();
        state.occasionReportOption = pi.occasionReportOption;
        state.toDoReportOption = pi.toDoReportOption;
        // The window shows first; an empty period is then said over it.
        QWidget *window = WindowCatalog::load(QStringLiteral("FrmReminder"));
        if (window) {
            window->setWindowTitle(pi.title);
            Help::setTopic(window, pi.helpTopic);
            window->show();
            window->raise();
        }
        const bool empty = bothEmpty();
        // Without a reminder window nobody takes over the record sets.
        if (!window)
            closeRecordsets();
        if (empty) {
            Messages::beep();
            Messages::show(pi.emptyMessage, Msg::OkOnly | Msg::Information, pi.title);
        }
    } catch (const std::exception &error) {
        closeRecordsets();
        if (ErrorReport::isOutOfMemory(ErrorReport::describe(error).number))
            Messages::show(ErrorReport::outOfMemoryOpeningWindow(), Msg::OkOnly | Msg::Critical,
                           QStringLiteral("Memvora"));
        else
            ErrorReport::show(error, pi.errorTitle);
    }
}

} // namespace mv::ReminderOptions
