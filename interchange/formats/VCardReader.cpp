#include "interchange/formats/VCardReader.h"

#include "interchange/formats/PartialDateText.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace mv::interchange {

namespace {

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

bool isBase64Line(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
            || c == '=' || c == ' ' || c == '\t';
    });
}

// The properties the reader looks at; every other one is passed over.
enum class Known {
    Other,
    Begin,
    End,
    Version,
    Agent,
    N,
    FN,
    NickName,
    Email,
    Tel,
    Adr,
    Org,
    Title,
    Note,
    Spouse,
    Related,
    Birthday,
    Anniversary,
    LabelledDate,
    Label,
    RelatedName,
    MemvoraChildren,
    MemvoraRelationship,
    MemvoraHobbies,
    MemvoraLabels,
    MemvoraOccasion,
};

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
    };
    for (const auto &[known, id] : names) {
        if (known.size() == name.size() && known == name)
            return id;
    }
    return Known::Other;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray decodeQuotedPrintable(QByteArrayView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            bytes.append(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            bytes.append(text[i]);
        }
    }
    return bytes;
}

// Pieces of `text` between `separator`s that no backslash escapes; the escapes stay for unescape().
QList<QStringView> splitUnescaped(QStringView text, QChar separator)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == separator) {
            parts.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    parts.append(text.sliced(std::min(start, text.size())));
    return parts;
}

// The text with its escapes (\n, \, \; \\) read; any other backslash is kept as it stands, as older
// writers used it freely.
QString unescape(QStringView text)
{
    if (!text.contains(u'\\'))
        return text.toString();
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            plain.append(c);
            continue;
        }
        const QChar escaped = text[++i];
        if (escaped == u'n' || escaped == u'N')
            plain.append(u'\n');
        else if (escaped == u',' || escaped == u';' || escaped == u'\\')
            plain.append(escaped);
        else
            plain.append(c).append(escaped);
    }
    return plain;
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

QString joined(const QList<QStringView> &parts, QStringView separator)
{
    QString text;
    for (QStringView part : parts) {
        const QString item = unescape(part).trimmed();
        if (item.isEmpty())
            continue;
        if (!text.isEmpty())
            text += separator;
        text += item;
    }
    return text;
}

} // namespace

struct VCardReader::Property {
    qint64 line = 0;
    QByteArray group; // lower case: "item1"
    QByteArray name; // upper case: "X-ABDATE"
    Known known = Known::Other;
    QList<std::pair<QByteArray, QByteArray>> parameters; // name upper case, value lower case
    QByteArray text; // the whole content line, unfolded
    qsizetype valueStart = -1; // where the value begins in `text`; -1 when the line is no property
    bool blank = false;
    bool cut = false; // longer than the reader keeps

    QByteArrayView value() const { return QByteArrayView(text).sliced(valueStart); }
    QByteArray parameter(QByteArrayView parameterName) const
    {
        for (const auto &[key, value] : parameters) {
            if (key == parameterName)
                return value;
        }
        return {};
    }
    bool hasType(QByteArrayView type) const
    {
        return std::any_of(parameters.begin(), parameters.end(),
                           [&](const auto &p) { return p.first == "TYPE" && p.second == type; });
    }
    bool isQuotedPrintable() const { return parameter("ENCODING") == "quoted-printable"; }
    bool isBase64() const
    {
        const QByteArray encoding = parameter("ENCODING");
        return encoding == "b" || encoding == "base64";
    }
    bool isCard(Known beginOrEnd) const
    {
        return valueStart >= 0 && known == beginOrEnd && value().trimmed().compare("VCARD", Qt::CaseInsensitive) == 0;
    }

    // Reads name, group and parameters from the start of the line.
    void parseHeader();
    void addParameter(QByteArrayView parameter);
};

void VCardReader::Property::parseHeader()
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

void VCardReader::Property::addParameter(QByteArrayView parameter)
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

namespace {

enum class PhoneSlot { Home, Work, Mobile, FaxHome, FaxWork, Car, AnyFax, Untyped, Pager };

struct Phone {
    QString number;
    PhoneSlot slot;
};

struct Email {
    QString address;
    int rank; // 1 the preferred one, 100 one without a preference
};

enum class AddressKind { Home, Work, Untyped };

struct Address {
    QList<QString> lines; // the street's lines, then the extended address and the post office box
    QString city, region, postalCode, country;
    AddressKind kind;
};

// An occasion as the card gives it, read into a date when the card is complete and its labels known.
struct PendingOccasion {
    QString dateText;
    QString kind; // empty for a phone's dated item until its label is known
    QByteArray group; // the item group of a phone's dated item
    int omittedYear = 0;
    bool textValue = false; // vCard 4.0 VALUE=text: words rather than a date
};

struct GroupLabel {
    QByteArray group;
    QString label;
};

// The kind a phone's label names: "_$!<Anniversary>!$_" is its built-in anniversary, a label the
// user typed stands as written.
QString kindOfLabel(const QString &label)
{
    QString kind = label.trimmed();
    if (kind.startsWith(u"_$!<") && kind.endsWith(u">!$_"))
        kind = kind.sliced(4, kind.size() - 8);
    if (kind.compare(QLatin1String(anniversaryKind), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(anniversaryKind);
    return kind.isEmpty() ? QStringLiteral("Other") : kind;
}

QString addressText(const Address &address)
{
    QStringList parts;
    for (const QString &line : address.lines) {
        if (!line.trimmed().isEmpty())
            parts.append(line.trimmed());
    }
    parts.append(address.city);
    parts.append(QStringList {address.region, address.postalCode}.join(u' ').trimmed());
    parts.append(address.country);
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

// Everything one card says, gathered while its lines are read and made a record at END:VCARD.
class CardReading {
public:
    explicit CardReading(qint64 beginLine) : m_beginLine(beginLine) {}

    void add(const VCardReader::Property &property);
    void skippedLine(qint64 line)
    {
        m_notices.append(QStringLiteral("line %1 could not be read and was skipped").arg(line));
    }
    void finish(ContactRecord &record);

private:
    QString text(const VCardReader::Property &property);
    QString decodedText(const VCardReader::Property &property);
    QList<QStringView> components(QStringView value) const { return splitUnescaped(value, u';'); }
    // A component's list items (vCard 3.0 and 4.0; 2.1 has no lists, its commas are text).
    QString listText(QStringView component, QStringView separator) const
    {
        return m_version21 ? unescape(component).trimmed() : joined(splitUnescaped(component, u','), separator);
    }
    void addName(QStringView value);
    void addPhone(const VCardReader::Property &property, const QString &value);
    void addAddress(const VCardReader::Property &property, const QString &value);
    void addRelated(const QString &name, const QString &relation);
    void addMemvoraOccasion(const QString &value);
    void notice(const QString &text)
    {
        if (!m_notices.contains(text))
            m_notices.append(text);
    }
    void finishNames(ContactRecord &record);
    void finishPhones(ContactRecord &record);
    void finishAddresses(ContactRecord &record);
    void finishOccasions(ContactRecord &record);

    qint64 m_beginLine;
    bool m_version21 = false;
    bool m_hasName = false;
    QString m_prefix, m_first, m_middle, m_last, m_formattedName;
    QString m_nickName, m_company, m_title;
    QString m_spouse, m_children;
    std::optional<QString> m_memvoraChildren, m_relationship, m_hobbies;
    bool m_labels = false;
    QList<Email> m_emails;
    QList<Phone> m_phones;
    QList<Address> m_addresses;
    QList<PendingOccasion> m_occasions;
    QList<ContactOccasion> m_memvoraOccasions;
    QList<GroupLabel> m_labelsOfGroups;
    QStringList m_notes; // the card's own notes
    QStringList m_keptLines; // what the book has no field for, labelled, after the notes
    QStringList m_notices;
    QStringDecoder m_utf8 {QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};

QString CardReading::text(const VCardReader::Property &property)
{
    QString value = decodedText(property);
    // Encoded text may carry Windows (or old Mac) line breaks; the book's notes use plain ones.
    if (value.contains(u'\r'))
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return value;
}

QString CardReading::decodedText(const VCardReader::Property &property)
{
    QByteArrayView raw = property.value();
    QByteArray decoded;
    if (property.isQuotedPrintable()) {
        decoded = decodeQuotedPrintable(raw);
        raw = decoded;
    } else if (property.isBase64()) {
        decoded = QByteArray::fromBase64(raw.toByteArray());
        raw = decoded;
    }
    const QByteArray charset = property.parameter("CHARSET");
    const bool western = charset == "iso-8859-1" || charset == "latin1" || charset == "windows-1252"
        || charset == "cp1252" || charset == "us-ascii";
    if (!charset.isEmpty() && !western && charset != "utf-8" && charset != "utf8") {
        QStringDecoder declared(charset.constData());
        if (declared.isValid())
            return declared(raw);
    }
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(raw);
    if (!western) {
        m_utf8.resetState();
        QString value = m_utf8(raw);
        if (!m_utf8.hasError())
            return value;
        // Text declared (or taken to be) UTF-8 that is not: an older program wrote it in its own
        // code page. Windows-1252 reads every byte, so nothing is lost, and the summary says so.
        notice(QStringLiteral("text that was not valid UTF-8 read as Western (Windows-1252)"));
    }
    QStringDecoder windows1252("windows-1252");
    return windows1252.isValid() ? QString(windows1252(raw)) : QString::fromLatin1(raw);
}

void CardReading::add(const VCardReader::Property &property)
{
    switch (property.known) {
    case Known::Version: m_version21 = property.value().trimmed() == "2.1"; return;
    case Known::Other:
    case Known::Begin:
    case Known::End:
    case Known::Agent: return;
    default: break;
    }
    if (property.cut)
        notice(QStringLiteral("a value longer than 8 MB was cut short"));
    const QString value = text(property);
    switch (property.known) {
    case Known::N: addName(value); break;
    case Known::FN: m_formattedName = unescape(value).trimmed(); break;
    case Known::NickName:
        if (m_nickName.isEmpty())
            m_nickName = unescape(splitUnescaped(value, u',').constFirst()).trimmed();
        break;
    case Known::Email:
        if (const QString address = unescape(value).trimmed(); !address.isEmpty()) {
            const int preference = property.parameter("PREF").toInt();
            m_emails.append({address, property.hasType("pref") ? 1 : preference > 0 ? preference : 100});
        }
        break;
    case Known::Tel: addPhone(property, value); break;
    case Known::Adr: addAddress(property, value); break;
    case Known::Org:
        if (m_company.isEmpty())
            m_company = unescape(components(value).constFirst()).trimmed();
        break;
    case Known::Title:
        if (m_title.isEmpty())
            m_title = unescape(value).trimmed();
        break;
    case Known::Note:
        if (const QString note = unescape(value); !note.trimmed().isEmpty())
            m_notes.append(note);
        break;
    case Known::Spouse: addRelated(unescape(value).trimmed(), QStringLiteral("spouse")); break;
    case Known::Related: {
        // A related person is often a link to another card; only a name written as text is kept.
        static const QRegularExpression uri(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
        if (property.parameter("VALUE") == "text" || !uri.match(value).hasMatch()) {
            const QString relation = property.hasType("spouse") ? QStringLiteral("spouse")
                : property.hasType("child")                     ? QStringLiteral("child")
                                                                : QString();
            addRelated(unescape(value).trimmed(), relation);
        }
        break;
    }
    case Known::RelatedName:
        // The relation is in the group's label, read when the card is complete.
        m_labelsOfGroups.append({"related:" + property.group, unescape(value).trimmed()});
        break;
    case Known::Label: m_labelsOfGroups.append({property.group, unescape(value).trimmed()}); break;
    case Known::Birthday:
    case Known::Anniversary:
    case Known::LabelledDate: {
        PendingOccasion occasion;
        occasion.dateText = unescape(value).trimmed();
        occasion.kind = property.known == Known::Birthday ? QString::fromLatin1(birthdayKind)
            : property.known == Known::Anniversary        ? QString::fromLatin1(anniversaryKind)
                                                          : QString();
        occasion.group = property.group;
        occasion.omittedYear = property.parameter("X-APPLE-OMIT-YEAR").toInt();
        occasion.textValue = property.parameter("VALUE") == "text";
        if (!occasion.dateText.isEmpty())
            m_occasions.append(occasion);
        break;
    }
    case Known::MemvoraChildren: m_memvoraChildren = unescape(value); break;
    case Known::MemvoraRelationship: m_relationship = unescape(value); break;
    case Known::MemvoraHobbies: m_hobbies = unescape(value); break;
    case Known::MemvoraLabels: m_labels = value.trimmed().compare(u"TRUE", Qt::CaseInsensitive) == 0; break;
    case Known::MemvoraOccasion: addMemvoraOccasion(value); break;
    default: break;
    }
}

void CardReading::addName(QStringView value)
{
    const QList<QStringView> parts = components(value);
    const auto part = [&](int i) { return i < parts.size() ? parts[i] : QStringView(); };
    m_last = listText(part(0), u" ");
    m_first = listText(part(1), u" ");
    // The book keeps one middle name: the first of the additional names.
    m_middle =
        m_version21 ? unescape(part(2)).trimmed() : unescape(splitUnescaped(part(2), u',').constFirst()).trimmed();
    m_prefix = listText(part(3), u" ");
    // The book has no suffix: it stays with the last name ("Smith Jr.").
    if (const QString suffix = listText(part(4), u" "); !suffix.isEmpty())
        m_last = m_last.isEmpty() ? suffix : m_last + u' ' + suffix;
    m_hasName = !(m_last.isEmpty() && m_first.isEmpty() && m_middle.isEmpty() && m_prefix.isEmpty());
}

void CardReading::addPhone(const VCardReader::Property &property, const QString &value)
{
    QString number = unescape(value).trimmed();
    if (number.startsWith(u"tel:", Qt::CaseInsensitive))
        number = number.sliced(4);
    if (number.isEmpty())
        return;
    const bool home = property.hasType("home"), work = property.hasType("work");
    PhoneSlot slot = PhoneSlot::Untyped;
    if (property.hasType("cell") || property.hasType("mobile") || property.hasType("iphone"))
        slot = PhoneSlot::Mobile;
    else if (property.hasType("car"))
        slot = PhoneSlot::Car;
    else if (property.hasType("fax"))
        slot = work && !home ? PhoneSlot::FaxWork : home ? PhoneSlot::FaxHome : PhoneSlot::AnyFax;
    else if (property.hasType("pager"))
        slot = PhoneSlot::Pager;
    else if (work && !home)
        slot = PhoneSlot::Work;
    else if (home)
        slot = PhoneSlot::Home;
    m_phones.append({number, slot});
}

void CardReading::addAddress(const VCardReader::Property &property, const QString &value)
{
    const QList<QStringView> parts = components(value);
    const auto part = [&](int i) { return i < parts.size() ? parts[i] : QStringView(); };
    Address address;
    // The street's lines: its list items (4.0 and 3.0) and the line breaks inside them.
    const QList<QStringView> items = m_version21 ? QList<QStringView> {part(2)} : splitUnescaped(part(2), u',');
    for (QStringView item : items)
        address.lines.append(unescape(item).split(u'\n'));
    if (address.lines.size() == 1 && address.lines.constFirst().isEmpty())
        address.lines.clear();
    for (int i : {1, 0}) {
        if (const QString extra = listText(part(i), u", "); !extra.isEmpty())
            address.lines.append(extra.split(u'\n'));
    }
    address.city = listText(part(3), u", ");
    address.region = listText(part(4), u", ");
    address.postalCode = listText(part(5), u", ");
    address.country = listText(part(6), u", ");
    const bool home = property.hasType("home"), work = property.hasType("work");
    address.kind = home ? AddressKind::Home : work ? AddressKind::Work : AddressKind::Untyped;
    if (!address.lines.isEmpty() || !address.city.isEmpty() || !address.region.isEmpty()
        || !address.postalCode.isEmpty() || !address.country.isEmpty())
        m_addresses.append(address);
}

void CardReading::addRelated(const QString &name, const QString &relation)
{
    if (name.isEmpty())
        return;
    if (relation == u"spouse" && m_spouse.isEmpty())
        m_spouse = name;
    else if (relation == u"child")
        m_children = m_children.isEmpty() ? name : m_children + QStringLiteral(", ") + name;
}

void CardReading::addMemvoraOccasion(const QString &value)
{
    const QList<QStringView> parts = components(value);
    ContactOccasion occasion;
    const QString dateText = unescape(parts.constFirst()).trimmed();
    occasion.kind = parts.size() > 1 ? unescape(parts[1]) : QString();
    occasion.notes = parts.size() > 2 ? unescape(parts[2]) : QString();
    if (!dateText.isEmpty()) {
        const std::optional<PartialDate> date = parsePartialDate(dateText);
        if (!date) {
            notice(QStringLiteral("occasion \"%1\" left out: \"%2\" is not a valid date").arg(occasion.kind, dateText));
            return;
        }
        occasion.date = *date;
    }
    m_memvoraOccasions.append(occasion);
}

void CardReading::finishNames(ContactRecord &record)
{
    record.prefix = m_prefix;
    record.firstName = m_first;
    record.middleInitial = m_middle;
    record.lastName = m_last;
    record.nickName = m_nickName;
    record.companyName = m_company;
    record.title = m_title;
    const bool formattedNameIsName = !m_formattedName.isEmpty() && m_formattedName != m_company
        && m_formattedName != m_nickName
        && std::none_of(m_emails.begin(), m_emails.end(), [&](const Email &e) { return e.address == m_formattedName; });
    if (!m_hasName && formattedNameIsName) {
        // Without a structured name the display name is split: its last word is the last name.
        const QString name = m_formattedName.simplified();
        const qsizetype space = name.lastIndexOf(u' ');
        record.firstName = space < 0 ? name : name.first(space);
        record.lastName = space < 0 ? QString() : name.sliced(space + 1);
    }
}

void CardReading::finishPhones(ContactRecord &record)
{
    const auto fieldOf = [&](PhoneSlot slot) -> QString * {
        switch (slot) {
        case PhoneSlot::Home: return &record.homePhone;
        case PhoneSlot::Work: return &record.workPhone;
        case PhoneSlot::Mobile: return &record.mobilePhone;
        case PhoneSlot::FaxHome: return &record.faxNumberHome;
        case PhoneSlot::FaxWork: return &record.faxNumberWork;
        case PhoneSlot::Car: return &record.carPhone;
        case PhoneSlot::AnyFax:
            return record.faxNumberHome.isEmpty() ? &record.faxNumberHome
                : record.faxNumberWork.isEmpty()  ? &record.faxNumberWork
                                                  : nullptr;
        case PhoneSlot::Untyped: return &record.homePhone;
        case PhoneSlot::Pager: return nullptr;
        }
        return nullptr;
    };
    const auto labelOf = [](PhoneSlot slot) {
        switch (slot) {
        case PhoneSlot::Home: return QStringLiteral("Home phone");
        case PhoneSlot::Work: return QStringLiteral("Work phone");
        case PhoneSlot::Mobile: return QStringLiteral("Mobile phone");
        case PhoneSlot::FaxHome: return QStringLiteral("Home fax");
        case PhoneSlot::FaxWork: return QStringLiteral("Work fax");
        case PhoneSlot::Car: return QStringLiteral("Car phone");
        case PhoneSlot::AnyFax: return QStringLiteral("Fax");
        case PhoneSlot::Pager: return QStringLiteral("Pager");
        case PhoneSlot::Untyped: break;
        }
        return QStringLiteral("Phone");
    };
    // Numbers with a type take their fields first; one without a type then goes home if that is free.
    for (bool typed : {true, false}) {
        for (const Phone &phone : m_phones) {
            if ((phone.slot != PhoneSlot::Untyped && phone.slot != PhoneSlot::AnyFax) != typed)
                continue;
            QString *field = fieldOf(phone.slot);
            if (field && field->isEmpty()) {
                *field = phone.number;
            } else {
                m_keptLines.append(labelOf(phone.slot) + QStringLiteral(": ") + phone.number);
                notice(QStringLiteral("further phone numbers kept in the notes"));
            }
        }
    }
}

void CardReading::finishAddresses(ContactRecord &record)
{
    // The person's address is the home one, else one without a type. The book has no work address:
    // a work address goes, labelled, into the notes, never onto the person's mailing labels.
    qsizetype chosen = -1;
    for (AddressKind kind : {AddressKind::Home, AddressKind::Untyped}) {
        for (qsizetype i = 0; chosen < 0 && i < m_addresses.size(); ++i) {
            if (m_addresses[i].kind == kind)
                chosen = i;
        }
    }
    for (qsizetype i = 0; i < m_addresses.size(); ++i) {
        const Address &address = m_addresses[i];
        if (i == chosen) {
            record.address1 = address.lines.value(0);
            record.address2 = address.lines.mid(1).join(u'\n');
            record.city = address.city;
            record.stateRegion = address.region;
            record.postalCode = address.postalCode;
            record.country = address.country;
        } else if (address.kind == AddressKind::Work) {
            m_keptLines.append(QStringLiteral("Work address: ") + addressText(address));
            notice(QStringLiteral("work address kept in the notes"));
        } else {
            m_keptLines.append(QStringLiteral("Other address: ") + addressText(address));
            notice(QStringLiteral("a further address kept in the notes"));
        }
    }
}

void CardReading::finishOccasions(ContactRecord &record)
{
    const auto labelOf = [&](const QByteArray &group) -> std::optional<QString> {
        for (const GroupLabel &label : m_labelsOfGroups) {
            if (!group.isEmpty() && label.group == group)
                return label.label;
        }
        return std::nullopt;
    };
    // A phone's related names carry their relation in their group's label.
    for (const GroupLabel &related : m_labelsOfGroups) {
        if (!related.group.startsWith("related:"))
            continue;
        const QString relation = kindOfLabel(labelOf(related.group.sliced(8)).value_or(QString())).toLower();
        addRelated(related.label, relation == u"partner" ? QStringLiteral("spouse") : relation);
    }
    // Memvora's own occasions come whole; the birthday and anniversary it also writes for other
    // programs are the same occasions again.
    record.occasions = m_memvoraOccasions;
    for (PendingOccasion &pending : m_occasions) {
        if (pending.kind.isEmpty())
            pending.kind = kindOfLabel(labelOf(pending.group).value_or(QString()));
        const std::optional<PartialDate> date = parsePartialDate(pending.dateText, pending.omittedYear);
        if (!date) {
            if (pending.textValue) {
                m_keptLines.append(pending.kind + QStringLiteral(": ") + pending.dateText);
                notice(QStringLiteral("occasion \"%1\" kept in the notes: \"%2\" is not a date")
                           .arg(pending.kind, pending.dateText));
            } else {
                notice(QStringLiteral("occasion \"%1\" left out: \"%2\" is not a valid date")
                           .arg(pending.kind, pending.dateText));
            }
            continue;
        }
        const bool written = std::any_of(m_memvoraOccasions.begin(), m_memvoraOccasions.end(), [&](const auto &o) {
            return o.date == *date && o.kind.compare(pending.kind, Qt::CaseInsensitive) == 0;
        });
        if (!written)
            record.occasions.append({*date, pending.kind, QString(), 0});
    }
}

void CardReading::finish(ContactRecord &record)
{
    record = ContactRecord();
    record.sourceLine = m_beginLine;
    finishNames(record);
    if (!m_emails.isEmpty()) {
        const auto preferred = std::min_element(m_emails.begin(), m_emails.end(),
                                                [](const Email &a, const Email &b) { return a.rank < b.rank; });
        record.emailAddress = preferred->address;
        for (const Email &email : m_emails) {
            if (&email == &*preferred)
                continue;
            m_keptLines.append(QStringLiteral("E-mail: ") + email.address);
            notice(QStringLiteral("further e-mail addresses kept in the notes"));
        }
    }
    finishPhones(record);
    finishAddresses(record);
    finishOccasions(record);
    record.spouseName = m_spouse;
    record.childrenNames = m_memvoraChildren.value_or(m_children);
    record.relationship = m_relationship.value_or(QString());
    record.hobbiesDetails = m_hobbies.value_or(QString());
    record.includeInLabelsReport = m_labels;
    record.notes = (m_notes + m_keptLines).join(u'\n');
    record.notices = m_notices;
}

} // namespace

VCardReader::VCardReader(std::unique_ptr<QIODevice> device) : m_device(std::move(device)), m_property(new Property)
{
    m_size = m_device->isSequential() ? 0 : m_device->size();
    m_block.resize(blockSize);
    fill();
    if (QByteArrayView(m_block.constData(), m_blockEnd).startsWith("\xEF\xBB\xBF")) {
        m_blockPos = 3;
        m_position = 3;
    }
}

VCardReader::~VCardReader() = default;

bool VCardReader::fill()
{
    const qsizetype unread = m_blockEnd - m_blockPos;
    if (m_blockPos > 0 && unread > 0)
        std::memmove(m_block.data(), m_block.constData() + m_blockPos, unread);
    m_blockPos = 0;
    m_blockEnd = unread;
    const qint64 count = m_device->read(m_block.data() + unread, m_block.size() - unread);
    if (count <= 0)
        return false;
    m_blockEnd += count;
    return true;
}

VCardReader::LineEnd VCardReader::readPiece(QByteArray &into, bool keep)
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

bool VCardReader::nextLineIsFolded()
{
    if (m_blockPos == m_blockEnd && !fill())
        return false;
    const char next = m_block[m_blockPos];
    return next == ' ' || next == '\t';
}

bool VCardReader::readPhysicalLine(QByteArray &into, bool keep)
{
    LineEnd end = readPiece(into, keep);
    while (end == LineEnd::More)
        end = readPiece(into, keep);
    return end != LineEnd::EndOfFile;
}

bool VCardReader::readProperty(Property &property)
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

namespace {

const QString missingEnd = QStringLiteral("The card has no END:VCARD; it was not read.");
const QString outsideCard = QStringLiteral("Text outside any card was skipped.");

} // namespace

ContactReader::Result VCardReader::next(ContactRecord &record, ReadProblem &problem)
{
    if (m_pendingBegin != 0)
        return readCard(std::exchange(m_pendingBegin, 0), record, problem);
    Property &property = *m_property;
    qint64 outsideLine = 0; // the first line of a run of text between cards
    while (readProperty(property)) {
        if (property.isCard(Known::Begin)) {
            if (outsideLine == 0)
                return readCard(property.line, record, problem);
            m_pendingBegin = property.line;
            break;
        }
        if (!property.blank && outsideLine == 0)
            outsideLine = property.line;
    }
    if (outsideLine == 0)
        return Result::End;
    problem = {outsideLine, outsideCard};
    return Result::Problem;
}

ContactReader::Result VCardReader::readCard(qint64 beginLine, ContactRecord &record, ReadProblem &problem)
{
    Property &property = *m_property;
    CardReading card(beginLine);
    int nesting = 0; // cards inside this one (a 2.1 AGENT), passed over whole
    bool emptyAgent = false; // the property before was an AGENT whose card follows
    bool inBase64 = false; // after a 2.1 base64 value, whose lines need not be folded
    while (readProperty(property)) {
        const bool begin = property.isCard(Known::Begin), end = property.isCard(Known::End);
        if (nesting > 0) {
            nesting += begin ? 1 : end ? -1 : 0;
            continue;
        }
        if (begin) {
            if (emptyAgent) {
                nesting = 1;
                continue;
            }
            // The card before never ended: it is reported, and this one is read next.
            m_pendingBegin = property.line;
            problem = {beginLine, missingEnd};
            return Result::Problem;
        }
        if (end) {
            card.finish(record);
            return Result::Record;
        }
        if (property.valueStart < 0) {
            if (property.blank)
                inBase64 = false;
            else if (!(inBase64
                       && isBase64Line(
                           QByteArrayView(property.text).first(std::min<qsizetype>(property.text.size(), 256)))))
                card.skippedLine(property.line);
            continue;
        }
        card.add(property);
        emptyAgent = property.known == Known::Agent && property.value().trimmed().isEmpty();
        inBase64 = property.isBase64();
    }
    problem = {beginLine, missingEnd};
    return Result::Problem;
}

} // namespace mv::interchange
