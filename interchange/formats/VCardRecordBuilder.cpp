/*
 * Builds one ContactRecord from the properties of a single card. add() decodes each value
 * (quoted-printable or base64, then its charset) and files it into the builder's fields. E-mails,
 * phones, addresses, dated items and group labels are kept in lists, because where they end up
 * depends on the whole card. finish() then fills the record in a fixed order: names, the preferred
 * e-mail, phones, addresses, occasions, then the remaining fields. Anything that found no free
 * field is appended to the notes as a labelled line, and each notice text is collected at most
 * once for the record.
 */
#include "interchange/formats/VCardRecordBuilder.h"

#include "interchange/formats/PartialDateText.h"

#include <QRegularExpression>

#include <algorithm>

namespace mv::interchange {

namespace {

using Known = VCardProperty::Known;

// The value of one hexadecimal digit in either case, or -1 for any other character.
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
        // Each "=" followed by two hex digits becomes one byte, so "=41" gives "A"; an "=" without
        // two hex digits after it is copied as it stands. Soft line breaks are already joined by
        // VCardLineReader.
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
    // A backslash also skips the character after it, so "a\;b;c" splits into "a\;b" and "c".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == separator) {
            parts.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    // Text that ends in a separator gives a final empty piece, and empty text gives one empty
    // piece, so the list is never empty, which the constFirst() calls elsewhere rely on.
    parts.append(text.sliced(std::min(start, text.size())));
    return parts;
}

// The text with its escapes (\n, \, \; \\) read; any other backslash is kept as it stands, as older
// writers used it freely.
QString unescape(QStringView text)
{
    // Without a backslash, the text is returned unchanged.
    if (!text.contains(u'\\'))
        return text.toString();
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash that is the last character is kept as it stands.
        if (c != u'\\' || i + 1 == text.size()) {
            plain.append(c);
            continue;
        }
        // Examples: "\n" gives a line break, "\;" gives ";", and "\t" stays as the two characters.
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

// Unescapes and trims each piece, drops empty ones and joins the rest; the pieces "Ann", " " and
// "Lee" with " " give "Ann Lee".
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

// The kind a phone's label names: "_$!<Anniversary>!$_" is its built-in anniversary, a label the
// user typed stands as written.
QString kindOfLabel(const QString &label)
{
    QString kind = label.trimmed();
    // The wrapper is four characters on each side, so "_$!<Anniversary>!$_" is sliced from 4 for
    // its size minus 8, which gives "Anniversary".
    if (kind.startsWith(u"_$!<") && kind.endsWith(u">!$_"))
        kind = kind.sliced(4, kind.size() - 8);
    // Any spelling case of the anniversary kind becomes anniversaryKind itself, so it compares
    // equal later; a label that is empty after unwrapping becomes "Other".
    if (kind.compare(QLatin1String(anniversaryKind), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(anniversaryKind);
    return kind.isEmpty() ? QStringLiteral("Other") : kind;
}

} // namespace

// "1 Main St, Springfield, IL 62701, USA": an address on one line, for the notes.
QString VCardRecordBuilder::addressText(const Address &address)
{
    // Blank street lines are dropped. Region and postal code share one part, and removeAll drops
    // empty parts, so an address with only a city and a country gives "Springfield, USA".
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

// Splits a structured value such as N or ADR at its unescaped semicolons.
QList<QStringView> VCardRecordBuilder::components(QStringView value) const { return splitUnescaped(value, u';'); }

QString VCardRecordBuilder::listText(QStringView component, QStringView separator) const
{
    // In 2.1 the component is only unescaped. Otherwise its comma-separated items are joined, so
    // "Ann,Marie" with " " gives "Ann Marie".
    return m_version21 ? unescape(component).trimmed() : joined(splitUnescaped(component, u','), separator);
}

QString VCardRecordBuilder::text(const VCardProperty &property)
{
    // CRLF is replaced before a lone CR, so each pair becomes one line break rather than two:
    // "a\r\nb\rc" gives "a\nb\nc".
    QString value = decodedText(property);
    // Encoded text may carry Windows (or old Mac) line breaks; the book's notes use plain ones.
    if (value.contains(u'\r'))
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return value;
}

QString VCardRecordBuilder::decodedText(const VCardProperty &property)
{
    // The transfer encoding is undone first; decoded owns the bytes that raw then views, so it has
    // to live to the end of the method.
    QByteArrayView raw = property.value();
    QByteArray decoded;
    if (property.isQuotedPrintable()) {
        decoded = decodeQuotedPrintable(raw);
        raw = decoded;
    } else if (property.isBase64()) {
        decoded = QByteArray::fromBase64(raw.toByteArray());
        raw = decoded;
    }
    // Parameter values are stored in lower case, so charset names are compared that way. A charset
    // other than a Western one or UTF-8 is used if Qt has a decoder for it; an unknown name falls
    // through to the guesses below.
    const QByteArray charset = property.parameter("CHARSET");
    const bool western = charset == "iso-8859-1" || charset == "latin1" || charset == "windows-1252"
        || charset == "cp1252" || charset == "us-ascii";
    if (!charset.isEmpty() && !western && charset != "utf-8" && charset != "utf8") {
        QStringDecoder declared(charset.constData());
        if (declared.isValid())
            return declared(raw);
    }
    // Pure ASCII reads the same under every charset tried here, so a Latin-1 conversion is enough.
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(raw);
    if (!western) {
        // resetState clears the error left by an earlier value, so hasError() tells about raw
        // alone.
        m_utf8.resetState();
        QString value = m_utf8(raw);
        if (!m_utf8.hasError())
            return value;
        // Text declared (or taken to be) UTF-8 that is not: an older program wrote it in its own
        // code page. Windows-1252 reads every byte, so nothing is lost, and the summary says so.
        notice(QStringLiteral("text that was not valid UTF-8 read as Western (Windows-1252)"));
    }
    // Western charsets and text that failed as UTF-8 end here; Latin-1 is used if no Windows-1252
    // decoder is available.
    QStringDecoder windows1252("windows-1252");
    return windows1252.isValid() ? QString(windows1252(raw)) : QString::fromLatin1(raw);
}

void VCardRecordBuilder::add(const VCardProperty &property)
{
    // VERSION only sets the 2.1 flag, which changes how lists are read. Each value is converted as
    // soon as it is added, so the flag affects only N, ADR and similar properties that come after
    // VERSION in the card.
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
    case Known::Uid: m_uid = unescape(value).trimmed(); break;
    // Only the first item of the first NICKNAME is kept.
    case Known::NickName:
        if (m_nickName.isEmpty())
            m_nickName = unescape(splitUnescaped(value, u',').constFirst()).trimmed();
        break;
    case Known::Email:
        // Rank: TYPE=pref gives 1, a positive PREF parameter gives its own number, and anything
        // else gives 100. So PREF=2 ranks ahead of an e-mail with no preference.
        if (const QString address = unescape(value).trimmed(); !address.isEmpty()) {
            const int preference = property.parameter("PREF").toInt();
            m_emails.append({address, property.hasType("pref") ? 1 : preference > 0 ? preference : 100});
        }
        break;
    case Known::Tel: addPhone(property, value); break;
    case Known::Adr: addAddress(property, value); break;
    // Only the first component of the first ORG, the organisation name, is kept; units after the
    // first semicolon are dropped.
    case Known::Org:
        if (m_company.isEmpty())
            m_company = unescape(components(value).constFirst()).trimmed();
        break;
    case Known::Title:
        if (m_title.isEmpty())
            m_title = unescape(value).trimmed();
        break;
    case Known::Note:
        // Each NOTE that is not blank is kept, untrimmed.
        if (const QString note = unescape(value); !note.trimmed().isEmpty())
            m_notes.append(note);
        break;
    // Through addRelated, only the first spouse name is kept.
    case Known::Spouse: addRelated(unescape(value).trimmed(), QStringLiteral("spouse")); break;
    case Known::Related: {
        // A related person is often a link to another card; only a name written as text is kept.
        static const QRegularExpression uri(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
        // Kept when VALUE=text, or when the value does not begin with a scheme such as "urn:". A
        // relation typed other than spouse or child is passed as empty, which addRelated ignores.
        if (property.parameter("VALUE") == "text" || !uri.match(value).hasMatch()) {
            const QString relation = property.hasType("spouse") ? QStringLiteral("spouse")
                : property.hasType("child")                     ? QStringLiteral("child")
                                                                : QString();
            addRelated(unescape(value).trimmed(), relation);
        }
        break;
    }
    // The "related:" prefix keeps these apart from plain labels in the same list; finishOccasions
    // strips its eight characters again.
    case Known::RelatedName:
        // The relation is in the group's label, read when the card is complete.
        m_labelsOfGroups.append({"related:" + property.group, unescape(value).trimmed()});
        break;
    // A group's label, looked up at finish for the dated items and related names in the same
    // group.
    case Known::Label: m_labelsOfGroups.append({property.group, unescape(value).trimmed()}); break;
    case Known::Birthday:
    case Known::Anniversary:
    // The date is only parsed at finish, because a dated item's kind can come from a label line
    // later in the card.
    case Known::LabelledDate: {
        PendingOccasion occasion;
        occasion.dateText = unescape(value).trimmed();
        occasion.kind = property.known == Known::Birthday ? QString::fromLatin1(birthdayKind)
            : property.known == Known::Anniversary        ? QString::fromLatin1(anniversaryKind)
                                                          : QString();
        occasion.group = property.group;
        // toInt() gives 0 when the parameter is absent.
        occasion.omittedYear = property.parameter("X-APPLE-OMIT-YEAR").toInt();
        occasion.textValue = property.parameter("VALUE") == "text";
        if (!occasion.dateText.isEmpty())
            m_occasions.append(occasion);
        break;
    }
    case Known::MemvoraChildren: m_memvoraChildren = unescape(value); break;
    case Known::MemvoraRelationship: m_relationship = unescape(value); break;
    case Known::MemvoraHobbies: m_hobbies = unescape(value); break;
    // Only "TRUE", in any case, turns the flag on; any other value turns it off.
    case Known::MemvoraLabels: m_labels = value.trimmed().compare(u"TRUE", Qt::CaseInsensitive) == 0; break;
    case Known::MemvoraOccasion: addMemvoraOccasion(value); break;
    default: break;
    }
}

void VCardRecordBuilder::addName(QStringView value)
{
    const QList<QStringView> parts = components(value);
    // Missing components read as empty views, so "Smith;Ann" fills only the last and first names.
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
    // Stays false when every name component is empty, so finishNames can fall back to FN.
    m_hasName = !(m_last.isEmpty() && m_first.isEmpty() && m_middle.isEmpty() && m_prefix.isEmpty());
}

void VCardRecordBuilder::addPhone(const VCardProperty &property, const QString &value)
{
    QString number = unescape(value).trimmed();
    // A "tel:" prefix is cut, so "tel:+1-555-0100" keeps "+1-555-0100".
    if (number.startsWith(u"tel:", Qt::CaseInsensitive))
        number = number.sliced(4);
    if (number.isEmpty())
        return;
    const bool home = property.hasType("home"), work = property.hasType("work");
    PhoneSlot slot = PhoneSlot::Untyped;
    // Types are checked in a fixed order: mobile, car, fax, pager, then work or home. A number
    // typed both home and work counts as home. A fax with neither type becomes AnyFax, which is
    // placed later in whichever fax field is free.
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

void VCardRecordBuilder::addAddress(const VCardProperty &property, const QString &value)
{
    const QList<QStringView> parts = components(value);
    const auto part = [&](int i) { return i < parts.size() ? parts[i] : QStringView(); };
    Address address;
    // The street's lines: its list items (4.0 and 3.0) and the line breaks inside them.
    const QList<QStringView> items = m_version21 ? QList<QStringView> {part(2)} : splitUnescaped(part(2), u',');
    for (QStringView item : items)
        address.lines.append(unescape(item).split(u'\n'));
    // An empty street gives one empty line, which is removed so that it does not count as an
    // address line.
    if (address.lines.size() == 1 && address.lines.constFirst().isEmpty())
        address.lines.clear();
    // Component 1 is appended before component 0.
    for (int i : {1, 0}) {
        if (const QString extra = listText(part(i), u", "); !extra.isEmpty())
            address.lines.append(extra.split(u'\n'));
    }
    address.city = listText(part(3), u", ");
    address.region = listText(part(4), u", ");
    address.postalCode = listText(part(5), u", ");
    address.country = listText(part(6), u", ");
    const bool home = property.hasType("home"), work = property.hasType("work");
    // An address typed both home and work counts as home.
    address.kind = home ? AddressKind::Home : work ? AddressKind::Work : AddressKind::Untyped;
    // An address whose parts are all empty is dropped.
    if (!address.lines.isEmpty() || !address.city.isEmpty() || !address.region.isEmpty()
        || !address.postalCode.isEmpty() || !address.country.isEmpty())
        m_addresses.append(address);
}

void VCardRecordBuilder::addRelated(const QString &name, const QString &relation)
{
    if (name.isEmpty())
        return;
    // Only the first spouse is kept, and children gather comma-separated; any other relation,
    // including an empty one, is ignored.
    if (relation == u"spouse" && m_spouse.isEmpty())
        m_spouse = name;
    else if (relation == u"child")
        m_children = m_children.isEmpty() ? name : m_children + QStringLiteral(", ") + name;
}

void VCardRecordBuilder::addMemvoraOccasion(const QString &value)
{
    const QList<QStringView> parts = components(value);
    ContactOccasion occasion;
    // components() always returns at least one piece, so constFirst() has an element. The layout
    // is date;kind;notes. An empty date keeps the occasion undated, and a date that does not parse
    // drops it with a notice.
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

void VCardRecordBuilder::finishNames(ContactRecord &record)
{
    record.prefix = m_prefix;
    record.firstName = m_first;
    record.middleInitial = m_middle;
    record.lastName = m_last;
    record.nickName = m_nickName;
    record.companyName = m_company;
    record.title = m_title;
    // FN counts as a name only when it is not the company, the nickname or any e-mail address; FN
    // holding one of those says nothing of the person's name.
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

void VCardRecordBuilder::finishPhones(ContactRecord &record)
{
    // Gives the record field that a slot fills. AnyFax takes whichever fax field is still free,
    // and nullptr (a pager, or both fax fields taken) sends the number to the notes.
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

void VCardRecordBuilder::finishAddresses(ContactRecord &record)
{
    // The person's address is the home one, else one without a type. The book has no work address:
    // a work address goes, labelled, into the notes, never onto the person's mailing labels.
    qsizetype chosen = -1;
    // All addresses are searched for a home one first, then for an untyped one; chosen < 0 stops
    // the search, so the first home address wins, else the first untyped one.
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
            // Lines after the first are joined with line breaks into address2.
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

void VCardRecordBuilder::finishOccasions(ContactRecord &record)
{
    // The first entry for the group wins, and an empty group never matches.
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
        // sliced(8) removes "related:". Example: a related name in a group labelled
        // "_$!<Partner>!$_" gets the relation "partner", which is stored as the spouse.
        const QString relation = kindOfLabel(labelOf(related.group.sliced(8)).value_or(QString())).toLower();
        addRelated(related.label, relation == u"partner" ? QStringLiteral("spouse") : relation);
    }
    // Memvora's own occasions come whole; the birthday and anniversary it also writes for other
    // programs are the same occasions again.
    record.occasions = m_memvoraOccasions;
    for (PendingOccasion &pending : m_occasions) {
        // A dated item without its own kind takes its group's label, or "Other".
        if (pending.kind.isEmpty())
            pending.kind = kindOfLabel(labelOf(pending.group).value_or(QString()));
        const std::optional<PartialDate> date = parsePartialDate(pending.dateText, pending.omittedYear);
        if (!date) {
            // A VALUE=text date is words, so it is kept in the notes; any other date that does not
            // parse is dropped with a notice.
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
        // A birthday or anniversary that matches one of m_memvoraOccasions in date and kind (in
        // any case) is skipped, so the same occasion is not added twice.
        const bool written = std::any_of(m_memvoraOccasions.begin(), m_memvoraOccasions.end(), [&](const auto &o) {
            return o.date == *date && o.kind.compare(pending.kind, Qt::CaseInsensitive) == 0;
        });
        if (!written)
            record.occasions.append({*date, pending.kind, QString(), 0});
    }
}

void VCardRecordBuilder::finish(ContactRecord &record)
{
    // The record is reset first, so nothing from an earlier card stays in a reused record.
    record = ContactRecord();
    record.sourceLine = m_beginLine;
    record.uid = m_uid;
    finishNames(record);
    if (!m_emails.isEmpty()) {
        // min_element returns the first of equal ranks, so when no e-mail has a preference, the
        // first one in the card wins.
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
    // The order sets the order of the kept lines in the notes: e-mails, then phones, addresses and
    // occasions.
    finishPhones(record);
    finishAddresses(record);
    finishOccasions(record);
    record.spouseName = m_spouse;
    // A children value of the program's own, once given (even empty), replaces the children
    // gathered from related names.
    record.childrenNames = m_memvoraChildren.value_or(m_children);
    record.relationship = m_relationship.value_or(QString());
    record.hobbiesDetails = m_hobbies.value_or(QString());
    record.includeInLabelsReport = m_labels;
    // The card's own notes come first and the kept lines after, and the kept lines only when
    // unmapped data is kept; notices are passed on either way.
    record.notes = (m_keepUnmapped ? m_notes + m_keptLines : m_notes).join(u'\n');
    record.notices = m_notices;
}

} // namespace mv::interchange
