/*
 * Puts finished files in place on disk: contents are flushed before a rename and the directory
 * after it, so the new name lasts; keepAside gives a second name by hard link, falling back to a
 * copy.
 */
#include "core/engine/FileOps.h"

#include "core/engine/EngineError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace mv {

namespace {
void syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    // A file that cannot be opened is left unsynced, and no error is raised.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

void syncFile(const QString &path) { syncPath(path, O_RDONLY); }

void makePrivate(const QString &path) { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); }

void replaceFile(const QString &temp, const QString &target)
{
    syncFile(temp);
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        const int number = errno == ENOSPC ? Err::DiskFull : Err::CannotOpenFile;
        throw EngineError::standard(number, target);
    }
    // Flushing the directory makes the rename itself survive a crash.
    syncPath(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY);
}

void keepAside(const QString &path, const QString &asidePath)
{
    // Clears any earlier aside file, since link refuses a name that already exists.
    QFile::remove(asidePath);
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(asidePath).constData()) == 0)
        return;
    if (!QFile::copy(path, asidePath))
        throw EngineError::standard(Err::CannotOpenFile, asidePath);
    makePrivate(asidePath);
}

} // namespace mv
