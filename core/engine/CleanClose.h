#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace mv {

class FileLock;

// Whether a data base file must be checked whole (PRAGMA quick_check, which reads every page)
// before it is trusted, or may be taken as it is.
//
// Each clean close writes into the lock file a note of the state the file is left in: its
// identity (device and inode), size, times of change to the nanosecond and SQLite's change
// counter. The next opening that finds the file in exactly that state knows that nothing has
// touched it since a Memvora program last closed it cleanly, and skips the check. Anything
// else gets the check: no note (a first start, a lock file removed), a program that ended
// without closing the file (a crash, a power cut), a file changed by anything but Memvora (a
// restored or copied file, a failing disk, a stray write), or a program that met a damaged page
// while it worked, which leaves a note saying so that only a full check passing afterwards
// clears.
namespace CleanClose {

struct Verdict {
    bool checkWhole = true;
    QByteArray noteAtOpen; // the note as found, for close() to compare with
    QByteArray stateWhenOpened; // the file's state once the opening was done (`opened`)
};

// Reads the note of the held lock and compares the file with it.
Verdict atOpen(const QString &path, const FileLock &lock);
// Notes the file's state once the opening has done its own writing (an upgrade, a mark). A
// close that finds the file's bytes changed since while SQLite's change counter is not (a
// program wrote into the file around SQLite: a stray write, a failing disk, a tool) notes no
// clean close, so the next opening checks the file whole.
void opened(Verdict &verdict, const QString &path);

// At the clean close of a connection (`db` still open): notes the file's state, taken under
// SQLite's shared lock so that no other program is halfway through writing it. A connection
// that met a damaged page notes that instead; a note of damage stays until a connection that
// opened the file after it was written, and checked it whole, closes cleanly.
void atClose(sqlite3 *db, const QString &path, FileLock &lock, const Verdict &opened);

} // namespace CleanClose

} // namespace mv
