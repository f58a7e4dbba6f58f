/*
 * Turns contact occasions and to-do entries into libical VEVENT and VTODO components and writes
 * each one to the device as soon as it is serialised, so nothing is kept between calls. The first
 * write of either kind, or finish, emits the VCALENDAR header once through begin, and finish must
 * come last to close the calendar. A short write only sets m_failed and later writes still go
 * ahead; that flag is handed to finishDevice with `error` at the end. UIDs come from the row id
 * or, without one, from a hash of the record's own fields, and every DTSTAMP uses the one
 * timestamp of the writer.
 */
#include "interchange/formats/ICalendarWriter.h"

#include "interchange/formats/LibIcal.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QLocale>
#include <QTime>

namespace mv::interchange {

namespace {

// The year an occasion without a year starts in: a leap year, so 29 February is a day of it.
constexpr int yearlessStartYear = 2000;

using ical::Component;
using ical::serialised;

// Starts from libical's null date, so the result is a date-only value; writeToDo clears is_date on
// it to make a floating date-time.
icaltimetype dateValue(int year, int month, int day)
{
    icaltimetype time = icaltime_null_date();
    time.year = year;
    time.month = month;
    time.day = day;
    return time;
}

icaltimetype utcValue(const QDateTime &utc)
{
    // Goes through whole seconds since the epoch, so any milliseconds are dropped, and the value
    // is tagged as UTC.
    return icaltime_from_timet_with_zone(static_cast<time_t>(utc.toSecsSinceEpoch()), 0,
                                         icaltimezone_get_utc_timezone());
}

QString personName(const ContactRecord &person)
{
    // simplified() collapses the join's blank, so a record with only "Smith" gives "Smith", not "
    // Smith"; the fallback may still be empty.
    const QString name = QStringList {person.firstName, person.lastName}.join(u' ').simplified();
    if (!name.isEmpty())
        return name;
    return !person.nickName.isEmpty() ? person.nickName : person.companyName;
}

QString hashed(const QStringList &parts)
{
    // The 0x1f separator keeps ("ab", "c") and ("a", "bc") from hashing alike; the first 16 hex
    // digits of the SHA-1 digest are kept.
    const QByteArray digest = QCryptographicHash::hash(parts.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex().left(16));
}

} // namespace

QTime ICalendarWriter::timeOf(const QString &typed)
{
    // Upper-casing lets "2:30pm" match "h:mmAP". Formats are tried in order and the first valid
    // one wins: "14:30" fails the AM/PM forms and is read by "H:mm", while "after lunch" matches
    // none and gives an invalid time.
    const QString text = typed.simplified().toUpper();
    static const char *const formats[] = {"h:mm AP", "h:mmAP", "h:mm:ss AP", "h:mm:ssAP", "h AP",
                                          "hAP",     "H:mm",   "H:mm:ss",    "H.mm"};
    const QLocale c = QLocale::c();
    for (const char *format : formats) {
        const QTime time = c.toTime(text, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    return {};
}

ICalendarWriter::ICalendarWriter(QIODevice *device) : m_device(device), m_timestamp(QDateTime::currentDateTimeUtc()) {}

QString ICalendarWriter::occasionUid(const ContactRecord &person, const ContactOccasion &occasion)
{
    // Without a row id the hash covers the name, kind and date, so the same occasion gets the same
    // UID on each export, and changing any of those fields gives a new one.
    if (occasion.rowId != 0)
        return QStringLiteral("occasion-%1@memvora").arg(occasion.rowId);
    return QStringLiteral("occasion-%1@memvora")
        .arg(hashed({person.firstName, person.middleInitial, person.lastName, occasion.kind,
                     QString::number(occasion.date.year), QString::number(occasion.date.month),
                     QString::number(occasion.date.day)}));
}

QString ICalendarWriter::toDoUid(const ToDoEntry &entry)
{
    if (entry.rowId != 0)
        return QStringLiteral("todo-%1@memvora").arg(entry.rowId);
    return QStringLiteral("todo-%1@memvora")
        .arg(hashed({entry.description, entry.followUpDate.toString(Qt::ISODate), entry.appointmentTime,
                     entry.contactPerson, entry.contactPhone, entry.notes}));
}

void ICalendarWriter::writeText(const QByteArray &text)
{
    // A short write is not reported here; it surfaces only when finish returns false.
    if (m_device->write(text) != text.size())
        m_failed = true;
}

void ICalendarWriter::begin()
{
    m_begun = true;
    // No METHOD: the file is a copy of the book's dates, not a scheduling message between calendars.
    writeText("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Memvora//Memvora//EN\r\nCALSCALE:GREGORIAN\r\n");
}

namespace {

void addText(icalcomponent *component, icalproperty *(*make)(const char *), const QString &text)
{
    if (!text.trimmed().isEmpty())
        icalcomponent_add_property(component, make(text.toUtf8().constData()));
}

} // namespace

void ICalendarWriter::writeOccasion(const ContactRecord &person, const ContactOccasion &occasion)
{
    const PartialDate &date = occasion.date;
    // An occasion without a valid date writes nothing, not even the header, which finish still
    // supplies.
    if (!date.isValid())
        return;
    if (!m_begun)
        begin();
    Component event(icalcomponent_new(ICAL_VEVENT_COMPONENT));
    icalcomponent *e = event.get();
    icalcomponent_add_property(e, icalproperty_new_uid(occasionUid(person, occasion).toUtf8().constData()));
    icalcomponent_add_property(e, icalproperty_new_dtstamp(utcValue(m_timestamp)));
    icalcomponent_add_property(
        e, icalproperty_new_dtstart(dateValue(date.hasYear() ? date.year : yearlessStartYear, date.month, date.day)));
    // Example: 29 February 1988 starts on 1988-02-29 and recurs on 28 February 1989 and 29
    // February 1992; any other day uses a plain yearly rule from its start.
    const bool leapDay = date.month == 2 && date.day == 29;
    // The last day of February: the 29th in a leap year, the 28th otherwise.
    const char *rule = leapDay ? "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1" : "FREQ=YEARLY";
    icalcomponent_add_property(e, icalproperty_new_rrule(icalrecurrencetype_from_string(rule)));
    const QString kind = occasion.kind.trimmed().isEmpty() ? QStringLiteral("Occasion") : occasion.kind.trimmed();
    const QString name = personName(person);
    // Gives "Birthday: Ann Smith", or only the kind when personName finds no name at all.
    addText(e, icalproperty_new_summary, name.isEmpty() ? kind : kind + QStringLiteral(": ") + name);
    addText(e, icalproperty_new_description, occasion.notes);
    addText(e, icalproperty_new_categories, kind);
    // An all-day reminder that does not make the user look busy.
    icalcomponent_add_property(e, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    writeText(serialised(e));
}

void ICalendarWriter::writeToDo(const ToDoEntry &entry)
{
    if (!m_begun)
        begin();
    Component todo(icalcomponent_new(ICAL_VTODO_COMPONENT));
    icalcomponent *t = todo.get();
    icalcomponent_add_property(t, icalproperty_new_uid(toDoUid(entry).toUtf8().constData()));
    icalcomponent_add_property(t, icalproperty_new_dtstamp(utcValue(m_timestamp)));
    // An entry without a valid follow-up date gets no DUE, and then any appointment time it has
    // goes nowhere.
    if (entry.followUpDate.isValid()) {
        icaltimetype due = dateValue(entry.followUpDate.year(), entry.followUpDate.month(), entry.followUpDate.day());
        const QTime time = timeOf(entry.appointmentTime);
        if (time.isValid()) {
            // A time of the user's own day, without a zone (RFC 5545's floating time).
            due.is_date = 0;
            due.hour = time.hour();
            due.minute = time.minute();
            due.second = time.second();
        }
        icalcomponent_add_property(t, icalproperty_new_due(due));
    }
    addText(t, icalproperty_new_summary, entry.description);
    QStringList details;
    // A typed time that does not parse is kept in the description as "Time: after lunch", so the
    // text is not lost.
    if (!entry.appointmentTime.trimmed().isEmpty() && !timeOf(entry.appointmentTime).isValid())
        details += QStringLiteral("Time: ") + entry.appointmentTime.trimmed();
    if (!entry.notes.trimmed().isEmpty())
        details += entry.notes;
    addText(t, icalproperty_new_description, details.join(u'\n'));
    QStringList contact;
    // Only non-blank parts are joined, so a lone phone gives "555 0111" without a stray comma.
    for (const QString &part : {entry.contactPerson.trimmed(), entry.contactPhone.trimmed()}) {
        if (!part.isEmpty())
            contact += part;
    }
    addText(t, icalproperty_new_contact, contact.join(QStringLiteral(", ")));
    if (entry.completed) {
        icalcomponent_add_property(t, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        // The book does not keep when an entry was done; the export's time stands for it.
        icalcomponent_add_property(t, icalproperty_new_completed(utcValue(m_timestamp)));
        icalcomponent_add_property(t, icalproperty_new_percentcomplete(100));
    } else {
        icalcomponent_add_property(t, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    }
    writeText(serialised(t));
}

bool ICalendarWriter::finish(QString &error)
{
    // Calling finish without any write still yields a calendar that is begun and ended, with no
    // components.
    if (!m_begun)
        begin();
    writeText("END:VCALENDAR\r\n");
    return finishDevice(m_device, m_failed, error);
}

} // namespace mv::interchange
