// The dialer window against a fake Hayes modem on a pseudo-terminal and the desktop's
// telephony handler behind its seam; the name editor's Dial filling the dialer's list.

#include "addressbook/FrmNameAddress.h"
#include "core/Connection.h"
#include "core/DesktopUrl.h"
#include "core/HelpTopics.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/modem/HayesModem.h"
#include "core/modem/SerialPorts.h"
#include "dialer/FrmDialer.h"
#include "tests/support/FakeModem.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/TestProgramDir.h"
#include "ui/DialerWindow.h"
#include "ui/Help.h"
#include "ui/WindowCatalog.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSerialPort>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace std::chrono_literals;

// Lets the data table of modemAnswers hold a FakeModem::Reply: QTest::addColumn and QFETCH keep
// each cell in a QVariant, which needs the type registered.
Q_DECLARE_METATYPE(FakeModem::Reply)

namespace {

const QString kPickUp = QStringLiteral("Please pick up the phone and either press Enter or click OK");
const QString kUnable = QStringLiteral("Unable to place call");
const QString kNotAvailable = QStringLiteral("Selected Com Port is not available");
// Each entry is a label, a tab and the number. The window takes what follows the first tab and
// selects the first entry on opening, so a plain Dial with this list sends 555-0101.
const QStringList kAnnsNumbers = {QStringLiteral("Home Phone\t555-0101"), QStringLiteral("Mobile Phone\t555-0199")};

} // namespace

// Every test function gets a fresh program directory and data base from init, plus a fake modem
// whose pseudo-terminal stands in for COM2 through the MV_TEST_COM2 variable; cleanup takes all of
// it down again.
class TestDialer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<FakeModem> m_modem;
    // A QPointer, so m_w turns null once the window is deleted, which
    // closingTheWindowWhileDiallingHangsUp checks after unloading it.
    QPointer<FrmDialer> m_w;

    // Searches every descendant of the dialer by object name. A missing widget gives a warning
    // that names it and a null pointer, so the name is in the log before the caller uses the
    // pointer.
    template<class W = QWidget> W *child(const char *name) const
    {
        W *w = m_w->findChild<W *>(QLatin1String(name));
        if (!w)
            qWarning("no child %s", name);
        return w;
    }
    QListWidget *list() const { return child<QListWidget>("lstPhoneNumbers"); }
    QLineEdit *numberBox() const { return child<QLineEdit>("txtPhoneNumber"); }
    QLabel *status() const { return child<QLabel>("lblStatus"); }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }
    // The modem line is a child object of the window named ComDialer; verifyIdle reads from it
    // whether the serial port is still open.
    const HayesModem *modemLine() const { return child<HayesModem>("ComDialer"); }

    // The window as another window opens it: loaded through the catalog, filled and shown.
    void openDialer(const QStringList &entries)
    {
        // Dialer::open goes through the catalog factory registered in init; the test then takes
        // whatever instance the catalog holds under that name.
        QVERIFY(Dialer::open(entries));
        m_w = qobject_cast<FrmDialer *>(WindowCatalog::loaded(QStringLiteral("FrmDialer")));
        QVERIFY(m_w && m_w->isVisible());
    }

    // Switches the window to the modem path: telephony off and COM2, the port init mapped to the
    // fake modem. The settings are global and are read at each dial, so they may be set after the
    // window is open; the answer time-out belongs to the window instance.
    void useModem(std::chrono::milliseconds answerTimeout)
    {
        Settings::setUseWin95Dialer(false);
        Settings::setUseComPort(2);
        m_w->setModemAnswerTimeout(answerTimeout);
    }

    // A dial that a silent modem (one switched off) has received and not answered.
    void dialASilentModem(std::chrono::milliseconds answerTimeout)
    {
        // With no reply the modem takes the dial and says nothing, so the window stays in the
        // dialling state until the time-out, Cancel, or the window's end.
        m_modem->setDialReply(FakeModem::Reply::Nothing);
        openDialer(kAnnsNumbers);
        useModem(answerTimeout);
        button("cmdDial")->click();
        // QTRY waits for the pseudo-terminal to pass the command on. The trailing ";" is the Hayes
        // voice-dial ending, which returns the modem to command mode after dialling.
        QTRY_COMPARE(m_modem->commands(), QStringList {QStringLiteral("ATDT555-0101;")});
        QVERIFY(m_w->isDialling());
    }

    // Idle: Dial and Quit enabled, Cancel disabled, no status, the modem's port closed.
    void verifyIdle() const
    {
        QVERIFY(!m_w->isDialling());
        QVERIFY(button("cmdDial")->isEnabled());
        QVERIFY(button("cmdQuit")->isEnabled());
        QVERIFY(!button("cmdCancel")->isEnabled());
        QVERIFY(status()->isHidden());
        // The port must be closed whenever the window is idle, whether the dial ended by an
        // answer, a time-out, Cancel or a failed open.
        QVERIFY(!modemLine()->isOpen());
    }

    // Dialling: Dial and Quit disabled, the status naming the number.
    void verifyDialling(const QString &number, bool cancellable) const
    {
        QVERIFY(m_w->isDialling());
        QVERIFY(!button("cmdDial")->isEnabled());
        QVERIFY(!button("cmdQuit")->isEnabled());
        QCOMPARE(button("cmdCancel")->isEnabled(), cancellable);
        QVERIFY(status()->isVisible());
        // The status is "Dialing - " followed by the number, for example "Dialing - 555-0101" for
        // the first entry of kAnnsNumbers.
        QCOMPARE(status()->text(), QStringLiteral("Dialing - ") + number);
    }

private Q_SLOTS:
    void init()
    {
        // Test modes go on first, so messages, beeps and opened desktop URLs land in the logs the
        // tests read. The URL handler is set to accept, and its list of opened URLs is emptied.
        Messages::setTestMode(true);
        Messages::clearLog();
        Sound::setTestMode(true);
        DesktopUrl::setTestMode(true);
        DesktopUrl::setTestRefuses(false);
        DesktopUrl::clearOpened();
        // Resets the shared program state by assigning a default-constructed one, so nothing
        // carries over from the previous test function.
        ProgramState::instance() = ProgramState();
        m_dir = std::make_unique<TestProgramDir>();
        // The program directory points at the fresh copy before the connection opens its data
        // base.
        ProgramDirectory::set(m_dir->path());
        Connection &c = Connection::instance();
        c.setProgram(Connection::Program::Memvora);
        QVERIFY(c.openDataBase());
        c.openStandingRecordsets();
        QVERIFY(Settings::createDefaults());
        Settings::setShowTipWizard(false);
        m_modem = std::make_unique<FakeModem>();
        // An empty path means the fake modem has no pseudo-terminal, and every modem test would
        // dial nothing, so init fails here.
        QVERIFY(!m_modem->devicePath().isEmpty());
        // SerialPorts::devicePath(2) returns this path, as comPortsFollowTheMachinesDevicesInOrder
        // checks, so COM2 reaches the fake modem.
        qputenv("MV_TEST_COM2", m_modem->devicePath().toLocal8Bit());
        // Dialer::open and WindowCatalog::loaded both find the window under this name.
        WindowCatalog::registerWindow(QStringLiteral("FrmDialer"), [] { return new FrmDialer; });
    }

    void cleanup()
    {
        // Windows go first, while the fake modem and the data base still exist, so a window still
        // dialling can hang up and close its port as it is deleted. The posted deferred deletes
        // then run, so windows unloaded through the catalog are gone as well.
        for (QWidget *w : WindowCatalog::loadedWindows())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qunsetenv("MV_TEST_COM2");
        m_modem.reset();
        // aPortThatCannotBeOpened switches the connection to the Reminder program; the next test
        // starts as Memvora again.
        Connection::instance().setProgram(Connection::Program::Memvora);
        Connection::instance().closeDataBase();
        m_dir.reset();
    }

    // ---- the window and its list --------------------------------------------------------

    void opensWithTheFirstNumberReady()
    {
        openDialer(kAnnsNumbers);
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Dialer - Memvora"));
        QCOMPARE(Help::topic(m_w), HelpTopic::Dialer);
        QCOMPARE(child<QLabel>("Label1")->text(),
                 QStringLiteral("Select a number to dial from the above list or enter a phone number to dial"));
        QCOMPARE(button("cmdDial")->text(), QStringLiteral("Dial"));
        QCOMPARE(button("cmdCancel")->text(), QStringLiteral("Cancel"));
        QCOMPARE(button("cmdQuit")->text(), QStringLiteral("Quit"));
        QCOMPARE(button("cmdHelp")->text(), QStringLiteral("Help"));
        // Two entries, with the first one current and only its number in the box.
        QCOMPARE(list()->count(), 2);
        QCOMPARE(list()->item(1)->text(), kAnnsNumbers.at(1));
        QCOMPARE(list()->currentRow(), 0);
        QCOMPARE(numberBox()->text(), QStringLiteral("555-0101"));
        verifyIdle();

        // Opened again for someone else, it offers only their numbers.
        openDialer({QStringLiteral("Work Phone\t555-0202")});
        // Reopening replaces the list rather than adding to it, and selects the first of the new
        // entries.
        QCOMPARE(list()->count(), 1);
        QCOMPARE(numberBox()->text(), QStringLiteral("555-0202"));
        // And for someone without numbers, nothing is ready to dial.
        openDialer({});
        // With an empty list nothing is selected, and the box is emptied.
        QCOMPARE(list()->count(), 0);
        QCOMPARE(numberBox()->text(), QString());
    }

    // The number is the part after the first tab, trimmed at both ends, so "  555 0101  " becomes
    // "555 0101". An entry without a tab gives the whole entry, trimmed. A second tab stays inside
    // the number.
    void clickingAnEntryTakesItsNumber_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("number");
        QTest::newRow("label and number") << "Work Phone\t555-0202"
                                          << "555-0202";
        QTest::newRow("blanks around the number") << "Ann O'Brien\t  555 0101  "
                                                  << "555 0101";
        QTest::newRow("no tab: the whole entry") << " 555-0303"
                                                 << "555-0303";
        QTest::newRow("after the first tab only") << "Fax\t555-0404\text 2"
                                                  << "555-0404\text 2";
    }

    void clickingAnEntryTakesItsNumber()
    {
        QFETCH(QString, entry);
        QFETCH(QString, number);
        openDialer({QStringLiteral("Home Phone\t555-0101"), entry});
        // The box is overwritten first, so the test shows that the click, not the opening, put the
        // number there.
        numberBox()->setText(QStringLiteral("typed over"));
        const QRect second = list()->visualItemRect(list()->item(1));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(numberBox()->text(), number);
        // Clicking the entry that is already selected takes its number again.
        numberBox()->setText(QStringLiteral("typed over"));
        // The row is current already, so no selection change happens; the number must come from
        // the click itself.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(numberBox()->text(), number);
        // A single click only fills the box; nothing is dialled.
        QVERIFY(DesktopUrl::opened().isEmpty());
    }

    void anEmptyNumberOnlyBeeps_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }

    // Both paths meet the same blank number. Each pass expects exactly one beep, so
    // Messages::clearLog resets the beep count along with the log.
    void anEmptyNumberOnlyBeeps()
    {
        QFETCH(QString, typed);
        for (bool telephony : {true, false}) {
            openDialer({});
            useModem(60s);
            // useModem set the modem path and COM2; this line then chooses the path for this pass.
            Settings::setUseWin95Dialer(telephony);
            Messages::clearLog();
            numberBox()->setText(typed);
            button("cmdDial")->click();
            QCOMPARE(Messages::beeps(), 1);
            QVERIFY(Messages::log().isEmpty());
            verifyIdle();
        }
        QVERIFY(DesktopUrl::opened().isEmpty());
        // The wait gives the pseudo-terminal time to deliver any command that was sent, so the
        // empty list shows the modem got none.
        QTest::qWait(50);
        QCOMPARE(m_modem->commands(), QStringList());
    }

    // ---- through the desktop's telephony handler ----------------------------------------

    void telephonyPlacesTheCall()
    {
        openDialer(kAnnsNumbers);
        Settings::setUseWin95Dialer(true);
        button("cmdDial")->click();
        // The number goes to the desktop as a tel: URL; the window shows no message, does not
        // beep, and stays idle and open.
        QCOMPARE(DesktopUrl::opened(), QList<QUrl> {QUrl(QStringLiteral("tel:555-0101"))});
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(Messages::beeps(), 0);
        verifyIdle();
        QVERIFY(m_w->isVisible()); // ready for another number

        // Double-clicking an entry dials it at once.
        DesktopUrl::clearOpened();
        const QRect second = list()->visualItemRect(list()->item(1));
        // The press selects the second row before the double-click, which then dials its number,
        // 555-0199, without Dial being clicked.
        QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(DesktopUrl::opened(), QList<QUrl> {QUrl(QStringLiteral("tel:555-0199"))});

        // A typed number with blanks stays one address.
        DesktopUrl::clearOpened();
        // The blanks are kept in the URL's path, so the whole typed number stays one tel: address.
        numberBox()->setText(QStringLiteral("+44 20 7946 0018"));
        button("cmdDial")->click();
        QCOMPARE(DesktopUrl::opened().size(), 1);
        QCOMPARE(DesktopUrl::opened().first().scheme(), QStringLiteral("tel"));
        QCOMPARE(DesktopUrl::opened().first().path(), QStringLiteral("+44 20 7946 0018"));
        QTest::qWait(50);
        QCOMPARE(m_modem->commands(), QStringList()); // the modem is left alone
    }

    void telephonyRefusedTwiceIsReported()
    {
        openDialer(kAnnsNumbers);
        // No setting is changed, since the defaults from init already dial through the desktop
        // handler. With every URL refused, the window tries tel: and then callto: with the same
        // number, and reports once, with the DialerProgram help topic and one beep, only after
        // both fail.
        DesktopUrl::setTestRefuses(true);
        button("cmdDial")->click();
        QCOMPARE(DesktopUrl::opened(),
                 (QList<QUrl> {QUrl(QStringLiteral("tel:555-0101")), QUrl(QStringLiteral("callto:555-0101"))}));
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(),
                              QStringLiteral("Unable to place call using default Dialer program. Press F1 to get more "
                                             "information about this Message."),
                              Msg::OkOnly, Msg::Exclamation, QStringLiteral("Dialer"));
        QCOMPARE(Messages::log().first().helpTopic, HelpTopic::DialerProgram);
        QCOMPARE(Messages::beeps(), 1);
        verifyIdle();
    }

    // ---- through the modem ----------------------------------------------------------------

    void modemAnswers_data()
    {
        // The Reply column relies on the metatype declared at the top of the file.
        QTest::addColumn<FakeModem::Reply>("reply");
        QTest::addColumn<QString>("message");
        // The icon is kept as an int and compared with the Msg icon constants.
        QTest::addColumn<int>("icon");
        // A modem that gives its answer ends the wait at once: the time-out is far away.
        QTest::newRow("OK: pick up the phone") << FakeModem::Reply::Ok << kPickUp << Msg::Information;
        QTest::newRow("ERROR") << FakeModem::Reply::Error << kUnable << Msg::Exclamation;
        QTest::newRow("NO CARRIER") << FakeModem::Reply::NoCarrier << kUnable << Msg::Exclamation;
        QTest::newRow("BUSY") << FakeModem::Reply::Busy << kUnable << Msg::Exclamation;
        // A modem switched off answers nothing; the time-out ends the wait.
        QTest::newRow("nothing: time-out") << FakeModem::Reply::Nothing << kUnable << Msg::Exclamation;
    }

    void modemAnswers()
    {
        QFETCH(FakeModem::Reply, reply);
        QFETCH(QString, message);
        QFETCH(int, icon);
        m_modem->setDialReply(reply);
        openDialer(kAnnsNumbers);
        // Only the silent modem needs the time-out to end the wait, so it gets 200 ms. The others
        // get 60 s, which they never reach, so their reply is what ends the wait.
        useModem(reply == FakeModem::Reply::Nothing ? 200ms : 60s);
        button("cmdDial")->click();
        verifyDialling(QStringLiteral("555-0101"), true);
        // The window opens the port at 9600 baud, no parity, 8 data bits and 1 stop bit, as the
        // fake modem records it.
        QCOMPARE(m_modem->lineSettings(), QStringLiteral("9600,n,8,1"));
        // Ten seconds leave room for the 200 ms time-out and for the pseudo-terminal's delays.
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->isDialling(), 10000);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), message, Msg::OkOnly, icon, QStringLiteral("Dialer"));
        // Every outcome, even the OK that asks the user to pick up the phone, comes with one beep.
        QCOMPARE(Messages::beeps(), 1);
        verifyIdle();
        // The hang-up follows the message, whatever the answer.
        QTRY_COMPARE(m_modem->commands(), (QStringList {QStringLiteral("ATDT555-0101;"), QStringLiteral("ATH")}));

        // Closing the window after the dial sends nothing more: the port is closed already.
        m_w->close();
        QTest::qWait(50);
        // Still only the dial and the hang-up, and no second message.
        QCOMPARE(m_modem->commands().size(), 2);
        QCOMPARE(Messages::log().size(), 1);
    }

    void theModemsEchoIsNoAnswer()
    {
        // "BOOK" holds the letters of OK; echoed back, it must not count as the modem's OK.
        m_modem->setEcho(true);
        // The modem stays silent, so only the echo comes back; the 200 ms time-out has to end the
        // wait with "Unable to place call".
        m_modem->setDialReply(FakeModem::Reply::Nothing);
        openDialer({QStringLiteral("Bookshop\t1-800-BOOK")});
        useModem(200ms);
        button("cmdDial")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->isDialling(), 10000);
        QCOMPARE(Messages::log().size(), 1);
        QCOMPARE(Messages::log().first().text, kUnable);
        QTRY_COMPARE(m_modem->commands(), (QStringList {QStringLiteral("ATDT1-800-BOOK;"), QStringLiteral("ATH")}));
    }

    void theModemAnswersWhateverTheNumberHolds()
    {
        // A carriage return in a number would end the dial command and start another.
        m_modem->setDialReply(FakeModem::Reply::Ok);
        // The carriage return is dropped from the command, so the rest of the number joins the
        // dial. The modem gets the single command "ATDT555-0101ATZ;" and then ATH.
        openDialer({QStringLiteral("Odd\t555-0101\rATZ")});
        useModem(60s);
        button("cmdDial")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->isDialling(), 10000);
        QTRY_COMPARE(m_modem->commands(), (QStringList {QStringLiteral("ATDT555-0101ATZ;"), QStringLiteral("ATH")}));
        // CR, LF and ESC are removed, leaving "555ATZ" between ATDT and the final ";".
        QCOMPARE(HayesModem::voiceDialCommand(QStringLiteral("555\r\nATZ\x1b")), QByteArray("ATDT555ATZ;"));
        // A ";" would end the dialling and hand the rest to the modem as commands; "=" "&" "?"
        // "!" "@" and characters beyond ASCII have no place in a number either.
        QCOMPARE(HayesModem::voiceDialCommand(QStringLiteral("555;ATZ;")), QByteArray("ATDT555ATZ;"));
        // Digits, letters, blanks, "+", "(", ")", "-", ",", ".", "*" and "#" are kept as written.
        QCOMPARE(HayesModem::voiceDialCommand(QStringLiteral("+1 (555) 010-1, ext.*9#")),
                 QByteArray("ATDT+1 (555) 010-1, ext.*9#;"));
        // Only "555F1" survives: "&", "=", "?", "!" and "@" are dropped, and so are the two
        // characters beyond ASCII.
        QCOMPARE(HayesModem::voiceDialCommand(QStringLiteral("555&F=1?!@\u00e9\u0661")), QByteArray("ATDT555F1;"));
    }

    void cancelHangsUpWithoutAMessage()
    {
        // 60 s, so nothing but Cancel can end this dial.
        dialASilentModem(60s);
        // Cancel ends the dial at once, with no message and no beep; the port closes and ATH is
        // sent to the modem.
        button("cmdCancel")->click();
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(Messages::beeps(), 0);
        verifyIdle();
        QTRY_COMPARE(m_modem->commands(), (QStringList {QStringLiteral("ATDT555-0101;"), QStringLiteral("ATH")}));

        // The next dial works as the first.
        m_modem->setDialReply(FakeModem::Reply::Ok);
        // The settings from the first dial still hold and only the modem's reply changes; the
        // second dial reopens the port and reports the OK reply.
        button("cmdDial")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->isDialling(), 10000);
        QCOMPARE(Messages::log().size(), 1);
        QCOMPARE(Messages::log().first().text, kPickUp);
    }

    void closingTheWindowWhileDiallingHangsUp()
    {
        // The 300 ms time-out falls inside the 600 ms wait below, so its message would show in the
        // log if the dial had not ended with the window.
        dialASilentModem(300ms);
        // A dialling window does not refuse to close, and closing sends ATH.
        QVERIFY(m_w->close());
        QVERIFY(!m_w->isVisible());
        QTRY_COMPARE(m_modem->commands(), (QStringList {QStringLiteral("ATDT555-0101;"), QStringLiteral("ATH")}));
        // The time-out that would have come says nothing: the dial ended with the window.
        QTest::qWait(600);
        QVERIFY(Messages::log().isEmpty());
        verifyIdle();
        // A window that goes without being closed hangs up as well.
        m_modem->clearCommands();
        openDialer(kAnnsNumbers);
        // Only the time-out is set; the modem settings from the first dial are global and still in
        // force.
        m_w->setModemAnswerTimeout(60s);
        button("cmdDial")->click();
        QTRY_COMPARE(m_modem->commands(), QStringList {QStringLiteral("ATDT555-0101;")});
        // Deleting the window without closing it still sends ATH, and the QPointer turns null, so
        // the next openDialer gets its window from the catalog again.
        delete m_w;
        QTRY_COMPARE(m_modem->commands(), (QStringList {QStringLiteral("ATDT555-0101;"), QStringLiteral("ATH")}));
        QVERIFY(Messages::log().isEmpty());

        // The window unloads cleanly, and opens again ready to dial.
        openDialer(kAnnsNumbers);
        // The window is deleted only when the posted deferred deletes run, so m_w turns null after
        // that call.
        QVERIFY(WindowCatalog::unload(m_w));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_w.isNull());
        openDialer(kAnnsNumbers);
        verifyIdle();
    }

    void aPortThatCannotBeOpened_data()
    {
        QTest::addColumn<int>("comPort");
        // The device of COM2: a path, or the fake modem "held" by another program, or "free".
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("reminderProgram");
        // A path replaces COM2's device. "held" keeps the fake modem but opens its terminal from
        // the test first. "free" leaves the fake modem untouched, so only the port number can make
        // the dial fail.
        QTest::newRow("no such device") << 2 << "/dev/memvora-no-such-port" << false;
        QTest::newRow("held by another program") << 2 << "held" << false;
        // A port number past COM4 has no device path, so the open fails without touching the
        // modem.
        QTest::newRow("a port number beyond COM4") << 9 << "free" << false;
        QTest::newRow("Reminder program: no beep") << 2 << "/dev/memvora-no-such-port" << true;
    }

    void aPortThatCannotBeOpened()
    {
        QFETCH(int, comPort);
        QFETCH(QString, device);
        QFETCH(bool, reminderProgram);
        if (device.startsWith(QLatin1Char('/')))
            qputenv("MV_TEST_COM2", device.toLocal8Bit());
        // The serial port object exists in every row but is opened only for "held"; it closes when
        // the test function returns.
        QSerialPort otherProgram(m_modem->devicePath());
        if (device == QLatin1String("held"))
            QVERIFY(otherProgram.open(QIODevice::ReadWrite));
        // Under the Reminder program the same message comes without a beep.
        if (reminderProgram)
            Connection::instance().setProgram(Connection::Program::Reminder);
        openDialer(kAnnsNumbers);
        useModem(60s);
        // Set after useModem, which always chooses COM2.
        Settings::setUseComPort(comPort);
        button("cmdDial")->click();
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), kNotAvailable, Msg::OkOnly, Msg::Information,
                              QStringLiteral("Dialer"));
        QCOMPARE(Messages::beeps(), reminderProgram ? 0 : 1);
        verifyIdle();
        QTest::qWait(50);
        // The modem receives nothing in any row.
        QCOMPARE(m_modem->commands(), QStringList());
    }

    void thePortIsTheChosenOne()
    {
        // COM3 is not the fake modem: the setting is read at every dial.
        FakeModem other;
        qputenv("MV_TEST_COM3", other.devicePath().toLocal8Bit());
        openDialer(kAnnsNumbers);
        useModem(60s);
        // Changed after the window was opened, so the dial must read the setting anew.
        Settings::setUseComPort(3);
        button("cmdDial")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->isDialling(), 10000);
        qunsetenv("MV_TEST_COM3");
        QTRY_COMPARE(other.commands(), (QStringList {QStringLiteral("ATDT555-0101;"), QStringLiteral("ATH")}));
        QCOMPARE(m_modem->commands(), QStringList());
    }

    // ---- the serial ports -----------------------------------------------------------------

    void comPortsFollowTheMachinesDevicesInOrder()
    {
        // Device names as a machine might list them, in no particular order.
        const QStringList devices = {"/dev/ttyUSB0", "/dev/ttyS10", "/dev/rfcomm0",
                                     "/dev/ttyACM0", "/dev/ttyS2",  "/dev/ttyUSB1"};
        // ttyS devices come first, ordered by their number (2 before 10, not by text), then the
        // ttyUSB, ttyACM and rfcomm devices.
        QCOMPARE(SerialPorts::ordered(devices),
                 (QStringList {"/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0",
                               "/dev/rfcomm0"}));
        // An MV_TEST_COM variable overrides the machine for its port.
        QCOMPARE(SerialPorts::devicePath(2), m_modem->devicePath());
        // Ports 0 and 5 have no device and give an empty path.
        QCOMPARE(SerialPorts::devicePath(0), QString());
        QCOMPARE(SerialPorts::devicePath(5), QString());
        const QStringList machine = SerialPorts::machineDevices();
        // Without an override, COM1 is the first of machineDevices. QStringList::value gives an
        // empty string when the machine has none, which matches devicePath's empty result.
        QCOMPARE(SerialPorts::devicePath(1), machine.value(0));
    }

    // ---- the windows that open it ---------------------------------------------------------

    void theNameEditorsDialFillsTheList()
    {
        // The person has all three phone numbers, so the editor has three entries to pass on.
        Connection::instance().database()->execute(
            QStringLiteral(
                "INSERT INTO TblNameAddress (NameID, FirstName, LastName, HomePhone, MobilePhone, WorkPhone) "
                "VALUES (1, 'Ann', 'O''Brien', '555-0101', '555-0199', '555-0202')"),
            FailOnError);
        FrmNameAddress editor;
        editor.show();
        // Triggering the editor's CallUp action opens the dialer with the person's numbers,
        // labelled and in the order home, mobile, work.
        editor.findChild<QAction *>(QStringLiteral("CallUp"))->trigger();
        m_w = qobject_cast<FrmDialer *>(WindowCatalog::loaded(QStringLiteral("FrmDialer")));
        QVERIFY(m_w && m_w->isVisible());
        QCOMPARE(list()->count(), 3);
        QCOMPARE(list()->item(0)->text(), QStringLiteral("Home Phone\t555-0101"));
        QCOMPARE(list()->item(1)->text(), QStringLiteral("Mobile Phone\t555-0199"));
        QCOMPARE(list()->item(2)->text(), QStringLiteral("Work Phone\t555-0202"));
        QCOMPARE(numberBox()->text(), QStringLiteral("555-0101"));
        // The default settings dial through the desktop handler, so the first entry leaves as
        // tel:555-0101.
        button("cmdDial")->click();
        QCOMPARE(DesktopUrl::opened(), QList<QUrl> {QUrl(QStringLiteral("tel:555-0101"))});
    }
};

// QTEST_MAIN builds the application object and runs every private slot of TestDialer; the moc
// include supplies the meta-object for a Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(TestDialer)
#include "tst_dialer.moc"
