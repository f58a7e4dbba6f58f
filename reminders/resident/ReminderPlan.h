#pragma once

#include "core/ResidentSettings.h"
#include "reminders/resident/DueItems.h"
#include "reminders/resident/ReminderNotices.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

namespace mv {

// One notification the resident reminder shows now.
struct Notice {
    enum class Kind {
        Today, // "Today: 2 birthdays, 1 anniversary, 3 appointments"
        Item, // one appointment or occasion
        Group, // more items at once than a person reads one by one
    };
    Kind kind = Kind::Item;
    QString summary;
    QString body;
    // Due while nothing could notify (the machine off or asleep): notified late, once, as missed.
    bool missed = false;
    // An unfinished to-do whose day has passed.
    bool critical = false;
    // What it stands for: the item of an Item, every item of a Group, none for Today.
    QList<DueItem> items;
    QDate day;
};

// Works out, from today's items and what became of their notifications, what to notify now and
// the next moment anything falls due. No data base, no timer: the resident reminder asks it each
// time it wakes, and tests ask it for any moment they like.
class ReminderPlan {
public:
    // Later than this after its due moment, an item is notified as missed.
    static constexpr int kMissedAfterSeconds = 60;
    // More items due at once than this are notified as one.
    static constexpr int kMostAtOnce = 5;

    struct Input {
        QList<DueItem> items;
        QHash<QString, ReminderNotices::Entry> notices;
        ResidentSettings::Values settings;
        QDateTime now; // UTC
        QDateTime startedAt; // when the resident copy started: today's summary is due then
        QTimeZone zone;
    };

    QList<Notice> notices;
    // The next moment to wake at: the next item's due moment, a snooze's end or midnight.
    QDateTime next;

    static ReminderPlan make(const Input &input);
    // "Today: 2 birthdays, 1 anniversary, 3 appointments"; empty when nothing is due.
    static QString todayText(const QList<DueItem> &items);
    // The key of today's summary in MvReminderNotices.
    static QString todayKey();
};

} // namespace mv
