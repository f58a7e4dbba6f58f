#pragma once

#include <QByteArray>
#include <QString>

namespace mv {

// Whether the Reminder program starts when the user logs in to the desktop: its desktop entry
// in the user's autostart folder ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart), as
// the freedesktop.org autostart rules have it. The folder is the only record of the
// choice, so a user who removes the entry by hand sees the switch off the next time.
namespace ReminderAutostart {

// The name of the entry, the same as the one the Reminder program installs.
QString entryName();
// The user's autostart folder and the entry in it.
QString folder();
QString entryPath();
// The Reminder program beside the running program.
QString reminderProgram();

// On when the folder holds the entry and the entry is not switched off (Hidden=true, or the
// older X-GNOME-Autostart-enabled=false that some desktops write).
bool isOn();
// Writes the entry, its Exec pointing at `program`, in full or not at all; removes it.
// With `background` the program starts resident (`Reminder --background`), to remind during the
// day. Failures raise an error whose text names the file and the reason.
void turnOn(const QString &program = reminderProgram(), bool background = false);
void turnOff();
// Whether the entry starts the Reminder program resident.
bool startsInBackground();

// The delivered desktop entry of the Reminder program with its Exec line set to `program`.
QByteArray entryText(const QString &program, bool background = false);
// A program path as the Exec key of a desktop entry takes it: quoted where it holds a
// character the key reserves, with the escapes of the key and of its string value.
QString execValue(const QString &program);

} // namespace ReminderAutostart

} // namespace mv
