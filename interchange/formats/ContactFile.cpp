#include "interchange/formats/ContactFile.h"

#include "interchange/formats/CsvContactReader.h"
#include "interchange/formats/CsvRecordReader.h"
#include "interchange/formats/VCardReader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace mv::interchange {

namespace {

// How much of a file is looked at to tell what it is; a header row longer than this is no header.
constexpr qint64 sniffSize = 64 * 1024;

QString fileName(const QString &path) { return QFileInfo(path).fileName(); }

QString notAnAddressBook(const QString &path)
{
    return QStringLiteral("%1 is not an address book file Memvora can read: it is neither a vCard file nor a CSV file "
                          "with a header row.")
        .arg(fileName(path));
}

QString unreadable(const QString &path, const QFile &file)
{
    return QStringLiteral("%1 could not be read: %2.").arg(fileName(path), file.errorString());
}

// The start of the file as text, in the encoding its first bytes announce.
QString startText(const QByteArray &start)
{
    int bomLength = 0;
    const CsvRecordReader::Encoding encoding = CsvRecordReader::detectEncoding(start, bomLength);
    const QByteArray bytes = start.mid(bomLength);
    if (encoding == CsvRecordReader::Encoding::Utf8) {
        // Cut a character split by the end of the sample rather than call the whole start invalid.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        return utf8.hasError() ? CsvRecordReader::fromWindows1252(bytes) : text;
    }
    QStringDecoder utf16(encoding == CsvRecordReader::Encoding::Utf16LE ? QStringDecoder::Utf16LE
                                                                        : QStringDecoder::Utf16BE);
    return utf16(bytes.left(bytes.size() & ~qsizetype(1)));
}

// Text, not the bytes of a picture or a program: no control characters but tabs and line ends.
bool isText(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<ContactFile> ContactFile::open(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.exists()) {
        error = QStringLiteral("%1 could not be found.").arg(fileName(path));
        return nullptr;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = unreadable(path, file);
        return nullptr;
    }
    // Only the start is read, however large the file.
    const QByteArray start = file.read(sniffSize);
    const QString text = startText(start);
    if (text.trimmed().isEmpty()) {
        error = QStringLiteral("The file is empty.");
        return nullptr;
    }

    std::unique_ptr<ContactFile> contactFile(new ContactFile);
    contactFile->m_path = path;

    // A vCard file may begin with blank lines; its properties' names have no case.
    const QString firstLine = text.trimmed().section(u'\n', 0, 0).trimmed();
    if (firstLine.startsWith(QLatin1StringView("BEGIN:VCARD"), Qt::CaseInsensitive)) {
        contactFile->m_format = Format::VCard;
        return contactFile;
    }

    // A CSV file: its first line is a header row of names with separators, ended within the sample.
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QStringView headerLine = lineEnd < 0 ? QStringView(text) : QStringView(text).left(lineEnd);
    const bool wholeFileSampled = file.atEnd();
    if ((lineEnd < 0 && !wholeFileSampled) || !isText(headerLine)
        || CsvRecordReader::detectSeparator(headerLine.toString()).isNull()) {
        error = notAnAddressBook(path);
        return nullptr;
    }
    QBuffer sample;
    sample.setData(start);
    sample.open(QIODevice::ReadOnly);
    CsvRecordReader rows(&sample);
    CsvRecordReader::Record header;
    if (!rows.next(header) || header.unclosedQuote) {
        error = notAnAddressBook(path);
        return nullptr;
    }
    contactFile->m_format = Format::Csv;
    contactFile->m_mapping = CsvColumnMapping(header.fields);
    return contactFile;
}

std::unique_ptr<ContactReader> ContactFile::reader(QString &error) const
{
    auto file = std::make_unique<QFile>(m_path);
    if (!file->open(QIODevice::ReadOnly)) {
        error = unreadable(m_path, *file);
        return nullptr;
    }
    if (m_format == Format::VCard)
        return std::make_unique<VCardReader>(std::move(file));
    return std::make_unique<CsvContactReader>(std::move(file), m_mapping);
}

} // namespace mv::interchange
