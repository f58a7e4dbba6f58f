#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace mv::LocalMoment {

// The moment a clock on the wall in `zone` shows `time` on `day`. A time that the day skips when
// summer time begins (02:30 where the clocks go from 02:00 to 03:00) is the moment the clocks
// jump, which the wall clock shows as 03:00; a time the day shows twice when summer time ends is
// the first of the two.
QDateTime at(const QDate &day, const QTime &time, const QTimeZone &zone);

} // namespace mv::LocalMoment
