#pragma once

#include <QDate>

namespace mv {

// The one source of "today" for every program: saved queries, entry dates and window titles.
// Tests pin it to a date; nothing else reads the system date.
class Clock {
public:
    static QDate today();
    static void pin(const QDate &date);
    static void unpin();
};

} // namespace mv
