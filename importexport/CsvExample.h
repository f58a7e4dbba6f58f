#pragma once

#include <QString>
#include <QStringList>

namespace mv::CsvExample {

// The values of the first row under a CSV file's header, for the mapping to show what each
// column holds; empty when the file has no such row or cannot be read.
QStringList firstRow(const QString &path);

} // namespace mv::CsvExample
