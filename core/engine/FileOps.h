#pragma once

#include <QString>

namespace mv {

// Puts a complete file under the target's name in one step: `temp` (beside the target)
// is flushed to disk and renamed over `target`. Raises the engine's file error on failure
// and leaves the target as it was.
void replaceFile(const QString &temp, const QString &target);

// Makes a second name for a file without copying it (a hard link), or a copy where links
// are not possible. Used to keep the previous data base while a new one takes its name.
void keepAside(const QString &path, const QString &asidePath);

// Flushes a file's contents to disk.
void syncFile(const QString &path);

// Owner-only permissions for the files Memvora writes.
void makePrivate(const QString &path);

} // namespace mv
