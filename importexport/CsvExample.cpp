/*
 * Returns the fields of a CSV file's second record, the row under the header, as examples.
 */
#include "importexport/CsvExample.h"

#include "interchange/formats/CsvRecordReader.h"

#include <QFile>

namespace mv::CsvExample {

QStringList firstRow(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    interchange::CsvRecordReader rows(&file);
    interchange::CsvRecordReader::Record record;
    // The first next reads the header; the second reads the example row.
    if (!rows.next(record) || !rows.next(record))
        return {};
    return record.fields;
}

} // namespace mv::CsvExample
