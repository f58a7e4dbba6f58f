#pragma once

#include "interchange/formats/ICalendarWriter.h"

#include <QByteArray>

namespace mv::sync {

// To-dos as they travel between the book and a CalDAV calendar, as VTODO components read and
// written through libical. Memvora owns SUMMARY, DUE (or the DTSTART of a to-do that has no
// DUE), DESCRIPTION, CONTACT, STATUS, COMPLETED, PERCENT-COMPLETE and its X-MEMVORA-
// properties; everything else (alarms, categories, priorities, a repeat rule, other programs'
// properties, further components) is the server's and goes back as it came.
namespace ToDoPatch {

// The to-do an iCalendar text holds: its VTODO, or of a repeating one the VTODO that is not an
// exception (RECURRENCE-ID). A repeating to-do is kept in the book as its first occurrence (its
// DUE or DTSTART); its RRULE stays on the server untouched. False when the text holds no VTODO.
bool read(const QByteArray &text, interchange::ToDoEntry &entry);

// A new calendar object for a to-do the server does not have yet, with `uid` as its UID.
QByteArray create(const interchange::ToDoEntry &entry, const QString &uid);

// The server's text with only the properties of the fields that changed from `before` (the
// to-do as read from that text) to `after` rewritten.
QByteArray patch(const QByteArray &text, const interchange::ToDoEntry &before, const interchange::ToDoEntry &after);

} // namespace ToDoPatch

} // namespace mv::sync
