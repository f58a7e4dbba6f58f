#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace mv {

class Recordset;

// What the two windows over the people of the address book (the name editor and the address
// book's tree view) do alike with the person shown and with the book.
namespace PersonActions {

// The first-name rule: a person needs a first name, and blanks alone are none (the data base
// would keep nothing of them). The refusal of Save, and the question before leaving a person.
bool isBlankName(const QString &firstName);
QString blankFirstNameOnSave();
QString blankFirstNameOnLeave();

// The tip for an empty address book.
QString newEntryTip();

// The dialer's entries for the current person of `names` (also a new one being added): a
// label, a tab and the number, for each of the home, mobile and work numbers the person has.
QStringList dialerEntries(const Recordset *names);
// Shows the dialer with the current person's numbers in its list. Failures are logged.
void dial(const Recordset *names);
// Starts a mail message to the current person's e-mail address; an empty address when the
// person has none. Failures are logged.
void sendMail(const Recordset *names);
// Prints, or shows on screen, the printouts' address book (option 1).
void printAddressBook(bool preview);

} // namespace PersonActions

} // namespace mv
