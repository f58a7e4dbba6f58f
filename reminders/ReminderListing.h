#pragma once

#include <QStringList>

class QTextStream;

namespace mv {

// `Reminder --list`: today's reminders as plain text for a terminal, a login script or a status
// bar. The same two lists as the reminder window, by the same saved queries and settings: the
// appointments and to-do items first, then the occasions, one line per item with its date,
// what it is, who it concerns and their telephone number, separated by tabs. No window, and
// no part in the one-copy rule.
namespace ReminderListing {

// The lines of the two lists the program state holds.
QStringList lines();

// Opens the data base, prints today's lines to `out` and returns 0. A data base that cannot
// be opened, a missing settings row or any other failure is told on `err` (the message the
// window would show) with a non-zero result; no question is asked and nothing is repaired.
int run(QTextStream &out, QTextStream &err);

} // namespace ReminderListing

} // namespace mv
