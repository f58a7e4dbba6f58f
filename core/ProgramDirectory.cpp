#include "core/ProgramDirectory.h"

#include "core/DeliveredFiles.h"
#include "core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace mv {

namespace {

const QString kDataBase = QStringLiteral("Memvora.mdb");
const QString kWorkgroup = QStringLiteral("MVSYSTEM.MDW");

struct Folders {
    QString program;
    QString data; // empty until decided
};

Folders &folders()
{
    static Folders f;
    return f;
}

// Whether the user can make files in the folder. The access check alone says yes to root
// everywhere and knows nothing of a read-only mount, so a file is actually made and removed.
bool canWriteIn(const QString &dir)
{
    if (!QFileInfo(dir).isWritable())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".memvora-write-test-XXXXXX")));
    return probe.open();
}

// The resources of programs installed in <prefix>/bin.
QString installedResourceFolder(const QString &programDir)
{
    return QDir::cleanPath(programDir + QStringLiteral("/../share/memvora"));
}

bool isInstalledBinFolder(const QString &programDir) { return QFileInfo(installedResourceFolder(programDir)).isDir(); }

// Whether programs in the given directory keep the data base beside them.
bool keepsDataBeside(const QString &programDir)
{
    // A data base beside the programs is used wherever it is: a portable copy brings its own.
    if (QFileInfo::exists(QDir(programDir).filePath(kDataBase)))
        return true;
    // An install's bin folder is no place for a person's data, even for a user who may write
    // there (root, or an install in the user's own prefix).
    return !isInstalledBinFolder(programDir) && canWriteIn(programDir);
}

// Makes the user's data folder readable by the user only and, on first start, puts the
// delivered data base and work group file in it. What fails here is only logged: opening the
// data base then reports the failure as it would for any folder.
void prepareUserDataFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            qCWarning(lcCore).noquote() << "Could not make the data folder" << folder;
            return;
        }
    } else if (!info.isDir()) {
        qCWarning(lcCore).noquote() << "The data folder" << folder << "is taken by a file";
        return;
    }
    // A folder holding either file has been used: what is missing there is for the user to
    // restore, not to be replaced by an empty data base.
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(kDataBase)) || QFileInfo::exists(dir.filePath(kWorkgroup)))
        return;
    ignoringErrors(lcCore(), "Making the data base in the user's data folder", [&] {
        for (const QString &made : DeliveredFiles::createMissing(folder))
            qCInfo(lcCore).noquote() << "Made" << made;
    });
}

} // namespace

QString ProgramDirectory::path()
{
    Folders &f = folders();
    if (f.program.isEmpty() && QCoreApplication::instance())
        f.program = QCoreApplication::applicationDirPath();
    return f.program;
}

void ProgramDirectory::set(const QString &path)
{
    folders().program = QDir(path).absolutePath();
    folders().data.clear();
}

QString ProgramDirectory::file(const QString &name)
{
    const QString beside = QDir(path()).filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = QDir(installedResourceFolder(path())).filePath(name);
    return QFileInfo::exists(installed) ? installed : beside;
}

QString ProgramDirectory::dataFolder()
{
    Folders &f = folders();
    if (f.data.isEmpty()) {
        const QString program = path();
        if (keepsDataBeside(program)) {
            f.data = program;
        } else {
            f.data = userDataFolder();
            prepareUserDataFolder(f.data);
        }
    }
    return f.data;
}

QString ProgramDirectory::dataFile(const QString &name) { return QDir(dataFolder()).filePath(name); }

void ProgramDirectory::setDataFolder(const QString &path) { folders().data = QDir(path).absolutePath(); }

QString ProgramDirectory::userDataFolder()
{
    // The application data location of a program called Memvora, named here rather than taken
    // from the running program, whose own name may be mvdb or the Reminder's.
    const QString shared = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(shared).filePath(QStringLiteral("Memvora"));
}

} // namespace mv
