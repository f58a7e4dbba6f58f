/*
 * Keeps the pinned date, moment and zone of Clock and WallClock in function-local statics. today()
 * takes a pinned date first, then the pinned moment in the pinned (or system) zone, then the
 * system date. pinNow clears the date pin, and Clock::unpin clears both pins.
 */
#include "core/engine/Clock.h"

#include "core/engine/WallClock.h"

namespace mv {

namespace {
QDate &pinnedDate()
{
    static QDate date;
    return date;
}

struct PinnedTime {
    QDateTime moment;
    QTimeZone zone;
};

PinnedTime &pinnedTime()
{
    static PinnedTime values;
    return values;
}
} // namespace

QDate Clock::today()
{
    const QDate pinned = pinnedDate();
    if (pinned.isValid())
        return pinned;
    // A pinned moment of 23:30 UTC in a pinned zone two hours ahead gives the next day's date.
    if (WallClock::isPinned())
        return WallClock::now().toTimeZone(WallClock::zone()).date();
    return QDate::currentDate();
}

void Clock::pin(const QDate &date) { pinnedDate() = date; }

void Clock::unpin()
{
    pinnedDate() = QDate();
    WallClock::unpin();
}

QDateTime WallClock::now()
{
    const QDateTime moment = pinnedTime().moment;
    return moment.isValid() ? moment : QDateTime::currentDateTimeUtc();
}

void WallClock::pinNow(const QDateTime &moment)
{
    // Kept in UTC, so that the zone the date is read in is chosen only by zone().
    pinnedTime().moment = moment.toUTC();
    // The moment's date is today from now on.
    pinnedDate() = QDate();
}

QTimeZone WallClock::zone()
{
    const QTimeZone zone = pinnedTime().zone;
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

void WallClock::pinZone(const QTimeZone &zone) { pinnedTime().zone = zone; }

// Pinning only a zone also counts: today() then reads the real moment in that zone.
bool WallClock::isPinned() { return pinnedTime().moment.isValid() || pinnedTime().zone.isValid(); }

void WallClock::unpin() { pinnedTime() = PinnedTime(); }

} // namespace mv
