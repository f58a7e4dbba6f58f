/*
 * Turns each person into one CSV row whose cells follow the order of columns(). fieldText picks
 * the person's value for each column, every cell goes through SpreadsheetCell::guarded and then
 * quoted, and writeLine joins the cells with commas, ends the row with CRLF and encodes it as
 * UTF-8. The header (byte-order mark plus labels) is written by the first write or, failing that,
 * by finish, so it always comes first. Any short write sets m_failed, and finish hands that flag
 * to finishDevice.
 */
#include "interchange/formats/CsvContactWriter.h"

#include "interchange/formats/PartialDateText.h"
#include "interchange/formats/SpreadsheetCell.h"

#include <QIODevice>
#include <QStringList>

namespace mv::interchange {

namespace {

// The first occasion of `kind`; the file has one column for each of the two kinds.
QString occasionText(const ContactRecord &record, const char *kind)
{
    // Only the first occasion of this kind with a valid date counts; later ones of the same kind
    // are not written, and a person without one gets an empty cell.
    for (const ContactOccasion &occasion : record.occasions) {
        if (occasion.kind == QLatin1StringView(kind) && occasion.date.isValid())
            return partialDateText(occasion.date);
    }
    return {};
}

// A target with no case below falls to the default and gives an empty cell.
QString fieldText(const ContactRecord &r, CsvTarget target)
{
    switch (target) {
    case CsvTarget::Prefix: return r.prefix;
    case CsvTarget::FirstName: return r.firstName;
    case CsvTarget::MiddleInitial: return r.middleInitial;
    case CsvTarget::LastName: return r.lastName;
    case CsvTarget::NickName: return r.nickName;
    case CsvTarget::SpouseName: return r.spouseName;
    case CsvTarget::ChildrenNames: return r.childrenNames;
    case CsvTarget::Relationship: return r.relationship;
    case CsvTarget::EmailAddress: return r.emailAddress;
    case CsvTarget::Address1: return r.address1;
    case CsvTarget::Address2: return r.address2;
    case CsvTarget::City: return r.city;
    case CsvTarget::StateRegion: return r.stateRegion;
    case CsvTarget::PostalCode: return r.postalCode;
    case CsvTarget::Country: return r.country;
    case CsvTarget::HomePhone: return r.homePhone;
    case CsvTarget::FaxNumberHome: return r.faxNumberHome;
    case CsvTarget::MobilePhone: return r.mobilePhone;
    case CsvTarget::WorkPhone: return r.workPhone;
    case CsvTarget::FaxNumberWork: return r.faxNumberWork;
    case CsvTarget::CarPhone: return r.carPhone;
    case CsvTarget::CompanyName: return r.companyName;
    case CsvTarget::Title: return r.title;
    case CsvTarget::HobbiesDetails: return r.hobbiesDetails;
    case CsvTarget::Notes: return r.notes;
    case CsvTarget::IncludeInLabelsReport:
        // The flag is written as the word Yes or No, never left empty.
        return r.includeInLabelsReport ? QStringLiteral("Yes") : QStringLiteral("No");
    case CsvTarget::Birthday: return occasionText(r, birthdayKind);
    case CsvTarget::Anniversary: return occasionText(r, anniversaryKind);
    default: return {};
    }
}

} // namespace

// The writer keeps the raw pointer and never deletes it, so the device must outlive the writer.
CsvContactWriter::CsvContactWriter(QIODevice *device) : m_device(device) {}

QList<CsvTarget> CsvContactWriter::columns()
{
    using T = CsvTarget;
    // This one list sets both the header labels and the cells of each row, so writeHeader and
    // write stay in step; a new column needs an entry here and a case in fieldText.
    return {T::Prefix,        T::FirstName,
            T::MiddleInitial, T::LastName,
            T::NickName,      T::SpouseName,
            T::ChildrenNames, T::Relationship,
            T::EmailAddress,  T::Address1,
            T::Address2,      T::City,
            T::StateRegion,   T::PostalCode,
            T::Country,       T::HomePhone,
            T::FaxNumberHome, T::MobilePhone,
            T::WorkPhone,     T::FaxNumberWork,
            T::CarPhone,      T::CompanyName,
            T::Title,         T::HobbiesDetails,
            T::Notes,         T::IncludeInLabelsReport,
            T::Birthday,      T::Anniversary};
}

QString CsvContactWriter::quoted(const QString &field)
{
    // Semicolons and tabs are quoted too, because a reader may take either as the separator, as
    // detectSeparator can. For example, He said "hi" becomes "He said ""hi""", while plain text is
    // returned unchanged.
    const bool needsQuotes = field.contains(u',') || field.contains(u'"') || field.contains(u'\n')
        || field.contains(u'\r') || field.contains(u';') || field.contains(u'\t');
    if (!needsQuotes)
        return field;
    QString text = field;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

void CsvContactWriter::writeLine(const QStringList &fields)
{
    QStringList cells;
    for (const QString &field : fields)
        cells += quoted(SpreadsheetCell::guarded(field));
    const QByteArray line = (cells.join(u',') + QStringLiteral("\r\n")).toUtf8();
    // A short write only marks the failure and writing goes on; the error surfaces in finish.
    if (m_device->write(line) != line.size())
        m_failed = true;
}

void CsvContactWriter::writeHeader()
{
    // Set before writing, so a failed header is never written a second time.
    m_headerWritten = true;
    // These are the three bytes of the UTF-8 byte-order mark; a short write is recorded like any
    // other.
    if (m_device->write("\xEF\xBB\xBF") != 3)
        m_failed = true;
    QStringList names;
    for (CsvTarget column : columns())
        names += csvTargetLabel(column);
    writeLine(names);
}

void CsvContactWriter::write(const ContactRecord &record)
{
    if (!m_headerWritten)
        writeHeader();
    QStringList fields;
    for (CsvTarget column : columns())
        fields += fieldText(record, column);
    writeLine(fields);
}

bool CsvContactWriter::finish(QString &error)
{
    // An export with no people still gets the mark and the header row.
    if (!m_headerWritten)
        writeHeader();
    return finishDevice(m_device, m_failed, error);
}

} // namespace mv::interchange
