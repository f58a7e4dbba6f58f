/*
 * Reads and writes the program's settings, the fields of the first row of TblPersonalInfo, which
 * the connection holds open as its settings record set. Each read goes straight to that record
 * set. Writes gather field and value pairs in a Changes object and store them in one edit and
 * update of the first row, so a change of several fields is made together or not at all. Getters
 * that take whenUnreadable log engine errors and return that value; the others let the error reach
 * the caller. createDefaults() replaces the whole table with one row of defaults.
 */
#include "core/Settings.h"

#include "core/Connection.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"

namespace mv {

namespace {

// The title of the error box that createDefaults() shows.
const QString kTitle = QStringLiteral("Memvora");

// The fields of TblPersonalInfo.
namespace Field {
const QString IDNo = QStringLiteral("IDNo");
const QString VerNo = QStringLiteral("VerNo");
const QString ReminderDays1 = QStringLiteral("ReminderDays1");
const QString ReminderDays2 = QStringLiteral("ReminderDays2");
const QString AddressBookSortLastName = QStringLiteral("AddressBookSortLastName");
const QString ToDoListFormView = QStringLiteral("ToDoListFormView");
const QString ShowReminders = QStringLiteral("ShowReminders");
const QString ShowToolTips = QStringLiteral("ShowToolTips");
const QString PlaySounds = QStringLiteral("PlaySounds");
const QString UseComPort = QStringLiteral("UseComPort");
const QString SendMailVia = QStringLiteral("SendMailVia");
const QString UseWin95Dialer = QStringLiteral("UseWin95Dialer");
const QString PreLoadForms = QStringLiteral("PreLoadForms");
const QString ShowTipWizard = QStringLiteral("ShowTipWizard");
const QString FirstName = QStringLiteral("FirstName");
const QString LastName = QStringLiteral("LastName");
const QString Address1 = QStringLiteral("Address1");
const QString Address2 = QStringLiteral("Address2");
const QString City = QStringLiteral("City");
const QString StateRegion = QStringLiteral("State_Region");
const QString PostalCode = QStringLiteral("PostalCode");
const QString Country = QStringLiteral("Country");
} // namespace Field

// SendMailVia is stored as one of these two texts.
const QString kWebDial = QStringLiteral("WebDial");
const QString kMapi = QStringLiteral("MAPI");
constexpr int kDefaultReminderDays = 5;
// The port that a missing or zero UseComPort stands for, and the one a new row gets.
constexpr int kFirstComPort = 1;

// Every read and write goes through this; with no settings record set at the connection it raises
// the engine's no-current-record error.
Recordset &settingsSet()
{
    Recordset *rs = Connection::instance().settings();
    if (!rs)
        throw EngineError::standard(Err::NoCurrentRecord);
    return *rs;
}

// A row left in edit answers every later read with the value that was never stored.
void dropPendingEdit(Recordset &rs)
{
    // Only an open set in add or edit mode is cancelled, so this can run whichever step failed.
    if (rs.isOpen() && rs.editMode() != EditMode::None)
        rs.cancelUpdate();
}

// An empty field, and one holding text that is no whole number (written by another program),
// counts as the default rather than as 0 days.
int daysOf(const QVariant &stored)
{
    // Example: " 7 " gives 7, and an empty field or "abc" gives 5; a whole number is taken as it
    // is, 0 and negatives included.
    bool whole = false;
    const int days = stored.toString().trimmed().toInt(&whole);
    return whole ? days : kDefaultReminderDays;
}

// Any value other than WebDial is written as MAPI.
QString textOf(Settings::MailVia via) { return via == Settings::MailVia::WebDial ? kWebDial : kMapi; }

} // namespace

// ---- by field -------------------------------------------------------------------------

QVariant Settings::read(const QString &field) { return settingsSet().value(field); }

bool Settings::yesNo(const QString &field, bool whenUnreadable)
{
    try {
        // Only the engine's errors become the fallback, and each is logged with the field's name.
        return read(field).toBool();
    } catch (const EngineError &error) {
        logIgnored(lcCore(), qPrintable(QStringLiteral("Reading the setting ") + field), error);
        return whenUnreadable;
    }
}

void Settings::write(const Changes &changes) { writeValues(changes.m_values); }

void Settings::writeValues(const QList<QPair<QString, QVariant>> &values)
{
    // Raises before any edit begins when there is no settings set.
    Recordset &rs = settingsSet();
    // The edit is made on the first row, whichever row the set was left on.
    rs.moveFirst();
    rs.edit();
    try {
        // All pairs go into one edit in the order they were added; a field named twice is set
        // twice, the later value last.
        for (const auto &[field, value] : values)
            rs.setValue(field, value);
        rs.update();
    } catch (...) {
        // Any exception, not only the engine's, cancels the edit before it reaches the caller.
        dropPendingEdit(rs);
        throw;
    }
}

// ---- the changes of one write ---------------------------------------------------------

Settings::Changes &Settings::Changes::set(const QString &field, const QVariant &value)
{
    // Nothing is written here; the pairs wait for Settings::write(). Returning *this lets calls
    // chain, as in Changes().setCity(a).setCountry(b).
    m_values.append({field, value});
    return *this;
}

Settings::Changes &Settings::Changes::setIdNo(int idNo) { return set(Field::IDNo, idNo); }
Settings::Changes &Settings::Changes::setVerNo(const QString &version) { return set(Field::VerNo, version); }
Settings::Changes &Settings::Changes::setReminderDays1(int days) { return set(Field::ReminderDays1, days); }
Settings::Changes &Settings::Changes::setReminderDays2(int days) { return set(Field::ReminderDays2, days); }
Settings::Changes &Settings::Changes::setAddressBookSortLastName(bool on)
{
    return set(Field::AddressBookSortLastName, on);
}
Settings::Changes &Settings::Changes::setToDoListFormView(bool on) { return set(Field::ToDoListFormView, on); }
Settings::Changes &Settings::Changes::setShowReminders(bool on) { return set(Field::ShowReminders, on); }
Settings::Changes &Settings::Changes::setShowToolTips(bool on) { return set(Field::ShowToolTips, on); }
Settings::Changes &Settings::Changes::setPlaySounds(bool on) { return set(Field::PlaySounds, on); }
Settings::Changes &Settings::Changes::setUseComPort(int port) { return set(Field::UseComPort, port); }
// Stored as text through textOf, in the form sendMailVia() reads back.
Settings::Changes &Settings::Changes::setSendMailVia(MailVia via) { return set(Field::SendMailVia, textOf(via)); }
Settings::Changes &Settings::Changes::setUseWin95Dialer(bool on) { return set(Field::UseWin95Dialer, on); }
Settings::Changes &Settings::Changes::setPreLoadForms(bool on) { return set(Field::PreLoadForms, on); }
Settings::Changes &Settings::Changes::setShowTipWizard(bool on) { return set(Field::ShowTipWizard, on); }
Settings::Changes &Settings::Changes::setFirstName(const QString &text) { return set(Field::FirstName, text); }
Settings::Changes &Settings::Changes::setLastName(const QString &text) { return set(Field::LastName, text); }
Settings::Changes &Settings::Changes::setAddress1(const QString &text) { return set(Field::Address1, text); }
Settings::Changes &Settings::Changes::setAddress2(const QString &text) { return set(Field::Address2, text); }
Settings::Changes &Settings::Changes::setCity(const QString &text) { return set(Field::City, text); }
Settings::Changes &Settings::Changes::setStateRegion(const QString &text) { return set(Field::StateRegion, text); }
Settings::Changes &Settings::Changes::setPostalCode(const QString &text) { return set(Field::PostalCode, text); }
Settings::Changes &Settings::Changes::setCountry(const QString &text) { return set(Field::Country, text); }

// ---- one setting each -----------------------------------------------------------------

int Settings::idNo() { return read(Field::IDNo).toInt(); }
// Each single setter is a write of its own: one edit and update of the row.
void Settings::setIdNo(int idNo) { write(Changes().setIdNo(idNo)); }
QString Settings::verNo() { return read(Field::VerNo).toString(); }
void Settings::setVerNo(const QString &version) { write(Changes().setVerNo(version)); }

// Both day counts pass through daysOf, so an empty field reads as 5, not 0.
int Settings::reminderDays1() { return daysOf(read(Field::ReminderDays1)); }
void Settings::setReminderDays1(int days) { write(Changes().setReminderDays1(days)); }
int Settings::reminderDays2() { return daysOf(read(Field::ReminderDays2)); }
void Settings::setReminderDays2(int days) { write(Changes().setReminderDays2(days)); }

// Getters without whenUnreadable let the engine's error reach the caller.
bool Settings::addressBookSortLastName() { return read(Field::AddressBookSortLastName).toBool(); }
void Settings::setAddressBookSortLastName(bool on) { write(Changes().setAddressBookSortLastName(on)); }
bool Settings::toDoListFormView() { return read(Field::ToDoListFormView).toBool(); }
void Settings::setToDoListFormView(bool on) { write(Changes().setToDoListFormView(on)); }
// Getters with whenUnreadable go through yesNo and return that value when the field cannot be
// read.
bool Settings::showReminders(bool whenUnreadable) { return yesNo(Field::ShowReminders, whenUnreadable); }
void Settings::setShowReminders(bool on) { write(Changes().setShowReminders(on)); }
bool Settings::showToolTips(bool whenUnreadable) { return yesNo(Field::ShowToolTips, whenUnreadable); }
void Settings::setShowToolTips(bool on) { write(Changes().setShowToolTips(on)); }
bool Settings::playSounds(bool whenUnreadable) { return yesNo(Field::PlaySounds, whenUnreadable); }
void Settings::setPlaySounds(bool on) { write(Changes().setPlaySounds(on)); }
bool Settings::useWin95Dialer() { return read(Field::UseWin95Dialer).toBool(); }
void Settings::setUseWin95Dialer(bool on) { write(Changes().setUseWin95Dialer(on)); }
bool Settings::preLoadForms(bool whenUnreadable) { return yesNo(Field::PreLoadForms, whenUnreadable); }
void Settings::setPreLoadForms(bool on) { write(Changes().setPreLoadForms(on)); }
bool Settings::showTipWizard(bool whenUnreadable) { return yesNo(Field::ShowTipWizard, whenUnreadable); }
void Settings::setShowTipWizard(bool on) { write(Changes().setShowTipWizard(on)); }

int Settings::useComPort()
{
    const int port = read(Field::UseComPort).toInt(); // an empty field reads as 0
    // Example: 0 or an empty field gives 1; 3 stays 3.
    return port == 0 ? kFirstComPort : port;
}
void Settings::setUseComPort(int port) { write(Changes().setUseComPort(port)); }

Settings::MailVia Settings::sendMailVia()
{
    // Anything but the exact text WebDial, an empty field included, reads as MAPI.
    return read(Field::SendMailVia).toString() == kWebDial ? MailVia::WebDial : MailVia::Mapi;
}
void Settings::setSendMailVia(MailVia via) { write(Changes().setSendMailVia(via)); }

QString Settings::firstName() { return read(Field::FirstName).toString(); }
void Settings::setFirstName(const QString &text) { write(Changes().setFirstName(text)); }
QString Settings::lastName() { return read(Field::LastName).toString(); }
void Settings::setLastName(const QString &text) { write(Changes().setLastName(text)); }
QString Settings::address1() { return read(Field::Address1).toString(); }
void Settings::setAddress1(const QString &text) { write(Changes().setAddress1(text)); }
QString Settings::address2() { return read(Field::Address2).toString(); }
void Settings::setAddress2(const QString &text) { write(Changes().setAddress2(text)); }
QString Settings::city() { return read(Field::City).toString(); }
void Settings::setCity(const QString &text) { write(Changes().setCity(text)); }
QString Settings::stateRegion() { return read(Field::StateRegion).toString(); }
void Settings::setStateRegion(const QString &text) { write(Changes().setStateRegion(text)); }
QString Settings::postalCode() { return read(Field::PostalCode).toString(); }
void Settings::setPostalCode(const QString &text) { write(Changes().setPostalCode(text)); }
QString Settings::country() { return read(Field::Country).toString(); }
void Settings::setCountry(const QString &text) { write(Changes().setCountry(text)); }

// ---- the row itself -------------------------------------------------------------------

QString Settings::programVersion()
{
    // Built from the build's version macros, e.g. "2.1.0" for major 2, minor 1, patch 0.
    return QStringLiteral("%1.%2.%3").arg(MV_VERSION_MAJOR).arg(MV_VERSION_MINOR).arg(MV_VERSION_PATCH);
}

bool Settings::createDefaults()
{
    try {
        Connection &c = Connection::instance();
        // Every existing row is deleted first, so the table ends with exactly one row; FailOnError
        // makes a failed delete raise into the outer catch.
        c.database()->execute(QStringLiteral("DELETE * FROM TblPersonalInfo"), FailOnError);
        Recordset &rs = settingsSet();
        // Added through the settings record set itself, the one that writeValues and the getters
        // use.
        rs.addNew();
        try {
            // IDNo 1 and the running program's version mark the row; the 5 days match daysOf's
            // fallback, and port 1 matches useComPort's.
            rs.setValue(Field::IDNo, 1);
            rs.setValue(Field::VerNo, programVersion());
            rs.setValue(Field::ReminderDays1, kDefaultReminderDays);
            rs.setValue(Field::ReminderDays2, kDefaultReminderDays);
            rs.setValue(Field::AddressBookSortLastName, false);
            rs.setValue(Field::ToDoListFormView, true);
            rs.setValue(Field::ShowReminders, true);
            rs.setValue(Field::ShowToolTips, true);
            rs.setValue(Field::PlaySounds, true);
            rs.setValue(Field::UseComPort, kFirstComPort);
            rs.setValue(Field::SendMailVia, kWebDial);
            rs.setValue(Field::UseWin95Dialer, true);
            rs.setValue(Field::PreLoadForms, false);
            rs.setValue(Field::ShowTipWizard, true);
            rs.update();
        } catch (...) {
            dropPendingEdit(rs);
            throw;
        }
        // Requery and moveFirst leave the set on the new row, the one the getters read and
        // writeValues edits.
        rs.requery();
        rs.moveFirst();
        return true;
    } catch (const EngineError &error) {
        // The engine's description is shown in a critical box titled Memvora, and the caller gets
        // false.
        Messages::show(error.description(), Msg::OkOnly | Msg::Critical, kTitle);
        return false;
    }
}

} // namespace mv
