#include "printouts/engine/DataFile.h"

#include "core/engine/EngineError.h"
#include "printouts/engine/ReportErrors.h"

#include <QFile>

namespace mv {

DataFile DataFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EngineError(ReportErr::TemplateMissing, QStringLiteral("Cannot open the data file %1").arg(path));
    DataFile data;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        throw EngineError(ReportErr::TemplateInvalid, QStringLiteral("%1 is empty").arg(path));
    data.m_columns = lines.first().trimmed().split(QLatin1Char(','));
    for (qsizetype i = 1; i < lines.size(); ++i)
        data.m_rows << lines[i].trimmed().split(QLatin1Char(','));
    return data;
}

} // namespace mv
