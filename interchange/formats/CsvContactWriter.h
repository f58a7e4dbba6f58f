#pragma once

#include "interchange/formats/ContactRecord.h"
#include "interchange/formats/CsvColumnMapping.h"

#include <QList>
#include <QString>

class QIODevice;

namespace mv::interchange {

// Writes people as Memvora's own CSV: a header of the book's field names as the mapping step
// shows them, every field of a person, then the birthday and the anniversary. The file is UTF-8
// with a byte-order mark, so that a spreadsheet opens accented names right (Memvora and the
// common importers pass over the mark), quoted where a field needs it, a cell a spreadsheet would run as a formula
// guarded (SpreadsheetCell), with CRLF line ends. A date without a year is written --MM-DD. Rows are written as they
// come.
class CsvContactWriter : public ContactWriter {
public:
    explicit CsvContactWriter(QIODevice *device);

    void write(const ContactRecord &record) override;
    bool finish(QString &error) override;

    // The columns in the order they are written; reading the header back maps each to itself.
    static QList<CsvTarget> columns();
    // `field` quoted as RFC 4180 asks when it holds a comma, a quote or a line break.
    static QString quoted(const QString &field);

private:
    void writeLine(const QStringList &fields);
    void writeHeader();

    QIODevice *m_device;
    bool m_headerWritten = false;
    bool m_failed = false;
};

} // namespace mv::interchange
