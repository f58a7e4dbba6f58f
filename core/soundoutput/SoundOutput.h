#pragma once

#include <QString>

// The audio system's side of the sound routine, in a module of its own that the programs load
// when a sound is first played: the multimedia libraries it needs take longer to load than the
// Reminder program takes to list its reminders, and most starts play nothing. core/Sound.cpp
// resolves these functions by name.
extern "C" {
// Whether the computer has somewhere to play a sound right now.
bool mvSoundOutputAvailable();
// Stops any sound and starts the wave file at `path`.
void mvSoundStart(const QString &path);
bool mvSoundPlaying();
void mvSoundStop();
// Waits until the sound has ended, at most `ms`, taking no clicks or keys meanwhile; false when
// the audio system could not play it.
bool mvSoundWait(int ms);
}
