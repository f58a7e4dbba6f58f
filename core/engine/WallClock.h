#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace mv {

// The moment and the time zone beside Clock's "today", for what waits for a time of day: the
// resident reminder. Tests pin both; nothing else reads the system clock. While a moment or a
// zone is pinned, Clock::today() is the moment's date in the zone (unless a date alone is pinned).
class WallClock {
public:
    // The moment, in UTC.
    static QDateTime now();
    static void pinNow(const QDateTime &moment);
    // The time zone "today" and the reminders' times of day are read in: the system's, or the
    // one a test pins (a change of zone while the resident reminder waits).
    static QTimeZone zone();
    static void pinZone(const QTimeZone &zone);
    // Whether a test pinned either.
    static bool isPinned();
    static void unpin();
};

} // namespace mv
