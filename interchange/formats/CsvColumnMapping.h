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
    OtherEmail,  // a second e-mail address, kept, labelled, in the notes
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

private:
    QStringList m_header;
    QList<CsvTarget> m_targets;
};

} // namespace mv::interchange
