#pragma once

#include "interchange/formats/ContactRecord.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

class QIODevice;

namespace mv::interchange {

// One appointment or to-do entry of the book's list, as the calendar file carries it.
struct ToDoEntry {
    qint64 rowId = 0;
    QString description;
    QDate followUpDate;
    QString appointmentTime; // as the user typed it: "2:30 PM", "14:30", "after lunch"
    QString contactPerson;
    QString contactPhone;
    QString notes;
    bool completed = false;
};

// Writes the book's occasions and to-do entries as an iCalendar file (RFC 5545) for a phone's or
// a web service's calendar. Each occasion is a yearly all-day event; each entry a to-do. Every
// component carries a UID made from its row, so that importing a second export updates the
// calendar instead of doubling it. Components are written as they come; nothing is kept.
class ICalendarWriter {
public:
    explicit ICalendarWriter(QIODevice *device);

    // The time the file says it was written (DTSTAMP, and when a completed to-do was completed:
    // the book does not keep that). Now, unless set.
    void setTimestamp(const QDateTime &utc) { m_timestamp = utc.toUTC(); }

    // A yearly all-day event "Birthday: Ann Smith" from the occasion's date; one without a year
    // starts in 2000, a leap year, so that 29 February has its first day. 29 February recurs on
    // the last day of February, 28 February in other years, as the book reminds it. An occasion
    // whose date is not a day is left out.
    void writeOccasion(const ContactRecord &person, const ContactOccasion &occasion);
    // A to-do due on its follow-up date, at its appointment time when that reads as a time.
    void writeToDo(const ToDoEntry &entry);
    // Ends the calendar; false with `error` set when the device failed.
    bool finish(QString &error);

    // The identifiers: "occasion-12@memvora", "todo-7@memvora"; a row without one gets a hash of
    // what it holds, the same on every export.
    static QString occasionUid(const ContactRecord &person, const ContactOccasion &occasion);
    static QString toDoUid(const ToDoEntry &entry);

    // An appointment time as typed: "2:30 PM", "2:30pm", "14:30", "9 AM"; invalid when it is none.
    static QTime timeOf(const QString &typed);

private:
    void begin();
    void writeText(const QByteArray &text);

    QIODevice *m_device;
    QDateTime m_timestamp;
    bool m_begun = false;
    bool m_failed = false;
};

} // namespace mv::interchange
