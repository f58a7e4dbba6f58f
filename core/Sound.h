#pragma once

#include <QList>
#include <QString>

namespace mv {

// What the sound routine played, as a test reads it back.
struct PlayedSound {
    QString file; // full path
    int flags = 0;
    int durationMs = 0;
};

// The sound routine: plays a wave file of the program directory when the user wants sounds.
// Never shows a message: a missing or broken file, or a computer without sound, is silence.
class Sound {
public:
    enum Flag { Async = 1, NoDefault = 2, NoStop = 16 };
    // The two ways Memvora plays its sounds: at once and go on (the reminder window opening,
    // the question before a delete), or wait until the end (the program ending).
    static constexpr int AsyncFlags = Async | NoDefault | NoStop; // 19
    static constexpr int SyncFlags = NoDefault | NoStop; // 18

    static QString reminder() { return QStringLiteral("reminder.wav"); }
    static QString areYouSure() { return QStringLiteral("rusure.wav"); }
    static QString timeToGo() { return QStringLiteral("timetogo.wav"); }

    // Plays `fileName` (a name in the program directory, or a full path) when `PlaySounds` of
    // the settings row is True; nothing is opened otherwise. Without Async it returns when the
    // sound has ended, at the latest a little after the file's length. With NoStop a sound
    // still playing is not cut off, and this one is not played. True when the sound started.
    static bool play(const QString &fileName, int flags);

    // Whether the computer has somewhere to play a sound right now.
    static bool audioDeviceAvailable();

    // Length of a PCM wave file in milliseconds; -1 when the file is missing or not one.
    static int durationMs(const QString &path);

    // Test seam: record what would be played instead of playing it.
    static void setTestMode(bool on);
    static QList<PlayedSound> played();
    static void clearPlayed();
};

} // namespace mv
