// The Synchronize tab on a desktop with no secret store: the typed password has nowhere to go,
// the window says so in its own words (mvdb's advice of a password command means nothing
// there), and no account is kept.

#include "core/Messages.h"
#include "options/FrmOptions.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/ProgramFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace mv;

class TestSyncNoSecretStore : public ProgramFixture {
    Q_OBJECT

    QTemporaryDir m_nowhere;

private Q_SLOTS:
    void initTestCase()
    {
        // A session bus nobody listens on, before anything in the test speaks to one.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                (QStringLiteral("unix:path=") + m_nowhere.filePath(QStringLiteral("no-bus"))).toUtf8());
    }

    void init() { prepareProgram(QDate(2026, 12, 13)); }
    void cleanup() { closeProgram(); }

    void passwordHasNowhereToGo()
    {
        FrmOptions options;
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        auto *tabs = options.findChild<QTabWidget *>(QStringLiteral("TabOptions"));
        tabs->setCurrentIndex(tabs->count() - 1);
        typeInto(options.findChild<QLineEdit *>(QStringLiteral("txtSyncServer")),
                 QStringLiteral("https://dav.example.org/"));
        typeInto(options.findChild<QLineEdit *>(QStringLiteral("txtSyncUser")), QStringLiteral("anna"));
        typeInto(options.findChild<QLineEdit *>(QStringLiteral("txtSyncPassword")), QStringLiteral("secret"));
        QTest::mouseClick(options.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);

        QVERIFY(options.isVisible());
        QCOMPARE(Messages::log().size(), 1);
        const QString text = Messages::log().first().text;
        QVERIFY2(text.startsWith(QStringLiteral("There is no secret store on this desktop to keep the password in (")),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("). Start the desktop's keyring and press OK again; nothing was saved.")),
                 qPrintable(text));
        MessageChecks::verify(Messages::log().first(), text, Msg::OkOnly, Msg::Exclamation, QStringLiteral("Memvora"));
        QCOMPARE(count(QStringLiteral("SELECT 1 FROM MvSyncSettings WHERE Name IN ('ServerUrl', 'UserName')")), 0);
    }
};

QTEST_MAIN(TestSyncNoSecretStore)
#include "tst_syncnosecretstore.moc"
