// The calendar export: the file read back by libical's own parser without an error, the occasions
// as yearly all-day events (29 February on the last day of February), the to-do entries open and
// completed, identifiers that stay the same from one export to the next, and a failing disk.

#include "interchange/formats/ICalendarWriter.h"
#include "tests/support/TestProgramDir.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

#include <libical/ical.h>
#include <memory>

using namespace mv::interchange;

namespace {

// Parsed calendars belong to the caller in libical and are freed with icalcomponent_free, which
// also frees every subcomponent, so raw pointers taken from components() must not outlive the
// Component that holds their calendar.
struct ComponentDeleter {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

// A contact with only a first and a last name; every occasion in the export belongs to it, so each
// event summary reads "<kind>: <first> <last>".
ContactRecord annSmith()
{
    ContactRecord ann;
    ann.firstName = QStringLiteral("Ann");
    ann.lastName = QStringLiteral("Smith");
    return ann;
}

// A year of 0 marks an occasion whose year is unknown, which the writer starts in 2000. A rowId of
// 0 marks a row without an identifier, whose UID the writer derives from what the row holds.
ContactOccasion occasion(qint64 rowId, int year, int month, int day, const QString &kind, const QString &notes = {})
{
    return ContactOccasion {PartialDate {year, month, day}, kind, notes, rowId};
}

// Fields not set keep their defaults. The appointment time is free text: "2:30 PM" becomes a 14:30
// due time, while "after lunch" is kept in the description and the to-do is due on its day.
ToDoEntry toDo(qint64 rowId, const QString &description, const QDate &date, const QString &time, bool completed)
{
    ToDoEntry entry;
    entry.rowId = rowId;
    entry.description = description;
    entry.followUpDate = date;
    entry.appointmentTime = time;
    entry.completed = completed;
    return entry;
}

// The book's occasions and to-do list as the export hands them to the writer.
QByteArray exportCalendar(const QDateTime &stamp)
{
    // The buffer writes into bytes, so the returned array holds everything the writer put out up
    // to and including finish().
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ICalendarWriter writer(&buffer);
    // A fixed stamp makes DTSTAMP, and the COMPLETED time of a completed to-do, comparable as
    // exact text.
    writer.setTimestamp(stamp);
    const ContactRecord ann = annSmith();
    // The order of the writes is the order the tests index: event 0 has a year, event 1 has no
    // year and notes with a semicolon, a comma and a line break, and event 2 falls on a leap day
    // and has row id 0.
    writer.writeOccasion(ann, occasion(11, 1980, 3, 14, QStringLiteral("Birthday")));
    writer.writeOccasion(
        ann,
        occasion(12, 0, 2, 29, QStringLiteral("Anniversary"), QStringLiteral("Married; at sea, 1:00\nby the captain")));
    writer.writeOccasion(ann, occasion(0, 1988, 2, 29, QStringLiteral("Name day")));
    ToDoEntry done = toDo(7, QStringLiteral("Call the plumber"), QDate(2026, 12, 20), QStringLiteral("2:30 PM"), true);
    done.contactPerson = QStringLiteral("Bo Pipe");
    done.contactPhone = QStringLiteral("555 0100");
    writer.writeToDo(done);
    ToDoEntry open = toDo(8, QStringLiteral("Buy a card"), QDate(2026, 12, 24), QString(), false);
    open.notes = QStringLiteral("For Ann");
    writer.writeToDo(open);
    writer.writeToDo(
        toDo(0, QStringLiteral("Lunch with Cy"), QDate(2026, 12, 27), QStringLiteral("after lunch"), false));
    QString error;
    // qFatal ends the whole run, because every test below reads this export.
    if (!writer.finish(error))
        qFatal("the calendar could not be written: %s", qPrintable(error));
    return bytes;
}

// The walk uses the parent's own first/next cursor for that kind; collecting it into a list lets
// the tests index components by position and walk again without disturbing that cursor.
QList<icalcomponent *> components(icalcomponent *calendar, icalcomponent_kind kind)
{
    QList<icalcomponent *> found;
    for (icalcomponent *c = icalcomponent_get_first_component(calendar, kind); c;
         c = icalcomponent_get_next_component(calendar, kind))
        found += c;
    return found;
}

// An absent property gives a null QString, so a comparison fails instead of dereferencing null.
// The value is the serialized text, e.g. DTSTAMP as "20261213T090000Z".
QString text(icalcomponent *component, icalproperty_kind kind)
{
    icalproperty *property = icalcomponent_get_first_property(component, kind);
    return property ? QString::fromUtf8(icalproperty_get_value_as_string(property)) : QString();
}

// Drops the time and the zone, so a DATE value and a DATE-TIME value both compare as a plain day.
QDate date(const icaltimetype &time) { return QDate(time.year, time.month, time.day); }

// The days the event recurs on in `year`, by libical's expansion of its rule from its start.
QList<QDate> occurrencesIn(icalcomponent *event, int year)
{
    const icaltimetype start = icalcomponent_get_dtstart(event);
    const icalrecurrencetype rule =
        icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY));
    // The iterator yields days in ascending order from the start. Example: a start of 2000-02-29
    // with BYMONTH=2;BYMONTHDAY=-1 yields 2000-02-29, 2001-02-28 … 2027-02-28, 2028-02-29, and the
    // first day in 2029 ends the loop.
    icalrecur_iterator *it = icalrecur_iterator_new(rule, start);
    QList<QDate> days;
    for (icaltimetype next = icalrecur_iterator_next(it); !icaltime_is_null_time(next) && next.year <= year;
         next = icalrecur_iterator_next(it)) {
        // Days before the year are walked past and skipped; a null time ends a rule that has run
        // out.
        if (next.year == year)
            days += date(next);
    }
    // The iterator is allocated by libical and must be freed here.
    icalrecur_iterator_free(it);
    return days;
}

} // namespace

// Each slot builds its own export, so no test depends on another's state.
class TstICalendar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsedBackWithoutErrors();
    void occasionsRecurYearly();
    void toDosOpenAndCompleted();
    void identifiersStayTheSameAcrossExports();
    void componentsAreWrittenAsTheyCome();
    void aFailingDiskIsReported();
};

void TstICalendar::parsedBackWithoutErrors()
{
    const QByteArray bytes = exportCalendar(QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC));
    // RFC 5545 requires CRLF line ends. Splitting on '\n' leaves an empty piece after the final
    // CRLF, which the loop lets pass.
    QVERIFY(bytes.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:"));
    QVERIFY(bytes.endsWith("END:VCALENDAR\r\n"));
    for (const QByteArray &line : bytes.split('\n'))
        QVERIFY2(line.isEmpty() || line.endsWith('\r'), line.constData());

    // A null result means libical could not parse the text into a calendar at all.
    const Component calendar(icalparser_parse_string(bytes.constData()));
    QVERIFY(calendar);
    QCOMPARE(icalcomponent_isa(calendar.get()), ICAL_VCALENDAR_COMPONENT);
    // libical reports content it cannot read as X-LIC-ERROR properties inside the tree; zero means
    // every line was understood.
    QCOMPARE(icalcomponent_count_errors(calendar.get()), 0);
    // RFC 5545's rules of which properties each component must and may have.
    QVERIFY(icalrestriction_check(calendar.get()));
    // Three occasions and three to-dos, as exportCalendar writes them.
    QCOMPARE(components(calendar.get(), ICAL_VEVENT_COMPONENT).size(), 3);
    QCOMPARE(components(calendar.get(), ICAL_VTODO_COMPONENT).size(), 3);
    // Every child of the calendar, events and to-dos alike, must carry the export's stamp in UTC.
    for (icalcomponent *c : components(calendar.get(), ICAL_ANY_COMPONENT))
        QCOMPARE(text(c, ICAL_DTSTAMP_PROPERTY), QStringLiteral("20261213T090000Z"));

    // Text with a semicolon, a comma and a line break comes back as it was.
    const QList<icalcomponent *> events = components(calendar.get(), ICAL_VEVENT_COMPONENT);
    // events[1] is the anniversary; the getter undoes the \; \, and \n escapes that the writer had
    // to put in.
    QCOMPARE(QString::fromUtf8(icalcomponent_get_description(events[1])),
             QStringLiteral("Married; at sea, 1:00\nby the captain"));
}

void TstICalendar::occasionsRecurYearly()
{
    // The current time is good enough here, since only dates and rules are checked.
    const QByteArray bytes = exportCalendar(QDateTime::currentDateTimeUtc());
    QVERIFY(bytes.contains("DTSTART;VALUE=DATE:19800314\r\n"));
    // The yearless anniversary is written with 2000 as its year.
    QVERIFY(bytes.contains("DTSTART;VALUE=DATE:20000229\r\n"));
    const Component calendar(icalparser_parse_string(bytes.constData()));
    const QList<icalcomponent *> events = components(calendar.get(), ICAL_VEVENT_COMPONENT);
    QCOMPARE(events.size(), 3);

    const struct {
        const char *summary;
        QDate start;
        QList<QDate> in2027, in2028;
    } expected[] = {
        {"Birthday: Ann Smith", QDate(1980, 3, 14), {QDate(2027, 3, 14)}, {QDate(2028, 3, 14)}},
        // Without a year: it starts in 2000, a leap year; 29 February falls on the last day of February.
        {"Anniversary: Ann Smith", QDate(2000, 2, 29), {QDate(2027, 2, 28)}, {QDate(2028, 2, 29)}},
        {"Name day: Ann Smith", QDate(1988, 2, 29), {QDate(2027, 2, 28)}, {QDate(2028, 2, 29)}},
    };
    for (qsizetype i = 0; i < events.size(); ++i) {
        icalcomponent *event = events[i];
        QCOMPARE(QString::fromUtf8(icalcomponent_get_summary(event)), QString::fromLatin1(expected[i].summary));
        const icaltimetype start = icalcomponent_get_dtstart(event);
        QVERIFY(start.is_date);
        QCOMPARE(date(start), expected[i].start);
        // 29 February recurs as the last day of February: FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1.
        const icalrecurrencetype rule =
            icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY));
        // libical marks unused BY arrays by putting ICAL_RECURRENCE_ARRAY_MAX first. So a date
        // that is not a leap day has a bare yearly rule repeating on its start, e.g. 1980-03-14
        // gives 2027-03-14.
        QCOMPARE(rule.freq, ICAL_YEARLY_RECURRENCE);
        const bool leapDay = expected[i].start.month() == 2 && expected[i].start.day() == 29;
        QCOMPARE(rule.by_month[0], short(leapDay ? 2 : ICAL_RECURRENCE_ARRAY_MAX));
        QCOMPARE(rule.by_month_day[0], short(leapDay ? -1 : ICAL_RECURRENCE_ARRAY_MAX));
        // 2027 is no leap year and 2028 is one, so both answers of the last-day rule are checked.
        QCOMPARE(occurrencesIn(event, 2027), expected[i].in2027);
        QCOMPARE(occurrencesIn(event, 2028), expected[i].in2028);
    }
}

void TstICalendar::toDosOpenAndCompleted()
{
    const QByteArray bytes = exportCalendar(QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC));
    const Component calendar(icalparser_parse_string(bytes.constData()));
    const QList<icalcomponent *> todos = components(calendar.get(), ICAL_VTODO_COMPONENT);
    QCOMPARE(todos.size(), 3);

    // The to-dos come in the order they were written: completed, open, vague time.
    icalcomponent *done = todos[0];
    QCOMPARE(QString::fromUtf8(icalcomponent_get_summary(done)), QStringLiteral("Call the plumber"));
    QCOMPARE(icalcomponent_get_status(done), ICAL_STATUS_COMPLETED);
    // The completion time is the export's stamp, not the due date.
    QCOMPARE(text(done, ICAL_COMPLETED_PROPERTY), QStringLiteral("20261213T090000Z"));
    // The contact person and the phone are joined by ", " into one CONTACT value.
    QCOMPARE(QString::fromUtf8(icalproperty_get_contact(icalcomponent_get_first_property(done, ICAL_CONTACT_PROPERTY))),
             QStringLiteral("Bo Pipe, 555 0100"));
    const icaltimetype due = icalcomponent_get_due(done);
    QVERIFY(!due.is_date);
    // "2:30 PM" becomes 14:30 on the follow-up day.
    QCOMPARE(QDateTime(date(due), QTime(due.hour, due.minute)), QDateTime(QDate(2026, 12, 20), QTime(14, 30)));
    // No Z suffix: the due time is floating local time, not UTC.
    QVERIFY(bytes.contains("DUE:20261220T143000\r\n"));

    icalcomponent *open = todos[1];
    QCOMPARE(icalcomponent_get_status(open), ICAL_STATUS_NEEDSACTION);
    // An open to-do carries no COMPLETED property at all.
    QVERIFY(!icalcomponent_get_first_property(open, ICAL_COMPLETED_PROPERTY));
    // Without a time the DUE is a DATE value.
    QVERIFY(icalcomponent_get_due(open).is_date);
    QCOMPARE(date(icalcomponent_get_due(open)), QDate(2026, 12, 24));
    QCOMPARE(QString::fromUtf8(icalcomponent_get_description(open)), QStringLiteral("For Ann"));

    // A time that is no time is kept in the description; the to-do is due on its day.
    icalcomponent *vague = todos[2];
    QVERIFY(icalcomponent_get_due(vague).is_date);
    QCOMPARE(QString::fromUtf8(icalcomponent_get_description(vague)), QStringLiteral("Time: after lunch"));
}

void TstICalendar::identifiersStayTheSameAcrossExports()
{
    // Collects the UID of every component in document order.
    const auto uids = [](const QByteArray &bytes) {
        const Component calendar(icalparser_parse_string(bytes.constData()));
        QStringList found;
        for (icalcomponent *c : components(calendar.get(), ICAL_ANY_COMPONENT))
            found += QString::fromUtf8(icalcomponent_get_uid(c));
        return found;
    };
    // Two exports months apart: the stamps differ, but the UIDs must not, so the UIDs cannot
    // depend on the export time.
    const QStringList first = uids(exportCalendar(QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC)));
    const QStringList second = uids(exportCalendar(QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC)));
    QCOMPARE(first, second);
    // Rows with an identifier take it into their UID; positions 2 and 5 are the rows with id 0,
    // whose UIDs only keep the prefix and the domain.
    QCOMPARE(first.mid(0, 2), (QStringList {"occasion-11@memvora", "occasion-12@memvora"}));
    QVERIFY(first[2].startsWith(QStringLiteral("occasion-")));
    QCOMPARE(first.mid(3, 2), (QStringList {"todo-7@memvora", "todo-8@memvora"}));
    QVERIFY(first[5].startsWith(QStringLiteral("todo-")) && first[5].endsWith(QStringLiteral("@memvora")));
    // No two components share a UID.
    QCOMPARE(QSet<QString>(first.cbegin(), first.cend()).size(), first.size());

    // Rows without an identifier are told apart by what they hold.
    ContactRecord bob = annSmith();
    bob.firstName = QStringLiteral("Bob");
    const ContactOccasion day = occasion(0, 1988, 2, 29, QStringLiteral("Name day"));
    // Changing only the contact's first name changes the derived UID, so the contact's name is
    // part of what it is built from.
    QVERIFY(ICalendarWriter::occasionUid(bob, day) != ICalendarWriter::occasionUid(annSmith(), day));
    // The static helper gives the same UID the writer put in the file.
    QCOMPARE(ICalendarWriter::occasionUid(annSmith(), day), first[2]);
}

void TstICalendar::componentsAreWrittenAsTheyCome()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ICalendarWriter writer(&buffer);
    writer.writeOccasion(annSmith(), occasion(1, 1980, 3, 14, QStringLiteral("Birthday")));
    // Each component reaches the device as soon as it is written, not when finish() is called.
    QVERIFY(bytes.endsWith("END:VEVENT\r\n"));
    // A date that is no day is left out rather than written wrong.
    writer.writeOccasion(annSmith(), occasion(2, 2023, 2, 29, QStringLiteral("Birthday")));
    QCOMPARE(bytes.count("BEGIN:VEVENT"), 1);
    QString error;
    QVERIFY(writer.finish(error));
    // finish() adds only the calendar's closing line after the last component.
    QVERIFY(bytes.endsWith("END:VEVENT\r\nEND:VCALENDAR\r\n"));
}

void TstICalendar::aFailingDiskIsReported()
{
    // Opening /dev/full succeeds, but every write to it fails because the device is full.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        QSKIP("this system has no /dev/full");
    ICalendarWriter writer(&full);
    // Enough output that the failed writes have happened by the time finish() is called.
    for (int i = 1; i <= 500; ++i)
        writer.writeOccasion(annSmith(), occasion(i, 1980, 3, 14, QStringLiteral("Birthday")));
    QString error;
    QVERIFY(!writer.finish(error));
    // The expected text is the system's message for a full device.
    QCOMPARE(error, QStringLiteral("No space left on device"));
}

QTEST_GUILESS_MAIN(TstICalendar)
#include "tst_icalendar.moc"
