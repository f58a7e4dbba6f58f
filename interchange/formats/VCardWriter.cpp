#include "interchange/formats/VCardWriter.h"

#include "interchange/formats/PartialDateText.h"

#include <QUuid>

namespace mv::interchange {

namespace {

// Lines are folded at 75 octets, as vCard asks.
constexpr qsizetype foldWidth = 75;
// Written to the device in blocks of about this size.
constexpr qsizetype flushSize = 256 * 1024;

// The namespace of the name-based identifiers of Memvora's people, so a person keeps one UID
// from export to export.
const QUuid personNamespace(0x6c1f3f2a, 0x8d4e, 0x4b7a, 0x9e, 0x21, 0x5a, 0x3c, 0x77, 0x10, 0xd2, 0x4e);

bool isEmptyAddress(const ContactRecord &r)
{
    return r.address1.isEmpty() && r.address2.isEmpty() && r.city.isEmpty() && r.stateRegion.isEmpty()
        && r.postalCode.isEmpty() && r.country.isEmpty();
}

QString displayName(const ContactRecord &r)
{
    QString name;
    for (const QString *part : {&r.prefix, &r.firstName, &r.middleInitial, &r.lastName}) {
        if (part->isEmpty())
            continue;
        if (!name.isEmpty())
            name += u' ';
        name += *part;
    }
    // Every card has a display name; a person without one is known by company, nickname or address.
    for (const QString *other : {&r.companyName, &r.nickName, &r.emailAddress}) {
        if (name.isEmpty())
            name = *other;
    }
    return name;
}

const ContactOccasion *firstOfKind(const ContactRecord &r, const char *kind)
{
    for (const ContactOccasion &occasion : r.occasions) {
        if (occasion.kind.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0 && occasion.date.isValid())
            return &occasion;
    }
    return nullptr;
}

} // namespace

VCardWriter::VCardWriter(QIODevice *device, Version version) : m_device(device), m_version(version)
{
    m_line.reserve(1024);
    m_out.reserve(flushSize + 4096);
}

void VCardWriter::start(const char *nameAndParameters)
{
    m_line.resize(0); // keeps the buffer
    m_line.append(nameAndParameters);
    m_line.append(':');
}

// The text escaped (backslash, comma, semicolon, line breaks) and in UTF-8, without an allocation.
void VCardWriter::appendText(QStringView text)
{
    // Room for the worst case (three octets for each UTF-16 unit), written through a pointer and
    // cut back after: the line's buffer keeps its capacity from property to property.
    const qsizetype start = m_line.size();
    m_line.resize(start + 3 * text.size());
    char *out = m_line.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case u'\\':
            case u',':
            case u';':
                *out++ = '\\';
                *out++ = char(c);
                break;
            case u'\r':
                // A Windows line break is one line break.
                if (i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                [[fallthrough]];
            case u'\n':
                *out++ = '\\';
                *out++ = 'n';
                break;
            default: *out++ = char(c);
            }
            continue;
        }
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            code = QChar::surrogateToUcs4(c, text[++i].unicode());
        else if (QChar::isSurrogate(c))
            code = 0xFFFD;
        if (code < 0x800) {
            *out++ = char(0xC0 | (code >> 6));
        } else if (code < 0x10000) {
            *out++ = char(0xE0 | (code >> 12));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
        } else {
            *out++ = char(0xF0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3F));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
        }
        *out++ = char(0x80 | (code & 0x3F));
    }
    m_line.resize(out - m_line.constData());
}

// "19900314" (basic) or "1990-03-14"; "--0314" or "--03-14" without a year.
void VCardWriter::appendDate(const PartialDate &date, bool basic)
{
    const auto two = [&](int n) {
        m_line.append(char('0' + n / 10 % 10));
        m_line.append(char('0' + n % 10));
    };
    if (date.hasYear()) {
        two(date.year / 100);
        two(date.year);
        if (!basic)
            m_line.append('-');
    } else {
        m_line.append("--", 2);
    }
    two(date.month);
    if (!basic)
        m_line.append('-');
    two(date.day);
}

void VCardWriter::endLine()
{
    qsizetype from = 0;
    qsizetype width = foldWidth;
    while (m_line.size() - from > width) {
        qsizetype cut = from + width;
        // Never inside a character: back up to the first byte of a UTF-8 sequence.
        while (cut > from + 1 && (uchar(m_line[cut]) & 0xC0) == 0x80)
            --cut;
        m_out.append(m_line.constData() + from, cut - from);
        m_out.append("\r\n ", 3);
        from = cut;
        width = foldWidth - 1; // the fold's blank takes one octet
    }
    m_out.append(m_line.constData() + from, m_line.size() - from);
    m_out.append("\r\n", 2);
}

void VCardWriter::textProperty(const char *name, const QString &value)
{
    if (value.isEmpty())
        return;
    start(name);
    appendText(value);
    endLine();
}

void VCardWriter::dateProperty(const char *name, const PartialDate &date)
{
    if (m_version == Version::V40) {
        start(name);
        appendDate(date, true);
    } else if (date.hasYear()) {
        start(name);
        appendDate(date, false);
    } else {
        // vCard 3.0 has no date without a year: the placeholder year, named as one.
        m_line.resize(0);
        m_line.append(name);
        m_line.append(";X-APPLE-OMIT-YEAR=");
        m_line.append(QByteArray::number(placeholderYear));
        m_line.append(':');
        appendDate({placeholderYear, date.month, date.day}, false);
    }
    endLine();
}

QString VCardWriter::personUid(qint64 rowId)
{
    return QStringLiteral("urn:uuid:")
        + QUuid::createUuidV5(personNamespace, QByteArray::number(rowId)).toString(QUuid::WithoutBraces);
}

void VCardWriter::write(const ContactRecord &r)
{
    const bool v4 = m_version == Version::V40;
    m_out.append(v4 ? "BEGIN:VCARD\r\nVERSION:4.0\r\n" : "BEGIN:VCARD\r\nVERSION:3.0\r\n");
    // A person of the book keeps one UID from export to export; a card read from a file keeps
    // the one it came with.
    if (const QString uid = r.rowId != 0 ? personUid(r.rowId) : r.uid; !uid.isEmpty()) {
        start("UID");
        appendText(uid);
        endLine();
    }
    start("N");
    for (const QString *part : {&r.lastName, &r.firstName, &r.middleInitial, &r.prefix}) {
        appendText(*part);
        m_line.append(';');
    }
    endLine();
    start("FN");
    appendText(displayName(r));
    endLine();
    textProperty("NICKNAME", r.nickName);
    textProperty("EMAIL", r.emailAddress);
    textProperty("TEL;TYPE=home,voice", r.homePhone);
    textProperty("TEL;TYPE=work,voice", r.workPhone);
    textProperty("TEL;TYPE=cell", r.mobilePhone);
    textProperty("TEL;TYPE=home,fax", r.faxNumberHome);
    textProperty("TEL;TYPE=work,fax", r.faxNumberWork);
    textProperty("TEL;TYPE=car", r.carPhone);
    if (!isEmptyAddress(r)) {
        start("ADR;TYPE=home");
        m_line.append(";;", 2);
        appendText(r.address1);
        if (!r.address2.isEmpty()) {
            m_line.append("\\n", 2);
            appendText(r.address2);
        }
        for (const QString *part : {&r.city, &r.stateRegion, &r.postalCode, &r.country}) {
            m_line.append(';');
            appendText(*part);
        }
        endLine();
    }
    textProperty("ORG", r.companyName);
    textProperty("TITLE", r.title);
    textProperty(v4 ? "RELATED;TYPE=spouse;VALUE=text" : "X-SPOUSE", r.spouseName);
    if (const ContactOccasion *birthday = firstOfKind(r, birthdayKind))
        dateProperty("BDAY", birthday->date);
    if (const ContactOccasion *anniversary = firstOfKind(r, anniversaryKind))
        dateProperty(v4 ? "ANNIVERSARY" : "X-ANNIVERSARY", anniversary->date);
    textProperty("NOTE", r.notes);
    textProperty("X-MEMVORA-CHILDREN", r.childrenNames);
    textProperty("X-MEMVORA-RELATIONSHIP", r.relationship);
    textProperty("X-MEMVORA-HOBBIES", r.hobbiesDetails);
    m_out.append(r.includeInLabelsReport ? "X-MEMVORA-LABELS:TRUE\r\n" : "X-MEMVORA-LABELS:FALSE\r\n");
    // Each occasion whole: its date (empty when it has none), its kind and its own notes.
    for (const ContactOccasion &occasion : r.occasions) {
        start("X-MEMVORA-OCCASION");
        if (occasion.date.month != 0)
            appendDate(occasion.date, false);
        m_line.append(';');
        appendText(occasion.kind);
        m_line.append(';');
        appendText(occasion.notes);
        endLine();
    }
    m_out.append("END:VCARD\r\n");
    if (m_out.size() >= flushSize)
        flush();
}

void VCardWriter::flush()
{
    if (!m_failed && !m_out.isEmpty() && m_device->write(m_out) != m_out.size())
        m_failed = true;
    m_out.resize(0);
}

bool VCardWriter::finish(QString &error)
{
    flush();
    return finishDevice(m_device, m_failed, error);
}

} // namespace mv::interchange
