#include "maintenance/BackupFiles.h"

#include "core/Connection.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileLock.h"
#include "core/engine/FileMaintenance.h"
#include "core/engine/FileOps.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace mv::BackupFiles {

namespace {

// Copies the bytes of `source` into a new owner-only file `target`; raises the engine's file
// errors and leaves no `target` behind when it fails.
void copyBytes(const QString &source, const QString &target)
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
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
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

} // namespace

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a), second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

void backUp(const QString &source, const QString &target) { FileMaintenance::backupDatabase(source, target); }

QString restoringName(const QString &dataBase) { return dataBase + QStringLiteral(".restoring"); }

Replaced restore(const QString &source, const QString &dataBase)
{
    // Nobody may write to the data base from here to the rename: a program holding it would go
    // on writing to the replaced file, and its changes would be lost.
    FileLock exclusive(dataBase, FileLock::Mode::Exclusive);

    const FileCheck::Examination first = FileCheck::examineFile(source, false);
    if (first.suitability != FileCheck::Suitability::Sound)
        throw Refused(first.suitability, first.version);

    // The copy is what takes the data base's place, so the copy is what is checked whole: a
    // file that changes while it is copied cannot slip through.
    const QString temp = restoringName(dataBase);
    QFile::remove(temp);
    copyBytes(source, temp);
    const FileCheck::Examination copy = FileCheck::examineFile(temp, true);
    if (copy.suitability != FileCheck::Suitability::Sound) {
        QFile::remove(temp);
        throw Refused(copy.suitability, copy.version);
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
