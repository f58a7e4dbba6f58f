#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace mv {

// The user's settings: the fields of the one row of TblPersonalInfo, edited in the options
// window. Nothing is cached: every getter reads the settings set's current row when it is
// asked, so a change saved by the options window counts at the next read. Without a settings
// row a getter raises the engine's 3021 (no current record), except the yes/no settings that
// take an answer for that case (`whenUnreadable`, below). Every setter writes at once; to
// write several fields in one edit of the row, collect them in a `Changes`.
class Settings {
public:
    // How e-mail is sent: through the web browser's mail client ("WebDial") or through the
    // MAPI mail program ("MAPI").
    enum class MailVia { WebDial, Mapi };

    // Several fields written in one edit of the settings row, in the order they were set.
    class Changes {
    public:
        Changes &setIdNo(int idNo);
        Changes &setVerNo(const QString &version);
        Changes &setReminderDays1(int days);
        Changes &setReminderDays2(int days);
        Changes &setAddressBookSortLastName(bool on);
        Changes &setToDoListFormView(bool on);
        Changes &setShowReminders(bool on);
        Changes &setShowToolTips(bool on);
        Changes &setPlaySounds(bool on);
        Changes &setUseComPort(int port);
        Changes &setSendMailVia(MailVia via);
        Changes &setUseWin95Dialer(bool on);
        Changes &setPreLoadForms(bool on);
        Changes &setShowTipWizard(bool on);
        Changes &setFirstName(const QString &text);
        Changes &setLastName(const QString &text);
        Changes &setAddress1(const QString &text);
        Changes &setAddress2(const QString &text);
        Changes &setCity(const QString &text);
        Changes &setStateRegion(const QString &text);
        Changes &setPostalCode(const QString &text);
        Changes &setCountry(const QString &text);

        bool isEmpty() const { return m_values.isEmpty(); }

    private:
        friend class Settings;
        Changes &set(const QString &field, const QVariant &value);
        QList<QPair<QString, QVariant>> m_values;
    };

    // Moves to the first row, edits, assigns the changes in order and saves the row. When any
    // step fails the edit is dropped before the engine's error is raised, so that the row
    // reads as stored and not as the write that never happened.
    static void write(const Changes &changes);

    // Record number and the version of the program that created the row.
    static int idNo();
    static void setIdNo(int idNo);
    static QString verNo();
    static void setVerNo(const QString &version);

    // Look-ahead days of the reminders: occasions (1), appointments and to-do entries (2). An
    // empty field, or one holding text that is no whole number, counts as 5, the default.
    static int reminderDays1();
    static void setReminderDays1(int days);
    static int reminderDays2();
    static void setReminderDays2(int days);

    // Yes/no settings count as True only when the field holds True. Those that a window reads
    // to decide what to do take the answer for a settings row that cannot be read, together
    // with the reason, which goes to the log; the defaults are what the program has always
    // done then: no sounds, no reminders, no preloading, no tip, but tool tips shown.
    static bool addressBookSortLastName();
    static void setAddressBookSortLastName(bool on);
    static bool toDoListFormView();
    static void setToDoListFormView(bool on);
    static bool showReminders(bool whenUnreadable = false);
    static void setShowReminders(bool on);
    static bool showToolTips(bool whenUnreadable = true);
    static void setShowToolTips(bool on);
    static bool playSounds(bool whenUnreadable = false);
    static void setPlaySounds(bool on);
    static bool useWin95Dialer();
    static void setUseWin95Dialer(bool on);
    static bool preLoadForms(bool whenUnreadable = false);
    static void setPreLoadForms(bool on);
    static bool showTipWizard(bool whenUnreadable = false);
    static void setShowTipWizard(bool on);

    // Serial port of the modem, 1 to 4; an empty field or 0 counts as COM1.
    static int useComPort();
    static void setUseComPort(int port);
    // Mail goes through the web browser only when the field says exactly "WebDial".
    static MailVia sendMailVia();
    static void setSendMailVia(MailVia via);

    // The user's own name and address; an empty field reads as an empty text.
    static QString firstName();
    static void setFirstName(const QString &text);
    static QString lastName();
    static void setLastName(const QString &text);
    static QString address1();
    static void setAddress1(const QString &text);
    static QString address2();
    static void setAddress2(const QString &text);
    static QString city();
    static void setCity(const QString &text);
    static QString stateRegion();
    static void setStateRegion(const QString &text);
    static QString postalCode();
    static void setPostalCode(const QString &text);
    static QString country();
    static void setCountry(const QString &text);

    // Replaces the rows of TblPersonalInfo by one row of defaults; reports its own failure.
    static bool createDefaults();
    // The program's version as major.minor.revision.
    static QString programVersion();

private:
    static QVariant read(const QString &field);
    static bool yesNo(const QString &field, bool whenUnreadable);
    static void writeValues(const QList<QPair<QString, QVariant>> &values);
};

} // namespace mv
