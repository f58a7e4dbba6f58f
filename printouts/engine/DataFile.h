#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mv {

// A table the printouts print as it stands (the anniversary gifts, the birth stones and
// flowers): a UTF-8 text file of comma-separated values with a header row of column names.
//
// Fields follow RFC 4180: a field in double quotes may hold commas, line breaks and doubled
// quotes; lines end in CRLF or LF; a byte-order mark at the start is skipped. Blank lines are
// skipped, so a last line break or a blank line at the end is harmless. A line break inside a
// quoted field is read as one "\n".
//
// A file that cannot be opened raises EngineError(ReportErr::TemplateMissing); an empty file,
// text that is not UTF-8, a row whose number of fields differs from the header's, a quote in
// the middle of an unquoted field or a quoted field never closed raise
// EngineError(ReportErr::TemplateInvalid) naming the file and the line.
class DataFile {
public:
    static DataFile read(const QString &path);

    const QStringList &columns() const { return m_columns; }
    const QList<QStringList> &rows() const { return m_rows; }
    // The index of a column by its name, letter case ignored, or -1.
    int columnIndex(const QString &name) const;

private:
    QStringList m_columns;
    QList<QStringList> m_rows;
};

} // namespace mv
