/*
 * Creates, in the given folder, whichever of the data base and the work group file is absent: the
 * data base from the delivered schema script, and the work group file with the delivered user and
 * password. Each new file is then restricted to its owner, and a file that already exists is left
 * as it is.
 */
#include "core/DeliveredFiles.h"

#include "core/engine/FileMaintenance.h"
#include "core/engine/Workspace.h"
#include "core/schema/DeliveredSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mv {

namespace {
// A person's addresses and occasions are nobody else's business.
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
} // namespace

QStringList DeliveredFiles::createMissing(const QString &folder)
{
    const QString dataBase = QDir(folder).filePath(QStringLiteral("Memvora.mdb"));
    const QString workgroup = QDir(folder).filePath(QStringLiteral("MVSYSTEM.MDW"));
    QStringList made;
    // Only the file's existence is checked, so an existing file is kept whatever its contents.
    if (!QFileInfo::exists(dataBase)) {
        FileMaintenance::createDatabase(dataBase, DeliveredSchema::script());
        QFile::setPermissions(dataBase, kOwnerOnly);
        made << dataBase;
    }
    if (!QFileInfo::exists(workgroup)) {
        Workspace::createSystemDatabase(workgroup, QString::fromLatin1(DeliveredSchema::userName()),
                                        QString::fromLatin1(DeliveredSchema::password()));
        QFile::setPermissions(workgroup, kOwnerOnly);
        made << workgroup;
    }
    // Lists only the files made by this call, and is empty when both already existed.
    return made;
}

} // namespace mv
