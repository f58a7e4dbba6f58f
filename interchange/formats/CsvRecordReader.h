#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

class QIODevice;

namespace mv::interchange {

// Reads a CSV file (RFC 4180) one record at a time, so memory holds one record however large the
// file is. Fields may be quoted, with doubled quotes inside and embedded separators and line
// breaks. The text is UTF-8, or UTF-16 with its byte-order mark as some mail programs write it;
// a line that is not valid UTF-8 (Latin-1 bytes in a file that claims UTF-8) is read as
// windows-1252, which holds Latin-1, and the record says so.
class CsvRecordReader {
public:
    enum class Encoding { Utf8, Utf16LE, Utf16BE };
    // No address book row is this long; a longer one is the sign of a file that is not CSV (or a
    // quote never closed), and reading stops there instead of holding the rest of the file.
    static constexpr qint64 maxRecordBytes = 8 * 1024 * 1024;

    // Reads from `device`'s current position, which stays owned by the caller. The separator is
    // the comma, the semicolon or the tab, whichever the first line has most of.
    explicit CsvRecordReader(QIODevice *device);

    struct Record {
        QStringList fields;
        qint64 line = 0; // the line of the file the record begins on, from 1
        bool guessedEncoding = false; // a line of it was read as windows-1252
        bool unclosedQuote = false; // the file ended inside a quoted field
        bool tooLong = false; // the record ran past maxRecordBytes and was cut there
    };
    // The next record; false at the end of the file. An empty line is a record of one empty field.
    bool next(Record &record);

    QChar separator() const { return m_separator; }
    Encoding encoding() const { return m_encoding; }
    // Bytes of the file consumed so far, from where the device stood when the reader began.
    qint64 position() const { return m_consumed; }

    // Whether `line`, the file's first line, holds a separator outside quotes, and which.
    static QChar detectSeparator(const QString &line);
    // The encoding the first bytes of a file announce, and the length of its byte-order mark.
    static Encoding detectEncoding(const QByteArray &start, int &bomLength);
    // `bytes` as windows-1252: Latin-1 with printable characters in 0x80 to 0x9f.
    static QString fromWindows1252(const QByteArray &bytes);

private:
    bool readLine(QString &line, bool &guessed, bool &cut);
    void start();

    QIODevice *m_device;
    QByteArray m_buffer;
    qsizetype m_scanned = 0; // bytes of m_buffer known to hold no line end
    qint64 m_consumed = 0;
    qint64 m_line = 0;
    bool m_started = false;
    Encoding m_encoding = Encoding::Utf8;
    QChar m_separator = u',';
    QString m_pending; // the first line, read to find the separator
    bool m_hasPending = false;
    bool m_pendingGuessed = false;
    bool m_pendingCut = false;
};

} // namespace mv::interchange
