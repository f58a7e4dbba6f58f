/*
 * Keeps one descriptor per lock file for the whole process, in a registry keyed by the lock file's
 * path, and counts how many FileLock objects hold it shared or exclusive. The first holder opens
 * the file and takes the flock; the last one to release unlocks and closes it. A move hands the
 * key over, and note and setNote work at offset 0 of that same descriptor.
 */
#include "core/engine/FileLock.h"

#include "core/engine/EngineError.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

namespace {

// The counts are of FileLock objects in this process; fd stays open while either count is above
// zero.
struct Entry {
    int fd = -1;
    int shared = 0;
    int exclusive = 0;
};

// Never destroyed: a connection still open when its program ends is closed by a static
// destructor, which may run after this registry's own would have.
QHash<QString, Entry> &registry()
{
    static auto *entries = new QHash<QString, Entry>;
    return *entries;
}

} // namespace

QString FileLock::lockFileFor(const QString &dataFile)
{
    const QFileInfo info(dataFile);
    // Keeps everything but the last suffix: /a/b.c.mdb gives /a/b.c.ldb.
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".ldb");
}

FileLock::FileLock(const QString &dataFile, Mode mode) : m_mode(mode)
{
    const QString key = lockFileFor(dataFile);
    Entry &entry = registry()[key];
    if (entry.fd < 0) {
        entry.fd = ::open(QFile::encodeName(key).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (entry.fd < 0) {
            registry().remove(key);
            throw EngineError::standard(Err::CannotOpenFile, dataFile);
        }
    }
    // Closes and forgets the entry only when nobody else in this process uses it, so a refused
    // request leaves the other holders' lock in place.
    auto giveUp = [&](int number) {
        if (entry.shared == 0 && entry.exclusive == 0) {
            ::close(entry.fd);
            registry().remove(key);
        }
        throw EngineError::standard(number, dataFile);
    };

    if (mode == Mode::Exclusive) {
        if (entry.shared > 0)
            giveUp(Err::ExclusiveUse);
        // Only the first exclusive holder calls flock; later ones in this process only raise the
        // count.
        if (entry.exclusive == 0 && ::flock(entry.fd, LOCK_EX | LOCK_NB) != 0)
            giveUp(Err::ExclusiveUse);
        ++entry.exclusive;
    } else {
        if (entry.exclusive > 0)
            giveUp(Err::CannotOpenFile);
        if (entry.shared == 0) {
            // Another program may be compacting for a moment: wait a little rather than fail.
            QDeadlineTimer deadline(5000);
            // Any failure other than EWOULDBLOCK gives up at once; otherwise it retries every 50
            // ms for up to 5000 ms, about 100 tries.
            while (::flock(entry.fd, LOCK_SH | LOCK_NB) != 0) {
                if (errno != EWOULDBLOCK || deadline.hasExpired())
                    giveUp(Err::CannotOpenFile);
                QThread::msleep(50);
            }
        }
        ++entry.shared;
    }
    // Set only after success, so a constructor that throws leaves release nothing to undo.
    m_key = key;
}

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock &&other) noexcept : m_key(std::move(other.m_key)), m_mode(other.m_mode)
{
    // Cleared so that the moved-from object's destructor releases nothing.
    other.m_key.clear();
}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_key = std::move(other.m_key);
        m_mode = other.m_mode;
        other.m_key.clear();
    }
    return *this;
}

QByteArray FileLock::note() const
{
    const auto it = registry().constFind(m_key);
    if (m_key.isEmpty() || it == registry().cend())
        return {};
    constexpr qsizetype kLongest = 512;
    QByteArray text(kLongest, Qt::Uninitialized);
    const ssize_t n = ::pread(it->fd, text.data(), size_t(text.size()), 0);
    // A read error (-1) or an empty file gives an empty note.
    text.resize(n > 0 ? qsizetype(n) : 0);
    return text;
}

bool FileLock::setNote(const QByteArray &note)
{
    const auto it = registry().constFind(m_key);
    if (m_key.isEmpty() || it == registry().cend())
        return false;
    // The truncate cuts off the tail of a longer note written earlier.
    return ::pwrite(it->fd, note.constData(), size_t(note.size()), 0) == ssize_t(note.size())
        && ::ftruncate(it->fd, off_t(note.size())) == 0;
}

void FileLock::release()
{
    if (m_key.isEmpty())
        return;
    auto it = registry().find(m_key);
    if (it != registry().end()) {
        // Lowers the count that matches this object's mode; the flock is dropped only when both
        // counts are zero.
        int &count = m_mode == Mode::Exclusive ? it->exclusive : it->shared;
        --count;
        if (it->shared == 0 && it->exclusive == 0) {
            ::flock(it->fd, LOCK_UN);
            ::close(it->fd);
            registry().erase(it);
        }
    }
    m_key.clear();
}

} // namespace mv
