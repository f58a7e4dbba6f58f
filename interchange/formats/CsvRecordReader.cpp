/*
 * Splits a byte stream into CSV records. The first next runs start, which reads one chunk, picks
 * the encoding from a byte-order mark or a pattern of zero bytes, drops the mark, reads the first
 * line and guesses the separator from it. That line is held as pending and becomes the first
 * record. readLine cuts one LF-ended line from m_buffer, reading more chunks as needed and
 * stopping at maxRecordBytes, and decodes it. next splits a line into fields and pulls in further
 * lines while a quoted field is still open.
 */
#include "interchange/formats/CsvRecordReader.h"

#include <QIODevice>
#include <QStringDecoder>

namespace mv::interchange {

namespace {

constexpr qint64 chunkSize = 64 * 1024;

} // namespace

CsvRecordReader::CsvRecordReader(QIODevice *device) : m_device(device) {}

CsvRecordReader::Encoding CsvRecordReader::detectEncoding(const QByteArray &start, int &bomLength)
{
    // Reset first, so a caller sees 0 when there is no mark to skip.
    bomLength = 0;
    if (start.startsWith("\xEF\xBB\xBF")) {
        bomLength = 3;
        return Encoding::Utf8;
    }
    if (start.startsWith("\xFF\xFE")) {
        bomLength = 2;
        return Encoding::Utf16LE;
    }
    if (start.startsWith("\xFE\xFF")) {
        bomLength = 2;
        return Encoding::Utf16BE;
    }
    // UTF-16 without its mark still shows itself: text of ASCII letters has every other byte zero.
    if (start.size() >= 4) {
        // For example, Na in UTF-16LE is the bytes N, 0, a, 0, which matches this first pattern.
        // Fewer than four bytes fall through to UTF-8.
        if (start[0] != 0 && start[1] == 0 && start[2] != 0 && start[3] == 0)
            return Encoding::Utf16LE;
        if (start[0] == 0 && start[1] != 0 && start[2] == 0 && start[3] != 0)
            return Encoding::Utf16BE;
    }
    // Without a mark or zero bytes the text is treated as UTF-8; readLine then decides for each
    // line whether to fall back to Windows-1252.
    return Encoding::Utf8;
}

QString CsvRecordReader::fromWindows1252(const QByteArray &bytes)
{
    // 0x81, 0x8d, 0x8f, 0x90 and 0x9d have no character; they stay their Latin-1 control codes.
    static const char16_t high[32] = {0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                      0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
                                      0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                      0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};
    // Each byte maps to exactly one UTF-16 unit, so the string is sized to the byte count and
    // filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Bytes below 0x80 and from 0xa0 up equal their Latin-1 code point; only 0x80 to 0x9f go
        // through the table, at index byte - 0x80.
        text[i] = (byte >= 0x80 && byte < 0xa0) ? QChar(high[byte - 0x80]) : QChar(byte);
    }
    return text;
}

QChar CsvRecordReader::detectSeparator(const QString &line)
{
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (QChar c : line) {
        // Separators inside quotes are not counted; a doubled quote flips the state twice and
        // leaves it as it was.
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    // With no candidate the result is a null QChar, and start keeps the default m_separator.
    if (commas == 0 && semicolons == 0 && tabs == 0)
        return QChar();
    // Tabs must beat both other counts, and semicolons must beat commas, so ties go to the comma.
    // For example, a;b;c,d has two semicolons and one comma and gives ';'.
    if (tabs > commas && tabs > semicolons)
        return u'\t';
    if (semicolons > commas)
        return u';';
    return u',';
}

void CsvRecordReader::start()
{
    m_started = true;
    m_buffer = m_device->read(chunkSize);
    int bomLength = 0;
    m_encoding = detectEncoding(m_buffer, bomLength);
    m_buffer.remove(0, bomLength);
    m_consumed += bomLength;
    // The first line is read now to guess the separator, then held as pending, so next returns it
    // without reading it again.
    m_hasPending = readLine(m_pending, m_pendingGuessed, m_pendingCut);
    if (m_hasPending) {
        const QChar found = detectSeparator(m_pending);
        if (!found.isNull())
            m_separator = found;
    }
}

bool CsvRecordReader::readLine(QString &line, bool &guessed, bool &cut)
{
    guessed = false;
    cut = false;
    const int unit = m_encoding == Encoding::Utf8 ? 1 : 2;
    qsizetype end = -1;
    for (;;) {
        // A line ends at LF; in UTF-16 at the code unit LF, on an even byte.
        for (qsizetype i = m_scanned - m_scanned % unit; i + unit <= m_buffer.size(); i += unit) {
            const bool lf = unit == 1             ? m_buffer[i] == '\n'
                : m_encoding == Encoding::Utf16LE ? (m_buffer[i] == '\n' && m_buffer[i + 1] == 0)
                                                  : (m_buffer[i] == 0 && m_buffer[i + 1] == '\n');
            if (lf) {
                end = i + unit;
                break;
            }
        }
        if (end >= 0)
            break;
        m_scanned = m_buffer.size();
        // Once the buffer holds maxRecordBytes without an LF, reading stops. The line is cut at
        // that length, rounded down to whole UTF-16 units, and the rest stays in the buffer for
        // the next call.
        if (m_buffer.size() >= maxRecordBytes) {
            cut = true;
            break;
        }
        const QByteArray more = m_device->read(chunkSize);
        // At the end of input, whatever is left without an LF becomes the last line.
        if (more.isEmpty())
            break;
        m_buffer += more;
    }
    if (end < 0)
        end = std::min<qsizetype>(m_buffer.size(), maxRecordBytes - maxRecordBytes % unit);
    // end is 0 only when the buffer is empty, which means there are no lines left.
    if (end == 0)
        return false;
    // The line keeps its LF and any CR; next treats these as the end of the record.
    const QByteArray bytes = m_buffer.left(end);
    m_buffer.remove(0, end);
    m_scanned = 0;
    m_consumed += end;

    if (m_encoding == Encoding::Utf8) {
        // Stateless decoding reads each line on its own, so one line of invalid UTF-8 falls back
        // to Windows-1252 and is flagged as guessed without affecting the lines after it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        line = utf8(bytes);
        if (utf8.hasError()) {
            line = fromWindows1252(bytes);
            guessed = true;
        }
    } else {
        QStringDecoder utf16(m_encoding == Encoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        line = utf16(bytes);
    }
    return true;
}

bool CsvRecordReader::next(Record &record)
{
    if (!m_started)
        start();
    record = Record();
    QString line;
    bool guessed = false;
    bool cut = false;
    if (m_hasPending) {
        line = m_pending;
        guessed = m_pendingGuessed;
        cut = m_pendingCut;
        m_hasPending = false;
        m_pending.clear();
    } else if (!readLine(line, guessed, cut)) {
        return false;
    }
    // record.line is the number of the record's first line; lines pulled in for a quoted field
    // move m_line on further.
    record.line = ++m_line;
    record.guessedEncoding = guessed;
    qint64 recordBytes = 0;

    QString field;
    bool quoted = false; // inside a quoted field
    bool wasQuoted = false; // the current field began with a quote
    for (;;) {
        const qsizetype length = line.size();
        for (qsizetype i = 0; i < length; ++i) {
            const QChar c = line[i];
            if (quoted) {
                if (c == u'"') {
                    if (i + 1 < length && line[i + 1] == u'"') {
                        field += u'"';
                        ++i;
                    } else {
                        quoted = false;
                    }
                } else {
                    field += c;
                }
                continue;
            }
            if (c == m_separator) {
                record.fields += field;
                field.clear();
                wasQuoted = false;
            } else if (c == u'"' && field.isEmpty() && !wasQuoted) {
                quoted = true;
                wasQuoted = true;
            } else if (c == u'\n' || (c == u'\r' && (i + 1 == length || line[i + 1] == u'\n'))) {
                break; // the record's end
            } else {
                // A quote inside an unquoted field, or text after a closing quote, is kept as it is.
                field += c;
            }
        }
        // The limit is checked against decoded UTF-16 units summed over every line of the record.
        recordBytes += line.size();
        // A cut line or an over-long multi-line record stops here, keeping the fields read so far.
        if (cut || recordBytes > maxRecordBytes) {
            record.tooLong = true;
            break;
        }
        if (!quoted)
            break;
        // The line break belongs to the quoted field; the record goes on on the next line.
        bool nextGuessed = false;
        // If input ends while a quote is still open, the field keeps everything read so far.
        if (!readLine(line, nextGuessed, cut)) {
            record.unclosedQuote = true;
            break;
        }
        ++m_line;
        record.guessedEncoding = record.guessedEncoding || nextGuessed;
    }
    // The last field is always appended, so a line with n separators gives n+1 fields and a blank
    // line gives one empty field.
    record.fields += field;
    return true;
}

} // namespace mv::interchange
