/*
 * Turns today's items and their recorded notification states into the notices due now and the next
 * moment to wake. make() starts with a wake at the next local midnight and stops there when
 * reminding is off or paused. It then adds today's summary once, and sends each unfinished item
 * either into the due list or to an earlier wake. More than kMostAtOnce due items become one group
 * notice. todayText() and counted() build the summary's wording.
 */
#include "reminders/resident/ReminderPlan.h"

#include "reminders/resident/LocalMoment.h"

#include <QMap>

#include <algorithm>

namespace mv {

namespace {

using ReminderNotices::State;

// Shown, Missed, Done, Opened, Closed, and any unknown name (read as Shown) all end an item's
// notifying.
bool finished(State state) { return state != State::None && state != State::Snoozed && state != State::Sending; }

// "birthday" and 2 give "2 birthdays", "anniversary" "2 anniversaries"; a word that already
// ends in s is left as it is.
QString counted(int count, const QString &what)
{
    // The word comes out lower case. "Anniversary" with 2 ends in y after r, giving
    // "anniversaries"; "day" has a vowel before y, giving "days".
    QString word = what.toLower();
    if (count != 1 && !word.endsWith(QLatin1Char('s'))) {
        static const QString vowels = QStringLiteral("aeiou");
        const bool consonantY =
            word.size() > 1 && word.endsWith(QLatin1Char('y')) && !vowels.contains(word.at(word.size() - 2));
        word = consonantY ? word.chopped(1) + QStringLiteral("ies") : word + QLatin1Char('s');
    }
    return QStringLiteral("%1 %2").arg(count).arg(word);
}

Notice itemNotice(const DueItem &item, bool missed)
{
    Notice notice;
    notice.kind = Notice::Kind::Item;
    notice.summary = missed ? item.summary + QStringLiteral(" (missed)") : item.summary;
    notice.body = item.body;
    notice.missed = missed;
    notice.critical = item.overdue;
    notice.items = {item};
    notice.day = item.day;
    return notice;
}

// Any missed or critical member marks the group too. With 8 notices the body lists 5 summaries and
// then "and 3 more".
Notice groupNotice(const QList<Notice> &many)
{
    Notice group;
    group.kind = Notice::Kind::Group;
    group.summary = QStringLiteral("%1 reminders due").arg(many.size());
    QStringList lines;
    for (const Notice &notice : many) {
        group.items += notice.items;
        group.missed = group.missed || notice.missed;
        group.critical = group.critical || notice.critical;
        if (lines.size() < ReminderPlan::kMostAtOnce)
            lines << notice.summary;
    }
    if (many.size() > ReminderPlan::kMostAtOnce)
        lines << QStringLiteral("and %1 more").arg(many.size() - ReminderPlan::kMostAtOnce);
    group.body = lines.join(QLatin1Char('\n'));
    return group;
}

} // namespace

QString ReminderPlan::todayKey() { return QStringLiteral("today"); }

QString ReminderPlan::todayText(const QList<DueItem> &items)
{
    // The occasions by what they are, the most frequent first, then the appointments.
    QMap<QString, int> occasions;
    // Occasions are counted by lower case, so "Birthday" and "birthday" count together. QMap keeps
    // them in alphabetical order, which the stable sort keeps among equal counts. Appointments
    // always come last, whatever their count.
    QMap<QString, QString> spelling;
    int appointments = 0;
    for (const DueItem &item : items) {
        if (item.earlierDay || item.nextDay)
            continue; // neither is today's
        if (item.kind == DueItem::Kind::Appointment) {
            ++appointments;
        } else {
            const QString what = item.occasion.isEmpty() ? QStringLiteral("occasion") : item.occasion;
            ++occasions[what.toLower()];
            spelling.insert(what.toLower(), what);
        }
    }
    QList<QPair<int, QString>> kinds;
    for (auto it = occasions.cbegin(); it != occasions.cend(); ++it)
        kinds << qMakePair(it.value(), it.key());
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList parts;
    for (const auto &[count, what] : kinds)
        parts << counted(count, spelling.value(what));
    if (appointments > 0)
        parts << counted(appointments, QStringLiteral("appointment"));
    return parts.isEmpty() ? QString() : QStringLiteral("Today: ") + parts.join(QStringLiteral(", "));
}

ReminderPlan ReminderPlan::make(const Input &in)
{
    ReminderPlan plan;
    const QDate today = in.now.toTimeZone(in.zone).date();
    const QDateTime midnight = LocalMoment::at(today.addDays(1), QTime(0, 0), in.zone);
    plan.next = midnight;
    // A pause up to tomorrow silences today, and the midnight wake looks again once the day has
    // changed.
    if (!in.settings.remindDuringDay || (in.settings.pausedUntil.isValid() && in.settings.pausedUntil > today))
        return plan;
    const auto wake = [&plan](const QDateTime &at) { plan.next = std::min(plan.next, at); };

    // Today's summary at the start, or at the morning time of a day begun while resident.
    const bool startedToday = in.startedAt.isValid() && in.startedAt.toTimeZone(in.zone).date() == today;
    // Started today, the summary falls due at the start itself: the start, or an earlier morning
    // time that has already passed.
    const QDateTime summaryDue = startedToday
        ? std::min(in.startedAt, LocalMoment::at(today, in.settings.morningTime, in.zone))
        : LocalMoment::at(today, in.settings.morningTime, in.zone);
    const QString summary = todayText(in.items);
    // Sent once, also when a copy ended before the server's answer: it only sums up what each
    // item notifies anyway.
    const State summaryState = in.notices.value(ReminderNotices::keyOf(todayKey(), today)).state;
    // Unlike an item, a summary in Sending is not sent again.
    if (!summary.isEmpty() && (summaryState == State::None || summaryState == State::Snoozed)) {
        if (summaryDue <= in.now) {
            Notice notice;
            notice.kind = Notice::Kind::Today;
            notice.summary = summary;
            notice.day = today;
            plan.notices << notice;
        } else {
            wake(summaryDue);
        }
    }

    QList<Notice> due;
    for (const DueItem &item : in.items) {
        // An item with no row reads as None.
        const ReminderNotices::Entry entry = in.notices.value(ReminderNotices::keyOf(item.key, item.day));
        if (finished(entry.state))
            continue;
        const QDateTime at =
            entry.state == State::Snoozed && entry.snoozedUntil.isValid() ? entry.snoozedUntil : item.due;
        if (at > in.now) {
            wake(at);
            continue;
        }
        // Handed to the server by a copy that ended before the answer: perhaps shown, so now
        // marked missed rather than shown as if for the first time.
        due << itemNotice(item, at.secsTo(in.now) > kMissedAfterSeconds || entry.state == State::Sending);
    }
    // Six due items make one group, five make five notices. The summary notice is not counted.
    if (due.size() > kMostAtOnce)
        plan.notices << groupNotice(due);
    else
        plan.notices += due;
    return plan;
}

} // namespace mv
