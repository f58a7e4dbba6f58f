#pragma once

#include <QDate>
#include <QTime>

namespace mv {

class Database;

// The resident reminder's settings, the one row of MvResidentSettings, edited on the options
// window's reminders tab and read by `Reminder --background` each time it works out what is due.
// Like Settings, nothing is cached and every setter writes at once; a file without the row
// (or without the table: a data base a later build refused to upgrade) reads as the defaults
// with reminders during the day off.
class ResidentSettings {
public:
    struct Values {
        bool remindDuringDay = false;
        int leadMinutes = 15; // before an appointment's time; 0 at the time itself
        int snoozeMinutes = 10;
        QTime morningTime = QTime(9, 0); // of occasions and of appointments without a time
        QDate pausedUntil; // no notification before this day
    };

    // Of the connection's data base; raises the engine's error when none is open.
    static Values read();
    static Values read(Database &db);
    static void write(const Values &values);
    static void write(Database &db, const Values &values);

    static bool remindDuringDay(bool whenUnreadable = false);
    static void setRemindDuringDay(bool on);
    static int leadMinutes();
    static void setLeadMinutes(int minutes);
    static int snoozeMinutes();
    static void setSnoozeMinutes(int minutes);
    static QTime morningTime();
    static void setMorningTime(const QTime &time);
    static QDate pausedUntil();
    static void setPausedUntil(const QDate &day);

    // The longest lead and snooze a user may set: one day.
    static constexpr int kMaxMinutes = 24 * 60;
};

} // namespace mv
