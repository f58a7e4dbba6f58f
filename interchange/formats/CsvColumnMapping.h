#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mv::interchange {

// Where a CSV column goes in the address book.
enum class CsvTarget {
    Ignore,
    Prefix,
    FirstName,
    MiddleInitial,
    LastName,
    FullName, // "Ann B. Smith", split into first, middle initial and last when no name column is mapped
    NickName,
    SpouseName,
    ChildrenNames,
    Relationship,
    EmailAddress,
    Address1,
    Address2,
    City,
    StateRegion,
    PostalCode,
    Country,
    HomePhone,
    FaxNumberHome,
    MobilePhone,
    WorkPhone,
    FaxNumberWork,
    CarPhone,
    CompanyName,
    Title,
    HobbiesDetails,
    Notes,
    IncludeInLabelsReport,
    Birthday,
    Anniversary,
    WorkAddress, // a part of a work address: the book has none, so it is kept, labelled, in the notes
    OtherEmail, // a second e-mail address, kept, labelled, in the notes
    // A birthday given in three columns, as some mail programs write it; the year may be empty.
    BirthYear,
    BirthMonth,
    BirthDay,
    // Numbered pairs of a type and a value ("Phone 1 - Type" "Mobile", "Phone 1 - Value" "555 0100"):
    // the value goes where its type says. The type column of a value column is the PairedType
    // column of the same name before " - ", or else the nearest PairedType column to its left.
    // A home address's part whose "Address 1 - Type" column says "Work" goes to the work address.
    PairedType,
    PhoneByType, // home, work, mobile, car phone or fax by its type; others kept in the notes
    OccasionByType, // a date: "Anniversary", "Birthday", or an occasion of the type's name
    RelativeByType, // a spouse or a child by its type; other relatives kept in the notes
    LabelledNote, // any other column worth keeping: "Pager: 555 0101" in the notes
};

// The text a user chooses a target by: "First name", "Birthday", "Not imported".
QString csvTargetLabel(CsvTarget target);
// Every target, in the order a list of choices shows them.
QList<CsvTarget> csvTargets();

// The column-by-column mapping of a CSV file's header row. Matched automatically to the names the
// common address book exports write; the user may change any column before the import.
class CsvColumnMapping {
public:
    CsvColumnMapping() = default;
    explicit CsvColumnMapping(QStringList header);

    const QStringList &header() const { return m_header; }
    int columnCount() const { return int(m_header.size()); }
    CsvTarget target(int column) const;
    void setTarget(int column, CsvTarget target);
    // Whether any column gives a name: without one no row makes a person.
    bool mapsAName() const;
    // The PairedType column that gives the type of the value in `column`; -1 when there is none.
    // A numbered column takes only the one named like it ("Address 1 - Type" for "Address 1 -
    // City"), never another number's; any other column the nearest to its left, unless
    // `sameNameOnly`.
    int typeColumnOf(int column, bool sameNameOnly = false) const;

    // The target a header name is matched to, without regard to case and spaces; `earlier` are the
    // targets of the columns before it (a second "E-mail" column is another e-mail address).
    static CsvTarget automaticTarget(const QString &name, const QList<CsvTarget> &earlier = {});

private:
    QStringList m_header;
    QList<CsvTarget> m_targets;
};

} // namespace mv::interchange
