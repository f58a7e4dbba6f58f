// The sync as the windows offer it, against a real Radicale and a real secret store
// (gnome-keyring on a private session bus): the account set up on the Synchronize tab of the
// options, File > Synchronize with its status line, the failures told in a message that change
// nothing, Cancel, and the list of conflicts where each is dismissed.

#include "addressbook/FrmAddressBook.h"
#include "core/Messages.h"
#include "mainmenu/FrmMainMenu.h"
#include "mainmenu/SyncCommand.h"
#include "options/FrmOptions.h"
#include "sync/AddressBookSync.h"
#include "sync/CollectionChoice.h"
#include "sync/DavClient.h"
#include "sync/DavXml.h"
#include "sync/SyncAccount.h"
#include "sync/SyncRun.h"
#include "tests/resident/PrivateBus.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/ProgramFixture.h"
#include "tests/sync/RadicaleServer.h"
#include "tests/sync/ServerItems.h"
#include "todolist/FrmToDoList.h"
#include "ui/WindowCatalog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>

using namespace mv;

namespace {

// The password of every user handed to the Radicale servers in these tests, as in "anna:secret".
const QString kPassword = QStringLiteral("secret");
// The fixed choices at the top of the address book and calendar boxes, as the tests compare them
// with choices().
const QString kFirstOrNew = QStringLiteral("The first one there (or a new one if there is none)");
const QString kNew = QStringLiteral("A new one made by Memvora");
// Offered only in the to-do calendar box; the address book box has the other two alone.
const QString kNone = QStringLiteral("None: keep the to-dos in the book only");
// How the tests write the line between Memvora's own ways and the server's collections.
const QString kLine = QStringLiteral("----");
// How long a sync, or a wait for one to end, may take before the test fails: 60 s.
constexpr int kSyncMs = 60000;

} // namespace

// One Radicale server and one secret store serve the whole case. Each test gets a fresh program
// from prepareProgram and uses a user of its own, so what an earlier test left on the server does
// not meet it: anna, bo, cay and so on up to quinn. Tests that need a server with TLS or a second
// server start their own.
class TestSyncWindows : public ProgramFixture {
    Q_OBJECT

    std::unique_ptr<RadicaleServer> m_server;
    // The bus and the keyring on it outlive every test, and are set up once in initTestCase.
    std::unique_ptr<PrivateBus> m_bus;
    // HOME and the XDG folders of the keyring daemon, so its files go under this temporary folder.
    QTemporaryDir m_home;
    // Reset in cleanup before closeProgram, so the main window is gone before the program's data
    // base is closed.
    std::unique_ptr<FrmMainMenu> m_main;

    // Each window part is found by its object name, after the main menu was opened.
    SyncCommand *command() const { return m_main->findChild<SyncCommand *>(QStringLiteral("SyncCommand")); }
    QString status() const { return m_main->findChild<QLabel *>(QStringLiteral("lblSyncStatus"))->text(); }
    QString conflictsLink() const { return m_main->findChild<QLabel *>(QStringLiteral("lblSyncConflicts"))->text(); }

    // The account kept as the options window keeps it, its password in the secret store.
    // With no password, none is in the secret store: the account was kept with a password command
    // that was taken away since.
    void setUpAccount(const QString &server, const QString &user, const QString &password)
    {
        // Saved through SyncAccount::save, so the password takes the path the options window gives
        // it.
        sync::SyncAccount account;
        account.server = QUrl(server);
        account.user = user;
        // An empty password needs a password command for the account to be saved at all. The
        // command "true" serves, and it is blanked in the table right after, so the account ends
        // with neither.
        if (password.isEmpty())
            account.passwordCommand = QStringLiteral("true");
        QString error;
        QVERIFY2(sync::SyncAccount::save(*Connection::instance().database(), account, password, error),
                 qPrintable(error));
        if (password.isEmpty())
            sql(QStringLiteral("UPDATE MvSyncSettings SET Value = '' WHERE Name = 'PasswordCommand'"));
    }

    // Types the account into the Synchronize tab of the options and leaves with OK.
    void typeAccount(const QString &server, const QString &user, const QString &password)
    {
        // The window is shown and exposed before typing, since typing goes through real key
        // events.
        FrmOptions options;
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        auto *tabs = options.findChild<QTabWidget *>(QStringLiteral("TabOptions"));
        // The Synchronize tab is taken to be the last one; this check fails the test if another
        // tab comes last.
        QCOMPARE(tabs->tabText(tabs->count() - 1), QStringLiteral("Synchronize"));
        tabs->setCurrentIndex(tabs->count() - 1);
        typeInto(options.findChild<QLineEdit *>(QStringLiteral("txtSyncServer")), server);
        typeInto(options.findChild<QLineEdit *>(QStringLiteral("txtSyncUser")), user);
        typeInto(options.findChild<QLineEdit *>(QStringLiteral("txtSyncPassword")), password);
        QTest::mouseClick(options.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        // Still visible would mean OK was refused, which the failing case in the other test shows
        // with a message.
        QVERIFY(!options.isVisible());
    }

    // The Synchronize tab of an options window shown.
    static QWidget *syncTab(FrmOptions &options)
    {
        // Null when the window never became exposed; callers use the tab at once.
        options.show();
        if (!QTest::qWaitForWindowExposed(&options))
            return nullptr;
        auto *tabs = options.findChild<QTabWidget *>(QStringLiteral("TabOptions"));
        tabs->setCurrentIndex(tabs->count() - 1);
        return tabs->currentWidget();
    }

    // Lists the box's texts as the tests write them. QComboBox::insertSeparator marks a separator
    // with "separator" in the AccessibleDescriptionRole, and such an item is shown as kLine.
    static QStringList choices(const QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << (box->itemData(i, Qt::AccessibleDescriptionRole) == QLatin1String("separator") ? kLine
                                                                                                    : box->itemText(i));
        return texts;
    }

    // Picks the choice of that text by the keyboard, as a user does.
    static void pick(QComboBox *box, const QString &text)
    {
        // Home goes to the first choice; each Down moves one on. At most count() presses are made,
        // and the final compare fails if the text was never reached.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < box->count() && box->currentText() != text; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), text);
    }

    // The value of one named setting. The name goes into the SQL as it stands, so it must hold no
    // quote.
    QString setting(const QString &name) const
    {
        return table(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = '%1'").arg(name));
    }

    // Options, Synchronize, Find; picks `addressBook` by the keyboard and leaves with OK. What
    // Find offered for the address book and the to-do calendar comes back.
    QList<QStringList> chooseAddressBook(const QString &addressBook)
    {
        // Find lists what the server has; `addressBook` is picked from that list. The calendar box
        // is read as it stands after Find, not changed.
        FrmOptions options;
        QWidget *tab = syncTab(options);
        QTest::mouseClick(tab->findChild<QPushButton *>(QStringLiteral("cmdSyncFind")), Qt::LeftButton);
        auto *books = tab->findChild<QComboBox *>(QStringLiteral("cboSyncAddressBook"));
        auto *calendars = tab->findChild<QComboBox *>(QStringLiteral("cboSyncToDoCalendar"));
        pick(books, addressBook);
        const QList<QStringList> offered {choices(books), {calendars->currentText()}};
        QTest::mouseClick(options.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        return offered;
    }

    // The cards in a collection of the server, as another program sees them.
    int cardsIn(const QString &user, const QString &path)
    {
        // Counts through itemsOnServer with the shared password, for a path resolved against the
        // main server's URL.
        return itemsOnServer(user, kPassword, QUrl(m_server->url()).resolved(QUrl(path)));
    }

    // Address books of `user`'s on the server, made as another program makes them.
    static void makeAddressBooks(sync::DavClient &client, const QString &server, const QString &user,
                                 const QStringList &names)
    {
        // The collection's path is the name in lower case and its display name the name as given.
        // So "Home" becomes /hal/home/ and is offered later as "Home (/hal/home/)".
        const QUrl base(server);
        // Radicale makes the user's own folder when it is first asked for.
        client.propfind(base.resolved(QUrl(QStringLiteral("/%1/").arg(user))), 0, sync::DavBodies::principal());
        for (const QString &name : names) {
            const sync::DavReply made =
                client.send("MKCOL", base.resolved(QUrl(QStringLiteral("/%1/%2/").arg(user, name.toLower()))),
                            sync::DavBodies::makeAddressBook(name));
            QVERIFY2(made.ok(), qPrintable(sync::DavClient::failure(made, QStringLiteral("MKCOL"))));
        }
    }

    // A failure for a certificate that does not verify (self-signed), as the window that
    // failed (`failed`) words it, with the question whether to trust it for anna.
    static QString trustQuestion(const QString &failed, const RadicaleServer &server)
    {
        // The window's failure, then the reason and the question, separated by "\r\r". The user in
        // the question is fixed as anna, the only user of the TLS servers.
        return failed
            + QStringLiteral("\r\rThe server's certificate was refused: The certificate is self-signed, and untrusted "
                             "(SHA-256 fingerprint %1)\r\rTrust this one certificate from now on for anna at %2? "
                             "Answer Yes only when the fingerprint above is the one of your server's certificate; "
                             "every other certificate stays refused.")
                  .arg(server.fingerprint(), server.url());
    }

    // The fingerprint kept with the account, or empty when none was trusted.
    QString trusted() const
    {
        return table(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'TrustedCertificate'"));
    }

    void openMainMenu()
    {
        // Made anew for each test that needs it, after the account and people are in place, so it
        // starts from what the book holds then.
        m_main = std::make_unique<FrmMainMenu>();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    // File > Synchronize, to its end.
    void synchronize()
    {
        // Triggers the menu action and polls until the command is no longer running. The status
        // line and the message log are only read after that.
        m_main->findChild<QAction *>(QStringLiteral("mnuFileSynchronize"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!command()->isRunning(), kSyncMs);
    }

    // File > Synchronize of `people` new people for `user`, started; its progress window.
    QProgressDialog *startSync(const QString &user, int people)
    {
        // Returns the progress window right after the trigger, while the sync is still running, so
        // a test can watch or cancel it. It is null if no window by that name exists then.
        setUpAccount(m_server->url(), user, kPassword);
        addPeople(people);
        openMainMenu();
        m_main->findChild<QAction *>(QStringLiteral("mnuFileSynchronize"))->trigger();
        return m_main->findChild<QProgressDialog *>(QStringLiteral("dlgSyncProgress"));
    }

    void addPeople(int count)
    {
        sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, EmailAddress) SELECT 'P' || i, 'Sync', "
                           "'p' || i || '@example.org' FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                           "FROM n WHERE i < %1) SELECT i FROM n)")
                .arg(count));
    }

    // What a sync may change: the people, the change log, the synced copies.
    QString bookState() const
    {
        // Three values, joined by "|" as table() joins columns: people, the IDs still in the
        // change log, and the synced copies. For example, "1||1" is one person, an empty log
        // (group_concat of no rows is NULL) and one copy.
        return table(QStringLiteral("SELECT (SELECT count(*) FROM TblNameAddress), (SELECT group_concat(ItemID) FROM "
                                    "MvSyncChanges), (SELECT count(*) FROM MvSyncItems)"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A missing tool fails the case rather than skipping it, so a run without it cannot pass
        // by accident.
        if (QStandardPaths::findExecutable(QStringLiteral("radicale")).isEmpty())
            QFAIL("radicale is not installed: scripts/install-deps.sh installs it");
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            QFAIL("gnome-keyring-daemon is not installed: scripts/install-deps.sh installs it");
        // One account for each test that uses the shared server, all with the same password.
        m_server = std::make_unique<RadicaleServer>(
            QStringList {QStringLiteral("anna:secret"), QStringLiteral("bo:secret"), QStringLiteral("cay:secret"),
                         QStringLiteral("dan:secret"), QStringLiteral("eli:secret"), QStringLiteral("fay:secret"),
                         QStringLiteral("gil:secret"), QStringLiteral("hal:secret"), QStringLiteral("ivy:secret"),
                         QStringLiteral("jo:secret"), QStringLiteral("kim:secret"), QStringLiteral("lou:secret"),
                         QStringLiteral("lu:secret"), QStringLiteral("max:secret"), QStringLiteral("ned:secret"),
                         QStringLiteral("pam:secret"), QStringLiteral("quinn:secret")});
        QVERIFY2(m_server->ready(), "radicale did not start");
        // The secret store of the test's own, before anything in the test speaks to a bus.
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY2(m_bus->isRunning(), qPrintable(m_bus->error()));
        // The program's secret-store calls and the keyring daemon started next both reach this
        // bus, and not the desktop's.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
        // endWithParent ties the daemon's life to the test process, so the keyring does not
        // outlive the run.
        QProcess keyring;
        PrivateBus::endWithParent(keyring);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        keyring.setProcessEnvironment(environment);
        // --unlock takes the keyring's password from standard input, so "x" is written and the
        // channel closed to end it.
        keyring.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        keyring.write("x");
        keyring.closeWriteChannel();
        // The launching process must end with exit code 0 within 30 s; the keyring then answers on
        // the private bus.
        QVERIFY(keyring.waitForFinished(30000));
        QCOMPARE(keyring.exitCode(), 0);
    }

    // Every test starts from a fresh program whose date is fixed.
    void init() { prepareProgram(QDate(2026, 12, 13)); }

    void cleanup()
    {
        // The main window goes first, with its sync command and timer, before the data base it
        // reads is closed.
        m_main.reset();
        closeProgram();
    }

    // The account typed into the options; the password goes to the secret store only. File >
    // Synchronize then sends the new person and the status line says so.
    void accountFromTheOptionsSendsAPerson()
    {
        // The Synchronize tab is filled and left with OK; no message may appear on the way.
        typeAccount(m_server->url(), QStringLiteral("anna"), kPassword);
        QCOMPARE(Messages::log().size(), 0);
        // Auto sync stays off (0) unless it is turned on on the tab.
        QCOMPARE(table(QStringLiteral("SELECT Name, Value FROM MvSyncSettings WHERE Name IN ('ServerUrl', 'UserName', "
                                      "'AutoSyncMinutes') ORDER BY Name")),
                 QStringLiteral("AutoSyncMinutes|0\nServerUrl|%1\nUserName|anna").arg(m_server->url()));
        // No setting holds the password text, whatever its name.
        QCOMPARE(count(QStringLiteral("SELECT 1 FROM MvSyncSettings WHERE Value LIKE '%secret%'")), 0);

        addPeople(1);
        openMainMenu();
        // No sync has run yet, so the status line is empty.
        QCOMPARE(status(), QString());
        synchronize();
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY2(status().startsWith(QStringLiteral("Last sync ")), qPrintable(status()));
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 0 received, 0 merged")), qPrintable(status()));
        // One person, nothing left in the change log, one synced copy.
        QCOMPARE(bookState(), QStringLiteral("1||1"));
        // Nothing clashed, so no link to conflicts is shown.
        QCOMPARE(conflictsLink(), QString());
    }

    // Each row gives the account (none, no password, wrong password, server down), the message
    // expected and the text the status line must end with. An empty "noted" means the status line
    // stays empty.
    void failuresSayWhyAndChangeNothing_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password"); // none: nothing in the secret store
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("noted"); // how the status line ends
        // A free port with nothing listening on it, so the connection is refused.
        const QString down = QStringLiteral("http://127.0.0.1:%1/").arg(RadicaleServer::freePort());
        const QString cannot = QStringLiteral("Memvora could not synchronize with the server.\r\r");
        // With no account, no sync is attempted, so the status line stays empty.
        QTest::newRow("no account") << QString() << QString()
                                    << "No sync account is set up. Set one up in Options, on the Synchronize tab."
                                    << QString();
        // The status line gets the reason alone, without the advice the message adds.
        const QString unread =
            QStringLiteral("The password for bo could not be read from the secret store: Entry not found");
        QTest::newRow("no password") << "radicale" << QString()
                                     << cannot + unread
                + "\r\rType the password again in Options, on the Synchronize tab."
                                     << unread;
        QTest::newRow("wrong password")
            << "radicale"
            << "wrong" << cannot + "Finding the address book: the server refused the user name or password (HTTP 401)"
            << "Finding the address book: the server refused the user name or password (HTTP 401)";
        QTest::newRow("server down") << down << kPassword
                                     << cannot + "The server at " + down.chopped(1)
                + " does not answer (connection refused)"
                                     << "the server at " + down.chopped(1) + " does not answer (connection refused)";
    }

    // Two people in the book give the sync something to send, so a failure that sent them would
    // show in bookState.
    void failuresSayWhyAndChangeNothing()
    {
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(QString, text);
        QFETCH(QString, noted);
        // The text "radicale" selects the shared server's URL; any other non-empty text is used as
        // the URL itself. Only the "no account" row sets nothing up.
        if (!server.isEmpty())
            setUpAccount(server == QLatin1String("radicale") ? m_server->url() : server, QStringLiteral("bo"),
                         password);
        addPeople(2);
        const QString before = bookState();
        openMainMenu();
        synchronize();
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), text, Msg::OkOnly, Msg::Exclamation, QStringLiteral("Memvora"));
        // People, change log and copies are all as before the sync: a failure changes nothing.
        QCOMPARE(bookState(), before);
        // A failed sync still leaves a "Last sync" line, ending with the reason; only the case of
        // no account leaves the line empty.
        if (noted.isEmpty())
            QCOMPARE(status(), QString());
        else
            QVERIFY2(status().startsWith(QStringLiteral("Last sync "))
                         && status().endsWith(QStringLiteral(": ") + noted),
                     qPrintable(status()));
    }

    // Cancel ends the sync at the server's next answer: who was sent stays sent, the rest goes
    // with the next sync.
    void cancelKeepsWhatWasSent()
    {
        // Enough people that the sync is still sending when Cancel is clicked right after it
        // starts.
        constexpr int people = 300;
        QProgressDialog *progress = startSync(QStringLiteral("cay"), people);
        QVERIFY(progress && progress->isVisible());
        // The progress window's one push button is its Cancel.
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!command()->isRunning(), kSyncMs);
        QCOMPARE(Messages::log().size(), 0);
        // Each person sent has a synced copy, so the copies count who got through before the
        // cancel.
        const int sent = count(QStringLiteral("SELECT 1 FROM MvSyncItems"));
        QVERIFY2(sent < people, qPrintable(status()));
        QVERIFY2(status().endsWith(QStringLiteral(": cancelled after %1 sent, 0 received, 0 merged").arg(sent)),
                 qPrintable(status()));
        // The change log keeps exactly those not sent. For example, with 300 people and 120 sent,
        // 180 rows stay.
        QCOMPARE(count(QStringLiteral("SELECT 1 FROM MvSyncChanges")), people - sent);

        // The next sync sends the rest and empties the log, leaving one copy for each of the 300.
        synchronize();
        QVERIFY2(status().endsWith(QStringLiteral(": %1 sent, 0 received, 0 merged").arg(people - sent)),
                 qPrintable(status()));
        QCOMPARE(count(QStringLiteral("SELECT 1 FROM MvSyncChanges")), 0);
        QCOMPARE(count(QStringLiteral("SELECT 1 FROM MvSyncItems")), people);
    }

    void openWindowShowsWhatCameIn_data()
    {
        // A user for each row, so each row starts from an empty collection on the server.
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("editing");
        QTest::newRow("browsing") << "quinn" << false;
        QTest::newRow("editing") << "lu" << true;
    }

    // The address book and the to-do list open while a sync brings a person and a to-do in show
    // them at the sync's end; while a person is being changed in the address book, that window
    // stays as it is and loses nothing typed.
    void openWindowShowsWhatCameIn()
    {
        // Before the account is set up, the server gets an address book with Nora's card and a
        // to-do calendar with one to-do, as another program would put them there.
        QFETCH(QString, user);
        QFETCH(bool, editing);
        sync::DavClient client(user, kPassword);
        makeAddressBooks(client, m_server->url(), user, {QStringLiteral("Home")});
        const sync::DavReply put =
            client.send("PUT", QUrl(m_server->url()).resolved(QUrl(QStringLiteral("/%1/home/nora.vcf").arg(user))),
                        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:nora\r\nFN:Nora Lind\r\nN:Lind;Nora;;;\r\nEND:VCARD\r\n");
        QVERIFY2(put.ok(), qPrintable(sync::DavClient::failure(put, QStringLiteral("PUT"))));
        const QUrl toDos = QUrl(m_server->url()).resolved(QUrl(QStringLiteral("/%1/todos/").arg(user)));
        QVERIFY(client.send("MKCALENDAR", toDos, sync::DavBodies::makeToDoCalendar(QStringLiteral("To-dos"))).ok());
        QVERIFY(client
                    .send("PUT", toDos.resolved(QUrl(QStringLiteral("water.ics"))),
                          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VTODO\r\nUID:water\r\n"
                          "DTSTAMP:20261201T100000Z\r\nSUMMARY:Water the plants\r\nDUE;VALUE=DATE:20261214\r\n"
                          "END:VTODO\r\nEND:VCALENDAR\r\n")
                    .ok());
        // One person of the book's own is sent as well, so the summary reads 1 sent, 2 received.
        setUpAccount(m_server->url(), user, kPassword);
        addPeople(1);
        // Registered so WindowCatalog::load can make both windows in this test.
        WindowCatalog::registerWindow(QStringLiteral("FrmAddressBook"), [] { return new FrmAddressBook; });
        WindowCatalog::registerWindow(QStringLiteral("FrmToDoList"), [] { return new FrmToDoList; });
        openMainMenu();
        auto *list = qobject_cast<FrmToDoList *>(WindowCatalog::load(QStringLiteral("FrmToDoList")));
        QVERIFY(list);
        list->show();
        list->switchView(true);
        // The to-do's description field, empty until the sync brings the to-do in.
        auto *description = list->findChild<QLineEdit *>(QStringLiteral("TxtFields_1"));
        QCOMPARE(description->text(), QString());
        auto *book = qobject_cast<FrmAddressBook *>(WindowCatalog::load(QStringLiteral("FrmAddressBook")));
        QVERIFY(book);
        book->show();
        QVERIFY(QTest::qWaitForWindowExposed(book));
        // Searches the whole tree, from the first index down through every level, for a display
        // text containing the name, and stops at the first hit.
        const auto shows = [book](const QString &name) {
            const QAbstractItemModel *tree = book->treeView()->model();
            return !tree->match(tree->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchContains)
                        .isEmpty();
        };
        QVERIFY(!shows(QStringLiteral("Nora")));
        auto *firstName = book->findChild<QLineEdit *>(QStringLiteral("txtFields_0"));
        // Typing into the first name puts the address book into EditMode, the state the sync must
        // leave alone.
        if (editing) {
            typeInto(firstName, QStringLiteral("Paula"));
            QCOMPARE(book->mode(), QStringLiteral("EditMode"));
        }

        synchronize();
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 2 received, 0 merged")), qPrintable(status()));
        // Nora shows in the tree only when the window was browsing; while editing, the tree is
        // left as it was.
        QCOMPARE(shows(QStringLiteral("Nora")), !editing);
        // The to-do list shows the received to-do whichever way the address book was.
        QCOMPARE(description->text(), QStringLiteral("Water the plants"));
        QCOMPARE(book->mode(), editing ? QStringLiteral("EditMode") : QString());
        // The typed first name is kept, not replaced by a reload.
        if (editing)
            QCOMPARE(firstName->text(), QStringLiteral("Paula"));
    }

    // The progress window tells how far the sync has got: the step, and how many of how many.
    void progressTellsHowFar()
    {
        // Enough people for the progress label to change more than once while sending.
        constexpr int people = 120;
        // QPointer, since the progress window may be deleted when the sync ends, while the loop is
        // still reading it.
        QPointer<QProgressDialog> progress = startSync(QStringLiteral("pam"), people);
        QVERIFY(progress);
        QStringList seen {progress->labelText()};
        // Polls every 5 ms and records each label that differs from the last one recorded, until
        // the command stops.
        while (command()->isRunning()) {
            QTest::qWait(5);
            if (progress && progress->labelText() != seen.last())
                seen << progress->labelText();
        }
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY2(status().endsWith(QStringLiteral(": %1 sent, 0 received, 0 merged").arg(people)),
                 qPrintable(status()));
        // The first label has only the heading, with no step line yet.
        QCOMPARE(seen.first(), QStringLiteral("Synchronizing the address book with the server..."));
        QVERIFY2(seen.size() > 1, qPrintable(seen.join(QLatin1Char('|'))));
        // Every later label is the heading, a new line, a step and "n of 120", as in "Sending
        // people: 40 of 120".
        static const QRegularExpression step(
            QStringLiteral(
                "^Synchronizing the address book with the server...\n(Sending people|Receiving people|Sending "
                "to-dos|Receiving to-dos): (\\d+) of %1$")
                .arg(people));
        int before = 0;
        // Only people are sent here, so every step must be Sending people, and its count must grow
        // strictly from label to label.
        for (const QString &text : seen.mid(1)) {
            const QRegularExpressionMatch match = step.match(text);
            QVERIFY2(match.hasMatch() && match.captured(1) == QLatin1String("Sending people"), qPrintable(text));
            QVERIFY2(match.captured(2).toInt() > before, qPrintable(seen.join(QLatin1Char('|'))));
            before = match.captured(2).toInt();
        }
    }

    // Another account is another address book: every person goes to it, none is taken for
    // deleted there.
    void anotherAccountGetsEveryPerson()
    {
        // The first account, fay, gets both people, leaving "2 sent".
        setUpAccount(m_server->url(), QStringLiteral("fay"), kPassword);
        addPeople(2);
        openMainMenu();
        synchronize();
        QVERIFY2(status().endsWith(QStringLiteral(": 2 sent, 0 received, 0 merged")), qPrintable(status()));
        // Typing gil's account through the options makes it the account the next sync uses.
        typeAccount(m_server->url(), QStringLiteral("gil"), kPassword);
        QCOMPARE(Messages::log().size(), 0);
        synchronize();
        // Both people are sent again to gil's book. None is taken for deleted there, since the
        // people count stays 2 and each has a new copy.
        QVERIFY2(status().endsWith(QStringLiteral(": 2 sent, 0 received, 0 merged")), qPrintable(status()));
        QCOMPARE(bookState(), QStringLiteral("2||2"));
        // The address book now kept is under gil's own folder.
        QVERIFY(table(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'AddressBookUrl'"))
                    .contains(QStringLiteral("/gil/")));
    }

    // Two address books on the server: Find offers both, the person goes to the one chosen, and
    // choosing the other one sends it there as well and deletes nothing here.
    void chosenAddressBookGetsThePeople()
    {
        const QString user = QStringLiteral("hal");
        sync::DavClient client(user, kPassword);
        makeAddressBooks(client, m_server->url(), user, {QStringLiteral("Home"), QStringLiteral("Work")});
        setUpAccount(m_server->url(), user, kPassword);
        addPeople(1);
        openMainMenu();

        // Find lists the fixed choices, a separator, then each address book found as "Name
        // (path)". The calendar box stays at the first one, as none exists yet.
        QCOMPARE(chooseAddressBook(QStringLiteral("Work (/hal/work/)")),
                 QList<QStringList>({{kFirstOrNew, kNew, kLine, QStringLiteral("Home (/hal/home/)"),
                                      QStringLiteral("Work (/hal/work/)")},
                                     {kFirstOrNew}}));
        // A calendar for the to-dos is made by the sync, as Find says.
        QCOMPARE(MessageChecks::texts(Messages::log()),
                 QStringList {QStringLiteral("The server has no calendar for to-dos for hal yet. Memvora makes one, "
                                             "named Memvora to-dos, at the next sync.")});
        synchronize();
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 0 received, 0 merged")), qPrintable(status()));
        // The person went to Work only.
        QCOMPARE(cardsIn(user, QStringLiteral("/hal/work/")), 1);
        QCOMPARE(cardsIn(user, QStringLiteral("/hal/home/")), 0);

        // The calendar Memvora made for the to-dos is offered, and stays chosen.
        QCOMPARE(chooseAddressBook(QStringLiteral("Home (/hal/home/)")),
                 QList<QStringList>({{kFirstOrNew, kNew, kLine, QStringLiteral("Home (/hal/home/)"),
                                      QStringLiteral("Work (/hal/work/)")},
                                     {QStringLiteral("Memvora to-dos (/hal/memvora-todos/)")}}));
        // Choosing another address book drops every synced copy and notes each person again, so
        // the next sync sends them to the new one.
        QCOMPARE(count(QStringLiteral("SELECT 1 FROM MvSyncItems")), 0);
        QCOMPARE(count(QStringLiteral("SELECT 1 FROM MvSyncChanges WHERE Kind = 'person'")), 1);
        synchronize();
        // The one message is still the earlier Find's, since the log was not cleared; the sync
        // adds none.
        QCOMPARE(Messages::log().size(), 1);
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 0 received, 0 merged")), qPrintable(status()));
        // The person stays in the book; only the copy now points at Home.
        QCOMPARE(bookState(), QStringLiteral("1||1"));
        QCOMPARE(cardsIn(user, QStringLiteral("/hal/home/")), 1);
        QCOMPARE(cardsIn(user, QStringLiteral("/hal/work/")), 1);
        // The URL kept is the server's own followed by the path, here ending "hal/home/".
        QCOMPARE(table(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'AddressBookUrl'")),
                 m_server->url() + QStringLiteral("hal/home/"));
    }

    // "A new one made by Memvora" makes one at the next sync, under a name not taken, and syncs
    // with it from then on; "None" keeps the to-dos in the book.
    void newAddressBookAndNoCalendarChosen()
    {
        // A to-do as well, so the first sync sends two items: one person and one to-do.
        setUpAccount(m_server->url(), QStringLiteral("jo"), kPassword);
        addPeople(1);
        sql(QStringLiteral("INSERT INTO TblToDoList (Description) VALUES ('Wind the clock')"));
        openMainMenu();
        synchronize();
        QVERIFY2(status().endsWith(QStringLiteral(": 2 sent, 0 received, 0 merged")), qPrintable(status()));
        {
            FrmOptions options;
            QWidget *tab = syncTab(options);
            auto *books = tab->findChild<QComboBox *>(QStringLiteral("cboSyncAddressBook"));
            auto *calendars = tab->findChild<QComboBox *>(QStringLiteral("cboSyncToDoCalendar"));
            // Before Find, the ones synced with are shown by their paths.
            QCOMPARE(choices(books), QStringList({kFirstOrNew, kNew, QStringLiteral("/jo/memvora/")}));
            QCOMPARE(books->currentText(), QStringLiteral("/jo/memvora/"));
            QCOMPARE(choices(calendars), QStringList({kFirstOrNew, kNew, kNone, QStringLiteral("/jo/memvora-todos/")}));
            // The choices are made by the keyboard, as the user makes them.
            pick(books, kNew);
            pick(calendars, kNone);
            QTest::mouseClick(options.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        }
        QCOMPARE(Messages::log().size(), 0);
        // Until the next sync, the choices are kept as the words "new" and "none", not as URLs.
        QCOMPARE(setting(QStringLiteral("AddressBookUrl")), QStringLiteral("new"));
        QCOMPARE(setting(QStringLiteral("ToDoCalendarUrl")), QStringLiteral("none"));

        synchronize();
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 0 received, 0 merged")), qPrintable(status()));
        // "memvora" is taken by the first book, so the new one is made as "memvora-2".
        QCOMPARE(setting(QStringLiteral("AddressBookUrl")), m_server->url() + QStringLiteral("jo/memvora-2/"));
        QCOMPARE(cardsIn(QStringLiteral("jo"), QStringLiteral("/jo/memvora-2/")), 1);
        // After this sync the change log holds only a to-do row: the to-dos stay in the book with
        // no calendar to go to.
        QCOMPARE(table(QStringLiteral("SELECT Kind FROM MvSyncChanges")), QStringLiteral("todo"));
        synchronize();
        // Nothing changed since, so nothing is sent; the to-do still in the log is not counted as
        // sent.
        QVERIFY2(status().endsWith(QStringLiteral(": 0 sent, 0 received, 0 merged")), qPrintable(status()));

        FrmOptions options;
        QWidget *tab = syncTab(options);
        QTest::mouseClick(tab->findChild<QPushButton *>(QStringLiteral("cmdSyncFind")), Qt::LeftButton);
        auto *books = tab->findChild<QComboBox *>(QStringLiteral("cboSyncAddressBook"));
        // Find now lists both books Memvora made under the name "Memvora", told apart by their
        // paths. The new one is current and the calendar stays at none.
        QCOMPARE(choices(books),
                 QStringList({kFirstOrNew, kNew, kLine, QStringLiteral("Memvora (/jo/memvora/)"),
                              QStringLiteral("Memvora (/jo/memvora-2/)")}));
        QCOMPARE(books->currentText(), QStringLiteral("Memvora (/jo/memvora-2/)"));
        QCOMPARE(tab->findChild<QComboBox *>(QStringLiteral("cboSyncToDoCalendar"))->currentText(), kNone);
        QCOMPARE(Messages::log().size(), 0);
    }

    // Find on a server that has none of a kind yet says so, and that the sync makes them.
    void findWhereThereAreNone_data()
    {
        // kim has nothing on the server; lou has one address book, named Lou.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("addressBooks");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << "kim" << QStringList {kFirstOrNew, kNew}
                                 << "The server has no address book and no calendar for to-dos for kim yet. Memvora "
                                    "makes them, named Memvora and Memvora to-dos, at the next sync.";
        QTest::newRow("no calendar") << "lou"
                                     << QStringList {kFirstOrNew, kNew, kLine, QStringLiteral("Lou (/lou/lou/)")}
                                     << "The server has no calendar for to-dos for lou yet. Memvora makes one, named "
                                        "Memvora to-dos, at the next sync.";
    }

    // No account is saved here: Find works from what is typed on the tab.
    void findWhereThereAreNone()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, addressBooks);
        QFETCH(QString, text);
        sync::DavClient client(user, kPassword);
        const QUrl home = QUrl(m_server->url()).resolved(QUrl(QStringLiteral("/%1/").arg(user)));
        // The principal is asked for first, so the user's folder exists before MKCOL.
        client.propfind(home, 0, sync::DavBodies::principal());
        // Only the lou row lists more than the two fixed choices, so only lou gets an address
        // book, at /lou/lou/.
        if (addressBooks.size() > 2)
            QVERIFY(client
                        .send("MKCOL", home.resolved(QUrl(user + QLatin1Char('/'))),
                              sync::DavBodies::makeAddressBook(QStringLiteral("Lou")))
                        .ok());
        FrmOptions options;
        QWidget *tab = syncTab(options);
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncServer")), m_server->url());
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncUser")), user);
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncPassword")), kPassword);
        QTest::mouseClick(tab->findChild<QPushButton *>(QStringLiteral("cmdSyncFind")), Qt::LeftButton);
        QCOMPARE(Messages::log().size(), 1);
        // Finding none is told with the Information icon, not as a failure.
        MessageChecks::verify(Messages::log().first(), text, Msg::OkOnly, Msg::Information, QStringLiteral("Memvora"));
        QCOMPARE(choices(tab->findChild<QComboBox *>(QStringLiteral("cboSyncAddressBook"))), addressBooks);
        // The calendar box holds only its three fixed choices when the server has no to-do
        // calendar.
        QCOMPARE(choices(tab->findChild<QComboBox *>(QStringLiteral("cboSyncToDoCalendar"))),
                 QStringList({kFirstOrNew, kNew, kNone}));
    }

    // A collection chosen on one server is no choice on another one typed after it: the sync
    // there takes its first one; a new one or none suits any server and stays.
    void choiceBelongsToItsServer()
    {
        // A second server, with max only, to type after the first one.
        RadicaleServer other({QStringLiteral("max:secret")});
        QVERIFY2(other.ready(), "the second radicale did not start");
        const QString user = QStringLiteral("max");
        sync::DavClient client(user, kPassword);
        // Max's two address books are made on the first server only.
        const QUrl home = QUrl(m_server->url()).resolved(QUrl(QStringLiteral("/max/")));
        client.propfind(home, 0, sync::DavBodies::principal());
        for (const QString &name : {QStringLiteral("home"), QStringLiteral("work")})
            QVERIFY(
                client
                    .send("MKCOL", home.resolved(QUrl(name + QLatin1Char('/'))), sync::DavBodies::makeAddressBook(name))
                    .ok());
        setUpAccount(m_server->url(), user, kPassword);
        addPeople(1);

        FrmOptions options;
        QWidget *tab = syncTab(options);
        auto *books = tab->findChild<QComboBox *>(QStringLiteral("cboSyncAddressBook"));
        auto *calendars = tab->findChild<QComboBox *>(QStringLiteral("cboSyncToDoCalendar"));
        QTest::mouseClick(tab->findChild<QPushButton *>(QStringLiteral("cmdSyncFind")), Qt::LeftButton);
        // Nothing but the address books: no calendar for to-dos yet.
        QCOMPARE(Messages::log().size(), 1);
        // Work and None are picked before the server changes, to see which of them survives.
        pick(books, QStringLiteral("work (/max/work/)"));
        pick(calendars, kNone);
        // Typing another server URL takes away the books found on the first one and falls back to
        // the first choice. "None" suits any server, so it stays.
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncServer")), other.url());
        QCOMPARE(choices(books), QStringList({kFirstOrNew, kNew}));
        QCOMPARE(books->currentText(), kFirstOrNew);
        QCOMPARE(calendars->currentText(), kNone);
        // The password is typed before OK, so the account can be saved with it.
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncPassword")), kPassword);
        QTest::mouseClick(options.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(!options.isVisible());
        // The one message is still Find's notice of no calendar; OK adds none.
        QCOMPARE(Messages::log().size(), 1);
        // The first choice is kept as an empty AddressBookUrl; "none" is kept for the calendar.
        QCOMPARE(table(QStringLiteral("SELECT Name, Value FROM MvSyncSettings WHERE Name IN ('ServerUrl', "
                                      "'AddressBookUrl', 'ToDoCalendarUrl') ORDER BY Name")),
                 QStringLiteral("AddressBookUrl|\nServerUrl|%1\nToDoCalendarUrl|none").arg(other.url()));

        openMainMenu();
        // The other server has no address book for max, so the sync makes "memvora" there and
        // keeps its URL.
        synchronize();
        QCOMPARE(Messages::log().size(), 1);
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 0 received, 0 merged")), qPrintable(status()));
        QCOMPARE(setting(QStringLiteral("AddressBookUrl")), other.url() + QStringLiteral("max/memvora/"));
        // The Work book chosen on the first server gets nothing.
        QCOMPARE(cardsIn(user, QStringLiteral("/max/work/")), 0);
    }

    // A sync that ran while the options were open (the automatic one) keeps the address book it
    // found when OK leaves them with another option changed and the choice not: nothing is sent
    // afresh.
    void syncWhileTheOptionsAreOpen()
    {
        // The account is set up, but no book is chosen; the tab shows the first choice.
        setUpAccount(m_server->url(), QStringLiteral("ned"), kPassword);
        addPeople(1);
        FrmOptions options;
        QWidget *tab = syncTab(options);
        QCOMPARE(tab->findChild<QComboBox *>(QStringLiteral("cboSyncAddressBook"))->currentText(), kFirstOrNew);
        // Runs the sync directly while the options window is open, as the automatic one would. It
        // must succeed, and it finds or makes the address book.
        const sync::SyncOutcome outcome = sync::syncBook(*Connection::instance().database());
        QVERIFY2(outcome.done, qPrintable(outcome.error));
        // Another option changed, so OK keeps the tab.
        QTest::mouseClick(tab->findChild<QCheckBox *>(QStringLiteral("chkAutoSync")), Qt::LeftButton);
        QTest::mouseClick(options.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(!options.isVisible());
        QCOMPARE(Messages::log().size(), 0);
        // OK keeps the book the sync found, since the choice on the tab was never changed.
        QCOMPARE(setting(QStringLiteral("AddressBookUrl")), m_server->url() + QStringLiteral("ned/memvora/"));
        // The person is not sent again: the change log stays empty and there is one copy.
        QCOMPARE(bookState(), QStringLiteral("1||1"));
        // Ticking the box turns auto sync on, with 30 minutes kept.
        QCOMPARE(sync::autoSyncMinutes(*Connection::instance().database()), 30);
    }

    // Each row gives the server, the password typed and the message Find must show.
    void findFailureSaysWhy_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("text");
        const QString down = QStringLiteral("http://127.0.0.1:%1/").arg(RadicaleServer::freePort());
        const QString cannot =
            QStringLiteral("Memvora could not list the address books and calendars on the server.\r\r");
        // With no password typed, Find asks for one and does not reach the server.
        QTest::newRow("no password") << "radicale" << QString() << "Type your password on the server.";
        QTest::newRow("wrong password") << "radicale"
                                        << "wrong"
                                        << cannot
                + "Finding the address book: the server refused the user name or password (HTTP 401)";
        QTest::newRow("server down") << down << kPassword
                                     << cannot + "The server at " + down.chopped(1)
                + " does not answer (connection refused)";
    }

    // The tab is filled by hand for ivy, with nothing saved, and Find is clicked.
    void findFailureSaysWhy()
    {
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(QString, text);
        FrmOptions options;
        QWidget *tab = syncTab(options);
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncServer")),
                 server == QLatin1String("radicale") ? m_server->url() : server);
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncUser")), QStringLiteral("ivy"));
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncPassword")), password);
        QTest::mouseClick(tab->findChild<QPushButton *>(QStringLiteral("cmdSyncFind")), Qt::LeftButton);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), text, Msg::OkOnly, Msg::Exclamation, QStringLiteral("Memvora"));
        // A failed Find leaves only the two fixed choices.
        QCOMPARE(choices(tab->findChild<QComboBox *>(QStringLiteral("cboSyncAddressBook"))),
                 QStringList({kFirstOrNew, kNew}));
    }

    // A certificate that does not verify: File > Synchronize says why, shows its fingerprint and
    // asks whether to trust it. No changes nothing; Yes keeps it for the account and syncs. The
    // server under another certificate later is refused and asked about again.
    void refusedCertificateTrustedFromTheWindow()
    {
        // A TLS server whose certificate is self-signed. Its first fingerprint is kept to check
        // what gets trusted.
        RadicaleServer tls({QStringLiteral("anna:") + kPassword}, true);
        QVERIFY(tls.ready());
        const QString first = tls.fingerprint();
        const QString cannot = QStringLiteral("Memvora could not synchronize with the server.");
        setUpAccount(tls.url(), QStringLiteral("anna"), kPassword);
        addPeople(1);
        const QString before = bookState();
        openMainMenu();

        // Each question is answered from the queue; No comes first.
        Messages::queueAnswer(Msg::No);
        synchronize();
        QCOMPARE(Messages::log().size(), 1);
        // Yes and No, the Question icon, and No as the default button.
        MessageChecks::verify(Messages::log().first(), trustQuestion(cannot, tls), Msg::YesNo, Msg::Question,
                              QStringLiteral("Memvora"), Msg::DefaultButton2);
        // No keeps nothing and changes nothing in the book.
        QCOMPARE(trusted(), QString());
        QCOMPARE(bookState(), before);

        // Cleared, so the log afterwards holds only this sync's messages.
        Messages::clearLog();
        Messages::queueAnswer(Msg::Yes);
        synchronize();
        // Yes gets one question and a finished sync in the same run, with no second message.
        QCOMPARE(MessageChecks::texts(Messages::log()), QStringList {trustQuestion(cannot, tls)});
        QCOMPARE(trusted(), first);
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 0 received, 0 merged")), qPrintable(status()));
        QCOMPARE(bookState(), QStringLiteral("1||1"));

        // The server gets a new certificate, and its fingerprint must differ from the one kept.
        tls.renewCertificate();
        QVERIFY(tls.ready());
        QVERIFY(tls.fingerprint() != first);
        Messages::clearLog();
        Messages::queueAnswer(Msg::No);
        synchronize();
        // The new certificate is asked about again, and No leaves the old fingerprint kept.
        QCOMPARE(MessageChecks::texts(Messages::log()), QStringList {trustQuestion(cannot, tls)});
        QCOMPARE(trusted(), first);
    }

    void findTrustsARefusedCertificate_data()
    {
        // The answer queued, what the book box offers afterwards, and whether the fingerprint is
        // kept on OK.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("kept");
        // Yes lists Home, the one book made below; No leaves the fixed two.
        QTest::newRow("yes") << Msg::Yes << QStringList {kFirstOrNew, kNew, kLine, QStringLiteral("Home (/anna/home/)")}
                             << true;
        QTest::newRow("no") << Msg::No << QStringList {kFirstOrNew, kNew} << false;
    }

    // Find on a server whose certificate does not verify asks as File > Synchronize does; Yes
    // lists what is there and the certificate is kept with the account on OK.
    void findTrustsARefusedCertificate()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, offered);
        QFETCH(bool, kept);
        RadicaleServer tls({QStringLiteral("anna:") + kPassword}, true);
        QVERIFY(tls.ready());
        // The test's own client trusts the certificate, so it can make the address book before the
        // window asks.
        sync::DavClient client(QStringLiteral("anna"), kPassword);
        client.trustCertificate(tls.fingerprint());
        makeAddressBooks(client, tls.url(), QStringLiteral("anna"), {QStringLiteral("Home")});

        FrmOptions options;
        QWidget *tab = syncTab(options);
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncServer")), tls.url());
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncUser")), QStringLiteral("anna"));
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncPassword")), kPassword);
        // Queued before Find, which asks the question as File > Synchronize does.
        Messages::queueAnswer(answer);
        QTest::mouseClick(tab->findChild<QPushButton *>(QStringLiteral("cmdSyncFind")), Qt::LeftButton);
        // After Yes, what was found, and that the server has no calendar for to-dos yet.
        QCOMPARE(Messages::log().size(), kept ? 2 : 1);
        MessageChecks::verify(
            Messages::log().first(),
            trustQuestion(QStringLiteral("Memvora could not list the address books and calendars on the server."), tls),
            Msg::YesNo, Msg::Question, QStringLiteral("Memvora"), Msg::DefaultButton2);
        QCOMPARE(choices(tab->findChild<QComboBox *>(QStringLiteral("cboSyncAddressBook"))), offered);
        QTest::mouseClick(options.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(!options.isVisible());
        // The fingerprint is kept with the account only when Yes was answered.
        QCOMPARE(trusted(), kept ? tls.fingerprint() : QString());
    }

    // Find on a server that takes its time: its window offers Cancel, which ends it with no
    // message and leaves the choices as they were.
    void findIsCancelled()
    {
        QTcpServer silent; // takes the connection and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // The address of the silent listener, which accepts connections and never answers.
        const QString server = QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort());
        setUpAccount(server, QStringLiteral("ivy"), kPassword);
        // The Work book is kept as chosen for that server, so the box shows its path before Find.
        sync::chooseCollection(*Connection::instance().database(), sync::AddressBookSync::kind(),
                               server + QStringLiteral("ivy/work/"));
        FrmOptions options;
        QWidget *tab = syncTab(options);
        auto *books = tab->findChild<QComboBox *>(QStringLiteral("cboSyncAddressBook"));
        const QStringList before {kFirstOrNew, kNew, QStringLiteral("/ivy/work/")};
        QCOMPARE(choices(books), before);
        QCOMPARE(books->currentText(), QStringLiteral("/ivy/work/"));
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncPassword")), kPassword);

        QString shown;
        // Runs when Find's progress window opens modally. It records the title, label and button
        // text, then clicks Cancel so Find returns.
        whenModalOpens([&shown](QWidget *window) {
            QCOMPARE(window->objectName(), QStringLiteral("dlgSyncFindProgress"));
            auto *progress = qobject_cast<QProgressDialog *>(window);
            auto *cancel = progress->findChild<QPushButton *>();
            shown =
                progress->windowTitle() + QLatin1Char('|') + progress->labelText() + QLatin1Char('|') + cancel->text();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        QTest::mouseClick(tab->findChild<QPushButton *>(QStringLiteral("cmdSyncFind")), Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("Memvora|Finding the address books and calendars on the server...|Cancel"));
        QCOMPARE(Messages::log().size(), 0);
        // The cancel gives no message and leaves the choices and the current one as they were.
        QCOMPARE(choices(books), before);
        QCOMPARE(books->currentText(), QStringLiteral("/ivy/work/"));
    }

    // Turned on, the automatic sync runs at start unseen, tells only the status line, and comes
    // back every so many minutes.
    void automaticSyncAtStart()
    {
        setUpAccount(m_server->url(), QStringLiteral("eli"), kPassword);
        // Auto sync is on, every 45 minutes.
        sync::setAutoSyncMinutes(*Connection::instance().database(), 45);
        addPeople(2);
        openMainMenu();
        // Started as at program start; it is already running on return.
        m_main->startAutomaticSync();
        QVERIFY(command()->isRunning());
        // Unseen: no progress window is made.
        QVERIFY(!m_main->findChild<QProgressDialog *>(QStringLiteral("dlgSyncProgress")));
        QTRY_VERIFY_WITH_TIMEOUT(!command()->isRunning(), kSyncMs);
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY2(status().endsWith(QStringLiteral(": 2 sent, 0 received, 0 merged")), qPrintable(status()));
        auto *timer = command()->findChild<QTimer *>(QStringLiteral("tmrAutoSync"));
        QVERIFY(timer && timer->isActive());
        // The timer is left active with the interval: 45 × 60 × 1000 = 2,700,000 ms.
        QCOMPARE(timer->interval(), 45 * 60 * 1000);
    }

    // A field changed here and on the server both: the sync's summary offers the conflict, the
    // list shows it, and dismissing it takes its row away.
    void conflictIsListedAndDismissed()
    {
        // One person with an e-mail, sent by the first sync so a copy exists on both sides.
        setUpAccount(m_server->url(), QStringLiteral("dan"), kPassword);
        sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, EmailAddress) VALUES ('Dora', 'Berg', "
                           "'dora@old.example')"));
        openMainMenu();
        synchronize();
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 0 received, 0 merged")), qPrintable(status()));

        // Another program changes the card's e-mail on the server; Memvora changes it here.
        const QList<QVariantList> item = rows(QStringLiteral("SELECT Href, ETag, Body FROM MvSyncItems"));
        QCOMPARE(item.size(), 1);
        sync::DavClient client(QStringLiteral("dan"), kPassword);
        QByteArray card = item[0][2].toByteArray();
        card.replace("dora@old.example", "dora@server.example");
        // If-Match with the copy's ETag, so the server takes the changed card only if it is still
        // the one Memvora sent.
        const sync::DavReply put = client.send("PUT", QUrl(m_server->url()).resolved(QUrl(item[0][0].toString())), card,
                                               {{"If-Match", item[0][1].toString().toUtf8()}});
        QVERIFY2(put.ok(), qPrintable(sync::DavClient::failure(put, QStringLiteral("PUT"))));
        // The same field is changed here to a third value, so both sides differ from the copy.
        sql(QStringLiteral("UPDATE TblNameAddress SET EmailAddress = 'dora@here.example' WHERE FirstName = 'Dora'"));

        synchronize();
        QCOMPARE(Messages::log().size(), 0);
        // The two changes are merged into one conflict and the card is sent again, with no
        // message.
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 0 received, 1 merged")), qPrintable(status()));
        QCOMPARE(conflictsLink(), QStringLiteral("<a href=\"conflicts\">1 conflict to look at</a>"));

        QStringList shown;
        // Called when the conflicts window opens modally. It reads the four columns of each row
        // (item, field, here, server), clicks Dismiss, records the rows left, and closes the
        // window so the call returns.
        whenModalOpens([&shown](QWidget *window) {
            QCOMPARE(window->objectName(), QStringLiteral("FrmSyncConflicts"));
            auto *grid = window->findChild<QTableWidget *>(QStringLiteral("grdConflicts"));
            for (int row = 0; row < grid->rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < 4; ++column)
                    cells << grid->item(row, column)->text();
                shown << cells.join(QLatin1Char('|'));
            }
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmdDismiss")), Qt::LeftButton);
            shown << QString::number(grid->rowCount());
            window->close();
        });
        // The link's signal is emitted directly, as clicking it would.
        Q_EMIT m_main->findChild<QLabel *>(QStringLiteral("lblSyncConflicts"))
            ->linkActivated(QStringLiteral("conflicts"));
        QCOMPARE(shown,
                 QStringList(
                     {QStringLiteral("Dora Berg|e-mail|dora@here.example|dora@server.example"), QStringLiteral("0")}));
        // Dismissing keeps the conflict in the table, marked as dismissed.
        QCOMPARE(table(QStringLiteral("SELECT ItemName, Dismissed FROM MvSyncConflicts")),
                 QStringLiteral("Dora Berg|true"));
        // With none left to look at, the link is empty.
        QCOMPARE(conflictsLink(), QString());
    }
};

// Windows are shown in these tests, so the main loop runs with a GUI.
QTEST_MAIN(TestSyncWindows)
#include "tst_syncwindows.moc"
