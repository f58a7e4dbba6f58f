/*
 * Reads a UTF-8 comma-separated file into a header row and data rows, stopping at the first fault
 * with an EngineError naming the file and, for bad content, the line. read loads every byte, drops
 * a byte-order mark and decodes the whole text; only when decoding fails does it walk the bytes
 * again line by line to find the bad one. CsvReader then splits the text into records, each tagged
 * with the line it began on. read checks the header's names and every row's field count against
 * it.
 */
#include "printouts/engine/DataFile.h"

#include "core/engine/EngineError.h"
#include "printouts/engine/ReportErrors.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace mv {

namespace {

// Every content fault goes through here, so each message reads "path, line N: what".
[[noreturn]] void invalid(const QString &path, int line, const QString &what)
{
    throw EngineError(ReportErr::TemplateInvalid,
                      QDir::toNativeSeparators(path) + QStringLiteral(", line ") + QString::number(line)
                          + QStringLiteral(": ") + what);
}

// Example: counted(1, "field", "fields") gives "1 field", counted(3, "field", "fields") gives "3
// fields".
QString counted(qsizetype count, const char *one, const char *many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

// One record of the file and the line it begins on, for messages.
struct Record {
    QStringList fields;
    int line = 0;
};

// A single pass over the text: m_field collects the current field, m_fields the current record,
// and the flags track where in a field the reader is. It holds references to the path and the
// text, so it must not outlive them.
class CsvReader {
public:
    CsvReader(const QString &path, const QString &text) : m_path(path), m_text(text) {}

    QList<Record> records()
    {
        const qsizetype n = m_text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = m_text.at(i);
            if (m_inQuotes) {
                if (c == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one quote and does not close the
                    // field.
                    if (i + 1 < n && m_text.at(i + 1) == QLatin1Char('"')) {
                        m_field += QLatin1Char('"');
                        ++i;
                    } else {
                        m_inQuotes = false;
                        m_closedQuote = true;
                    }
                } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                    // A CRLF inside quotes is one break: stored as one "\n" and counted as one
                    // line, so later line numbers still match the file.
                    if (c == QLatin1Char('\r') && i + 1 < n && m_text.at(i + 1) == QLatin1Char('\n'))
                        ++i;
                    m_field += QLatin1Char('\n');
                    ++m_line;
                } else {
                    m_field += c;
                }
            } else if (c == QLatin1Char(',')) {
                endField();
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                if (c == QLatin1Char('\r') && i + 1 < n && m_text.at(i + 1) == QLatin1Char('\n'))
                    ++i;
                // The record is closed before the line count moves on, so it keeps the line it
                // began on and the next record starts on the new one.
                endRecord();
                ++m_line;
                m_recordLine = m_line;
            } else if (m_closedQuote) {
                // After a closing quote only a comma or a line break may follow; "a"b fails here.
                fail(m_line,
                     QStringLiteral("text follows the closing quote of a field; a field in quotes ends at its "
                                    "closing quote"));
            } else if (c == QLatin1Char('"')) {
                // A quote may only open a field; ab"c fails, and so does a space before the
                // opening quote.
                if (!m_field.isEmpty())
                    fail(m_line,
                         QStringLiteral("a quote in the middle of a field; a field that holds quotes is "
                                        "written in quotes, each quote in it doubled"));
                m_inQuotes = true;
                // Marks the record as present, so a line holding only "" is a record of one empty
                // field.
                m_hasContent = true;
                m_quoteLine = m_line;
            } else {
                m_field += c;
            }
        }
        if (m_inQuotes)
            fail(m_quoteLine, QStringLiteral("the quoted field that begins here has no closing quote"));
        // Closes the last record when the text does not end in a line break.
        endRecord();
        return m_records;
    }

private:
    [[noreturn]] void fail(int line, const QString &what) const { invalid(m_path, line, what); }

    void endField()
    {
        m_fields << m_field;
        m_field.clear();
        m_closedQuote = false;
        m_hasContent = true;
    }

    // A line with nothing on it is no record.
    void endRecord()
    {
        // Example: a line holding only a comma gives a record of two empty fields; an empty line
        // gives no record.
        if (m_hasContent || !m_field.isEmpty()) {
            endField();
            m_records.append(Record {m_fields, m_recordLine});
        }
        m_fields.clear();
        m_field.clear();
        m_closedQuote = false;
        m_hasContent = false;
    }

    const QString &m_path;
    const QString &m_text;
    QList<Record> m_records;
    QStringList m_fields;
    QString m_field;
    bool m_inQuotes = false;
    bool m_closedQuote = false;
    bool m_hasContent = false; // the record has a comma or a quoted field, so it is one even when empty
    int m_line = 1;
    int m_recordLine = 1;
    int m_quoteLine = 1;
};

// The first line holding a byte that is not UTF-8, counting lines as the reader does, or 0.
int firstLineNotUtf8(const QByteArray &bytes)
{
    int line = 1;
    qsizetype from = 0;
    // The test is <= so the text after the last line break is decoded too. Each line gets a fresh
    // decoder, and CRLF counts as one break, so the numbers match the reader's.
    while (from <= bytes.size()) {
        qsizetype to = from;
        while (to < bytes.size() && bytes.at(to) != '\n' && bytes.at(to) != '\r')
            ++to;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString decoded = decoder.decode(QByteArrayView(bytes).sliced(from, to - from));
        if (decoder.hasError())
            return line;
        if (to + 1 < bytes.size() && bytes.at(to) == '\r' && bytes.at(to + 1) == '\n')
            ++to;
        from = to + 1;
        ++line;
    }
    return 0;
}

} // namespace

DataFile DataFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EngineError(ReportErr::TemplateMissing,
                          QStringLiteral("Cannot open the data file ") + QDir::toNativeSeparators(path));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EngineError(ReportErr::TemplateMissing,
                          QStringLiteral("Cannot open the data file ") + QDir::toNativeSeparators(path));
    // Dropped before decoding, or the mark would become part of the first column's name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        invalid(path, firstLineNotUtf8(bytes), QStringLiteral("the file is not UTF-8 text"));

    const QList<Record> records = CsvReader(path, text).records();
    // Also reached when the file holds only blank lines.
    if (records.isEmpty())
        invalid(path, 1, QStringLiteral("the file is empty; a header row of column names is expected"));

    DataFile data;
    data.m_columns = records.first().fields;
    for (int i = 0; i < data.m_columns.size(); ++i) {
        const QString &name = data.m_columns.at(i);
        if (name.trimmed().isEmpty())
            invalid(path, records.first().line, QStringLiteral("column %1 of the header row has no name").arg(i + 1));
        // columnIndex returns the first match with case ignored, so "Name" after "name" gives an
        // earlier index and counts as named twice.
        if (data.columnIndex(name) != i)
            invalid(path, records.first().line,
                    QStringLiteral("the header row names the column \"") + name + QStringLiteral("\" twice"));
    }
    for (qsizetype r = 1; r < records.size(); ++r) {
        const Record &record = records.at(r);
        const qsizetype count = record.fields.size();
        // Example: a row of 2 fields under a header of A, B and C reads "2 fields where the header
        // row has 3 columns (A, B, C)".
        if (count != data.m_columns.size())
            invalid(path, record.line,
                    counted(count, "field", "fields") + QStringLiteral(" where the header row has ")
                        + counted(data.m_columns.size(), "column", "columns") + QStringLiteral(" (")
                        + data.m_columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
        data.m_rows.append(record.fields);
    }
    return data;
}

int DataFile::columnIndex(const QString &name) const
{
    // Linear search; the first match wins.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace mv
