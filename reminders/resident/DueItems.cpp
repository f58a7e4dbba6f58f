#include "reminders/resident/DueItems.h"

#include "core/Log.h"
#include "core/TimeOfDay.h"
#include "core/engine/Clock.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "core/engine/YearlessDate.h"
#include "reminders/resident/LocalMoment.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace mv::DueItems {

namespace {

const QString kDays = QStringLiteral("ReminderDays");
const QChar kSeparator(0x1f);

QString text(const QVariant &value) { return value.isNull() ? QString() : value.toString().trimmed(); }

// The to-do query as the window opens it, with the entry's id beside its fields so that "Done"
// ticks that very entry. The rows are the query's own: its text decides what is due.
std::unique_ptr<Recordset> openToDos(Database &db, int daysAhead)
{
    QueryDef query = db.queryDef(QStringLiteral("QryToDoListReminder"));
    QString statement = query.sql();
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s"), QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = select.match(statement); m.hasMatch())
        statement.replace(0, m.capturedLength(), QStringLiteral("SELECT ToDoID AS MvToDoID, "));
    return std::make_unique<Recordset>(&db, Recordset::Source {statement, {{kDays, daysAhead}}, {}},
                                       RecordsetType::Snapshot);
}

QString appointmentBody(const QString &time, const QString &person, const QString &phone)
{
    QStringList lines;
    for (const QString &line : {time, person, phone})
        if (!line.isEmpty())
            lines << line;
    return lines.join(QLatin1Char('\n'));
}

void addToDos(QList<DueItem> &items, Database &db, const ResidentSettings::Values &settings, const QTimeZone &zone)
{
    const QDate today = Clock::today();
    // An appointment early tomorrow may be due tonight (00:10 less 15 minutes): tomorrow's are read
    // too, and kept when their lead reaches back into today. The lead is at most a day.
    auto rows = openToDos(db, settings.leadMinutes > 0 ? 1 : 0);
    const QDateTime tomorrow = LocalMoment::at(today.addDays(1), QTime(0, 0), zone);
    const int idIx = rows->fieldIndex(QStringLiteral("MvToDoID"));
    for (; !rows->eof(); rows->moveNext()) {
        const QDate day = rows->value(QStringLiteral("FollowUpDate")).toDate();
        const bool completed = rows->value(QStringLiteral("Completed")).toBool();
        // A ticked entry stays in today's list until the window purges it, but is done with.
        if (!day.isValid() || completed)
            continue;
        DueItem item;
        item.kind = DueItem::Kind::Appointment;
        item.day = day;
        item.overdue = day < today;
        item.toDoId = idIx >= 0 ? rows->value(idIx).toLongLong() : 0;
        const QString timeText = text(rows->value(QStringLiteral("AppointmentTime")));
        const QTime time = TimeOfDay::parse(timeText);
        if (!timeText.isEmpty() && !time.isValid())
            qCInfo(lcReminders()).noquote() << "the appointment time" << timeText << "is no time; reminded at"
                                            << settings.morningTime.toString(QStringLiteral("HH:mm"));
        item.due = time.isValid() ? LocalMoment::at(day, time, zone).addSecs(-60 * settings.leadMinutes)
                                  : LocalMoment::at(day, settings.morningTime, zone);
        if (day > today && (!time.isValid() || item.due >= tomorrow))
            continue;
        item.nextDay = day > today;
        item.summary = text(rows->value(QStringLiteral("Description")));
        QString when = time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : timeText;
        if (item.overdue)
            when = QLocale().toString(day, QStringLiteral("MMMM d")) + QStringLiteral(" (overdue)")
                + (when.isEmpty() ? QString() : QStringLiteral(" ") + when);
        item.body = appointmentBody(when, text(rows->value(QStringLiteral("ContactPerson"))),
                                    text(rows->value(QStringLiteral("ContactPhoneNo"))));
        // The time is part of the key: an appointment moved to another time is reminded again.
        item.key = QStringLiteral("todo") + kSeparator + QString::number(item.toDoId) + kSeparator + item.summary
            + kSeparator + timeText;
        items << item;
    }
}

// The occasion of the current row of an occasion query, on `day`.
DueItem occasionItem(const Recordset &row, const QDate &day, const ResidentSettings::Values &settings,
                     const QTimeZone &zone)
{
    const QString name = text(row.value(QStringLiteral("Name")));
    const QDate date = row.value(QStringLiteral("Date to remember")).toDate();
    DueItem item;
    item.kind = DueItem::Kind::Occasion;
    item.day = day;
    item.due = LocalMoment::at(day, settings.morningTime, zone);
    item.occasion = text(row.value(QStringLiteral("Occasion")));
    item.summary = occasionSummary(name, item.occasion, date, day);
    item.body = text(row.value(QStringLiteral("HomePhone")));
    item.key = QStringLiteral("occasion") + kSeparator + name + kSeparator + item.occasion + kSeparator
        + date.toString(Qt::ISODate);
    return item;
}

void addOccasions(QList<DueItem> &items, Database &db, const ResidentSettings::Values &settings, const QTimeZone &zone)
{
    const QDate today = Clock::today();
    QueryDef query = db.queryDef(QStringLiteral("QrySpecOccReminder"));
    query.setParameter(kDays, 0);
    auto rows = query.openRecordset(RecordsetType::Snapshot);
    for (; !rows->eof(); rows->moveNext())
        items << occasionItem(*rows, today, settings, zone);
}

} // namespace

QString occasionSummary(const QString &name, const QString &occasion, const QDate &dateToRemember, const QDate &onDay)
{
    QString summary = name + QStringLiteral(": ") + occasion;
    const int years = onDay.year() - dateToRemember.year();
    if (dateToRemember.isValid() && !YearlessDate::isYearless(dateToRemember) && years > 0) {
        if (occasion.contains(QLatin1String("birthday"), Qt::CaseInsensitive))
            summary += QStringLiteral(" (turns %1)").arg(years);
        else
            summary += QStringLiteral(" (%1 %2)")
                           .arg(years)
                           .arg(years == 1 ? QStringLiteral("year") : QStringLiteral("years"));
    }
    return summary;
}

QList<DueItem> missedOccasions(Database &db, const ResidentSettings::Values &settings, const QTimeZone &zone,
                               const QDateTime &since)
{
    QList<DueItem> items;
    const QDate today = Clock::today();
    if (!since.isValid())
        return items;
    // Days whose morning came before the last look have nothing missed: a copy resident across
    // midnight reads no occasion list for yesterday.
    QDate first = std::max(since.toTimeZone(zone).date(), today.addDays(-kMissedDays));
    while (first < today && LocalMoment::at(first, settings.morningTime, zone) <= since)
        first = first.addDays(1);
    if (first >= today)
        return items;
    // The report's query gives each occasion's day in today's year as days from today, by the
    // rule every list uses (29 February on the 28th in other years); a day of last year, seen
    // from early January, is the same day a year on.
    QueryDef query = db.queryDef(QStringLiteral("QrySpecOccReminderRpt"));
    auto rows = query.openRecordset(RecordsetType::Snapshot);
    for (; !rows->eof(); rows->moveNext()) {
        const QVariant offset = rows->value(QStringLiteral("ReminderDays"));
        if (offset.isNull())
            continue;
        for (QDate day = first; day < today; day = day.addDays(1)) {
            const QDate inTodaysYear = day.year() == today.year() ? day : day.addYears(today.year() - day.year());
            if (today.daysTo(inTodaysYear) != offset.toLongLong())
                continue;
            DueItem item = occasionItem(*rows, day, settings, zone);
            if (item.due <= since)
                continue;
            item.earlierDay = true;
            const QString when = QLocale().toString(day, QStringLiteral("dddd, MMMM d"));
            item.body = item.body.isEmpty() ? when : when + QLatin1Char('\n') + item.body;
            items << item;
        }
    }
    return items;
}

QList<DueItem> read(Database &db, const ResidentSettings::Values &settings, const QTimeZone &zone)
{
    QList<DueItem> items;
    addToDos(items, db, settings, zone);
    addOccasions(items, db, settings, zone);
    return items;
}

} // namespace mv::DueItems
