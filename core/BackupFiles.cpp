#include "core/BackupFiles.h"

#include "core/Connection.h"
#include "core/Messages.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileLock.h"
#include "core/engine/FileMaintenance.h"
#include "core/engine/FileOps.h"
#include "core/schema/DeliveredSchema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace mv::BackupFiles {

namespace {

// Copies the first `length` bytes of `source` into a new owner-only file `target`; raises the
// engine's file errors and leaves no `target` behind when it fails.
void copyBytes(const QString &source, const QString &target, qint64 length)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw EngineError::standard(Err::CannotOpenFile, source);
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        throw EngineError::standard(Err::CannotOpenFile, target);
    }
    int failure = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (qint64 left = length; left > 0;) {
        const ssize_t got = ::read(in, buffer.data(), size_t(std::min<qint64>(buffer.size(), left)));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failure = Err::CannotOpenFile;
            break;
        }
        for (ssize_t done = 0; done < got && !failure;) {
            const ssize_t put = ::write(out, buffer.constData() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                failure = (put < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) ? Err::DiskFull
                                                                                              : Err::CannotOpenFile;
            else
                done += put;
        }
        if (failure)
            break;
        left -= got;
    }
    if (!failure && ::fsync(out) != 0)
        failure = errno == ENOSPC ? Err::DiskFull : Err::CannotOpenFile;
    ::close(in);
    if (::close(out) != 0 && !failure)
        failure = Err::CannotOpenFile;
    if (failure) {
        QFile::remove(target);
        throw EngineError::standard(failure, target);
    }
}

QString datedName(const QString &dataBase)
{
    const QFileInfo info(dataBase);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
        + QStringLiteral(" (replaced %1).")
              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")))
        + info.suffix();
}

qint64 &freeSpaceForTest()
{
    static qint64 bytes = -1;
    return bytes;
}

// The free space a new file in `folder` may take, or -1 when it cannot be told.
qint64 freeSpace(const QString &folder)
{
    if (freeSpaceForTest() >= 0)
        return freeSpaceForTest();
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

QString inUnits(qint64 bytes)
{
    return QLocale(QLocale::English).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

QString Refused::text(const QString &chosen) const
{
    const QString br = Msg::lineBreak();
    const QString unchanged = QStringLiteral("The current database has not been changed.");
    if (noRoom())
        return QStringLiteral("There is not enough free disk space to restore this backup: it needs %1, and the "
                              "folder of the database has %2 free:")
                   .arg(inUnits(m_needed), inUnits(m_available))
            + br + m_folder + br + br + unchanged;
    switch (why()) {
    case FileCheck::Suitability::Unreadable:
        return QStringLiteral("The backup file cannot be read:") + br + chosen + br + br
            + QStringLiteral("Please check that it is a file you may read. ") + unchanged;
    case FileCheck::Suitability::NotMemvora:
        return QStringLiteral("The file you chose is not a Memvora database backup:") + br + chosen + br + br
            + unchanged;
    case FileCheck::Suitability::ForeignSchema:
        return QStringLiteral("The file you chose is not a Memvora database backup:") + br + chosen + br + br
            + QStringLiteral("Its tables differ from Memvora's: %1.").arg(m_examination.difference) + br + br
            + unchanged;
    case FileCheck::Suitability::NewerSchema:
        return QStringLiteral("This backup was made by a newer version of Memvora (database version %1; this "
                              "version reads up to version %2) and cannot be restored here:")
                   .arg(version())
                   .arg(FileCheck::kDataBaseVersion)
            + br + chosen + br + br + unchanged;
    case FileCheck::Suitability::Damaged:
        return QStringLiteral("This backup is damaged and cannot be restored:") + br + chosen + br + br + unchanged;
    case FileCheck::Suitability::Sound: break;
    }
    return unchanged;
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a), second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

void backUp(const QString &source, const QString &target) { FileMaintenance::backupDatabase(source, target); }

QString restoringName(const QString &dataBase) { return dataBase + QStringLiteral(".restoring"); }

void setFreeSpaceForTest(qint64 bytes) { freeSpaceForTest() = bytes; }

Replaced restore(const QString &source, const QString &dataBase)
{
    // Nobody may write to the data base from here to the rename: a program holding it would go
    // on writing to the replaced file, and its changes would be lost.
    FileLock exclusive(dataBase, FileLock::Mode::Exclusive);
    // Nor may a program that does not know the lock file commit to it.
    std::optional<FileMaintenance::WriterHold> noOtherWriter;
    if (QFileInfo::exists(dataBase))
        noOtherWriter.emplace(dataBase);

    const SchemaScript ours = DeliveredSchema::script();
    const FileCheck::Examination first = FileCheck::examineFile(source, false, ours);
    if (first.suitability != FileCheck::Suitability::Sound)
        throw Refused(first);
    // A restore that would fill the disk is refused before it writes a byte; the space of the
    // file it replaces is not counted, as that file is kept until the trash takes it.
    const QString folder = QFileInfo(dataBase).absolutePath();
    const qint64 available = freeSpace(folder);
    if (available >= 0 && first.contentSize > available)
        throw Refused(first.contentSize, available, QDir::toNativeSeparators(folder));

    // The copy is what takes the data base's place, so the copy is what is checked whole: a
    // file that changes while it is copied cannot slip through.
    const QString temp = restoringName(dataBase);
    QFile::remove(temp);
    copyBytes(source, temp, first.contentSize);
    const FileCheck::Examination copy = FileCheck::examineFile(temp, true, ours);
    if (copy.suitability != FileCheck::Suitability::Sound) {
        QFile::remove(temp);
        throw Refused(copy);
    }

    Replaced replaced;
    replaced.existed = QFileInfo::exists(dataBase);
    try {
        if (replaced.existed) {
            replaced.keptAt = datedName(dataBase);
            keepAside(dataBase, replaced.keptAt);
        }
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    // A journal left by the replaced file (a program that ended halfway through a change) would
    // be played into the restored one; it goes with the file it belongs to.
    const QString journal = dataBase + QStringLiteral("-journal");
    const QString keptJournal = replaced.keptAt + QStringLiteral("-journal");
    const bool movedJournal = replaced.existed && QFileInfo::exists(journal) && QFile::rename(journal, keptJournal);
    try {
        replaceFile(temp, dataBase);
    } catch (...) {
        if (movedJournal)
            QFile::rename(keptJournal, journal);
        QFile::remove(temp);
        if (!replaced.keptAt.isEmpty())
            QFile::remove(replaced.keptAt);
        throw;
    }
    if (movedJournal)
        FileCommands::recycleFile(keptJournal);
    if (replaced.existed && FileCommands::recycleFile(replaced.keptAt)) {
        replaced.inTrash = true;
        replaced.keptAt.clear();
    }
    return replaced;
}

} // namespace mv::BackupFiles
