#include "reminders/resident/LocalMoment.h"

namespace mv::LocalMoment {

QDateTime at(const QDate &day, const QTime &time, const QTimeZone &zone)
{
    // Qt's own answer for a skipped time differs between versions; the transition is asked instead.
    const QDateTime start(day, QTime(0, 0), zone);
    const QDateTime wanted(day, time, zone);
    if (wanted.isValid() && wanted.date() == day && wanted.time() == time) {
        // Of two moments that show the time, the earlier: one hour less, if it shows the same.
        const QDateTime earlier = wanted.addSecs(-3600);
        if (earlier.toTimeZone(zone).time() == time && earlier.toTimeZone(zone).date() == day)
            return earlier.toUTC();
        return wanted.toUTC();
    }
    const QTimeZone::OffsetData jump =
        zone.nextTransition(start.isValid() ? start : QDateTime(day.addDays(-1), QTime(12, 0), zone));
    if (jump.atUtc.isValid() && jump.atUtc.toTimeZone(zone).date() == day)
        return jump.atUtc.toUTC();
    return wanted.toUTC();
}

} // namespace mv::LocalMoment
