/*
 * Opens the reminder window's to-do and occasion record sets into ProgramState for a period, and
 * closes them again. For today the two saved queries take their look-ahead days from the settings,
 * and the days actually used are stored in the program state; the month periods open fixed saved
 * queries. followUpText reads the period that open() stored to decide whether to mark a to-do
 * overdue.
 */
#include "core/ReminderSets.h"

#include "core/Connection.h"
#include "core/Log.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/engine/Clock.h"
#include "core/engine/EngineError.h"

#include <QDate>

namespace mv::ReminderSets {

namespace {

constexpr int kDefaultDays = 5;

const QString kToDoToday = QStringLiteral("QryToDoListReminder");
const QString kOccasionsToday = QStringLiteral("QrySpecOccReminder");
const QString kDays = QStringLiteral("ReminderDays");

Database &openDatabase()
{
    Connection &connection = Connection::instance();
    if (!connection.isOpen())
        throw EngineError::standard(Err::ObjectInvalid);
    return *connection.database();
}

// The saved query with its look-ahead days set; `days` is what it was given.
QueryDef todaysQuery(Database &db, const QString &name, int (*setting)(), int &days)
{
    // days is set to 5 before the setting is read, so a failing setting() and a parameter that
    // refuses the wanted value both leave 5, and the parameter is then set to 5 as well.
    QueryDef query = db.queryDef(name);
    days = kDefaultDays;
    try {
        const int wanted = setting();
        query.setParameter(kDays, wanted);
        days = wanted;
    } catch (const EngineError &error) {
        logIgnored(lcCore(), "Setting the reminders' look-ahead days; 5 days are used", error);
        query.setParameter(kDays, kDefaultDays);
    }
    return query;
}

} // namespace

void open(Period period, Access access)
{
    const RecordsetType toDoType = access == Access::Updatable ? RecordsetType::Dynaset : RecordsetType::Snapshot;
    // The data base is checked before close(), so with none open the previous sets stay as they
    // were.
    Database &db = openDatabase();
    ProgramState &state = ProgramState::instance();
    close();
    // Recorded before the sets open, so followUpText sees the new period even if opening fails.
    state.reminderPeriod = period;
    if (period == Period::Today) {
        // The to-do query takes ReminderDays2 into appointmentDays; the occasion query takes
        // ReminderDays1 into occasionDays.
        QueryDef toDo = todaysQuery(db, kToDoToday, &Settings::reminderDays2, state.appointmentDays);
        QueryDef occasions = todaysQuery(db, kOccasionsToday, &Settings::reminderDays1, state.occasionDays);
        state.toDoReminders = toDo.openRecordset(toDoType);
        state.occasionReminders = occasions.openRecordset(RecordsetType::Snapshot);
        return;
    }
    const bool current = period == Period::CurrentMonth;
    state.toDoReminders = db.openRecordset(
        current ? QStringLiteral("QryToDoListCurrMonth") : QStringLiteral("QryToDoListNextMonth"), toDoType);
    state.occasionReminders =
        db.openRecordset(current ? QStringLiteral("QrySpecOccCurrMonth") : QStringLiteral("QrySpecOccNextMonth"),
                         RecordsetType::Snapshot);
}

bool bothEmpty()
{
    const ProgramState &state = ProgramState::instance();
    // A set never opened counts as empty.
    return (!state.toDoReminders || state.toDoReminders->recordCount() == 0)
        && (!state.occasionReminders || state.occasionReminders->recordCount() == 0);
}

void close()
{
    ProgramState &state = ProgramState::instance();
    state.toDoReminders.reset();
    state.occasionReminders.reset();
}

QString followUpText(const QString &dateText, const QVariant &followUpDate, const QVariant &completed)
{
    const QDate date = followUpDate.toDate();
    // Example: on today's list, a to-do that is not completed and whose follow-up date was
    // yesterday shows "date (overdue)". One due today, one completed, or one without a valid date
    // shows the text unchanged.
    if (ProgramState::instance().reminderPeriod != Period::Today || !date.isValid() || completed.toBool()
        || date >= Clock::today())
        return dateText;
    return dateText + QStringLiteral(" (overdue)");
}

} // namespace mv::ReminderSets
