#pragma once

#include <QString>

namespace mv {

// The lock that tells Memvora's programs who has the data base open: a shared flock on the
// sibling lock file (Memvora.mdb -> Memvora.ldb) for as long as a connection is open, taken
// exclusive and non-blocking by compact, repair and restore. A process holds one descriptor
// per lock file, so its own connections count as "another program" for an exclusive request.
class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    FileLock() = default;
    // Raises 3356 when an exclusive lock is refused, 3051 when a shared one cannot be had.
    FileLock(const QString &dataFile, Mode mode);
    ~FileLock();
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool isHeld() const { return !m_key.isEmpty(); }
    void release();

    // A short note kept in the lock file for the next program that opens the data base
    // (CleanClose); empty when there is none or the lock is not held. Writing it is not
    // atomic: a note must tell for itself whether it was read whole. False when it could not
    // be written.
    QByteArray note() const;
    bool setNote(const QByteArray &note);

    static QString lockFileFor(const QString &dataFile);

private:
    QString m_key;
    Mode m_mode = Mode::Shared;
};

} // namespace mv
