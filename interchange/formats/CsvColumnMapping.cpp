/*
 * Turns a CSV header row into one target per column. automaticTarget first strips a header name of
 * spaces and case with normalised, then looks it up in knownNames, a table built once from the
 * names common exports write and from the targets' own labels. If that fails, numberedTarget reads
 * the "Group N - Part" form, and a second e-mail column becomes OtherEmail. The constructor maps
 * the columns left to right, passing each the targets before it, then turns a spaced "Birth Day"
 * into BirthDay when a BirthMonth column exists. typeColumnOf later pairs each value column with
 * the PairedType column that says what its value is.
 */
#include "interchange/formats/CsvColumnMapping.h"

#include <QHash>
#include <QRegularExpression>

namespace mv::interchange {

// These labels name the choices in the window and are also header names: knownNames enters each
// one except Ignore's and BirthDay's. A file whose header uses a label maps back to its target, so
// changing a label changes which header name is matched.
QString csvTargetLabel(CsvTarget target)
{
    switch (target) {
    case CsvTarget::Ignore: return QStringLiteral("Not imported");
    case CsvTarget::Prefix: return QStringLiteral("Prefix");
    case CsvTarget::FirstName: return QStringLiteral("First name");
    case CsvTarget::MiddleInitial: return QStringLiteral("Middle initial");
    case CsvTarget::LastName: return QStringLiteral("Last name");
    case CsvTarget::FullName: return QStringLiteral("Full name");
    case CsvTarget::NickName: return QStringLiteral("Nickname");
    case CsvTarget::SpouseName: return QStringLiteral("Spouse name");
    case CsvTarget::ChildrenNames: return QStringLiteral("Children names");
    case CsvTarget::Relationship: return QStringLiteral("Relationship");
    case CsvTarget::EmailAddress: return QStringLiteral("E-mail address");
    case CsvTarget::Address1: return QStringLiteral("Address line 1");
    case CsvTarget::Address2: return QStringLiteral("Address line 2");
    case CsvTarget::City: return QStringLiteral("City");
    case CsvTarget::StateRegion: return QStringLiteral("State/Region");
    case CsvTarget::PostalCode: return QStringLiteral("Postal code");
    case CsvTarget::Country: return QStringLiteral("Country");
    case CsvTarget::HomePhone: return QStringLiteral("Home phone");
    case CsvTarget::FaxNumberHome: return QStringLiteral("Home fax");
    case CsvTarget::MobilePhone: return QStringLiteral("Mobile phone");
    case CsvTarget::WorkPhone: return QStringLiteral("Work phone");
    case CsvTarget::FaxNumberWork: return QStringLiteral("Work fax");
    case CsvTarget::CarPhone: return QStringLiteral("Car phone");
    case CsvTarget::CompanyName: return QStringLiteral("Company name");
    case CsvTarget::Title: return QStringLiteral("Job title");
    case CsvTarget::HobbiesDetails: return QStringLiteral("Hobbies/Interests");
    case CsvTarget::Notes: return QStringLiteral("Notes");
    case CsvTarget::IncludeInLabelsReport: return QStringLiteral("Include in mailing labels");
    case CsvTarget::Birthday: return QStringLiteral("Birthday");
    case CsvTarget::Anniversary: return QStringLiteral("Anniversary");
    case CsvTarget::WorkAddress: return QStringLiteral("Work address (kept in the notes)");
    case CsvTarget::OtherEmail: return QStringLiteral("Other e-mail (kept in the notes)");
    case CsvTarget::BirthYear: return QStringLiteral("Birth year");
    case CsvTarget::BirthMonth: return QStringLiteral("Birth month");
    case CsvTarget::BirthDay: return QStringLiteral("Birth day");
    case CsvTarget::PairedType: return QStringLiteral("Type of the value beside it");
    case CsvTarget::PhoneByType: return QStringLiteral("Phone, by its type column");
    case CsvTarget::OccasionByType: return QStringLiteral("Date, by its type column");
    case CsvTarget::RelativeByType: return QStringLiteral("Relative, by its type column");
    case CsvTarget::LabelledNote: return QStringLiteral("Kept in the notes with the column's name");
    }
    // Reached only for a value outside the enumerators, which gets an empty label.
    return {};
}

// This is the order of the list shown to the user, not the enum's order: OtherEmail follows
// EmailAddress, and each by-type target sits beside its fields. knownNames walks this list too, so
// a target left out here gets no label among the known header names.
QList<CsvTarget> csvTargets()
{
    using T = CsvTarget;
    return {T::Ignore,         T::Prefix,         T::FirstName,      T::MiddleInitial,
            T::LastName,       T::FullName,       T::NickName,       T::SpouseName,
            T::ChildrenNames,  T::Relationship,   T::EmailAddress,   T::OtherEmail,
            T::Address1,       T::Address2,       T::City,           T::StateRegion,
            T::PostalCode,     T::Country,        T::WorkAddress,    T::HomePhone,
            T::FaxNumberHome,  T::MobilePhone,    T::WorkPhone,      T::FaxNumberWork,
            T::CarPhone,       T::PhoneByType,    T::CompanyName,    T::Title,
            T::HobbiesDetails, T::Notes,          T::LabelledNote,   T::IncludeInLabelsReport,
            T::Birthday,       T::BirthYear,      T::BirthMonth,     T::BirthDay,
            T::Anniversary,    T::OccasionByType, T::RelativeByType, T::PairedType};
}

namespace {

// Header names compare without regard to case and spaces: "E-mail Address" is "e-mailaddress".
QString normalised(const QString &name)
{
    QString key;
    for (QChar c : name) {
        // Whitespace anywhere and the byte order mark U+FEFF are both dropped, so a byte order
        // mark stuck to the first header name still lets that name match.
        if (!c.isSpace() && c != QChar(0xfeff))
            key += c.toLower();
    }
    return key;
}

// The header names of the common address book exports, and Memvora's own, with their targets.
const QHash<QString, CsvTarget> &knownNames()
{
    // Built once, on the first call, by the lambda. QHash::insert replaces the value of a key
    // already present, so for a key entered twice the later entry wins; the labels are entered
    // last.
    static const QHash<QString, CsvTarget> names = [] {
        using T = CsvTarget;
        QHash<QString, T> n;
        const auto add = [&n](std::initializer_list<const char *> keys, T target) {
            for (const char *key : keys)
                n.insert(normalised(QString::fromUtf8(key)), target);
        };
        add({"Title", "Name Prefix"}, T::Prefix);
        add({"Given Name"}, T::FirstName);
        add({"Middle Name", "Additional Name"}, T::MiddleInitial);
        add({"Family Name", "Surname"}, T::LastName);
        add({"Name", "Display Name"}, T::FullName);
        add({"Spouse"}, T::SpouseName);
        add({"Children"}, T::ChildrenNames);
        add({"E-mail", "Email", "Email Address", "Primary Email"}, T::EmailAddress);
        add({"E-mail 2 Address", "E-mail 3 Address", "Secondary Email"}, T::OtherEmail);
        add({"Home Street", "Home Address"}, T::Address1);
        add({"Home Street 2", "Home Address 2"}, T::Address2);
        add({"Home City"}, T::City);
        add({"Home State"}, T::StateRegion);
        add({"Home Postal Code", "Home ZipCode", "Zip", "Zip Code"}, T::PostalCode);
        add({"Home Country/Region", "Home Country"}, T::Country);
        add({"Business Street", "Business Street 2", "Business Street 3", "Business City", "Business State",
             "Business Postal Code", "Business Country/Region", "Business Address PO Box", "Work Address",
             "Work Address 2", "Work City", "Work State", "Work ZipCode", "Work Country"},
            T::WorkAddress);
        add({"Fax Number"}, T::FaxNumberHome);
        add({"Mobile Number", "Cell Phone"}, T::MobilePhone);
        add({"Business Phone"}, T::WorkPhone);
        add({"Business Fax"}, T::FaxNumberWork);
        add({"Company", "Organization", "Organization Name", "Organization 1 - Name"}, T::CompanyName);
        add({"Organization Title", "Organization 1 - Title"}, T::Title);
        add({"Hobby", "Hobbies"}, T::HobbiesDetails);
        add({"Birth Year"}, T::BirthYear);
        add({"Birth Month"}, T::BirthMonth);
        // Columns with no field of their own but worth keeping: the reader writes each as "name:
        // value" in the notes and lists the column in the summary.
        add({"Home Street 3",
             "Home Address PO Box",
             "Suffix",
             "Name Suffix",
             "Department",
             "Organization Department",
             "Organization 1 - Department",
             "Occupation",
             "Home Phone 2",
             "Business Phone 2",
             "Other Phone",
             "Other Fax",
             "Pager",
             "Pager Number",
             "Company Main Phone",
             "Primary Phone",
             "Web Page",
             "Web Page 1",
             "Web Page 2",
             "Address 1 - PO Box"},
            T::LabelledNote);
        // Memvora's own export: its header is the targets' labels. "Birth day" is "Birthday" without
        // its space: it is told apart by the columns beside it (see the mapping's constructor).
        for (T target : csvTargets()) {
            // Ignore needs no entry, since a name that is not found already gives Ignore.
            // BirthDay's label normalises to "birthday", the same key as Birthday's label, and
            // would replace it, so every plain "Birthday" column would become a day number.
            if (target != T::Ignore && target != T::BirthDay)
                n.insert(normalised(csvTargetLabel(target)), target);
        }
        return n;
    }();
    return names;
}

// The numbered columns of a web mail service's export: "Phone 1 - Value", "Address 2 - City".
CsvTarget numberedTarget(const QString &key, const QList<CsvTarget> &earlier)
{
    // Matched against the normalised key, so "Phone 1 - Value" arrives as "phone1-value": group
    // "phone", number 1, part "value". The group allows hyphens, as in "e-mail1-value"; the part
    // must be letters only, and a name without a number does not match.
    static const QRegularExpression numbered(QStringLiteral("^([a-z-]+?)(\\d+)-([a-z]+)$"));
    const QRegularExpressionMatch m = numbered.match(key);
    if (!m.hasMatch())
        return CsvTarget::Ignore;
    const QString group = m.captured(1);
    const int number = m.captured(2).toInt();
    const QString part = m.captured(3);
    // "Type" and "Label" columns carry no value of their own; they become PairedType and are read
    // through typeColumnOf by the value column they belong to.
    const bool typePart = part == u"type" || part == u"label";
    if (group == u"phone" || group == u"event" || group == u"relation") {
        if (typePart)
            return CsvTarget::PairedType;
        if (part != u"value")
            return CsvTarget::Ignore;
        return group == u"phone" ? CsvTarget::PhoneByType
            : group == u"event"  ? CsvTarget::OccasionByType
                                 : CsvTarget::RelativeByType;
    }
    if (group == u"e-mail" || group == u"email") {
        if (part != u"value")
            return CsvTarget::Ignore;
        // "E-mail 1 - Value" becomes EmailAddress and any later numbered one OtherEmail, since
        // earlier holds the targets already given.
        return earlier.contains(CsvTarget::EmailAddress) ? CsvTarget::OtherEmail : CsvTarget::EmailAddress;
    }
    if (group == u"address") {
        // The first address is the home one the book holds, unless its type says work (the reader
        // looks); any further one is kept in the notes.
        static const QHash<QString, CsvTarget> homeParts = {
            {QStringLiteral("street"), CsvTarget::Address1},
            {QStringLiteral("extendedaddress"), CsvTarget::Address2},
            {QStringLiteral("city"), CsvTarget::City},
            {QStringLiteral("region"), CsvTarget::StateRegion},
            {QStringLiteral("postalcode"), CsvTarget::PostalCode},
            {QStringLiteral("country"), CsvTarget::Country},
            {QStringLiteral("pobox"), CsvTarget::LabelledNote},
        };
        if (typePart)
            return CsvTarget::PairedType;
        if (!homeParts.contains(part)) // the formatted address repeats the parts
            return CsvTarget::Ignore;
        // Only address 1 gives the book's home fields: "Address 1 - City" is City, while "Address
        // 2 - City" and even "Address 2 - PO Box" are WorkAddress. Address 1's PO box is
        // LabelledNote.
        return number == 1 ? homeParts.value(part) : CsvTarget::WorkAddress;
    }
    return CsvTarget::Ignore;
}

// The part of a numbered column's name before " - ": "phone1" for "Phone 1 - Value".
QString pairStem(const QString &name)
{
    // Searches the raw name, spaces around the dash included; a name without " - " gives an empty
    // stem, which typeColumnOf takes as an unnumbered column.
    const qsizetype dash = name.indexOf(QStringLiteral(" - "));
    return dash < 0 ? QString() : normalised(name.left(dash));
}

} // namespace

CsvTarget CsvColumnMapping::automaticTarget(const QString &name, const QList<CsvTarget> &earlier)
{
    const QString key = normalised(name);
    // The table comes first, so a known name never goes through the numbered form. Example:
    // headers "Email", "Email" give EmailAddress, then OtherEmail for the second.
    CsvTarget target = knownNames().value(key, CsvTarget::Ignore);
    if (target == CsvTarget::Ignore)
        target = numberedTarget(key, earlier);
    // A second column of one e-mail address is another address.
    if (target == CsvTarget::EmailAddress && earlier.contains(CsvTarget::EmailAddress))
        target = CsvTarget::OtherEmail;
    return target;
}

CsvColumnMapping::CsvColumnMapping(QStringList header) : m_header(std::move(header))
{
    // m_targets grows by one per header name, so earlier is exactly the targets to the left, and
    // m_targets ends as long as m_header, which target, setTarget and typeColumnOf rely on when
    // they index it.
    for (const QString &name : std::as_const(m_header))
        m_targets += automaticTarget(name, m_targets);
    // "Birth Day" beside "Birth Month" is the day of a birthday in three columns, not a birthday.
    if (m_targets.contains(CsvTarget::BirthMonth)) {
        // Example: "Birth Year", "Birth Month", "Birth Day" first map to BirthYear, BirthMonth and
        // Birthday, since "Birth Day" normalises like "Birthday"; this loop turns the third into
        // BirthDay. A header written "Birthday" has no space and stays a whole date. The rule runs
        // only here, never after setTarget.
        for (qsizetype i = 0; i < m_header.size(); ++i) {
            if (m_targets[i] == CsvTarget::Birthday && m_header[i].simplified().contains(u' '))
                m_targets[i] = CsvTarget::BirthDay;
        }
    }
}

CsvTarget CsvColumnMapping::target(int column) const
{
    // A column outside the header, such as a cell beyond it in a long row, reads as Ignore.
    return column >= 0 && column < m_targets.size() ? m_targets[column] : CsvTarget::Ignore;
}

void CsvColumnMapping::setTarget(int column, CsvTarget target)
{
    // A column outside the header is left as it is, without an error.
    if (column >= 0 && column < m_targets.size())
        m_targets[column] = target;
}

bool CsvColumnMapping::mapsAName() const
{
    // Only first, last or full name count; a prefix, nickname or middle initial alone does not.
    return m_targets.contains(CsvTarget::FirstName) || m_targets.contains(CsvTarget::LastName)
        || m_targets.contains(CsvTarget::FullName);
}

int CsvColumnMapping::typeColumnOf(int column, bool sameNameOnly) const
{
    // Example: "Phone 1 - Type", "Phone 1 - Value", "Phone 2 - Value". The second column finds the
    // first by the stem "phone1", wherever that column stands. The third, with stem "phone2",
    // finds no type column and gets -1 rather than phone 1's type. When two PairedType columns
    // share a stem, the leftmost wins.
    const QString stem = pairStem(m_header.value(column));
    if (!stem.isEmpty()) {
        for (int i = 0; i < columnCount(); ++i) {
            if (i != column && m_targets[i] == CsvTarget::PairedType && pairStem(m_header[i]) == stem)
                return i;
        }
        return -1;
    }
    // An unnumbered column walks left to the nearest PairedType column; with sameNameOnly the loop
    // never runs and the answer is -1.
    for (int i = column - 1; i >= 0 && !sameNameOnly; --i) {
        if (m_targets[i] == CsvTarget::PairedType)
            return i;
    }
    return -1;
}

} // namespace mv::interchange
