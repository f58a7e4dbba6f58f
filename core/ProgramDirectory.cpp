#include "core/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>

namespace mv {

namespace {
QString &current()
{
    static QString path;
    return path;
}
} // namespace

QString ProgramDirectory::path()
{
    if (current().isEmpty() && QCoreApplication::instance())
        current() = QCoreApplication::applicationDirPath();
    return current();
}

void ProgramDirectory::set(const QString &path) { current() = QDir(path).absolutePath(); }

QString ProgramDirectory::file(const QString &name) { return path() + QLatin1Char('/') + name; }

} // namespace mv
