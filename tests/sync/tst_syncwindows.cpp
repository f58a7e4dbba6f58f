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
#include "todolist/FrmToDoList.h"
#include "ui/WindowCatalog.h"

#include <QAction>
#include <QBuffer>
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

const QString kPassword = QStringLiteral("secret");
const QString kFirstOrNew = QStringLiteral("The first one there, or a new one named Memvora");
constexpr int kSyncMs = 60000;

} // namespace

class TestSyncWindows : public ProgramFixture {
    Q_OBJECT

    std::unique_ptr<RadicaleServer> m_server;
    std::unique_ptr<PrivateBus> m_bus;
    QTemporaryDir m_home;
    std::unique_ptr<FrmMainMenu> m_main;

    SyncCommand *command() const { return m_main->findChild<SyncCommand *>(QStringLiteral("SyncCommand")); }
    QString status() const { return m_main->findChild<QLabel *>(QStringLiteral("lblSyncStatus"))->text(); }
    QString conflictsLink() const { return m_main->findChild<QLabel *>(QStringLiteral("lblSyncConflicts"))->text(); }

    // The account kept as the options window keeps it, its password in the secret store.
    // With no password, none is in the secret store: the account was kept with a password command
    // that was taken away since.
    void setUpAccount(const QString &server, const QString &user, const QString &password)
    {
        sync::SyncAccount account;
        account.server = QUrl(server);
        account.user = user;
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
        FrmOptions options;
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        auto *tabs = options.findChild<QTabWidget *>(QStringLiteral("TabOptions"));
        QCOMPARE(tabs->tabText(tabs->count() - 1), QStringLiteral("Synchronize"));
        tabs->setCurrentIndex(tabs->count() - 1);
        typeInto(options.findChild<QLineEdit *>(QStringLiteral("txtSyncServer")), server);
        typeInto(options.findChild<QLineEdit *>(QStringLiteral("txtSyncUser")), user);
        typeInto(options.findChild<QLineEdit *>(QStringLiteral("txtSyncPassword")), password);
        QTest::mouseClick(options.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(!options.isVisible());
    }

    // The Synchronize tab of an options window shown.
    static QWidget *syncTab(FrmOptions &options)
    {
        options.show();
        if (!QTest::qWaitForWindowExposed(&options))
            return nullptr;
        auto *tabs = options.findChild<QTabWidget *>(QStringLiteral("TabOptions"));
        tabs->setCurrentIndex(tabs->count() - 1);
        return tabs->currentWidget();
    }

    static QStringList choices(const QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    // Options, Synchronize, Find; picks `addressBook` by the keyboard and leaves with OK. What
    // Find offered for the address book and the to-do calendar comes back.
    QList<QStringList> chooseAddressBook(const QString &addressBook)
    {
        FrmOptions options;
        QWidget *tab = syncTab(options);
        QTest::mouseClick(tab->findChild<QPushButton *>(QStringLiteral("cmdSyncFind")), Qt::LeftButton);
        auto *books = tab->findChild<QComboBox *>(QStringLiteral("cboSyncAddressBook"));
        auto *calendars = tab->findChild<QComboBox *>(QStringLiteral("cboSyncToDoCalendar"));
        books->setFocus();
        QTest::keyClick(books, Qt::Key_Home);
        for (int i = 0; i < books->count() && books->currentText() != addressBook; ++i)
            QTest::keyClick(books, Qt::Key_Down);
        const QList<QStringList> offered {choices(books), {calendars->currentText()}};
        QTest::mouseClick(options.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        return offered;
    }

    // The cards in a collection of the server, as another program sees them.
    int cardsIn(const QString &user, const QString &path)
    {
        sync::DavClient client(user, kPassword);
        const sync::DavReply reply =
            client.propfind(QUrl(m_server->url()).resolved(QUrl(path)), 1, sync::DavBodies::etags());
        QBuffer body;
        body.setData(reply.body);
        body.open(QIODevice::ReadOnly);
        int cards = 0;
        QString token, error;
        sync::readMultistatus(
            body, [&](const sync::DavResponse &r) { cards += r.href.endsWith(QLatin1String(".vcf")); }, token, error);
        return cards;
    }

    // Address books of `user`'s on the server, made as another program makes them.
    static void makeAddressBooks(sync::DavClient &client, const QString &server, const QString &user,
                                 const QStringList &names)
    {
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
        return failed
            + QStringLiteral("\r\rThe server's certificate was refused: The certificate is self-signed, and untrusted "
                             "(SHA-256 fingerprint %1)\r\rTrust this one certificate from now on for anna at %2? "
                             "Answer Yes only when the fingerprint above is the one of your server's certificate; "
                             "every other certificate stays refused.")
                  .arg(server.fingerprint(), server.url());
    }

    QString trusted() const
    {
        return table(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'TrustedCertificate'"));
    }

    void openMainMenu()
    {
        m_main = std::make_unique<FrmMainMenu>();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    // File > Synchronize, to its end.
    void synchronize()
    {
        m_main->findChild<QAction *>(QStringLiteral("mnuFileSynchronize"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!command()->isRunning(), kSyncMs);
    }

    // File > Synchronize of `people` new people for `user`, started; its progress window.
    QProgressDialog *startSync(const QString &user, int people)
    {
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
        return table(QStringLiteral("SELECT (SELECT count(*) FROM TblNameAddress), (SELECT group_concat(ItemID) FROM "
                                    "MvSyncChanges), (SELECT count(*) FROM MvSyncItems)"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("radicale")).isEmpty())
            QFAIL("radicale is not installed: scripts/install-deps.sh installs it");
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            QFAIL("gnome-keyring-daemon is not installed: scripts/install-deps.sh installs it");
        m_server = std::make_unique<RadicaleServer>(
            QStringList {QStringLiteral("anna:secret"), QStringLiteral("bo:secret"), QStringLiteral("cay:secret"),
                         QStringLiteral("dan:secret"), QStringLiteral("eli:secret"), QStringLiteral("fay:secret"),
                         QStringLiteral("gil:secret"), QStringLiteral("hal:secret"), QStringLiteral("ivy:secret"),
                         QStringLiteral("jo:secret"), QStringLiteral("kim:secret"), QStringLiteral("lu:secret")});
        QVERIFY2(m_server->ready(), "radicale did not start");
        // The secret store of the test's own, before anything in the test speaks to a bus.
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY2(m_bus->isRunning(), qPrintable(m_bus->error()));
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
        QProcess keyring;
        PrivateBus::endWithParent(keyring);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        keyring.setProcessEnvironment(environment);
        keyring.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        keyring.write("x");
        keyring.closeWriteChannel();
        QVERIFY(keyring.waitForFinished(30000));
        QCOMPARE(keyring.exitCode(), 0);
    }

    void init() { prepareProgram(QDate(2026, 12, 13)); }

    void cleanup()
    {
        m_main.reset();
        closeProgram();
    }

    // The account typed into the options; the password goes to the secret store only. File >
    // Synchronize then sends the new person and the status line says so.
    void accountFromTheOptionsSendsAPerson()
    {
        typeAccount(m_server->url(), QStringLiteral("anna"), kPassword);
        QCOMPARE(Messages::log().size(), 0);
        QCOMPARE(table(QStringLiteral("SELECT Name, Value FROM MvSyncSettings WHERE Name IN ('ServerUrl', 'UserName', "
                                      "'AutoSyncMinutes') ORDER BY Name")),
                 QStringLiteral("AutoSyncMinutes|0\nServerUrl|%1\nUserName|anna").arg(m_server->url()));
        QCOMPARE(count(QStringLiteral("SELECT 1 FROM MvSyncSettings WHERE Value LIKE '%secret%'")), 0);

        addPeople(1);
        openMainMenu();
        QCOMPARE(status(), QString());
        synchronize();
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY2(status().startsWith(QStringLiteral("Last sync ")), qPrintable(status()));
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 0 received, 0 merged")), qPrintable(status()));
        QCOMPARE(bookState(), QStringLiteral("1||1"));
        QCOMPARE(conflictsLink(), QString());
    }

    void failuresSayWhyAndChangeNothing_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password"); // none: nothing in the secret store
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("noted"); // how the status line ends
        const QString down = QStringLiteral("http://127.0.0.1:%1/").arg(RadicaleServer::freePort());
        const QString cannot = QStringLiteral("Memvora could not synchronize with the server.\r\r");
        QTest::newRow("no account") << QString() << QString()
                                    << "No sync account is set up. Set one up in Options, on the Synchronize tab."
                                    << QString();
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

    void failuresSayWhyAndChangeNothing()
    {
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(QString, text);
        QFETCH(QString, noted);
        if (!server.isEmpty())
            setUpAccount(server == QLatin1String("radicale") ? m_server->url() : server, QStringLiteral("bo"),
                         password);
        addPeople(2);
        const QString before = bookState();
        openMainMenu();
        synchronize();
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), text, Msg::OkOnly, Msg::Exclamation, QStringLiteral("Memvora"));
        QCOMPARE(bookState(), before);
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
        constexpr int people = 300;
        QProgressDialog *progress = startSync(QStringLiteral("cay"), people);
        QVERIFY(progress && progress->isVisible());
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!command()->isRunning(), kSyncMs);
        QCOMPARE(Messages::log().size(), 0);
        const int sent = count(QStringLiteral("SELECT 1 FROM MvSyncItems"));
        QVERIFY2(sent < people, qPrintable(status()));
        QVERIFY2(status().endsWith(QStringLiteral(": cancelled after %1 sent, 0 received, 0 merged").arg(sent)),
                 qPrintable(status()));
        QCOMPARE(count(QStringLiteral("SELECT 1 FROM MvSyncChanges")), people - sent);

        synchronize();
        QVERIFY2(status().endsWith(QStringLiteral(": %1 sent, 0 received, 0 merged").arg(people - sent)),
                 qPrintable(status()));
        QCOMPARE(count(QStringLiteral("SELECT 1 FROM MvSyncChanges")), 0);
        QCOMPARE(count(QStringLiteral("SELECT 1 FROM MvSyncItems")), people);
    }

    void openWindowShowsWhatCameIn_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("editing");
        QTest::newRow("browsing") << "kim" << false;
        QTest::newRow("editing") << "lu" << true;
    }

    // The address book and the to-do list open while a sync brings a person and a to-do in show
    // them at the sync's end; while a person is being changed in the address book, that window
    // stays as it is and loses nothing typed.
    void openWindowShowsWhatCameIn()
    {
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
        setUpAccount(m_server->url(), user, kPassword);
        addPeople(1);
        WindowCatalog::registerWindow(QStringLiteral("FrmAddressBook"), [] { return new FrmAddressBook; });
        WindowCatalog::registerWindow(QStringLiteral("FrmToDoList"), [] { return new FrmToDoList; });
        openMainMenu();
        auto *list = qobject_cast<FrmToDoList *>(WindowCatalog::load(QStringLiteral("FrmToDoList")));
        QVERIFY(list);
        list->show();
        list->switchView(true);
        auto *description = list->findChild<QLineEdit *>(QStringLiteral("TxtFields_1"));
        QCOMPARE(description->text(), QString());
        auto *book = qobject_cast<FrmAddressBook *>(WindowCatalog::load(QStringLiteral("FrmAddressBook")));
        QVERIFY(book);
        book->show();
        QVERIFY(QTest::qWaitForWindowExposed(book));
        const auto shows = [book](const QString &name) {
            const QAbstractItemModel *tree = book->treeView()->model();
            return !tree->match(tree->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchContains)
                        .isEmpty();
        };
        QVERIFY(!shows(QStringLiteral("Nora")));
        auto *firstName = book->findChild<QLineEdit *>(QStringLiteral("txtFields_0"));
        if (editing) {
            typeInto(firstName, QStringLiteral("Paula"));
            QCOMPARE(book->mode(), QStringLiteral("EditMode"));
        }

        synchronize();
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 2 received, 0 merged")), qPrintable(status()));
        QCOMPARE(shows(QStringLiteral("Nora")), !editing);
        QCOMPARE(description->text(), QStringLiteral("Water the plants"));
        QCOMPARE(book->mode(), editing ? QStringLiteral("EditMode") : QString());
        if (editing)
            QCOMPARE(firstName->text(), QStringLiteral("Paula"));
    }

    // The progress window tells how far the sync has got: the step, and how many of how many.
    void progressTellsHowFar()
    {
        constexpr int people = 120;
        QPointer<QProgressDialog> progress = startSync(QStringLiteral("jo"), people);
        QVERIFY(progress);
        QStringList seen {progress->labelText()};
        while (command()->isRunning()) {
            QTest::qWait(5);
            if (progress && progress->labelText() != seen.last())
                seen << progress->labelText();
        }
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY2(status().endsWith(QStringLiteral(": %1 sent, 0 received, 0 merged").arg(people)),
                 qPrintable(status()));
        QCOMPARE(seen.first(), QStringLiteral("Synchronizing the address book with the server..."));
        QVERIFY2(seen.size() > 1, qPrintable(seen.join(QLatin1Char('|'))));
        static const QRegularExpression step(
            QStringLiteral(
                "^Synchronizing the address book with the server...\n(Sending people|Receiving people|Sending "
                "to-dos|Receiving to-dos): (\\d+) of %1$")
                .arg(people));
        int before = 0;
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
        setUpAccount(m_server->url(), QStringLiteral("fay"), kPassword);
        addPeople(2);
        openMainMenu();
        synchronize();
        QVERIFY2(status().endsWith(QStringLiteral(": 2 sent, 0 received, 0 merged")), qPrintable(status()));
        typeAccount(m_server->url(), QStringLiteral("gil"), kPassword);
        QCOMPARE(Messages::log().size(), 0);
        synchronize();
        QVERIFY2(status().endsWith(QStringLiteral(": 2 sent, 0 received, 0 merged")), qPrintable(status()));
        QCOMPARE(bookState(), QStringLiteral("2||2"));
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

        QCOMPARE(
            chooseAddressBook(QStringLiteral("Work (/hal/work/)")),
            QList<QStringList>({{kFirstOrNew, QStringLiteral("Home (/hal/home/)"), QStringLiteral("Work (/hal/work/)")},
                                {kFirstOrNew}}));
        QCOMPARE(Messages::log().size(), 0);
        synchronize();
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 0 received, 0 merged")), qPrintable(status()));
        QCOMPARE(cardsIn(user, QStringLiteral("/hal/work/")), 1);
        QCOMPARE(cardsIn(user, QStringLiteral("/hal/home/")), 0);

        // The calendar Memvora made for the to-dos is offered, and stays chosen.
        QCOMPARE(
            chooseAddressBook(QStringLiteral("Home (/hal/home/)")),
            QList<QStringList>({{kFirstOrNew, QStringLiteral("Home (/hal/home/)"), QStringLiteral("Work (/hal/work/)")},
                                {QStringLiteral("Memvora to-dos (/hal/memvora-todos/)")}}));
        QCOMPARE(count(QStringLiteral("SELECT 1 FROM MvSyncItems")), 0);
        QCOMPARE(count(QStringLiteral("SELECT 1 FROM MvSyncChanges WHERE Kind = 'person'")), 1);
        synchronize();
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 0 received, 0 merged")), qPrintable(status()));
        QCOMPARE(bookState(), QStringLiteral("1||1"));
        QCOMPARE(cardsIn(user, QStringLiteral("/hal/home/")), 1);
        QCOMPARE(cardsIn(user, QStringLiteral("/hal/work/")), 1);
        QCOMPARE(table(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'AddressBookUrl'")),
                 m_server->url() + QStringLiteral("hal/home/"));
    }

    void findFailureSaysWhy_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("text");
        const QString down = QStringLiteral("http://127.0.0.1:%1/").arg(RadicaleServer::freePort());
        const QString cannot =
            QStringLiteral("Memvora could not list the address books and calendars on the server.\r\r");
        QTest::newRow("no password") << "radicale" << QString() << "Type your password on the server.";
        QTest::newRow("wrong password") << "radicale"
                                        << "wrong"
                                        << cannot
                + "Finding the address book: the server refused the user name or password (HTTP 401)";
        QTest::newRow("server down") << down << kPassword
                                     << cannot + "The server at " + down.chopped(1)
                + " does not answer (connection refused)";
    }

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
        QCOMPARE(choices(tab->findChild<QComboBox *>(QStringLiteral("cboSyncAddressBook"))), QStringList {kFirstOrNew});
    }

    // A certificate that does not verify: File > Synchronize says why, shows its fingerprint and
    // asks whether to trust it. No changes nothing; Yes keeps it for the account and syncs. The
    // server under another certificate later is refused and asked about again.
    void refusedCertificateTrustedFromTheWindow()
    {
        RadicaleServer tls({QStringLiteral("anna:") + kPassword}, true);
        QVERIFY(tls.ready());
        const QString first = tls.fingerprint();
        const QString cannot = QStringLiteral("Memvora could not synchronize with the server.");
        setUpAccount(tls.url(), QStringLiteral("anna"), kPassword);
        addPeople(1);
        const QString before = bookState();
        openMainMenu();

        Messages::queueAnswer(Msg::No);
        synchronize();
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), trustQuestion(cannot, tls), Msg::YesNo, Msg::Question,
                              QStringLiteral("Memvora"), Msg::DefaultButton2);
        QCOMPARE(trusted(), QString());
        QCOMPARE(bookState(), before);

        Messages::clearLog();
        Messages::queueAnswer(Msg::Yes);
        synchronize();
        QCOMPARE(MessageChecks::texts(Messages::log()), QStringList {trustQuestion(cannot, tls)});
        QCOMPARE(trusted(), first);
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 0 received, 0 merged")), qPrintable(status()));
        QCOMPARE(bookState(), QStringLiteral("1||1"));

        tls.renewCertificate();
        QVERIFY(tls.ready());
        QVERIFY(tls.fingerprint() != first);
        Messages::clearLog();
        Messages::queueAnswer(Msg::No);
        synchronize();
        QCOMPARE(MessageChecks::texts(Messages::log()), QStringList {trustQuestion(cannot, tls)});
        QCOMPARE(trusted(), first);
    }

    void findTrustsARefusedCertificate_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("kept");
        QTest::newRow("yes") << Msg::Yes << QStringList {kFirstOrNew, QStringLiteral("Home (/anna/home/)")} << true;
        QTest::newRow("no") << Msg::No << QStringList {kFirstOrNew} << false;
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
        sync::DavClient client(QStringLiteral("anna"), kPassword);
        client.trustCertificate(tls.fingerprint());
        makeAddressBooks(client, tls.url(), QStringLiteral("anna"), {QStringLiteral("Home")});

        FrmOptions options;
        QWidget *tab = syncTab(options);
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncServer")), tls.url());
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncUser")), QStringLiteral("anna"));
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncPassword")), kPassword);
        Messages::queueAnswer(answer);
        QTest::mouseClick(tab->findChild<QPushButton *>(QStringLiteral("cmdSyncFind")), Qt::LeftButton);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(
            Messages::log().first(),
            trustQuestion(QStringLiteral("Memvora could not list the address books and calendars on the server."), tls),
            Msg::YesNo, Msg::Question, QStringLiteral("Memvora"), Msg::DefaultButton2);
        QCOMPARE(choices(tab->findChild<QComboBox *>(QStringLiteral("cboSyncAddressBook"))), offered);
        QTest::mouseClick(options.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(!options.isVisible());
        QCOMPARE(trusted(), kept ? tls.fingerprint() : QString());
    }

    // Find on a server that takes its time: its window offers Cancel, which ends it with no
    // message and leaves the choices as they were.
    void findIsCancelled()
    {
        QTcpServer silent; // takes the connection and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString server = QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort());
        setUpAccount(server, QStringLiteral("ivy"), kPassword);
        sync::chooseCollection(*Connection::instance().database(), sync::AddressBookSync::kind(),
                               QUrl(server + QStringLiteral("ivy/work/")));
        FrmOptions options;
        QWidget *tab = syncTab(options);
        auto *books = tab->findChild<QComboBox *>(QStringLiteral("cboSyncAddressBook"));
        const QStringList before {kFirstOrNew, QStringLiteral("/ivy/work/")};
        QCOMPARE(choices(books), before);
        QCOMPARE(books->currentIndex(), 1);
        typeInto(tab->findChild<QLineEdit *>(QStringLiteral("txtSyncPassword")), kPassword);

        QString shown;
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
        QCOMPARE(choices(books), before);
        QCOMPARE(books->currentIndex(), 1);
    }

    // Turned on, the automatic sync runs at start unseen, tells only the status line, and comes
    // back every so many minutes.
    void automaticSyncAtStart()
    {
        setUpAccount(m_server->url(), QStringLiteral("eli"), kPassword);
        sync::setAutoSyncMinutes(*Connection::instance().database(), 45);
        addPeople(2);
        openMainMenu();
        m_main->startAutomaticSync();
        QVERIFY(command()->isRunning());
        QVERIFY(!m_main->findChild<QProgressDialog *>(QStringLiteral("dlgSyncProgress")));
        QTRY_VERIFY_WITH_TIMEOUT(!command()->isRunning(), kSyncMs);
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY2(status().endsWith(QStringLiteral(": 2 sent, 0 received, 0 merged")), qPrintable(status()));
        auto *timer = command()->findChild<QTimer *>(QStringLiteral("tmrAutoSync"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 45 * 60 * 1000);
    }

    // A field changed here and on the server both: the sync's summary offers the conflict, the
    // list shows it, and dismissing it takes its row away.
    void conflictIsListedAndDismissed()
    {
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
        const sync::DavReply put = client.send("PUT", QUrl(m_server->url()).resolved(QUrl(item[0][0].toString())), card,
                                               {{"If-Match", item[0][1].toString().toUtf8()}});
        QVERIFY2(put.ok(), qPrintable(sync::DavClient::failure(put, QStringLiteral("PUT"))));
        sql(QStringLiteral("UPDATE TblNameAddress SET EmailAddress = 'dora@here.example' WHERE FirstName = 'Dora'"));

        synchronize();
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY2(status().endsWith(QStringLiteral(": 1 sent, 0 received, 1 merged")), qPrintable(status()));
        QCOMPARE(conflictsLink(), QStringLiteral("<a href=\"conflicts\">1 conflict to look at</a>"));

        QStringList shown;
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
        Q_EMIT m_main->findChild<QLabel *>(QStringLiteral("lblSyncConflicts"))
            ->linkActivated(QStringLiteral("conflicts"));
        QCOMPARE(shown,
                 QStringList(
                     {QStringLiteral("Dora Berg|e-mail|dora@here.example|dora@server.example"), QStringLiteral("0")}));
        QCOMPARE(table(QStringLiteral("SELECT ItemName, Dismissed FROM MvSyncConflicts")),
                 QStringLiteral("Dora Berg|true"));
        QCOMPARE(conflictsLink(), QString());
    }
};

QTEST_MAIN(TestSyncWindows)
#include "tst_syncwindows.moc"
