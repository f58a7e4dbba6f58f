// The greetings window on the delivered sites of TblWebSites, opening the chosen one through
// a stand-in webdial that records what it was given.

#include "core/Connection.h"
#include "core/HelpTopics.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/Settings.h"
#include "greetings/frmSendGreeting.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/StubCompanion.h"
#include "tests/support/TestProgramDir.h"
#include "ui/Help.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace mv;

namespace {
// The message Connect gives when no row of TblWebSites has exactly the chosen site's caption as
// its Id; two tests check for it.
const QString kMissingRow = QStringLiteral("Error getting Web Address. Please try a different web site.");
}

// Each test gets a fresh program directory holding its own data base, default settings and a stub
// webdial, so changes to TblWebSites never carry over to the next test.
class TestGreetings : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<frmSendGreeting> m_w;

    // Finds the radio button named optWebSite_<index>; it yields null when the window has no such
    // button, which is how the test proves there are only three sites.
    QRadioButton *site(int index) const
    {
        return m_w->findChild<QRadioButton *>(QStringLiteral("optWebSite_%1").arg(index));
    }
    QPushButton *button(const char *name) const { return m_w->findChild<QPushButton *>(QLatin1String(name)); }
    // What the stub webdial recorded of its command line inside this test's program directory.
    QStringList webdialArguments() const
    {
        return StubCompanion::argumentsOf(m_dir->path(), QStringLiteral("webdial"));
    }
    // Changes rows through the shared connection while the window is already open; the tests that
    // use it expect Connect to see the change.
    static void sql(const QString &statement) { Connection::instance().database()->execute(statement, FailOnError); }

private Q_SLOTS:
    // Order matters: messages are logged rather than shown, and the log is emptied before anything
    // can report; the directory is set before the data base opens; the stub exists before the
    // window can start it.
    void init()
    {
        Messages::setTestMode(true);
        Messages::clearLog();
        m_dir = std::make_unique<TestProgramDir>();
        ProgramDirectory::set(m_dir->path());
        QVERIFY(Connection::instance().openDataBase());
        Connection::instance().openStandingRecordsets();
        QVERIFY(Settings::createDefaults());
        QVERIFY(StubCompanion::write(m_dir->path(), QStringLiteral("webdial")));
        m_w = std::make_unique<frmSendGreeting>();
        m_w->show();
    }

    // Undoes init in reverse: the window goes before the data base it reads, and the data base
    // closes before its directory is removed.
    void cleanup()
    {
        m_w.reset();
        Connection::instance().closeDataBase();
        m_dir.reset();
    }

    void opensOnTheFirstSite()
    {
        QCOMPARE(Help::topic(m_w.get()), HelpTopic::Greetings);
        QCOMPARE(m_w->findChild<QGroupBox *>(QStringLiteral("FrameWebSite"))->title(),
                 QStringLiteral("Select Web Site"));
        QCOMPARE(site(0)->text(), QStringLiteral("Kodak"));
        QCOMPARE(site(1)->text(), QStringLiteral("Blue Mountain"));
        QCOMPARE(site(2)->text(), QStringLiteral("HallMark"));
        QVERIFY(!site(3));
        QCOMPARE(button("cmdConnect")->text(), QStringLiteral("&Connect"));
        QCOMPARE(button("cmdQuit")->text(), QStringLiteral("&Quit"));
        QVERIFY(site(0)->isChecked());
        QCOMPARE(m_w->chosenSite(), QStringLiteral("Kodak"));

        // Every opening starts afresh on the first site.
        site(2)->click();
        QCOMPARE(m_w->chosenSite(), QStringLiteral("HallMark"));
        // Quit hides the window as rejected; showing it again must bring back the first site, not
        // HallMark.
        button("cmdQuit")->click();
        QVERIFY(!m_w->isVisible());
        QCOMPARE(m_w->result(), int(QDialog::Rejected));
        m_w->show();
        QVERIFY(site(0)->isChecked());
        QCOMPARE(m_w->chosenSite(), QStringLiteral("Kodak"));
        // Neither choosing a site nor quitting starts webdial.
        QVERIFY(!StubCompanion::wasStarted(m_dir->path(), QStringLiteral("webdial")));
    }

    void connectOpensTheChosenSite_data()
    {
        QTest::addColumn<int>("chosen"); // -1: Connect without touching the buttons
        QTest::addColumn<QString>("argument");
        // Each row pairs a choice with the single argument webdial must receive; an untouched
        // window gives the same argument as choosing Kodak.
        QTest::newRow("untouched: the first site") << -1 << ">https://www.kodakmoments.com/";
        QTest::newRow("Kodak") << 0 << ">https://www.kodakmoments.com/";
        QTest::newRow("Blue Mountain") << 1 << ">https://www.bluemountain.com/";
        QTest::newRow("HallMark") << 2 << ">https://www.hallmark.com/ecards/";
    }

    void connectOpensTheChosenSite()
    {
        QFETCH(int, chosen);
        QFETCH(QString, argument);
        if (chosen >= 0)
            site(chosen)->click();
        // A successful Connect starts webdial, reports nothing and closes the window as accepted.
        button("cmdConnect")->click();
        QCOMPARE(webdialArguments(), QStringList {argument});
        QVERIFY(Messages::log().isEmpty());
        QVERIFY(!m_w->isVisible());
        QCOMPARE(m_w->result(), int(QDialog::Accepted));
    }

    void anAddressWithoutPrefixGetsOne()
    {
        sql(QStringLiteral("UPDATE TblWebSites SET WebAddress = 'www.example.com/cards' WHERE Id = 'Kodak'"));
        button("cmdConnect")->click();
        QCOMPARE(webdialArguments(), QStringList {QStringLiteral(">http://www.example.com/cards")});
    }

    void aSiteWithoutItsRowLeavesTheWindowOpen()
    {
        // With Blue Mountain's row gone, Connect reports once with a beep, keeps the window open
        // and starts nothing.
        sql(QStringLiteral("DELETE FROM TblWebSites WHERE Id = 'Blue Mountain'"));
        site(1)->click();
        button("cmdConnect")->click();
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), kMissingRow, Msg::OkOnly, Msg::Information,
                              QStringLiteral("Memvora"));
        QCOMPARE(Messages::beeps(), 1);
        QVERIFY(m_w->isVisible());
        QVERIFY(!StubCompanion::wasStarted(m_dir->path(), QStringLiteral("webdial")));

        // Another site works.
        site(2)->click();
        button("cmdConnect")->click();
        QCOMPARE(webdialArguments(), QStringList {QStringLiteral(">https://www.hallmark.com/ecards/")});
        QVERIFY(!m_w->isVisible());
        // Still one message: the working site added none.
        QCOMPARE(Messages::log().size(), 1);
    }

    void aNameIsMatchedExactly()
    {
        // A row whose name only looks like the caption is not the site's row.
        sql(QStringLiteral("UPDATE TblWebSites SET Id = 'Kodak''s' WHERE Id = 'Kodak'"));
        button("cmdConnect")->click();
        QCOMPARE(Messages::log().size(), 1);
        QCOMPARE(Messages::log().first().text, kMissingRow);
        QVERIFY(m_w->isVisible());
    }

    void aDataBaseErrorIsReported()
    {
        // Closing the records and the data base under the open window makes the lookup fail; the
        // engine's text is shown under its own caption, and the window stays.
        Connection::instance().closeStandingRecordsets();
        Connection::instance().closeDataBase();
        button("cmdConnect")->click();
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), QStringLiteral("Error: Object invalid or no longer set."),
                              Msg::OkOnly, Msg::Information, QStringLiteral("Error connecting to Web-site"));
        QCOMPARE(Messages::beeps(), 1);
        QVERIFY(m_w->isVisible());
    }
};

// QTEST_MAIN supplies main and runs every private slot between init and cleanup; the moc include
// is needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestGreetings)
#include "tst_greetings.moc"
