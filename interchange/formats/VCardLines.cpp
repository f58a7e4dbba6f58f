#include "interchange/formats/VCardLines.h"

#include <cstring>

namespace mv::interchange {

namespace {

using Known = VCardProperty::Known;

// The file is read in blocks of this size; a line longer than a block is read in pieces, so one
// long line never has to be held whole unless its property is kept.
constexpr qsizetype blockSize = 64 * 1024;
// The most of one property the reader keeps: far beyond any field of the book.
constexpr qsizetype keptLimit = 8 * 1024 * 1024;

bool isNameByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.';
}

Known knownProperty(QByteArrayView name)
{
    static constexpr std::pair<QByteArrayView, Known> names[] = {
        {"BEGIN", Known::Begin},
        {"END", Known::End},
        {"VERSION", Known::Version},
        {"AGENT", Known::Agent},
        {"N", Known::N},
        {"FN", Known::FN},
        {"NICKNAME", Known::NickName},
        {"EMAIL", Known::Email},
        {"TEL", Known::Tel},
        {"ADR", Known::Adr},
        {"ORG", Known::Org},
        {"TITLE", Known::Title},
        {"NOTE", Known::Note},
        {"X-SPOUSE", Known::Spouse},
        {"X-EVOLUTION-SPOUSE", Known::Spouse},
        {"RELATED", Known::Related},
        {"BDAY", Known::Birthday},
        {"ANNIVERSARY", Known::Anniversary},
        {"X-ANNIVERSARY", Known::Anniversary},
        {"X-EVOLUTION-ANNIVERSARY", Known::Anniversary},
        {"X-ABDATE", Known::LabelledDate},
        {"X-ABLABEL", Known::Label},
        {"X-ABRELATEDNAMES", Known::RelatedName},
        {"X-MEMVORA-CHILDREN", Known::MemvoraChildren},
        {"X-MEMVORA-RELATIONSHIP", Known::MemvoraRelationship},
        {"X-MEMVORA-HOBBIES", Known::MemvoraHobbies},
        {"X-MEMVORA-LABELS", Known::MemvoraLabels},
        {"X-MEMVORA-OCCASION", Known::MemvoraOccasion},
        {"UID", Known::Uid},
    };
    for (const auto &[known, id] : names) {
        if (known.size() == name.size() && known == name)
            return id;
    }
    return Known::Other;
}

// The value RFC 6868 gives a parameter written with ^n, ^^ and ^'.
QByteArray unCaret(QByteArrayView value)
{
    QByteArray plain;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '^' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == 'n' || next == '^' || next == '\'') {
                plain.append(next == 'n' ? '\n' : next == '\'' ? '"' : '^');
                ++i;
                continue;
            }
        }
        plain.append(value[i]);
    }
    return plain;
}

} // namespace

void VCardProperty::parseHeader()
{
    group.clear();
    name.clear();
    known = Known::Other;
    parameters.clear();
    valueStart = -1;
    blank = QByteArrayView(text).trimmed().isEmpty();
    qsizetype i = 0;
    while (i < text.size() && isNameByte(text[i]))
        ++i;
    if (i == 0 || i == text.size() || (text[i] != ';' && text[i] != ':'))
        return;
    QByteArrayView fullName = QByteArrayView(text).first(i);
    if (const qsizetype dot = fullName.indexOf('.'); dot >= 0) {
        group = fullName.first(dot).toByteArray().toLower();
        fullName = fullName.sliced(dot + 1);
    }
    name = fullName.toByteArray().toUpper();
    known = knownProperty(name);
    // Each parameter runs to the next ';' or ':' outside quotes; the value follows the first such ':'.
    bool quoted = false;
    qsizetype parameterStart = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            quoted = !quoted;
        if (quoted || (c != ';' && c != ':'))
            continue;
        if (parameterStart >= 0)
            addParameter(QByteArrayView(text).sliced(parameterStart, i - parameterStart));
        parameterStart = i + 1;
        if (c == ':') {
            valueStart = i + 1;
            return;
        }
    }
}

void VCardProperty::addParameter(QByteArrayView parameter)
{
    parameter = parameter.trimmed();
    if (parameter.isEmpty())
        return;
    const qsizetype equals = parameter.indexOf('=');
    QByteArray key = equals < 0 ? QByteArray() : parameter.first(equals).trimmed().toByteArray().toUpper();
    QByteArray value = (equals < 0 ? parameter : parameter.sliced(equals + 1)).toByteArray();
    if (equals < 0) {
        // vCard 2.1 names a type or an encoding alone: TEL;HOME;VOICE, NOTE;QUOTED-PRINTABLE.
        const QByteArray bare = value.toUpper();
        key = bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT" ? "ENCODING" : "TYPE";
    }
    value.replace('"', QByteArray());
    value = unCaret(value).toLower();
    if (key == "TYPE") {
        for (const QByteArray &type : value.split(','))
            parameters.append({key, type.trimmed()});
    } else {
        parameters.append({key, value});
    }
}

VCardLineReader::VCardLineReader(QIODevice &device) : m_device(device)
{
    m_block.resize(blockSize);
    fill();
    if (QByteArrayView(m_block.constData(), m_blockEnd).startsWith("\xEF\xBB\xBF")) {
        m_blockPos = 3;
        m_position = 3;
    }
}

bool VCardLineReader::fill()
{
    const qsizetype unread = m_blockEnd - m_blockPos;
    if (m_blockPos > 0 && unread > 0)
        std::memmove(m_block.data(), m_block.constData() + m_blockPos, unread);
    m_blockPos = 0;
    m_blockEnd = unread;
    const qint64 count = m_device.read(m_block.data() + unread, m_block.size() - unread);
    if (count <= 0)
        return false;
    m_blockEnd += count;
    return true;
}

VCardLineReader::LineEnd VCardLineReader::readPiece(QByteArray &into, bool keep)
{
    // The rest of the line up to its line feed, or as much of it as the block holds.
    const char *newline = nullptr;
    for (;;) {
        const qsizetype unread = m_blockEnd - m_blockPos;
        newline = static_cast<const char *>(std::memchr(m_block.constData() + m_blockPos, '\n', unread));
        if (newline || unread == m_block.size() || !fill())
            break;
    }
    if (m_blockPos == m_blockEnd)
        return LineEnd::EndOfFile;
    if (m_atLineStart) {
        ++m_lineNumber;
        m_lastBytes[0] = m_lastBytes[1] = 0;
    }
    const char *start = m_block.constData() + m_blockPos;
    const qsizetype count = newline ? newline - start + 1 : m_blockEnd - m_blockPos;
    // Without a line feed the piece ends the line only when the file ends: a full block goes on.
    const bool ended = newline || count < m_block.size();
    m_blockPos += count;
    m_position += count;
    const qsizetype length = newline ? count - 1 : count;
    for (qsizetype i = std::max<qsizetype>(0, length - 2); i < length; ++i) {
        m_lastBytes[0] = m_lastBytes[1];
        m_lastBytes[1] = start[i];
    }
    if (keep && into.size() < keptLimit)
        into.append(start, std::min<qsizetype>(length, keptLimit - into.size()));
    if (ended) {
        if (m_lastBytes[1] == '\r') {
            m_lastBytes[1] = m_lastBytes[0];
            if (keep && into.endsWith('\r'))
                into.chop(1);
        }
    }
    m_atLineStart = ended;
    return ended ? LineEnd::Ended : LineEnd::More;
}

bool VCardLineReader::nextLineIsFolded()
{
    if (m_blockPos == m_blockEnd && !fill())
        return false;
    const char next = m_block[m_blockPos];
    return next == ' ' || next == '\t';
}

bool VCardLineReader::readPhysicalLine(QByteArray &into, bool keep)
{
    LineEnd end = readPiece(into, keep);
    while (end == LineEnd::More)
        end = readPiece(into, keep);
    return end != LineEnd::EndOfFile;
}

bool VCardLineReader::read(VCardProperty &property)
{
    property.text.clear();
    LineEnd end = readPiece(property.text, true);
    if (end == LineEnd::EndOfFile)
        return false;
    property.line = m_lineNumber;
    property.parseHeader();
    // A property the book does not keep is read past; only its start stays, for its name.
    const bool keep = property.valueStart >= 0 && property.known != Known::Other;
    while (end == LineEnd::More)
        end = readPiece(property.text, keep);
    const bool quotedPrintable = property.valueStart >= 0 && property.isQuotedPrintable();
    for (;;) {
        if (quotedPrintable && m_lastBytes[1] == '=') {
            // A soft line break of quoted-printable text: the value goes on on the next line.
            if (keep && property.text.endsWith('='))
                property.text.chop(1);
            if (!readPhysicalLine(property.text, keep))
                break;
            continue;
        }
        if (!nextLineIsFolded())
            break;
        // A folded line: its first blank only marks the fold.
        ++m_blockPos;
        ++m_position;
        readPhysicalLine(property.text, keep);
    }
    property.cut = keep && property.text.size() >= keptLimit;
    return true;
}

} // namespace mv::interchange
