// The options window on a real settings row: every tab written and read back from the data
// base, Apply, OK, Cancel and the close box with the changed and restart flags, the reminder
// days corrected, a missing settings row, the modem search against fake modems on
// pseudo-terminals, and the Reminder program's entry in the autostart folder.

#include "core/HelpTopics.h"
#include "core/ResidentSettings.h"
#include "core/WaitCursor.h"
#include "core/modem/SerialPorts.h"
#include "options/FrmOptions.h"
#include "options/ReminderAutostart.h"
#include "tests/support/FakeModem.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/UserHands.h"
#include "ui/Help.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <memory>

using namespace mv;
using namespace std::chrono_literals;

namespace {

// Shown once after a save that changed a setting needing a restart, with an information icon and
// one beep; the tests compare it whole.
const QString kRestartNotice =
    QStringLiteral("Please note - These options will not take effect until you Re-start Memvora");
// The first message of every auto-detect run, shown before any port is tried.
const QString kDetectIntro =
    QStringLiteral("This process will now attempt to detect your modem. This could take anywhere from 5 to 20 "
                   "seconds. Make sure that your modem is switched on; and that no other applications are currently "
                   "accessing the modem.");
// The last message of a search in which no port answered.
const QString kNoModem = QStringLiteral("No Hayes-compatible modem was detected");

// Every field the window edits, as a query of the settings row.
const QString kRow = QStringLiteral(
    "SELECT FirstName, LastName, Address1, Address2, City, State_Region, PostalCode, Country, ReminderDays1, "
    "ReminderDays2, ShowReminders, AddressBookSortLastName, ToDoListFormView, UseWin95Dialer, UseComPort, "
    "SendMailVia, ShowToolTips, PlaySounds, PreLoadForms FROM TblPersonalInfo");

} // namespace

// Tests FrmOptions against the settings row of a prepared data base, using the fixture's sql,
// table and m_dir to write, read and place files. table joins a row's columns with '|' and gives
// booleans as "true" and "false", as the expected strings below show.
class TestOptions : public ProgramFixture {
    Q_OBJECT

    std::unique_ptr<FrmOptions> m_w;
    // A temporary folder set as XDG_CONFIG_HOME in init, so the autostart entry the window writes
    // lands there and is removed with it.
    std::unique_ptr<QTemporaryDir> m_config;
    // Owns the fake modems, which are dropped in cleanup only after every MV_TEST_COM variable
    // pointing at them is unset.
    std::vector<std::unique_ptr<FakeModem>> m_modems;

    // Looks up a child widget by object name. A missing name is reported by a warning before the
    // caller uses the null pointer, so the failure says which name was wrong.
    template<class W = QWidget> W *child(const QString &name) const
    {
        W *w = m_w->findChild<W *>(name);
        if (!w)
            qWarning("no child %s", qPrintable(name));
        return w;
    }
    // txtFields_0 to txtFields_7 hold the personal information, and txtFields_8 and txtFields_9
    // hold the two reminder day counts.
    QLineEdit *text(int index) const { return child<QLineEdit>(QStringLiteral("txtFields_%1").arg(index)); }
    QPushButton *button(const char *name) const { return child<QPushButton>(QLatin1String(name)); }
    QAbstractButton *control(const QString &name) const { return child<QAbstractButton>(name); }

    // Makes a fresh window on each call, which must not carry the load-failed property. It is
    // shown and waited for until exposed, so clicks, focus and keys reach it.
    void openOptions()
    {
        m_w = std::make_unique<FrmOptions>();
        QVERIFY(!m_w->property(WindowCatalog::kLoadFailedProperty).toBool());
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    }

    // Reads one column of the settings row, in table's text form.
    QString field(const QString &name) const
    {
        return table(QStringLiteral("SELECT %1 FROM TblPersonalInfo").arg(name));
    }

    // The state after loading or after a successful save: nothing changed, no restart owed, and
    // Apply disabled.
    void verifyClean() const
    {
        QVERIFY(!m_w->isChanged());
        QVERIFY(!m_w->needsRestart());
        QVERIFY(!button("cmdApply")->isEnabled());
    }

    // COMn on a fake modem of its own; `reply` Nothing is a modem that is switched off.
    FakeModem *modemOn(int port, FakeModem::Reply reply)
    {
        m_modems.push_back(std::make_unique<FakeModem>());
        FakeModem *modem = m_modems.back().get();
        // Only a silent modem needs its dial reply changed. The environment variable MV_TEST_COMn
        // then points port n at the fake's device.
        if (reply == FakeModem::Reply::Nothing)
            modem->setDialReply(FakeModem::Reply::Nothing);
        qputenv(qPrintable(QStringLiteral("MV_TEST_COM%1").arg(port)), modem->devicePath().toLocal8Bit());
        return modem;
    }

    // Points port n at any path, such as a missing file or a plain file, to try ports that cannot
    // be opened.
    static void portOn(int port, const QString &device)
    {
        qputenv(qPrintable(QStringLiteral("MV_TEST_COM%1").arg(port)), device.toLocal8Bit());
    }

    // The error text QSerialPort itself gives for the device, so the expected messages follow the
    // platform's own wording rather than a fixed string.
    static QString openFailure(const QString &device)
    {
        QSerialPort port(device);
        port.open(QIODevice::ReadWrite);
        return port.errorString();
    }

private Q_SLOTS:
    // prepareProgram sets up the data base and program state with the clock on a fixed day. The
    // config home is redirected, and FrmOptions is registered so WindowCatalog::load can make it.
    void init()
    {
        prepareProgram(QDate(2026, 12, 11));
        m_config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        WindowCatalog::registerWindow(QStringLiteral("FrmOptions"), [] { return new FrmOptions; });
    }

    // The window goes first, then every port variable from kFirst to kLast is unset. After that,
    // the fake modems and the config folder are released and the program is closed.
    void cleanup()
    {
        m_w.reset();
        for (int port = SerialPorts::kFirst; port <= SerialPorts::kLast; ++port)
            qunsetenv(qPrintable(QStringLiteral("MV_TEST_COM%1").arg(port)));
        m_modems.clear();
        qunsetenv("XDG_CONFIG_HOME");
        m_config.reset();
        closeProgram();
    }

    // ---- load ---------------------------------------------------------------------------

    void opensOnTheSettingsRow()
    {
        // Every field gets a value other than its default, including a quote doubled for SQL, so
        // each control's load can be seen.
        sql(QStringLiteral("UPDATE TblPersonalInfo SET FirstName = 'Ann', LastName = 'O''Brien', Address1 = '1 Main "
                           "St', Address2 = 'Flat 2', City = 'Dublin', State_Region = 'Leinster', PostalCode = 'D02', "
                           "Country = 'Ireland', ReminderDays1 = 14, ReminderDays2 = 0, ShowReminders = 0, "
                           "AddressBookSortLastName = 1, ToDoListFormView = 0, UseWin95Dialer = 0, UseComPort = 3, "
                           "SendMailVia = 'MAPI', ShowToolTips = 0, PlaySounds = 0, PreLoadForms = 1"));
        openOptions();
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Options"));
        QCOMPARE(Help::topic(m_w.get()), HelpTopic::Options);
        auto *tabs = child<QTabWidget>(QStringLiteral("TabOptions"));
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        QCOMPARE(captions,
                 (QStringList {"Personal Information", "Reminders", "View", "Phone Dialer", "E-mail", "General",
                               "Synchronize"}));
        // The ten text boxes in order; each must also carry a non-empty "tag" property.
        const QStringList texts = {"Ann",      "O'Brien", "1 Main St", "Flat 2", "Dublin",
                                   "Leinster", "D02",     "Ireland",   "14",     "0"};
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(text(i)->text(), texts.at(i));
            QCOMPARE(text(i)->property("tag").toString().isEmpty(), false);
        }
        const QStringList ticked = {"chkShowReminders", "OptLastName",    "OptFormView",     "chkUseWin95Dialer",
                                    "optComPort_3",     "optMAPI",        "chkShowToolTips", "chkPlaySounds",
                                    "chkPreLoadForms",  "OptTabularView", "OptFirstName",    "optWebDial"};
        const QList<bool> expected = {false, true, false, false, true, true, false, false, true, true, false, false};
        for (int i = 0; i < ticked.size(); ++i)
            QVERIFY2(control(ticked.at(i))->isChecked() == expected.at(i), qPrintable(ticked.at(i)));
        // UseComPort = 3 shows as both the ticked button and selectedPort.
        QCOMPARE(m_w->selectedPort(), 3);
        QCOMPARE(button("cmdOK")->text(), QStringLiteral("OK"));
        QCOMPARE(button("cmdCancel")->text(), QStringLiteral("Cancel"));
        QCOMPARE(button("cmdApply")->text(), QStringLiteral("&Apply"));
        QCOMPARE(button("cmdHelp")->text(), QStringLiteral("Help"));
        QCOMPARE(button("cmdAutoDetect")->text(), QStringLiteral("Auto detect..."));
        // Loading raised every change event, and ended with the flags clear.
        verifyClean();
        QVERIFY(Messages::log().isEmpty());
    }

    // The prepared row has an empty FirstName, so OK stores the typed name and Cancel leaves it
    // empty.
    void shownModallyAsTheMainMenuDoes_data()
    {
        QTest::addColumn<QString>("leaveBy");
        QTest::addColumn<QString>("stored");
        QTest::newRow("OK") << "cmdOK"
                            << "Ann";
        QTest::newRow("Cancel") << "cmdCancel"
                                << "";
    }

    void shownModallyAsTheMainMenuDoes()
    {
        QFETCH(QString, leaveBy);
        QFETCH(QString, stored);
        // Loaded the way the main menu loads it. whenModalOpens runs the callback inside exec,
        // where the name is typed and the button clicked.
        auto *dialog = qobject_cast<QDialog *>(WindowCatalog::load(QStringLiteral("FrmOptions")));
        QVERIFY(dialog);
        bool answered = false;
        UserHands::whenModalOpens([&](QWidget *w) {
            QCOMPARE(w, dialog);
            UserHands::typeInto(w->findChild<QLineEdit *>(QStringLiteral("txtFields_0")), QStringLiteral("Ann"));
            w->findChild<QPushButton *>(leaveBy)->click();
            answered = true;
        });
        dialog->exec();
        QVERIFY(answered);
        QVERIFY(!dialog->isVisible());
        // unload must succeed for the loaded dialog before the stored FirstName is checked.
        QVERIFY(WindowCatalog::unload(dialog));
        QCOMPARE(field(QStringLiteral("FirstName")), stored);
    }

    void textBoxesTakeTheirFieldsLength()
    {
        openOptions();
        // Maximum lengths of txtFields_0 to txtFields_7. Fifty characters set into each box are
        // cut to its limit, for example 35 for the first name and 20 for the postal code.
        const QList<int> limits = {35, 35, 30, 30, 35, 35, 20, 35};
        for (int i = 0; i < limits.size(); ++i) {
            text(i)->setText(QString(50, QLatin1Char('x')));
            QCOMPARE(text(i)->text().size(), limits.at(i));
        }
    }

    // A stored value longer than the box's limit (40 against 35) is shown and saved back whole
    // when another field is changed and applied.
    void aLongerStoredTextIsKeptWhole()
    {
        const QString longName(40, QLatin1Char('n'));
        sql(QStringLiteral("UPDATE TblPersonalInfo SET FirstName = '%1'").arg(longName));
        openOptions();
        QCOMPARE(text(0)->text(), longName);
        text(1)->setText(QStringLiteral("Smith"));
        button("cmdApply")->click();
        QCOMPARE(field(QStringLiteral("FirstName")), longName);
    }

    void aTextBoxSelectsItsTextOnFocus()
    {
        openOptions();
        text(0)->setText(QStringLiteral("Ann"));
        // The window must be active for the box to take focus. QTRY waits because the selection
        // may follow the focus event later.
        QApplication::setActiveWindow(m_w.get());
        text(0)->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(text(0)->selectedText(), QStringLiteral("Ann"));
    }

    // ---- every tab, written by Apply ------------------------------------------------------

    void applyWritesEachSetting_data()
    {
        QTest::addColumn<QString>("name"); // a text box is typed into, anything else clicked
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("stored");
        // Whether the change needs a restart, which decides whether the restart notice is shown on
        // Apply.
        QTest::addColumn<bool>("restart");
        // clang-format off
        QTest::newRow("first name")       << "txtFields_0" << "Ann"       << "FirstName"    << "Ann"       << false;
        QTest::newRow("last name")        << "txtFields_1" << "O'Brien"   << "LastName"     << "O'Brien"   << false;
        QTest::newRow("address")          << "txtFields_2" << "1 Main St" << "Address1"     << "1 Main St" << false;
        QTest::newRow("address 2")        << "txtFields_3" << "Flat 2"    << "Address2"     << "Flat 2"    << false;
        QTest::newRow("city")             << "txtFields_4" << "Dublin"    << "City"         << "Dublin"    << false;
        QTest::newRow("state")            << "txtFields_5" << "Leinster"  << "State_Region" << "Leinster"  << false;
        QTest::newRow("zip")              << "txtFields_6" << "D02 X285"  << "PostalCode"   << "D02 X285"  << false;
        QTest::newRow("country")          << "txtFields_7" << "Ireland"   << "Country"      << "Ireland"   << false;
        QTest::newRow("occasion days")    << "txtFields_8" << "30"        << "ReminderDays1" << "30"       << false;
        QTest::newRow("appointment days") << "txtFields_9" << "180"       << "ReminderDays2" << "180"      << false;
        QTest::newRow("reminders at start-up") << "chkShowReminders"  << "" << "ShowReminders"  << "false" << true;
        QTest::newRow("sort by last name") << "OptLastName"    << "" << "AddressBookSortLastName" << "true"  << true;
        QTest::newRow("tabular view")      << "OptTabularView" << "" << "ToDoListFormView"        << "false" << false;
        QTest::newRow("dial by modem")     << "chkUseWin95Dialer" << "" << "UseWin95Dialer" << "false" << false;
        QTest::newRow("COM4")              << "optComPort_4"    << "" << "UseComPort"      << "4"     << false;
        QTest::newRow("mail program")      << "optMAPI"         << "" << "SendMailVia"     << "MAPI"  << false;
        QTest::newRow("no tool tips")      << "chkShowToolTips" << "" << "ShowToolTips"    << "false" << true;
        QTest::newRow("no sounds")         << "chkPlaySounds"   << "" << "PlaySounds"      << "false" << false;
        QTest::newRow("preload")           << "chkPreLoadForms" << "" << "PreLoadForms"    << "true"  << true;
        // clang-format on
    }

    void applyWritesEachSetting()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, fieldName);
        QFETCH(QString, stored);
        QFETCH(bool, restart);
        // The whole row before the change, to show that the change alone writes nothing until
        // Apply.
        const QString before = table(kRow);
        openOptions();
        // Text boxes are typed into; check boxes and radio buttons are clicked once, which flips a
        // check box from its loaded value.
        if (name.startsWith(QLatin1String("txt")))
            UserHands::typeInto(child<QLineEdit>(name), typed);
        else
            control(name)->click();
        QVERIFY(m_w->isChanged());
        QCOMPARE(m_w->needsRestart(), restart);
        QVERIFY(button("cmdApply")->isEnabled());
        QCOMPARE(table(kRow), before); // nothing written yet

        button("cmdApply")->click();
        QCOMPARE(field(fieldName), stored);
        verifyClean();
        // A restart change gives exactly one notice, with an information icon, the "Options" title
        // and one beep.
        if (restart) {
            QCOMPARE(Messages::log().size(), 1);
            MessageChecks::verify(Messages::log().at(0), kRestartNotice, Msg::OkOnly, Msg::Information,
                                  QStringLiteral("Options"));
            QCOMPARE(Messages::beeps(), 1);
        } else {
            QVERIFY(Messages::log().isEmpty());
        }
        // The other fields are written as they were shown.
        m_w.reset();
        Messages::clearLog();
        openOptions();
        // After reopening, a text box shows the stored text and a clicked radio button stays
        // checked.
        if (name.startsWith(QLatin1String("txt")))
            QCOMPARE(child<QLineEdit>(name)->text(), stored);
        else if (qobject_cast<QRadioButton *>(control(name)))
            QVERIFY(control(name)->isChecked());
        else // a box clicked from ticked reads back unticked
            QCOMPARE(control(name)->isChecked(), stored == QLatin1String("true"));
        verifyClean();
    }

    void everyTabAtOnce()
    {
        openOptions();
        for (int i = 0; i < 8; ++i)
            UserHands::typeInto(text(i), QStringLiteral("t%1").arg(i));
        UserHands::typeInto(text(8), QStringLiteral("7"));
        UserHands::typeInto(text(9), QStringLiteral("21"));
        for (const char *name : {"chkShowReminders", "OptLastName", "OptTabularView", "chkUseWin95Dialer",
                                 "optComPort_2", "optMAPI", "chkShowToolTips", "chkPlaySounds", "chkPreLoadForms"})
            control(QLatin1String(name))->click();
        button("cmdApply")->click();
        QCOMPARE(table(kRow),
                 QStringLiteral("t0|t1|t2|t3|t4|t5|t6|t7|7|21|false|true|false|false|2|MAPI|false|false|true"));
        // The typed settings read what the window wrote.
        QCOMPARE(Settings::reminderDays2(), 21);
        QCOMPARE(Settings::sendMailVia(), Settings::MailVia::Mapi);
        QCOMPARE(Settings::useComPort(), 2);
        // Four of the changed settings need a restart, yet the notice is shown only once.
        QCOMPARE(MessageChecks::texts(Messages::log()), QStringList {kRestartNotice});
    }

    // ---- the reminder days --------------------------------------------------------------

    void reminderDaysOutsideTheRangeBecomeFive_data()
    {
        // Only whole numbers from 0 to 180 are kept, after trimming blanks. Empty text, letters, a
        // minus sign, 181 or more, a number past any integer and a fraction all become 5.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << ""
                               << "5";
        QTest::newRow("letters") << "abc"
                                 << "5";
        QTest::newRow("negative") << "-1"
                                  << "5";
        QTest::newRow("one too many") << "181"
                                      << "5";
        QTest::newRow("200") << "200"
                             << "5";
        QTest::newRow("past any integer") << "9999999999"
                                          << "5";
        QTest::newRow("a fraction") << "2.5"
                                    << "5";
        QTest::newRow("none") << "0"
                              << "0";
        QTest::newRow("the most") << "180"
                                  << "180";
        QTest::newRow("blanks around") << " 12 "
                                       << "12";
    }

    void reminderDaysOutsideTheRangeBecomeFive()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Both counts start at 9, so every row, including "0" and "180", is a real change to save.
        sql(QStringLiteral("UPDATE TblPersonalInfo SET ReminderDays1 = 9, ReminderDays2 = 9"));
        openOptions();
        UserHands::typeInto(text(8), typed);
        UserHands::typeInto(text(9), typed);
        button("cmdApply")->click();
        // The corrected value is shown back in the box as well as stored, and no message is shown.
        QCOMPARE(text(8)->text(), stored);
        QCOMPARE(text(9)->text(), stored);
        QCOMPARE(table(QStringLiteral("SELECT ReminderDays1, ReminderDays2 FROM TblPersonalInfo")),
                 stored + QLatin1Char('|') + stored);
        QVERIFY(Messages::log().isEmpty());
        verifyClean();
    }

    // ---- OK, Cancel, the close box --------------------------------------------------------

    void okSavesAndNoticesARestartOnce_data()
    {
        // Of the three settings, only the sort order needs a restart; the dialing method and the
        // mail choice save silently.
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("dialing method") << "chkUseWin95Dialer" << QStringList();
        QTest::newRow("mail") << "optMAPI" << QStringList();
        QTest::newRow("sort order") << "OptLastName" << QStringList {kRestartNotice};
    }

    void okSavesAndNoticesARestartOnce()
    {
        QFETCH(QString, clicked);
        QFETCH(QStringList, messages);
        openOptions();
        control(clicked)->click();
        button("cmdOK")->click();
        QVERIFY(!m_w->isVisible());
        QCOMPARE(MessageChecks::texts(Messages::log()), messages);
        // Only the clicked setting differs from the prepared row's values, which are dialing on,
        // WebDial and sorting by first name.
        QCOMPARE(table(QStringLiteral("SELECT UseWin95Dialer, SendMailVia, AddressBookSortLastName FROM "
                                      "TblPersonalInfo")),
                 QStringLiteral("%1|%2|%3")
                     .arg(clicked == "chkUseWin95Dialer" ? "false" : "true")
                     .arg(clicked == "optMAPI" ? "MAPI" : "WebDial")
                     .arg(clicked == "OptLastName" ? "true" : "false"));
    }

    void applyThenOkNoticesOnce()
    {
        openOptions();
        control(QStringLiteral("OptLastName"))->click();
        button("cmdApply")->click();
        // The notice already shown by Apply is not repeated by OK.
        button("cmdOK")->click();
        QVERIFY(!m_w->isVisible());
        QCOMPARE(MessageChecks::texts(Messages::log()), QStringList {kRestartNotice});
    }

    void okWithoutChangesWritesNothing()
    {
        // An invalid day count is stored first. OK with nothing changed must write nothing, so the
        // count is not corrected to 5 either.
        sql(QStringLiteral("UPDATE TblPersonalInfo SET ReminderDays1 = 'x'"));
        const QString before = table(kRow);
        openOptions();
        button("cmdOK")->click();
        QVERIFY(!m_w->isVisible());
        QCOMPARE(table(kRow), before);
        QVERIFY(Messages::log().isEmpty());
    }

    void cancelLeavesTheRowUntouched_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape key") << true;
    }

    void cancelLeavesTheRowUntouched()
    {
        QFETCH(bool, escape);
        const QString before = table(kRow);
        openOptions();
        UserHands::typeInto(text(0), QStringLiteral("Changed"));
        // Three kinds of change (a text, an option and a port) are all left unsaved, and the
        // changed flag is clear after leaving.
        control(QStringLiteral("OptLastName"))->click();
        control(QStringLiteral("optComPort_3"))->click();
        // The Escape key leaves as Cancel does.
        if (escape)
            QTest::keyClick(m_w.get(), Qt::Key_Escape);
        else
            button("cmdCancel")->click();
        QVERIFY(!m_w->isVisible());
        QCOMPARE(table(kRow), before);
        QVERIFY(Messages::log().isEmpty());
        QVERIFY(!m_w->isChanged());
    }

    void theCloseBoxSavesChanges()
    {
        openOptions();
        UserHands::typeInto(text(4), QStringLiteral("Cork"));
        // close succeeds, because the close box saves pending changes silently rather than
        // discarding them.
        QVERIFY(m_w->close());
        QCOMPARE(field(QStringLiteral("City")), QStringLiteral("Cork"));
        QVERIFY(Messages::log().isEmpty());
        // The settings set stays on its row for the program.
        QCOMPARE(Settings::city(), QStringLiteral("Cork"));
    }

    void aFailedSaveKeepsTheChanges()
    {
        openOptions();
        UserHands::typeInto(text(0), QStringLiteral("Ann"));
        // The trigger makes every update of the settings row fail, so the save after the typing
        // fails.
        sql(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON TblPersonalInfo BEGIN SELECT RAISE(ABORT, 'the "
                           "disk refused'); END"));
        button("cmdApply")->click();
        // The failure is reported once, titled "Save options Error" with an information icon and
        // text starting "Error: ". The changes and the enabled Apply stay.
        QCOMPARE(Messages::log().size(), 1);
        QCOMPARE(Messages::log().at(0).title, QStringLiteral("Save options Error"));
        QCOMPARE(Messages::log().at(0).icon, Msg::Information);
        QVERIFY(Messages::log().at(0).text.startsWith(QStringLiteral("Error: ")));
        QVERIFY(m_w->isChanged());
        QVERIFY(button("cmdApply")->isEnabled());
        // Closing tries again and, refused, stays open with the changes.
        Messages::clearLog();
        // close is refused while the save keeps failing.
        QVERIFY(!m_w->close());
        QVERIFY(m_w->isVisible());
        QCOMPARE(Messages::log().size(), 1);
        QCOMPARE(text(0)->text(), QStringLiteral("Ann"));
        // Once the disk takes it again, OK saves.
        sql(QStringLiteral("DROP TRIGGER refuse"));
        // Once the trigger is gone, OK saves.
        button("cmdOK")->click();
        QVERIFY(!m_w->isVisible());
        QCOMPARE(field(QStringLiteral("FirstName")), QStringLiteral("Ann"));
        // And Cancel always leaves.
    }

    void comPortFieldWithoutANumberShowsCom1_data()
    {
        // NULL, an empty text, zero and a port number with no button all load as COM1.
        QTest::addColumn<QString>("value");
        QTest::newRow("null") << "NULL";
        QTest::newRow("empty") << "''";
        QTest::newRow("zero") << "0";
        QTest::newRow("no such port") << "9";
    }

    void comPortFieldWithoutANumberShowsCom1()
    {
        QFETCH(QString, value);
        sql(QStringLiteral("UPDATE TblPersonalInfo SET UseComPort = ") + value);
        openOptions();
        QVERIFY(control(QStringLiteral("optComPort_1"))->isChecked());
        QCOMPARE(m_w->selectedPort(), 1);
        verifyClean();
        // Falling back to COM1 is not a change, so another change is needed before OK writes; the
        // row then holds 1.
        UserHands::typeInto(text(0), QStringLiteral("Ann"));
        button("cmdOK")->click();
        QCOMPARE(field(QStringLiteral("UseComPort")), QStringLiteral("1"));
    }

    void turningPreloadingOffSetsTheHint()
    {
        sql(QStringLiteral("UPDATE TblPersonalInfo SET PreLoadForms = 1"));
        // The hint starts off. Applying an unrelated change leaves it off, and turning preloading
        // from on to off sets it.
        ProgramState::instance().hint = false;
        openOptions();
        UserHands::typeInto(text(0), QStringLiteral("Ann"));
        button("cmdApply")->click();
        QVERIFY(!ProgramState::instance().hint); // still on: no hint
        control(QStringLiteral("chkPreLoadForms"))->click();
        button("cmdApply")->click();
        QVERIFY(ProgramState::instance().hint);
        QCOMPARE(field(QStringLiteral("PreLoadForms")), QStringLiteral("false"));
    }

    // ---- a missing settings row -----------------------------------------------------------

    void aMissingSettingsRowIsMadeAgain()
    {
        // With no row, the window makes one on opening without a message and shows its defaults: 5
        // days, reminders on, WebDial and COM1, with the flags clean.
        sql(QStringLiteral("DELETE FROM TblPersonalInfo"));
        openOptions();
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(table(QStringLiteral("SELECT COUNT(*) FROM TblPersonalInfo")), QStringLiteral("1"));
        QCOMPARE(text(8)->text(), QStringLiteral("5"));
        QVERIFY(control(QStringLiteral("chkShowReminders"))->isChecked());
        QVERIFY(control(QStringLiteral("optWebDial"))->isChecked());
        QVERIFY(control(QStringLiteral("optComPort_1"))->isChecked());
        verifyClean();
        UserHands::typeInto(text(0), QStringLiteral("Ann"));
        button("cmdOK")->click();
        // Only the name was typed; the other defaults are written as shown.
        QCOMPARE(table(QStringLiteral("SELECT FirstName, ReminderDays1, SendMailVia FROM TblPersonalInfo")),
                 QStringLiteral("Ann|5|WebDial"));
    }

    void aSettingsRowThatCannotBeMadeAgain()
    {
        sql(QStringLiteral("DELETE FROM TblPersonalInfo"));
        // Inserts are refused, so the row cannot be made again and the window marks itself
        // load-failed.
        sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TblPersonalInfo BEGIN SELECT RAISE(ABORT, 'the "
                           "disk refused'); END"));
        FrmOptions w;
        QVERIFY(w.property(WindowCatalog::kLoadFailedProperty).toBool());
        const QList<ShownMessage> log = Messages::log();
        // Two messages, the Critical one from making the row and then the window's own Exclamation
        // one, with a single beep in all.
        QCOMPARE(log.size(), 2); // the row's own report, then the window's
        QCOMPARE(log.at(0).icon, Msg::Critical);
        MessageChecks::verify(log.at(1), QStringLiteral("Could not retreive options. Contact Technical Support"),
                              Msg::OkOnly, Msg::Exclamation, QStringLiteral("Options Error"));
        QCOMPARE(Messages::beeps(), 1);
        // Opened from the main menu, such a window is not shown.
        QVERIFY(!WindowCatalog::load(QStringLiteral("FrmOptions")));
    }

    void anotherLoadFailure()
    {
        // With the table renamed, the row cannot be read, which gives one information message
        // titled "Options Load Error". The name is put back at the end.
        sql(QStringLiteral("ALTER TABLE TblPersonalInfo RENAME TO TblPersonalInfoGone"));
        FrmOptions w;
        QVERIFY(w.property(WindowCatalog::kLoadFailedProperty).toBool());
        QCOMPARE(Messages::log().size(), 1);
        QCOMPARE(Messages::log().at(0).title, QStringLiteral("Options Load Error"));
        QCOMPARE(Messages::log().at(0).icon, Msg::Information);
        QVERIFY(Messages::log().at(0).text.startsWith(QStringLiteral("Error: ")));
        QCOMPARE(Messages::beeps(), 1);
        sql(QStringLiteral("ALTER TABLE TblPersonalInfoGone RENAME TO TblPersonalInfo"));
    }

    // ---- modem detection ----------------------------------------------------------------

    void aModemThatAnswersOnCom2()
    {
        // COM1 is switched off, COM2 answers and COM3 would answer too. The search stops at COM2,
        // so COM3 gets no command.
        FakeModem *silent = modemOn(1, FakeModem::Reply::Nothing);
        FakeModem *modem = modemOn(2, FakeModem::Reply::Ok);
        FakeModem *untried = modemOn(3, FakeModem::Reply::Ok);
        openOptions();
        // Each port waits 300 ms for an answer, shorter than the window's own wait, to keep the
        // test short.
        m_w->setModemAnswerWait(300ms);
        button("cmdAutoDetect")->click();
        const QList<ShownMessage> log = Messages::log();
        QCOMPARE(log.size(), 2);
        MessageChecks::verify(log.at(0), kDetectIntro, Msg::OkOnly, Msg::Information, QStringLiteral("Modem detect"));
        MessageChecks::verify(log.at(1), QStringLiteral("A modem was detected on COM2"), Msg::OkOnly, Msg::Information,
                              QStringLiteral("Modem detect"));
        // Every port tried gets ATE1 and then ATQ0. QTRY is used for COM2 because the fake may
        // read its commands after click returns.
        QCOMPARE(silent->commands(), (QStringList {"ATE1", "ATQ0"}));
        QTRY_COMPARE(modem->commands(), (QStringList {"ATE1", "ATQ0"}));
        QCOMPARE(untried->commands(), QStringList());
        QVERIFY(control(QStringLiteral("optComPort_2"))->isChecked());
        QCOMPARE(m_w->selectedPort(), 2);
        // The found port counts as a change that needs no restart, and the wait cursor is fully
        // undone.
        QVERIFY(m_w->isChanged());
        QVERIFY(!m_w->needsRestart());
        QCOMPARE(button("cmdAutoDetect")->text(), QStringLiteral("Auto detect..."));
        QVERIFY(button("cmdAutoDetect")->isEnabled());
        QVERIFY(button("cmdApply")->isEnabled());
        QCOMPARE(WaitCursor::depth(), 0);
        button("cmdOK")->click();
        QCOMPARE(field(QStringLiteral("UseComPort")), QStringLiteral("2"));
    }

    void noModemAnywhere()
    {
        // Every port from kFirst to kLast is silent, so the search tries them all.
        QList<FakeModem *> silent;
        for (int port = SerialPorts::kFirst; port <= SerialPorts::kLast; ++port)
            silent << modemOn(port, FakeModem::Reply::Nothing);
        sql(QStringLiteral("UPDATE TblPersonalInfo SET UseComPort = 3"));
        openOptions();
        m_w->setModemAnswerWait(100ms);
        button("cmdAutoDetect")->click();
        QCOMPARE(Messages::log().size(), 2);
        MessageChecks::verify(Messages::log().at(1), kNoModem, Msg::OkOnly, Msg::Exclamation,
                              QStringLiteral("Modem detect"));
        // The no-modem message is an exclamation with one beep.
        QCOMPARE(Messages::beeps(), 1);
        for (FakeModem *modem : silent)
            QCOMPARE(modem->commands(), (QStringList {"ATE1", "ATQ0"}));
        // The port chosen before stays.
        QVERIFY(control(QStringLiteral("optComPort_3"))->isChecked());
        QCOMPARE(m_w->selectedPort(), 3);
        verifyClean();
        QVERIFY(button("cmdAutoDetect")->isEnabled());
    }

    void portsThatCannotBeOpenedAreToldAndPassed()
    {
        // COM1 points at a path that does not exist and COM2 at the data base file, and neither
        // opens as a serial port; COM3 has a modem.
        const QString missing = m_dir->file(QStringLiteral("no-such-device"));
        const QString notSerial = m_dir->dataBase(); // a file, not a serial line
        portOn(1, missing);
        portOn(2, notSerial);
        modemOn(3, FakeModem::Reply::Ok);
        openOptions();
        m_w->setModemAnswerWait(300ms);
        button("cmdAutoDetect")->click();
        const QList<ShownMessage> log = Messages::log();
        // Four messages: the intro, one for each port that could not be opened (no icon, the
        // program's name as title), and the find on COM3. Each open failure is reported and the
        // search goes on.
        QCOMPARE(log.size(), 4);
        MessageChecks::verify(log.at(1), QStringLiteral("COM1 (%1): %2").arg(missing, openFailure(missing)),
                              Msg::OkOnly, 0, QStringLiteral("Memvora"));
        MessageChecks::verify(log.at(2), QStringLiteral("COM2 (%1): %2").arg(notSerial, openFailure(notSerial)),
                              Msg::OkOnly, 0, QStringLiteral("Memvora"));
        QCOMPARE(log.at(3).text, QStringLiteral("A modem was detected on COM3"));
        QCOMPARE(m_w->selectedPort(), 3);
    }

    void theWindowWaitsForTheSearch()
    {
        // Only COM1 can be opened, and it is silent, so the search lasts about one 400 ms wait
        // while the other ports fail at once.
        FakeModem *silent = modemOn(1, FakeModem::Reply::Nothing);
        for (int port = 2; port <= SerialPorts::kLast; ++port)
            portOn(port, m_dir->file(QStringLiteral("no-such-device")));
        openOptions();
        m_w->setModemAnswerWait(400ms);
        bool checked = false;
        // The click runs the whole search before it returns, so this timer fires 100 ms into the
        // search, while it waits on COM1.
        QTimer::singleShot(100, m_w.get(), [&] {
            checked = true;
            QVERIFY(m_w->isSearching());
            QCOMPARE(button("cmdAutoDetect")->text(), QStringLiteral("Searching..."));
            QVERIFY(!button("cmdAutoDetect")->isEnabled());
            QVERIFY(!button("cmdOK")->isEnabled());
            QVERIFY(!button("cmdCancel")->isEnabled());
            QVERIFY(WaitCursor::depth() > 0);
            // The line as the search set it while it waits.
            QCOMPARE(silent->lineSettings(), QStringLiteral("2400,n,8,1"));
            // Neither the close box nor Escape ends the window during the search.
            QVERIFY(!m_w->close());
            // reject is what Escape calls on a QDialog, and during the search it is refused like
            // the close box.
            m_w->reject();
            QVERIFY(m_w->isVisible());
        });
        button("cmdAutoDetect")->click();
        QVERIFY(checked);
        // Afterwards the buttons work again and the window is still open, with the no-modem
        // message last.
        QVERIFY(!m_w->isSearching());
        QVERIFY(m_w->isVisible());
        QVERIFY(button("cmdOK")->isEnabled());
        QVERIFY(button("cmdCancel")->isEnabled());
        QCOMPARE(Messages::log().last().text, kNoModem);
    }

    // ---- the Reminder program at login -----------------------------------------------------

    void theReminderStartsAtLogin()
    {
        // The entry goes under autostart in the redirected config home.
        const QString entry = m_config->filePath(QStringLiteral("autostart/memvora-reminder.desktop"));
        QCOMPARE(ReminderAutostart::entryPath(), entry);
        openOptions();
        auto *atLogin = control(QStringLiteral("chkStartReminderAtLogin"));
        QCOMPARE(atLogin->text(), QStringLiteral("Show my reminders when I log in"));
        // The box is off by default, and clicking it writes nothing to disk until a save.
        QVERIFY(!atLogin->isChecked());

        atLogin->click();
        QVERIFY(m_w->isChanged());
        QVERIFY(!m_w->needsRestart());
        QVERIFY(!QFileInfo::exists(entry)); // not before the save
        button("cmdApply")->click();
        QVERIFY(Messages::log().isEmpty());
        QFile written(entry);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'));
        // A new data base reminds during the day: the entry starts the Reminder program resident.
        QVERIFY(lines.contains(QStringLiteral("Exec=") + m_dir->file(QStringLiteral("Reminder"))
                               + QStringLiteral(" --background")));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        QVERIFY(lines.contains(QStringLiteral("Name=Memvora Reminders")));
        // Exactly one Exec line is written.
        QCOMPARE(lines.filter(QStringLiteral("Exec=")).size(), 1);
        QVERIFY(lines.contains(QStringLiteral("StartupNotify=false"))); // no window: no launch cursor

        // Read back from the folder when the window opens again.
        m_w.reset();
        // The box reads whether the entry exists when the window opens; unticking it and pressing
        // OK removes the file.
        openOptions();
        QVERIFY(control(QStringLiteral("chkStartReminderAtLogin"))->isChecked());
        control(QStringLiteral("chkStartReminderAtLogin"))->click();
        button("cmdOK")->click();
        QVERIFY(!QFileInfo::exists(entry));
        m_w.reset();
        openOptions();
        QVERIFY(!control(QStringLiteral("chkStartReminderAtLogin"))->isChecked());

        // Cancel writes no entry.
        control(QStringLiteral("chkStartReminderAtLogin"))->click();
        button("cmdCancel")->click();
        QVERIFY(!QFileInfo::exists(entry));
    }

    void anEntrySwitchedOffReadsOff_data()
    {
        // An empty key leaves the entry as written. Hidden=true or the desktop's own enabled=false
        // key switches it off, and Hidden=false leaves it on.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("on");
        QTest::newRow("as written") << "" << true;
        QTest::newRow("hidden") << "Hidden=true" << false;
        QTest::newRow("switched off by the desktop") << "X-GNOME-Autostart-enabled=false" << false;
        QTest::newRow("not hidden") << "Hidden=false" << true;
    }

    void anEntrySwitchedOffReadsOff()
    {
        QFETCH(QString, key);
        QFETCH(bool, on);
        // turnOn writes a fresh entry for a given program path, and the key is then appended as
        // its last line.
        ReminderAutostart::turnOn(QStringLiteral("/opt/memvora/bin/Reminder"));
        QFile entry(ReminderAutostart::entryPath());
        QVERIFY(entry.open(QIODevice::Append));
        entry.write(key.toUtf8() + '\n');
        entry.close();
        QCOMPARE(ReminderAutostart::isOn(), on);
        openOptions();
        QCOMPARE(control(QStringLiteral("chkStartReminderAtLogin"))->isChecked(), on);
        if (!on) {
            // Ticked again, the entry is written afresh, without the switch.
            control(QStringLiteral("chkStartReminderAtLogin"))->click();
            button("cmdApply")->click();
            // The entry is on again once the rewritten file has no switch in it.
            QVERIFY(ReminderAutostart::isOn());
        }
    }

    // "Remind me during the day" and its times are the resident reminder's settings, and decide
    // whether the login entry starts the Reminder program resident or with its window.
    void remindMeDuringTheDay()
    {
        // The defaults shown are reminding during the day, a 15-minute lead, a 10-minute snooze
        // and a 9:00 morning time.
        openOptions();
        auto *during = control(QStringLiteral("chkRemindDuringDay"));
        QCOMPARE(during->text(), QStringLiteral("Remind me during the day"));
        QVERIFY(during->isChecked());
        QCOMPARE(child<QSpinBox>(QStringLiteral("txtLeadMinutes"))->value(), 15);
        QCOMPARE(child<QSpinBox>(QStringLiteral("txtSnoozeMinutes"))->value(), 10);
        QCOMPARE(child<QTimeEdit>(QStringLiteral("txtMorningTime"))->time(), QTime(9, 0));

        control(QStringLiteral("chkStartReminderAtLogin"))->click();
        child<QSpinBox>(QStringLiteral("txtLeadMinutes"))->setValue(0);
        child<QSpinBox>(QStringLiteral("txtSnoozeMinutes"))->setValue(5);
        child<QTimeEdit>(QStringLiteral("txtMorningTime"))->setTime(QTime(7, 30));
        button("cmdApply")->click();
        QVERIFY(Messages::log().isEmpty());
        // With reminding during the day on, the entry starts the Reminder program in the
        // background. The times go to ResidentSettings, where a lead of 0 is kept as 0.
        QVERIFY(ReminderAutostart::startsInBackground());
        ResidentSettings::Values values = ResidentSettings::read();
        QCOMPARE(values.remindDuringDay, true);
        QCOMPARE(values.leadMinutes, 0);
        QCOMPARE(values.snoozeMinutes, 5);
        QCOMPARE(values.morningTime, QTime(7, 30));

        // Off: the entry stays, and starts the window as before.
        during->click();
        QVERIFY(m_w->isChanged());
        // Turning it off rewrites the entry to start the window, with StartupNotify=true, and the
        // stored times stay.
        button("cmdApply")->click();
        QVERIFY(ReminderAutostart::isOn());
        QVERIFY(!ReminderAutostart::startsInBackground());
        QFile entry(ReminderAutostart::entryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(entry.readAll().split('\n').contains("StartupNotify=true"));
        QCOMPARE(ResidentSettings::read().remindDuringDay, false);
        m_w.reset();
        openOptions();
        QVERIFY(!control(QStringLiteral("chkRemindDuringDay"))->isChecked());
        QCOMPARE(child<QTimeEdit>(QStringLiteral("txtMorningTime"))->time(), QTime(7, 30));
    }

    // Tab goes from the login check box through "Remind me during the day" to its times, as they
    // are laid out: none of them is left to the end of the window's Tab order.
    void theDuringTheDaySettingsFollowInTabOrder()
    {
        openOptions();
        QStringList order;
        QWidget *w = control(QStringLiteral("chkStartReminderAtLogin"));
        // Walks the focus chain from the login box and keeps the first five widgets that take Tab
        // focus. QTimeEdit is a QAbstractSpinBox too, so its inner line edit is skipped like a
        // spin box's.
        while (order.size() < 5) {
            // A spin box's own line edit is the spin box, for the user.
            if (w->focusPolicy() & Qt::TabFocus && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
                order << w->objectName();
            w = w->nextInFocusChain();
        }
        QCOMPARE(order,
                 (QStringList {QStringLiteral("chkStartReminderAtLogin"), QStringLiteral("chkRemindDuringDay"),
                               QStringLiteral("txtLeadMinutes"), QStringLiteral("txtMorningTime"),
                               QStringLiteral("txtSnoozeMinutes")}));
    }

    void theAutostartFolderFollowsTheDesktopsRules()
    {
        // HOME points into the temporary folder. An empty or relative XDG_CONFIG_HOME is ignored,
        // and the folder falls back to HOME/.config/autostart. HOME is restored afterwards, and
        // XDG_CONFIG_HOME is unset by cleanup.
        const QString home = m_config->filePath(QStringLiteral("home"));
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        for (const char *value : {"", "relative/config"}) {
            qputenv("XDG_CONFIG_HOME", value);
            QCOMPARE(ReminderAutostart::folder(), home + QStringLiteral("/.config/autostart"));
        }
        qputenv("HOME", oldHome);
    }

    void anAutostartFolderThatCannotBeWritten()
    {
        // The autostart folder's place is taken by a file.
        QFile blocker(m_config->filePath(QStringLiteral("autostart")));
        // An empty file where the autostart folder would be means the folder cannot be made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        openOptions();
        UserHands::typeInto(text(0), QStringLiteral("Ann"));
        control(QStringLiteral("chkStartReminderAtLogin"))->click();
        button("cmdApply")->click();
        // The failure is one "Save options Error" message whose text starts with code 75 and the
        // blocked path.
        QCOMPARE(Messages::log().size(), 1);
        QCOMPARE(Messages::log().at(0).title, QStringLiteral("Save options Error"));
        QVERIFY2(Messages::log().at(0).text.startsWith(QStringLiteral("Error: 75 - Could not make the folder ")
                                                       + m_config->filePath(QStringLiteral("autostart"))),
                 qPrintable(Messages::log().at(0).text));
        // The settings row was written all the same; the switch stays to be saved again.
        QCOMPARE(field(QStringLiteral("FirstName")), QStringLiteral("Ann"));
        // The changed flag stays set, and no entry exists.
        QVERIFY(m_w->isChanged());
        QVERIFY(!ReminderAutostart::isOn());
    }

    void execKeepsAnyProgramPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/memvora/bin/Reminder"
                               << "/opt/memvora/bin/Reminder";
        QTest::newRow("blank") << "/home/ann/My Programs/Reminder"
                               << "\"/home/ann/My Programs/Reminder\"";
        QTest::newRow("percent") << "/opt/100%/Reminder"
                                 << "/opt/100%%/Reminder";
        QTest::newRow("dollar") << "/opt/a$b/Reminder"
                                << "\"/opt/a\\\\$b/Reminder\"";
        QTest::newRow("quote") << "/opt/a\"b/Reminder"
                               << "\"/opt/a\\\\\"b/Reminder\"";
        QTest::newRow("backslash") << "/opt/a\\b/Reminder"
                                   << "\"/opt/a\\\\\\\\b/Reminder\"";
        QTest::newRow("apostrophe") << "/home/o'brien/Reminder"
                                    << "\"/home/o'brien/Reminder\"";
    }

    void execKeepsAnyProgramPath()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        // execValue gives the quoted value, and entryText must contain it as the whole Exec line.
        QCOMPARE(ReminderAutostart::execValue(program), exec);
        QVERIFY(ReminderAutostart::entryText(program).split('\n').contains("Exec=" + exec.toUtf8()));
    }
};

// QTEST_MAIN builds the application object and runs each private slot as a test, with init before
// and cleanup after each one, once per data row where a _data function exists.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
