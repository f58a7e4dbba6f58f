/*
 * Helpers that both windows over people share: the first-name rule with its two messages, the tip
 * for an empty book, and actions on the current person of a record set. dialerEntries and sendMail
 * read the person's fields only when onPerson finds the record set standing on one. dial and
 * sendMail run their work inside ignoringErrors, so a failure is logged rather than passed to the
 * caller.
 */
#include "addressbook/PersonActions.h"

#include "core/Launchers.h"
#include "core/Log.h"
#include "core/engine/Recordset.h"
#include "ui/DialerWindow.h"
#include "ui/ReportRunner.h"
#include "ui/WindowCatalog.h"

#include <QListWidget>
#include <QPair>
#include <QWidget>

namespace mv {

namespace {

// Whether the record set stands on a person: a stored one, or a new one being added.
bool onPerson(const Recordset *names)
{
    // Add mode counts even when the cursor is at BOF or EOF, so a new person not yet stored still
    // feeds the dialer and mail.
    return names && names->isOpen() && (names->editMode() == EditMode::Add || !(names->bof() || names->eof()));
}

} // namespace

// Trimming makes "   " as blank as "".
bool PersonActions::isBlankName(const QString &firstName) { return firstName.trimmed().isEmpty(); }

QString PersonActions::blankFirstNameOnSave()
{
    return QStringLiteral("First name field cannot be blank; Could not save current record");
}

QString PersonActions::blankFirstNameOnLeave()
{
    return QStringLiteral("First name field cannot be blank; Cannot save current record. Discard all changes?");
}

QString PersonActions::newEntryTip()
{
    return QStringLiteral(
        "To add a new entry; Click the New Entry button on the toolbar or Select New from the Records Menu");
}

QStringList PersonActions::dialerEntries(const Recordset *names)
{
    QStringList entries;
    if (!onPerson(names))
        return entries;
    // The order is fixed as home, mobile, work; a person with only a mobile number "555 1234"
    // gives the single entry "Mobile Phone\t555 1234".
    const QList<QPair<const char *, const char *>> numbers = {
        {"HomePhone", "Home Phone"}, {"MobilePhone", "Mobile Phone"}, {"WorkPhone", "Work Phone"}};
    for (const auto &[field, label] : numbers) {
        const QVariant number = names->value(QLatin1String(field));
        // Null and empty numbers are skipped; unlike isBlankName, no trimming is done here.
        if (!number.isNull() && !number.toString().isEmpty())
            entries << QLatin1String(label) + QLatin1Char('\t') + number.toString();
    }
    return entries;
}

void PersonActions::dial(const Recordset *names)
{
    // A program without a dialer window simply does not dial.
    ignoringErrors(lcAddressBook(), "open the dialer", [names] { Dialer::open(dialerEntries(names)); });
}

void PersonActions::sendMail(const Recordset *names)
{
    ignoringErrors(lcAddressBook(), "send mail", [names] {
        QStringList recipients;
        if (onPerson(names)) {
            const QVariant value = names->value(QStringLiteral("EMailAddress"));
            // A null address leaves the list empty, and the mail still starts, with no recipient.
            if (!value.isNull())
                recipients << value.toString();
        }
        Launchers::sendMailTo(recipients);
    });
}

void PersonActions::printAddressBook(bool preview)
{
    // Report 1 is the address book; preview sends it to the screen instead of the printer.
    ReportRunner::run(1, preview ? ReportRunner::Output::Preview : ReportRunner::Output::Printer);
}

} // namespace mv
