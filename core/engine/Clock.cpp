#include "core/engine/Clock.h"

namespace mv {

namespace {
QDate &pinnedDate()
{
    static QDate date;
    return date;
}
} // namespace

QDate Clock::today()
{
    const QDate pinned = pinnedDate();
    return pinned.isValid() ? pinned : QDate::currentDate();
}

void Clock::pin(const QDate &date) { pinnedDate() = date; }

void Clock::unpin() { pinnedDate() = QDate(); }

} // namespace mv
