/*
 * Reads and writes the single settings row of the resident reminder, on a given data base or on
 * the connection's. read() starts from the defaults in Values and replaces each one only with a
 * stored value it accepts; write() clamps the numbers and stores the whole row in one update. Each
 * setter reads the row, changes one value and writes all of them back, so every stored row passes
 * through the same limits.
 */
#include "core/ResidentSettings.h"

#include "core/Connection.h"
#include "core/Log.h"
#include "core/TimeOfDay.h"
#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"

#include <algorithm>

namespace mv {

namespace {

const QString kTable = QStringLiteral("MvResidentSettings");

Database &connectionDb()
{
    Database *db = Connection::instance().database();
    if (!db || !db->isOpen())
        throw EngineError::standard(Err::ObjectInvalid);
    return *db;
}

// Minutes written by another program as text, or out of range, count as the default.
int minutesOf(const QVariant &stored, int fallback)
{
    // Example with kMaxMinutes 1440: " 30 " gives 30, while "abc", -5 or 2000 gives the fallback.
    bool whole = false;
    const int minutes = stored.toString().trimmed().toInt(&whole);
    return whole && minutes >= 0 && minutes <= ResidentSettings::kMaxMinutes ? minutes : fallback;
}

} // namespace

ResidentSettings::Values ResidentSettings::read(Database &db)
{
    Values values;
    // A missing table and an empty one both give the defaults without raising.
    if (!db.hasTable(kTable))
        return values;
    auto rs = db.openRecordset(kTable, RecordsetType::Snapshot);
    if (rs->eof())
        return values;
    values.remindDuringDay = rs->value(QStringLiteral("RemindDuringDay")).toBool();
    values.leadMinutes = minutesOf(rs->value(QStringLiteral("LeadMinutes")), values.leadMinutes);
    // A stored 0 is accepted by minutesOf but raised to 1, so a snooze never lasts zero minutes.
    values.snoozeMinutes = std::max(1, minutesOf(rs->value(QStringLiteral("SnoozeMinutes")), values.snoozeMinutes));
    // A time that does not parse keeps the default 9:00.
    const QTime morning = TimeOfDay::parse(rs->value(QStringLiteral("MorningTime")).toString());
    if (morning.isValid())
        values.morningTime = morning;
    values.pausedUntil = rs->value(QStringLiteral("PausedUntil")).toDate();
    return values;
}

void ResidentSettings::write(Database &db, const Values &values)
{
    // The first write adds the row when the table has none; later writes edit it.
    auto rs = db.openRecordset(kTable);
    if (rs->eof())
        rs->addNew();
    else
        rs->edit();
    try {
        rs->setValue(QStringLiteral("RemindDuringDay"), values.remindDuringDay);
        // Example: a lead of -5 is stored as 0, a snooze of 0 as 1, and either of 2000 as 1440.
        rs->setValue(QStringLiteral("LeadMinutes"), std::clamp(values.leadMinutes, 0, kMaxMinutes));
        rs->setValue(QStringLiteral("SnoozeMinutes"), std::clamp(values.snoozeMinutes, 1, kMaxMinutes));
        // Stored as text, which read() parses back with TimeOfDay::parse.
        rs->setValue(QStringLiteral("MorningTime"), values.morningTime.toString(QStringLiteral("HH:mm")));
        rs->setValue(QStringLiteral("PausedUntil"),
                     values.pausedUntil.isValid() ? QVariant(values.pausedUntil) : QVariant());
        rs->update();
    } catch (...) {
        rs->cancelUpdate();
        throw;
    }
}

ResidentSettings::Values ResidentSettings::read() { return read(connectionDb()); }
void ResidentSettings::write(const Values &values) { write(connectionDb(), values); }

bool ResidentSettings::remindDuringDay(bool whenUnreadable)
{
    try {
        return read().remindDuringDay;
    } catch (const EngineError &error) {
        qCWarning(lcCore()).noquote() << "the setting of reminders during the day could not be read:" << error.what();
        return whenUnreadable;
    }
}

namespace {
template<typename F> void change(F &&assign)
{
    // A read that raises ends the change before anything is written.
    ResidentSettings::Values values = ResidentSettings::read();
    assign(values);
    ResidentSettings::write(values);
}
} // namespace

void ResidentSettings::setRemindDuringDay(bool on)
{
    change([on](Values &v) { v.remindDuringDay = on; });
}
int ResidentSettings::leadMinutes() { return read().leadMinutes; }
void ResidentSettings::setLeadMinutes(int minutes)
{
    change([minutes](Values &v) { v.leadMinutes = minutes; });
}
int ResidentSettings::snoozeMinutes() { return read().snoozeMinutes; }
void ResidentSettings::setSnoozeMinutes(int minutes)
{
    change([minutes](Values &v) { v.snoozeMinutes = minutes; });
}
QTime ResidentSettings::morningTime() { return read().morningTime; }
void ResidentSettings::setMorningTime(const QTime &time)
{
    change([time](Values &v) { v.morningTime = time; });
}
QDate ResidentSettings::pausedUntil() { return read().pausedUntil; }
void ResidentSettings::setPausedUntil(const QDate &day)
{
    change([day](Values &v) { v.pausedUntil = day; });
}

} // namespace mv
