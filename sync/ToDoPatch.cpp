#include "sync/ToDoPatch.h"

#include "interchange/formats/LibIcal.h"

#include <QDateTime>
#include <QTimeZone>

namespace mv::sync::ToDoPatch {

using interchange::ICalendarWriter;
using interchange::ToDoEntry;

namespace {

// Kept beside the date property so the time comes back in the user's own wording, or as text that
// names no clock time at all.
const char *const kTime = "X-MEMVORA-TIME"; // the appointment time as the user typed it
// The contact's phone has no standard VTODO property, so it travels as an X property.
const char *const kPhone = "X-MEMVORA-CONTACT-PHONE";

using interchange::ical::Component;
using interchange::ical::serialised;

// The to-do itself: of a repeating one, the component that is not an exception.
icalcomponent *master(icalcomponent *root)
{
    // A null root is what a failed parse leaves.
    if (!root)
        return nullptr;
    // The text may hold a bare VTODO rather than a VCALENDAR around one.
    if (icalcomponent_isa(root) == ICAL_VTODO_COMPONENT)
        return root;
    // Takes the first VTODO without a RECURRENCE-ID. When every VTODO has one, the result is null:
    // read then returns false, and patch returns the text unchanged.
    for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VTODO_COMPONENT))
        if (!icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
            return c;
    return nullptr;
}

// Gives an empty string when the property is missing or has no value.
QString textOf(icalcomponent *todo, icalproperty_kind kind)
{
    icalproperty *p = icalcomponent_get_first_property(todo, kind);
    // The string form of a text value is still escaped, so it serves only as a fallback and as the
    // check that a value exists.
    const char *value = p ? icalproperty_get_value_as_string(p) : nullptr;
    if (!value)
        return {};
    // Text values come escaped ("\\n", "\\,"); an icalvalue of kind TEXT gives them back plain.
    const icalvalue *v = icalproperty_get_value(p);
    // Only a TEXT value is unescaped here; any other kind of value falls back to its string form.
    if (v && icalvalue_isa(v) == ICAL_TEXT_VALUE)
        return QString::fromUtf8(icalvalue_get_text(v));
    return QString::fromUtf8(value);
}

// X names are matched without regard to case, as iCalendar names are. Only the first match is
// returned.
icalproperty *xProperty(icalcomponent *todo, const char *name)
{
    for (icalproperty *p = icalcomponent_get_first_property(todo, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(todo, ICAL_X_PROPERTY))
        if (qstricmp(icalproperty_get_x_name(p), name) == 0)
            return p;
    return nullptr;
}

// A missing property gives a null QString, which the callers treat as empty.
QString xText(icalcomponent *todo, const char *name)
{
    icalproperty *p = xProperty(todo, name);
    const char *value = p ? icalproperty_get_x(p) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// Loops until none is left, so duplicates go too. Each property is freed here after it has been
// taken out of the component.
void removeAll(icalcomponent *todo, icalproperty_kind kind)
{
    while (icalproperty *p = icalcomponent_get_first_property(todo, kind)) {
        icalcomponent_remove_property(todo, p);
        icalproperty_free(p);
    }
}

// Same as removeAll, but for X properties matched by name.
void removeX(icalcomponent *todo, const char *name)
{
    while (icalproperty *p = xProperty(todo, name)) {
        icalcomponent_remove_property(todo, p);
        icalproperty_free(p);
    }
}

// Old copies are removed first, so the property appears at most once. Empty text leaves none at
// all, so clearing a field removes its property.
void setText(icalcomponent *todo, icalproperty_kind kind, const QString &text)
{
    removeAll(todo, kind);
    if (text.isEmpty())
        return;
    // The text is stored unescaped; libical escapes it when the component is serialised.
    icalproperty *p = icalproperty_new(kind);
    icalproperty_set_value(p, icalvalue_new_text(text.toUtf8().constData()));
    icalcomponent_add_property(todo, p);
}

// As setText: empty text removes the X property without adding a new one.
void setX(icalcomponent *todo, const char *name, const QString &text)
{
    removeX(todo, name);
    if (text.isEmpty())
        return;
    // The value is set first and the X name after it.
    icalproperty *p = icalproperty_new_x(text.toUtf8().constData());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(todo, p);
}

// The current time in UTC, for DTSTAMP and COMPLETED.
icaltimetype utcNow()
{
    return icaltime_from_timet_with_zone(static_cast<time_t>(QDateTime::currentSecsSinceEpoch()), 0,
                                         icaltimezone_get_utc_timezone());
}

// The property that holds the to-do's day: DUE, or DTSTART where the to-do has only that.
icalproperty_kind dateKind(icalcomponent *todo)
{
    // DTSTART only when the to-do has no DUE but has a DTSTART. Otherwise DUE, even when neither
    // exists, so a date new to the to-do goes in DUE.
    return !icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)
            && icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY)
        ? ICAL_DTSTART_PROPERTY
        : ICAL_DUE_PROPERTY;
}

// Sets followUpDate and appointmentTime together, from the date property and the typed X text.
void readDate(icalcomponent *todo, ToDoEntry &entry)
{
    const QString typed = xText(todo, kTime);
    icalproperty *p = icalcomponent_get_first_property(todo, dateKind(todo));
    // With no date property the date stays invalid, and the typed text is kept as it is.
    if (!p) {
        entry.appointmentTime = typed;
        return;
    }
    const icaltimetype t = icalvalue_get_datetime(icalproperty_get_value(p));
    // A null time leaves both fields empty, even when a typed time exists.
    if (icaltime_is_null_time(t))
        return;
    // A day without a time: a typed text that parses as a time is dropped, because the server
    // holds no time for it. Text that is no time is kept.
    if (t.is_date) {
        // A day without a time: a typed time that is no time ("after lunch") goes with it.
        entry.followUpDate = QDate(t.year, t.month, t.day);
        entry.appointmentTime = ICalendarWriter::timeOf(typed).isValid() ? QString() : typed;
        return;
    }
    // A time without UTC and without TZID is floating and is taken as local time.
    QDateTime at(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
    // UTC and known TZID times become local; a TZID that QTimeZone does not know leaves the time
    // as written, as if it were floating.
    if (icaltime_is_utc(t)) {
        at = QDateTime(at.date(), at.time(), Qt::UTC).toLocalTime();
    } else if (const char *zone = icalproperty_get_parameter_as_string(p, "TZID")) {
        const QTimeZone there(zone);
        if (there.isValid())
            at = QDateTime(at.date(), at.time(), there).toLocalTime();
    }
    // Conversion can move the day: 23:30 UTC is 00:30 on the next day in a zone one hour east of
    // UTC.
    entry.followUpDate = at.date();
    // The time as the user typed it, while it still says the time the server holds.
    entry.appointmentTime =
        ICalendarWriter::timeOf(typed) == at.time() ? typed : at.time().toString(QStringLiteral("HH:mm"));
}

// Writes the day and the typed time. The kind is chosen before removal, so a to-do that has only
// DTSTART keeps its day in DTSTART.
void writeDate(icalcomponent *todo, const ToDoEntry &entry)
{
    const icalproperty_kind kind = dateKind(todo);
    removeAll(todo, kind);
    // The typed time is written even when there is no date; an empty text removes the X property.
    setX(todo, kTime, entry.appointmentTime.trimmed());
    // With no date, the date property stays removed, and only the typed time remains.
    if (!entry.followUpDate.isValid())
        return;
    // Starts as a date-only value; only a typed text that parses as a time turns it into a date
    // with a time.
    icaltimetype day = icaltime_null_date();
    day.year = entry.followUpDate.year();
    day.month = entry.followUpDate.month();
    day.day = entry.followUpDate.day();
    const QTime time = ICalendarWriter::timeOf(entry.appointmentTime);
    // A floating time, which readDate reads back as local time.
    if (time.isValid()) {
        // A time of the user's own day, without a zone (RFC 5545's floating time).
        day.is_date = 0;
        day.hour = time.hour();
        day.minute = time.minute();
        day.second = time.second();
    }
    // These set VALUE=DATE for a day without a time.
    icalcomponent_add_property(todo,
                               kind == ICAL_DUE_PROPERTY ? icalproperty_new_due(day) : icalproperty_new_dtstart(day));
}

// Always rewrites all three properties together, so they never disagree. Not completed means
// NEEDS-ACTION without COMPLETED or PERCENT-COMPLETE, so a partial percentage the server had is
// dropped as well.
void writeCompleted(icalcomponent *todo, bool completed)
{
    removeAll(todo, ICAL_STATUS_PROPERTY);
    removeAll(todo, ICAL_COMPLETED_PROPERTY);
    removeAll(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
    if (completed) {
        icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        // The book does not keep when an entry was done; the sync's time stands for it.
        icalcomponent_add_property(todo, icalproperty_new_completed(utcNow()));
        // Completed is written as 100 percent, to match STATUS and COMPLETED.
        icalcomponent_add_property(todo, icalproperty_new_percentcomplete(100));
    } else {
        icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    }
}

// The properties of the fields that differ between `before` and `after`, rewritten; all when
// `everything`.
void write(icalcomponent *todo, const ToDoEntry &before, const ToDoEntry &after, bool everything)
{
    // `before` is the to-do as read from this same text, so an unchanged field leaves its
    // property, with any parameters the server gave it, as it came.
    if (everything || before.description != after.description)
        setText(todo, ICAL_SUMMARY_PROPERTY, after.description);
    // The day and the typed time are rewritten together, because writeDate sets both the date
    // property and the X text.
    if (everything || before.followUpDate != after.followUpDate || before.appointmentTime != after.appointmentTime)
        writeDate(todo, after);
    if (everything || before.contactPerson != after.contactPerson)
        setText(todo, ICAL_CONTACT_PROPERTY, after.contactPerson);
    if (everything || before.contactPhone != after.contactPhone)
        setX(todo, kPhone, after.contactPhone);
    if (everything || before.notes != after.notes)
        setText(todo, ICAL_DESCRIPTION_PROPERTY, after.notes);
    if (everything || before.completed != after.completed)
        writeCompleted(todo, after.completed);
}

} // namespace

// Returns false, leaving `entry` as it was, when the text holds no usable VTODO.
bool read(const QByteArray &text, ToDoEntry &entry)
{
    Component root(icalparser_parse_string(text.constData()));
    icalcomponent *todo = master(root.get());
    if (!todo)
        return false;
    // Reset first, so a field the text lacks comes out empty or invalid rather than keeping an old
    // value.
    entry = ToDoEntry();
    entry.description = textOf(todo, ICAL_SUMMARY_PROPERTY);
    readDate(todo, entry);
    entry.contactPerson = textOf(todo, ICAL_CONTACT_PROPERTY);
    entry.contactPhone = xText(todo, kPhone);
    entry.notes = textOf(todo, ICAL_DESCRIPTION_PROPERTY);
    icalproperty *status = icalcomponent_get_first_property(todo, ICAL_STATUS_PROPERTY);
    // Completed when STATUS says COMPLETED or when any COMPLETED property is present, so a client
    // that sets only one of the two is read as done.
    entry.completed = (status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED)
        || icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY);
    return true;
}

// A new calendar object: its VERSION and PRODID, then one VTODO with its UID and DTSTAMP.
QByteArray create(const ToDoEntry &entry, const QString &uid)
{
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Memvora//Memvora//EN"));
    icalcomponent *todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
    icalcomponent_add_property(todo, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(todo, icalproperty_new_dtstamp(utcNow()));
    // With `before` equal to `after` and `everything` set, every field is written; an empty field
    // adds no property.
    write(todo, entry, entry, true);
    icalcomponent_add_component(calendar.get(), todo);
    return serialised(calendar.get());
}

// Returns the text unchanged when it holds no usable VTODO.
QByteArray patch(const QByteArray &text, const ToDoEntry &before, const ToDoEntry &after)
{
    Component root(icalparser_parse_string(text.constData()));
    icalcomponent *todo = master(root.get());
    if (!todo)
        return text;
    // Only the master VTODO changes; exceptions and other components keep their text.
    write(todo, before, after, false);
    // DTSTAMP says when the object was last written.
    removeAll(todo, ICAL_DTSTAMP_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_dtstamp(utcNow()));
    // The whole parsed tree is serialised again, not only the VTODO.
    return serialised(root.get());
}

} // namespace mv::sync::ToDoPatch
