#pragma once

#include "interchange/formats/ContactRecord.h"

#include <QList>
#include <QString>

namespace mv::interchange {

// The person's text fields as the address book stores them: where each lives in a
// ContactRecord, its column of TblNameAddress, and the words a summary names it by.
struct ContactField {
    QString ContactRecord::*member;
    const char *column; // "FirstName"
    const char *caption; // "first name"
};

// Every text column of TblNameAddress, in the order of the table.
const QList<ContactField> &contactFields();

// Same first and last name, read as a person reads them: case and accents ignored.
QString nameKey(const ContactRecord &record);
// "Ann Smith", the company when there is no name.
QString displayName(const ContactRecord &record);
// The digits of a phone number, which is how two numbers written differently compare.
QString phoneDigits(const QString &number);
// Whether a text holds anything but blanks.
inline bool hasText(const QString &text)
{
    for (QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

} // namespace mv::interchange
