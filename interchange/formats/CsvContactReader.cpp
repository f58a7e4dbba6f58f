/*
 * Reads people from a CSV file, one row per call, through a CsvColumnMapping. next throws the
 * header row away on its first call, passes over blank rows and ends the reading at a row too long
 * or a quote never closed; any other row goes to fill. fill sends each cell, by effectiveTarget,
 * to a RowFiller that fills the record's fields, parses dates and gathers what has no field as
 * labelled note lines. It then joins a three-column birthday, keeps cells beyond the header,
 * splits a full name and adds the summary's notices. The day order learned from one unambiguous
 * date stays in m_dayFirst for later rows.
 */
#include "interchange/formats/CsvContactReader.h"

#include "interchange/formats/PartialDateText.h"
#include "interchange/formats/SpreadsheetCell.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace mv::interchange {

namespace {

// A two-digit year pivots at 30: "29" is 2029 and "30" is 1930; longer years are taken as written.
// parseDate passes only two or four digits.
int fullYear(const QString &digits)
{
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

// Compares where the locale's short format puts d and M: "dd/MM/yyyy" gives true and "M/d/yy"
// false; a format lacking either gives false.
bool localeIsDayFirst()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(u'd');
    const qsizetype month = format.indexOf(u'M');
    return day >= 0 && month >= 0 && day < month;
}

std::optional<PartialDate> checked(int year, int month, int day)
{
    // Some phones write the placeholder year for a birthday without one.
    if (year == placeholderYear)
        year = 0;
    const PartialDate date {year, month, day};
    // Returns nothing for a day that does not exist: (1980, 2, 30) gives nothing. A day without a
    // year is checked in a leap year by PartialDate, so 29 February passes.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The web mail service marks the preferred value of a kind with a star: "* Mobile".
QString typeName(const QString &type) { return QString(type).remove(u'*').simplified(); }

// The lowercase key that the type words are searched in: "* Mobile" gives "mobile".
QString typeKey(const QString &type) { return typeName(type).toLower(); }

bool isYes(const QString &text)
{
    static const QStringList yes = {QStringLiteral("yes"), QStringLiteral("y"), QStringLiteral("true"),
                                    QStringLiteral("1"),   QStringLiteral("x"), QStringLiteral("on")};
    // Any other text, "no" and the empty cell included, counts as no.
    return yes.contains(text.trimmed().toLower());
}

// A person's fields as one row fills them: a second value for a field already filled, and every
// column kept in the notes, become labelled lines of the notes.
class RowFiller {
public:
    // Holds references to the record being filled and to the reader's m_dayFirst, so a date read
    // here can settle the day order for later rows; it lives only for one call of fill.
    RowFiller(ContactRecord &record, std::optional<bool> &dayFirst) : m_record(record), m_dayFirst(dayFirst) {}

    void put(QString &field, const QString &value, const QString &column)
    {
        // The first non-blank value fills the field and the same value again is dropped; a
        // different one becomes "column: value" in the notes. Example: two columns mapped to City,
        // "Paris" then "Lyon", leave City "Paris" and a note line under the second column's name.
        // The comparison is exact, spaces included.
        if (value.trimmed().isEmpty() || field == value)
            return;
        if (field.isEmpty())
            field = value;
        else
            keep(column, value);
    }
    void keep(const QString &label, const QString &value)
    {
        if (!value.trimmed().isEmpty())
            m_kept += label + QStringLiteral(": ") + value;
    }
    void keepNamed(const QString &column, const QString &value)
    {
        if (value.trimmed().isEmpty())
            return;
        // Like keep, and the column's name also joins the list that finish reports in one notice.
        keep(column, value);
        m_keptColumns += column;
    }
    void workAddressPart(const QString &value)
    {
        // The parts are gathered in column order, and finish writes them as one line joined by
        // commas.
        if (!value.trimmed().isEmpty())
            m_workAddress += value.trimmed();
    }
    // The book holds one address; the web mail service writes several of a kind in one cell, and a
    // file may have several address columns: the first address is the person's, others are kept.
    void email(const QString &value)
    {
        // Each address in the cell is trimmed: the first fills the field, one equal to it is
        // dropped, and any other goes to otherEmail.
        for (const QString &address : value.split(QStringLiteral(" ::: "))) {
            if (address.trimmed().isEmpty())
                continue;
            if (m_record.emailAddress.isEmpty() || m_record.emailAddress == address.trimmed())
                m_record.emailAddress = address.trimmed();
            else
                otherEmail(address);
        }
    }
    void otherEmail(const QString &value)
    {
        if (value.trimmed().isEmpty())
            return;
        keep(QStringLiteral("Other e-mail"), value.trimmed());
        m_otherEmail = true;
    }
    void notes(const QString &value)
    {
        if (value.trimmed().isEmpty())
            return;
        m_record.notes = m_record.notes.isEmpty() ? value : m_record.notes + u'\n' + value;
    }

    void date(const QString &value, const QString &column, const QString &kind)
    {
        if (value.trimmed().isEmpty())
            return;
        const std::optional<PartialDate> date = CsvContactReader::parseDate(value, m_dayFirst);
        // A value that cannot be read is dropped, and it is reported unless it is made only of
        // zeros and separators. A date that is read becomes an occasion with no notes and row id
        // 0, as it comes from no book row.
        if (!date) {
            if (!isNoDate(value))
                invalidDate(value, column);
            return;
        }
        m_record.occasions += ContactOccasion {*date, kind, {}, 0};
    }
    void invalidDate(const QString &value, const QString &column)
    {
        m_record.notices +=
            QStringLiteral("\"%1\" in the column \"%2\" is not a valid date; left out").arg(value.trimmed(), column);
    }

    void phone(const QString &type, const QString &value, const QString &column)
    {
        const QString key = typeKey(type);
        const auto has = [&key](const char *word) { return key.contains(QLatin1StringView(word)); };
        // The type is read by the words it contains. Fax is tested first, so "Work Fax" is the
        // work fax rather than the work phone; then mobile or cell, car, work and home. A type
        // with none of these, such as "Other", picks no field, and each number goes to the notes
        // as "Phone (Other): ...".
        const bool work = has("work") || has("business") || has("office");
        QString *field = nullptr;
        if (has("fax"))
            field = work ? &m_record.faxNumberWork : &m_record.faxNumberHome;
        else if (has("mobile") || has("cell"))
            field = &m_record.mobilePhone;
        else if (has("car"))
            field = &m_record.carPhone;
        else if (work)
            field = &m_record.workPhone;
        else if (has("home"))
            field = &m_record.homePhone;
        // The service writes several numbers of one type in one cell: "555 0100 ::: 555 0101".
        for (const QString &number : value.split(QStringLiteral(" ::: "))) {
            if (number.trimmed().isEmpty())
                continue;
            // A number of no type (the file has no type column) is the home phone, and the next
            // ones go to the phone fields still free.
            if (key.isEmpty())
                field = untypedPhoneField(number.trimmed());
            // A field already holding another number sends this one to the notes, labelled by the
            // type, or by the column when the type is blank.
            if (field && (field->isEmpty() || *field == number.trimmed()))
                *field = number.trimmed();
            else
                keepNamed(typeName(type).isEmpty() ? column : QStringLiteral("Phone (%1)").arg(typeName(type)),
                          number.trimmed());
        }
    }
    QString *untypedPhoneField(const QString &number)
    {
        // A field already holding this number is returned first, so a repeated number is not kept
        // twice; otherwise the first empty field of home, mobile, work and car; otherwise null.
        // Example: "555 0100 ::: 555 0101" with no type fills home, then mobile.
        QString *free = nullptr;
        for (QString *field : {&m_record.homePhone, &m_record.mobilePhone, &m_record.workPhone, &m_record.carPhone}) {
            if (*field == number)
                return field;
            if (!free && field->isEmpty())
                free = field;
        }
        return free;
    }
    void occasion(const QString &type, const QString &value, const QString &column)
    {
        const QString key = typeKey(type);
        // Birthday and anniversary take the book's spellings, and an empty type becomes "Other";
        // any other type is kept as written without its star, so "* Wedding" is "Wedding".
        const QString kind = key == u"anniversary" ? QString::fromLatin1(anniversaryKind)
            : key == u"birthday"                   ? QString::fromLatin1(birthdayKind)
            : key.isEmpty()                        ? QStringLiteral("Other")
                                                   : typeName(type);
        date(value, column, kind);
    }
    void relative(const QString &type, const QString &value, const QString &column)
    {
        const QString key = typeKey(type);
        static const QStringList spouse = {QStringLiteral("spouse"), QStringLiteral("partner"),
                                           QStringLiteral("domestic partner"), QStringLiteral("husband"),
                                           QStringLiteral("wife")};
        static const QStringList child = {QStringLiteral("child"), QStringLiteral("son"), QStringLiteral("daughter")};
        for (const QString &name : value.split(QStringLiteral(" ::: "))) {
            const QString person = name.trimmed();
            if (person.isEmpty())
                continue;
            // The type must equal one of the words, not merely contain it. A second spouse of
            // another name falls through the child test and goes to the notes as "Relative
            // (Spouse): ..."; children are joined with commas.
            if (spouse.contains(key) && (m_record.spouseName.isEmpty() || m_record.spouseName == person))
                m_record.spouseName = person;
            else if (child.contains(key))
                m_record.childrenNames =
                    m_record.childrenNames.isEmpty() ? person : m_record.childrenNames + QStringLiteral(", ") + person;
            else
                keepNamed(typeName(type).isEmpty() ? column : QStringLiteral("Relative (%1)").arg(typeName(type)),
                          person);
        }
    }

    // The kept lines go after the notes the file gave; each kind of them is said once.
    void finish()
    {
        // finish must run once, after every cell, the extra columns included, has been handled.
        // The work address line goes first among the kept lines, and all of them follow the notes
        // the file's own Notes columns gave.
        if (!m_workAddress.isEmpty()) {
            m_kept.prepend(QStringLiteral("Work address: ") + m_workAddress.join(QStringLiteral(", ")));
            m_record.notices += QStringLiteral("work address kept in the notes");
        }
        if (m_otherEmail)
            m_record.notices += QStringLiteral("other e-mail address kept in the notes");
        if (!m_keptColumns.isEmpty())
            m_record.notices += QStringLiteral("kept in the notes: ") + m_keptColumns.join(QStringLiteral(", "));
        if (!m_kept.isEmpty())
            notes(m_kept.join(u'\n'));
    }

private:
    // The desktop program writes "0/0/00" for a birthday nobody entered.
    static bool isNoDate(const QString &value)
    {
        // Any value made only of zeros, slashes, dots, dashes and spaces matches, such as "0/0/00"
        // or "00.00.0000".
        static const QRegularExpression zeros(QStringLiteral("^[0/.\\-\\s]+$"));
        return zeros.match(value).hasMatch();
    }

    ContactRecord &m_record;
    std::optional<bool> &m_dayFirst;
    QStringList m_kept;
    QStringList m_keptColumns;
    QStringList m_workAddress;
    bool m_otherEmail = false;
};

// "Ann B. Smith" or "Smith, Ann B." into first name, middle initial and last name.
void splitFullName(const QString &fullName, ContactRecord &record)
{
    QString name = fullName.simplified();
    QString last;
    // "Smith, Ann B." takes Smith as the last name before the comma; "Ann B. Smith" takes its last
    // word. In both, Ann becomes the first name and the words between become the middle initial. A
    // single word is a first name only, and a comma at the very start is not read as one.
    const qsizetype comma = name.indexOf(u',');
    if (comma > 0) {
        last = name.left(comma).trimmed();
        name = name.mid(comma + 1).trimmed();
    }
    QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    if (last.isEmpty() && words.size() > 1)
        last = words.takeLast();
    if (!words.isEmpty())
        record.firstName = words.takeFirst();
    record.middleInitial = words.join(u' ');
    record.lastName = last;
}

} // namespace

CsvContactReader::CsvContactReader(std::unique_ptr<QIODevice> device, CsvColumnMapping mapping)
    : m_device(std::move(device)),
      m_mapping(std::move(mapping)),
      m_rows(m_device.get())
{
    // ContactFile::reader hands over a file that is already open; a device not yet open is opened
    // for reading here.
    if (!m_device->isOpen())
        m_device->open(QIODevice::ReadOnly);
}

qint64 CsvContactReader::position() const { return m_rows.position(); }

qint64 CsvContactReader::size() const { return m_device->size(); }

std::optional<PartialDate> CsvContactReader::parseDate(const QString &text, std::optional<bool> &dayFirst)
{
    const QString value = text.trimmed();
    // The forms every address book file shares: ISO with or without a year.
    if (const std::optional<PartialDate> date = parsePartialDate(value))
        return date;
    // Tried in order after the shared forms: "1980-03-14", also with a time after T or a space;
    // "19800314"; "1980/03/14"; "--0314" without a year; and two numbers with one separator used
    // throughout, with an optional two- or four-digit year.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ].*)?$"));
    static const QRegularExpression isoBasic(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})[/.](\\d{1,2})[/.](\\d{1,2})$"));
    static const QRegularExpression noYear(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    static const QRegularExpression numeric(QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})(?:\\2(\\d{2}|\\d{4}))?$"));
    QRegularExpressionMatch m;
    if ((m = iso.match(value)).hasMatch() || (m = isoBasic.match(value)).hasMatch()
        || (m = yearFirst.match(value)).hasMatch())
        return checked(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if ((m = noYear.match(value)).hasMatch())
        return checked(0, m.captured(1).toInt(), m.captured(2).toInt());
    if ((m = numeric.match(value)).hasMatch()) {
        const int first = m.captured(1).toInt();
        const int second = m.captured(3).toInt();
        const int year = m.captured(4).isEmpty() ? 0 : fullYear(m.captured(4));
        // "03-14" without a year is month and day, as the ISO form without a year.
        const bool isoLike = m.captured(4).isEmpty() && m.captured(2) == u"-";
        bool dayFirstHere;
        // When one number exceeds 12 the order is certain and is remembered for the file:
        // "14/03/1980" sets dayFirst, so a later "05/04/1980" is 5 April. A later date showing the
        // opposite order overrides it. Otherwise "03-04" is month and day; else the remembered
        // order applies, else a dot means day first, else the locale decides, and none of these is
        // remembered. With both numbers above 12, no date is valid.
        if (first > 12 && second <= 12)
            dayFirst = dayFirstHere = true;
        else if (second > 12 && first <= 12)
            dayFirst = dayFirstHere = false;
        else if (isoLike)
            dayFirstHere = false;
        else
            dayFirstHere = dayFirst.value_or(m.captured(2) == u"." || localeIsDayFirst());
        return dayFirstHere ? checked(year, second, first) : checked(year, first, second);
    }
    // A month's name: "March 14, 1980", "14 Mar 1980", "March 14".
    static const char *const named[] = {"MMMM d, yyyy", "MMM d, yyyy", "d MMMM yyyy",
                                        "d MMM yyyy",   "MMMM d yyyy", "MMM d yyyy"};
    // The C locale reads English month names whatever the user's language; a value without a year
    // fails every format here and reaches the loop below.
    const QLocale c = QLocale::c();
    for (const char *format : named) {
        const QDate date = c.toDate(value, QString::fromLatin1(format));
        if (date.isValid())
            return checked(date.year(), date.month(), date.day());
    }
    for (const char *format : {"MMMM d", "MMM d", "d MMMM", "d MMM"}) {
        // Parsed in a leap year, so that "February 29" is a day too.
        const QDate date =
            c.toDate(value + QStringLiteral(" 2000"), QString::fromLatin1(format) + QStringLiteral(" yyyy"));
        if (date.isValid())
            return checked(0, date.month(), date.day());
    }
    return std::nullopt;
}

ContactReader::Result CsvContactReader::next(ContactRecord &record, ReadProblem &problem)
{
    // After the end, or after a problem that stopped the reading, every call gives End.
    if (m_ended)
        return Result::End;
    CsvRecordReader::Record row;
    // The first row is the header the mapping was made from, so it is read and thrown away once; a
    // file with no row at all ends at once.
    if (!m_headerRead) {
        m_headerRead = true;
        if (!m_rows.next(row)) {
            m_ended = true;
            return Result::End;
        }
    }
    for (;;) {
        if (!m_rows.next(row)) {
            m_ended = true;
            return Result::End;
        }
        // A row too long or a quote never closed leaves no sure place to go on from, so the
        // problem is given once and every later call gives End.
        if (row.tooLong) {
            m_ended = true;
            problem = ReadProblem {row.line,
                                   QStringLiteral("The row that begins on this line is longer than 8 MB, so this is "
                                                  "no address book row; the rest of the file could not be read.")};
            return Result::Problem;
        }
        if (row.unclosedQuote) {
            m_ended = true;
            problem = ReadProblem {row.line,
                                   QStringLiteral("A quoted field that begins on this line is never closed, so the "
                                                  "rest of the file could not be read.")};
            return Result::Problem;
        }
        // A row with no cells, or only blank ones, is passed over without a problem, since all_of
        // is true on an empty range.
        const bool blank =
            std::all_of(row.fields.cbegin(), row.fields.cend(), [](const QString &f) { return f.trimmed().isEmpty(); });
        if (!blank)
            break;
    }
    // Every cell goes through SpreadsheetCell::unguarded before any target reads it.
    for (QString &field : row.fields)
        field = SpreadsheetCell::unguarded(field);
    // The record is reset, so nothing of a record the caller passes in again is carried over.
    record = ContactRecord();
    record.sourceLine = row.line;
    fill(row, record);
    return Result::Record;
}

CsvTarget CsvContactReader::effectiveTarget(int column, const QStringList &cells) const
{
    static const QList<CsvTarget> homeAddress = {CsvTarget::Address1,    CsvTarget::Address2,   CsvTarget::City,
                                                 CsvTarget::StateRegion, CsvTarget::PostalCode, CsvTarget::Country};
    const CsvTarget target = m_mapping.target(column);
    // Only home address targets are looked at again; every other target is returned as mapped.
    if (!homeAddress.contains(target))
        return target;
    // The web mail service types its addresses: a first address of the type "Work" is no home.
    const int typeColumn = m_mapping.typeColumnOf(column, true);
    const QString type = typeColumn >= 0 ? cells.value(typeColumn).toLower() : QString();
    const bool work = type.contains(u"work") || type.contains(u"business") || type.contains(u"office");
    return work ? CsvTarget::WorkAddress : target;
}

void CsvContactReader::fill(const CsvRecordReader::Record &row, ContactRecord &record)
{
    RowFiller filler(record, m_dayFirst);
    const int columns = m_mapping.columnCount();
    const int cells = int(row.fields.size());
    QString fullName, birthYear, birthMonth, birthDay;
    QString birthColumn;
    // Cells beyond the header are handled after the loop; header columns beyond a short row are
    // skipped and stay empty.
    for (int column = 0; column < std::min(columns, cells); ++column) {
        const QString &value = row.fields[column];
        const QString &name = m_mapping.header()[column];
        // Only the by-type targets call this lambda; an unnumbered column may take the nearest
        // PairedType column to its left.
        const auto typeOf = [&] {
            const int typeColumn = m_mapping.typeColumnOf(column);
            return typeColumn >= 0 ? row.fields.value(typeColumn) : QString();
        };
        switch (effectiveTarget(column, row.fields)) {
        case CsvTarget::Ignore:
        case CsvTarget::PairedType: break;
        case CsvTarget::Prefix: filler.put(record.prefix, value, name); break;
        case CsvTarget::FirstName: filler.put(record.firstName, value, name); break;
        case CsvTarget::MiddleInitial: filler.put(record.middleInitial, value, name); break;
        case CsvTarget::LastName: filler.put(record.lastName, value, name); break;
        case CsvTarget::FullName:
            // The first non-empty full name is kept and any later one dropped; it is used after
            // the loop only when no first or last name was filled.
            if (fullName.isEmpty())
                fullName = value;
            break;
        case CsvTarget::NickName: filler.put(record.nickName, value, name); break;
        case CsvTarget::SpouseName: filler.put(record.spouseName, value, name); break;
        case CsvTarget::ChildrenNames: filler.put(record.childrenNames, value, name); break;
        case CsvTarget::Relationship: filler.put(record.relationship, value, name); break;
        case CsvTarget::EmailAddress: filler.email(value); break;
        case CsvTarget::Address1: filler.put(record.address1, value, name); break;
        case CsvTarget::Address2: filler.put(record.address2, value, name); break;
        case CsvTarget::City: filler.put(record.city, value, name); break;
        case CsvTarget::StateRegion: filler.put(record.stateRegion, value, name); break;
        case CsvTarget::PostalCode: filler.put(record.postalCode, value, name); break;
        case CsvTarget::Country: filler.put(record.country, value, name); break;
        case CsvTarget::HomePhone: filler.put(record.homePhone, value, name); break;
        case CsvTarget::FaxNumberHome: filler.put(record.faxNumberHome, value, name); break;
        case CsvTarget::MobilePhone: filler.put(record.mobilePhone, value, name); break;
        case CsvTarget::WorkPhone: filler.put(record.workPhone, value, name); break;
        case CsvTarget::FaxNumberWork: filler.put(record.faxNumberWork, value, name); break;
        case CsvTarget::CarPhone: filler.put(record.carPhone, value, name); break;
        case CsvTarget::CompanyName: filler.put(record.companyName, value, name); break;
        case CsvTarget::Title: filler.put(record.title, value, name); break;
        case CsvTarget::HobbiesDetails: filler.put(record.hobbiesDetails, value, name); break;
        case CsvTarget::Notes: filler.notes(value); break;
        case CsvTarget::IncludeInLabelsReport:
            // Once any column says yes, the person is included; a later no does not undo it.
            record.includeInLabelsReport = record.includeInLabelsReport || isYes(value);
            break;
        case CsvTarget::Birthday: filler.date(value, name, QString::fromLatin1(birthdayKind)); break;
        case CsvTarget::Anniversary: filler.date(value, name, QString::fromLatin1(anniversaryKind)); break;
        case CsvTarget::WorkAddress: filler.workAddressPart(value); break;
        case CsvTarget::OtherEmail: filler.otherEmail(value); break;
        // The three parts are only gathered here and joined after the loop; the month's column
        // names the date in a notice.
        case CsvTarget::BirthYear: birthYear = value.trimmed(); break;
        case CsvTarget::BirthMonth:
            birthMonth = value.trimmed();
            birthColumn = name;
            break;
        case CsvTarget::BirthDay: birthDay = value.trimmed(); break;
        case CsvTarget::PhoneByType: filler.phone(typeOf(), value, name); break;
        case CsvTarget::OccasionByType: filler.occasion(typeOf(), value, name); break;
        case CsvTarget::RelativeByType: filler.relative(typeOf(), value, name); break;
        case CsvTarget::LabelledNote: filler.keepNamed(name, value); break;
        }
    }
    // A birthday in three columns; the year may be left empty or 0.
    if (!birthMonth.isEmpty() || !birthDay.isEmpty()) {
        // Example: year empty, month "2", day "29" gives 29 February without a year. A part that
        // is not a number, such as month "Feb", gives the notice for "--Feb-29" under the month's
        // column, or under "Birth Day" when no month column was mapped; a day without a month
        // fails the same way.
        bool monthOk = false, dayOk = false, yearOk = true;
        const int month = birthMonth.toInt(&monthOk);
        const int day = birthDay.toInt(&dayOk);
        const int year = birthYear.isEmpty() ? 0 : birthYear.toInt(&yearOk);
        const std::optional<PartialDate> date =
            monthOk && dayOk && yearOk ? checked(year, month, day) : std::optional<PartialDate>();
        if (date)
            record.occasions += ContactOccasion {*date, QString::fromLatin1(birthdayKind), {}, 0};
        else
            filler.invalidDate((birthYear.isEmpty() ? QStringLiteral("-") : birthYear) + u'-' + birthMonth + u'-'
                                   + birthDay,
                               birthColumn.isEmpty() ? QStringLiteral("Birth Day") : birthColumn);
    }

    // Cells beyond the header have no column to go to: they are kept, numbered, in the notes.
    int extra = 0;
    for (int column = columns; column < cells; ++column) {
        if (row.fields[column].trimmed().isEmpty())
            continue;
        // Numbered from 1: a fifth cell under a four-column header is kept as "Column 5: ...".
        filler.keep(QStringLiteral("Column %1").arg(column + 1), row.fields[column]);
        ++extra;
    }
    // finish comes after the extra cells, so their lines reach the notes with the rest.
    filler.finish();
    // A full name is split only when no first or last name came from its own column; splitFullName
    // then sets first name, middle initial and last name, replacing any middle initial given by a
    // column.
    if (!record.firstName.isEmpty() || !record.lastName.isEmpty())
        fullName.clear();
    if (!fullName.trimmed().isEmpty())
        splitFullName(fullName, record);

    // A row with no cells never gets here, as it counts as blank; a shorter row is noted, for
    // example 3 of the header's 5 columns.
    if (cells < columns && cells > 0)
        record.notices += QStringLiteral("the row has %1 of the header's %2 columns; the missing ones were left empty")
                              .arg(cells)
                              .arg(columns);
    if (extra > 0)
        record.notices += (extra == 1 ? QStringLiteral("1 cell") : QStringLiteral("%1 cells").arg(extra))
            + QStringLiteral(" beyond the header's %1 columns kept in the notes").arg(columns);
    if (row.guessedEncoding)
        record.notices += QStringLiteral("text that is not UTF-8 was read as Windows-1252 (Latin-1)");
}

} // namespace mv::interchange
