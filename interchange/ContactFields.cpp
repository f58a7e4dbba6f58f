/*
 * Maps each text field of a person between its ContactRecord member, its TblNameAddress column and
 * its caption. It also derives the forms people are compared and shown by: a folded name key, a
 * display name and phone digits. The table is built once on first use. The readers and the import
 * planner index fields by their position in it.
 */
#include "interchange/ContactFields.h"

#include "core/engine/TextFolding.h"

namespace mv::interchange {

const QList<ContactField> &contactFields()
{
    // A function-local static, built once and then shared. The import planner keeps one bit per
    // index in a quint32, so the list must stay within 32 entries; it has 25.
    static const QList<ContactField> fields {
        {&ContactRecord::prefix, "Prefix", "title"},
        {&ContactRecord::firstName, "FirstName", "first name"},
        {&ContactRecord::middleInitial, "MiddleInitial", "middle initial"},
        {&ContactRecord::lastName, "LastName", "last name"},
        {&ContactRecord::nickName, "NickName", "nick name"},
        {&ContactRecord::spouseName, "SpouseName", "spouse name"},
        {&ContactRecord::childrenNames, "ChildrenNames", "children names"},
        {&ContactRecord::relationship, "RelationShip", "relationship"},
        {&ContactRecord::emailAddress, "EmailAddress", "e-mail address"},
        {&ContactRecord::address1, "Address1", "address"},
        {&ContactRecord::address2, "Address2", "second address line"},
        {&ContactRecord::city, "City", "city"},
        {&ContactRecord::stateRegion, "State_Region", "state or region"},
        {&ContactRecord::postalCode, "PostalCode", "postal code"},
        {&ContactRecord::country, "Country", "country"},
        {&ContactRecord::homePhone, "HomePhone", "home phone"},
        {&ContactRecord::faxNumberHome, "FaxNumberHome", "home fax"},
        {&ContactRecord::mobilePhone, "MobilePhone", "mobile phone"},
        {&ContactRecord::workPhone, "WorkPhone", "work phone"},
        {&ContactRecord::faxNumberWork, "FaxNumberWork", "work fax"},
        {&ContactRecord::carPhone, "CarPhone", "car phone"},
        {&ContactRecord::companyName, "CompanyName", "company name"},
        {&ContactRecord::title, "Title", "job title"},
        {&ContactRecord::hobbiesDetails, "HobbiesDetails", "hobbies and interests"},
        {&ContactRecord::notes, "Notes", "notes"},
    };
    return fields;
}

QString nameKey(const ContactRecord &record)
{
    // Simplifying first makes "Ann  Smith" match "Ann Smith". The separator keeps first "Ann Mary"
    // with last "Smith" apart from first "Ann" with last "Mary Smith".
    return TextFolding::fold(record.firstName.simplified()) + QChar(0x1f)
        + TextFolding::fold(record.lastName.simplified());
}

QString displayName(const ContactRecord &record)
{
    // With no first name, the outer trim drops the joining space: "" and " Smith" give "Smith".
    const QString name = (record.firstName.trimmed() + QLatin1Char(' ') + record.lastName.trimmed()).trimmed();
    return name.isEmpty() ? record.companyName.trimmed() : name;
}

QString phoneDigits(const QString &number)
{
    QString digits;
    digits.reserve(number.size());
    // Any decimal digit is written as its ASCII form, so "+1 (555) 010" gives "1555010".
    for (QChar c : number)
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
    return digits;
}

} // namespace mv::interchange
