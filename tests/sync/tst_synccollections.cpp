// The collections a book syncs with, chosen with `mvdb sync` against a real Radicale server:
// listed with the chosen ones marked, chosen by their path, a new one made each time one is asked
// for and kept after, the to-dos kept in the book only; a path the server does not have, or a word
// the option does not take, changes nothing.

#include "sync/DavClient.h"
#include "sync/DavXml.h"
#include "tests/sync/RadicaleServer.h"
#include "tests/sync/ServerItems.h"
#include "tests/sync/SyncBook.h"

using namespace mv;

namespace {

// Texts of the choices that are no collection on the server, shown at the end of each listing.
const QString kFirst = QStringLiteral("The first one there (or a new one if there is none)");
const QString kNew = QStringLiteral("A new one made by Memvora");
const QString kNone = QStringLiteral("None: keep the to-dos in the book only");

// The lines `mvdb sync --collections` ends with for the ways that are no collection of the server.
QStringList ownLines(const QString &chosen = {})
{
    // Marks the chosen word with "* " and the others with two spaces, then joins noun, word and
    // text with tabs. With chosen "first": "* address book\tfirst\t" followed by kFirst.
    const auto line = [&](const char *noun, const QString &word, const QString &text) {
        return (word == chosen ? QStringLiteral("* ") : QStringLiteral("  ")) + QLatin1String(noun) + QLatin1Char('\t')
            + word + QLatin1Char('\t') + text;
    };
    // Address books offer only first and new; none is a choice for the to-do calendar alone.
    return {line("address book", QStringLiteral("first"), kFirst), line("address book", QStringLiteral("new"), kNew)};
}

QStringList ownToDoLines(const QString &chosen = {})
{
    // Same layout as ownLines, with a third line for none.
    QStringList lines;
    for (const auto &[word, text] :
         {std::pair {QStringLiteral("first"), kFirst}, std::pair {QStringLiteral("new"), kNew},
          std::pair {QStringLiteral("none"), kNone}})
        lines << (word == chosen ? QStringLiteral("* ") : QStringLiteral("  ")) + QStringLiteral("to-do calendar\t")
                + word + QLatin1Char('\t') + text;
    return lines;
}

QString setting(const Book &book, const QString &name)
{
    // The stored value of one named sync setting of the book.
    return book.value(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = '%1'").arg(name));
}

// Everything a choice may change: the account's settings, the change log, the synced copies.
QString bookState(const Book &book)
{
    // One line of the form "Name=Value Name=Value | changes | items". Tests compare it whole, or
    // take section(" | ", 1) to get only the counts, such as "2 | 0".
    return book.value(QStringLiteral("SELECT (SELECT group_concat(Name || '=' || Value, ' ') FROM MvSyncSettings) || "
                                     "' | ' || (SELECT count(*) FROM MvSyncChanges) || ' | ' || "
                                     "(SELECT count(*) FROM MvSyncItems)"));
}

} // namespace

class TestSyncCollections : public QObject {
    Q_OBJECT

    std::unique_ptr<RadicaleServer> m_server;

    // Resolves an absolute path against the server URL, so "/bea/work/" keeps the server's host
    // and port.
    QUrl at(const QString &path) const { return QUrl(m_server->url()).resolved(QUrl(path)); }

    // Address books made on the server by another program, at /user/name-in-lower-case/.
    void makeAddressBooks(const QString &user, const QStringList &names)
    {
        sync::DavClient client(user, kPassword);
        // Radicale makes the user's own folder when it is first asked for.
        client.propfind(at(QStringLiteral("/%1/").arg(user)), 0, sync::DavBodies::principal());
        for (const QString &name : names) {
            // The path uses the lower-case name ("Home" becomes /bea/home/), while the display
            // name stays as given.
            const sync::DavReply made = client.send("MKCOL", at(QStringLiteral("/%1/%2/").arg(user, name.toLower())),
                                                    sync::DavBodies::makeAddressBook(name));
            QVERIFY2(made.ok(), qPrintable(sync::DavClient::failure(made, QStringLiteral("MKCOL"))));
        }
    }

    // Counts the items in a collection on the server; the tests expect -1 for a collection that is
    // not there.
    int itemsIn(const QString &user, const QString &path) { return itemsOnServer(user, kPassword, at(path)); }

    // A command that succeeds prints exactly the given lines and nothing on the error stream.
    static void expect(const MvdbOutput &out, const QStringList &lines)
    {
        QVERIFY2(out.exitCode == 0, qPrintable(out.errors));
        QCOMPARE(out.lines, lines);
        QCOMPARE(out.errors, QString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("radicale")).isEmpty())
            QFAIL("radicale is not installed: scripts/install-deps.sh installs it");
        QStringList users;
        // Each account is passed as "user:password", all with kPassword.
        for (const char *user : {"alf", "bea", "cid", "dina", "edda"})
            users << QLatin1String(user) + QLatin1Char(':') + kPassword;
        m_server = std::make_unique<RadicaleServer>(users);
        QVERIFY2(m_server->ready(), "radicale did not start");
    }

    // The server's address books listed, one chosen by its path: the people go there.
    void chosenByItsPath()
    {
        // Two address books exist before the book first syncs.
        makeAddressBooks(QStringLiteral("bea"), {QStringLiteral("Home"), QStringLiteral("Work")});
        Book a;
        a.setUp(m_server->url(), QStringLiteral("bea"));
        // Before any choice, first is marked for both kinds.
        expect(a.mvdb({QStringLiteral("sync"), QStringLiteral("--collections")}),
               QStringList {QStringLiteral("  address book\t/bea/home/\tHome"),
                            QStringLiteral("  address book\t/bea/work/\tWork")}
                   + ownLines(QStringLiteral("first")) + ownToDoLines(QStringLiteral("first")));

        expect(a.mvdb({QStringLiteral("sync"), QStringLiteral("--address-book"), QStringLiteral("/bea/work/")}),
               {QStringLiteral("Address book: Work (/bea/work/)")});
        // The chosen path is stored as a full URL.
        QCOMPARE(setting(a, QStringLiteral("AddressBookUrl")), at(QStringLiteral("/bea/work/")).toString());
        a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Wim', 'Berg')"));
        // This sync also makes a to-do calendar, as no calendar exists for bea yet.
        a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
        QCOMPARE(itemsIn(QStringLiteral("bea"), QStringLiteral("/bea/work/")), 1);
        QCOMPARE(itemsIn(QStringLiteral("bea"), QStringLiteral("/bea/home/")), 0);
        // The calendar the sync made for the to-dos is listed, and chosen since.
        expect(a.mvdb({QStringLiteral("sync"), QStringLiteral("--collections")}),
               QStringList {QStringLiteral("  address book\t/bea/home/\tHome"),
                            QStringLiteral("* address book\t/bea/work/\tWork")}
                   + ownLines() + QStringList {QStringLiteral("* to-do calendar\t/bea/memvora-todos/\tMemvora to-dos")}
                   + ownToDoLines());

        // Deleted by another program, the one chosen is still listed, as not there.
        QVERIFY(
            sync::DavClient(QStringLiteral("bea"), kPassword).send("DELETE", at(QStringLiteral("/bea/work/"))).ok());
        // The chosen path is still listed and marked after another program deleted it, with "(not
        // on the server)" in place of its name.
        expect(a.mvdb({QStringLiteral("sync"), QStringLiteral("--collections")}),
               QStringList {QStringLiteral("  address book\t/bea/home/\tHome"),
                            QStringLiteral("* address book\t/bea/work/\t(not on the server)")}
                   + ownLines() + QStringList {QStringLiteral("* to-do calendar\t/bea/memvora-todos/\tMemvora to-dos")}
                   + ownToDoLines());
    }

    // "new" makes a new collection at the next sync under a name not taken yet, and the sync
    // after keeps to it; every person and to-do goes to it.
    void newOneEachTimeAsked()
    {
        Book a;
        a.setUp(m_server->url(), QStringLiteral("alf"));
        a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Ada', 'Lind')"));
        a.sql(QStringLiteral("INSERT INTO TblToDoList (Description) VALUES ('Oil the hinges')"));
        // The first sync has nothing to choose from, so it makes /alf/memvora/.
        a.sync(QStringLiteral("2 sent, 0 received, 0 merged"));
        QCOMPARE(setting(a, QStringLiteral("AddressBookUrl")), at(QStringLiteral("/alf/memvora/")).toString());

        // Each round asks for new for both kinds; the next free names get the suffix -2, then -3.
        for (const QString &suffix : {QStringLiteral("-2"), QStringLiteral("-3")}) {
            expect(a.mvdb({QStringLiteral("sync"), QStringLiteral("--address-book"), QStringLiteral("new"),
                           QStringLiteral("--to-do-calendar"), QStringLiteral("new")}),
                   {QStringLiteral("Address book: ") + kNew, QStringLiteral("To-do calendar: ") + kNew});
            // The settings part is dropped. Both the person and the to-do are queued again, and no
            // synced copy is kept.
            QCOMPARE(bookState(a).section(QStringLiteral(" | "), 1),
                     QStringLiteral("2 | 0")); // both sent afresh, no copy a base
            a.sync(QStringLiteral("2 sent, 0 received, 0 merged"));
            QCOMPARE(setting(a, QStringLiteral("AddressBookUrl")),
                     at(QStringLiteral("/alf/memvora%1/").arg(suffix)).toString());
            QCOMPARE(setting(a, QStringLiteral("ToDoCalendarUrl")),
                     at(QStringLiteral("/alf/memvora-todos%1/").arg(suffix)).toString());
            // The following sync sends nothing, so the new collections stay chosen.
            a.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
        }
        // Each of the six collections holds exactly one item: the person or the to-do from one
        // round.
        for (const QString &path : {QStringLiteral("/alf/memvora/"), QStringLiteral("/alf/memvora-2/"),
                                    QStringLiteral("/alf/memvora-3/"), QStringLiteral("/alf/memvora-todos/"),
                                    QStringLiteral("/alf/memvora-todos-2/"), QStringLiteral("/alf/memvora-todos-3/")})
            QCOMPARE(itemsIn(QStringLiteral("alf"), path), 1);
        // No fourth address book was made.
        QCOMPARE(itemsIn(QStringLiteral("alf"), QStringLiteral("/alf/memvora-4/")), -1);
        expect(a.mvdb({QStringLiteral("sync"), QStringLiteral("--collections")}),
               QStringList {QStringLiteral("  address book\t/alf/memvora/\tMemvora"),
                            QStringLiteral("  address book\t/alf/memvora-2/\tMemvora"),
                            QStringLiteral("* address book\t/alf/memvora-3/\tMemvora")}
                   + ownLines()
                   + QStringList {QStringLiteral("  to-do calendar\t/alf/memvora-todos/\tMemvora to-dos"),
                                  QStringLiteral("  to-do calendar\t/alf/memvora-todos-2/\tMemvora to-dos"),
                                  QStringLiteral("* to-do calendar\t/alf/memvora-todos-3/\tMemvora to-dos")}
                   + ownToDoLines());
    }

    // Set up and chosen in one command; the to-dos kept in the book only, with another account
    // too, until a calendar is chosen for them.
    void toDosInTheBookOnly()
    {
        Book a;
        QFile password(a.file(QStringLiteral("password")));
        QVERIFY(password.open(QIODevice::WriteOnly));
        // The password file ends in a newline, as the output of cat gives it to
        // --password-command.
        password.write(kPassword.toUtf8() + '\n');
        password.close();
        expect(a.mvdb({QStringLiteral("sync"), QStringLiteral("--setup"), m_server->url(), QStringLiteral("--user"),
                       QStringLiteral("cid"), QStringLiteral("--password-command"),
                       QStringLiteral("cat '%1'").arg(password.fileName()), QStringLiteral("--to-do-calendar"),
                       QStringLiteral("none")}),
               {QStringLiteral("Sync account set up: cid at %1").arg(m_server->url()),
                QStringLiteral("To-do calendar: ") + kNone});
        a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Cora', 'Holm')"));
        a.sql(QStringLiteral("INSERT INTO TblToDoList (Description) VALUES ('Sweep the chimney')"));
        // Only the person is sent; the to-do stays behind.
        a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
        QCOMPARE(itemsIn(QStringLiteral("cid"), QStringLiteral("/cid/memvora-todos/")), -1);
        // The to-do waits in the change log, so it can still be sent once a calendar is chosen.
        QCOMPARE(a.value(QStringLiteral("SELECT group_concat(Kind) FROM MvSyncChanges")), QStringLiteral("todo"));
        QCOMPARE(setting(a, QStringLiteral("ToDoCalendarUrl")), QStringLiteral("none"));

        // Another account: the address book of the old one is no choice there; none stays none.
        a.setUp(m_server->url(), QStringLiteral("edda"));
        QCOMPARE(setting(a, QStringLiteral("AddressBookUrl")), QString());
        QCOMPARE(setting(a, QStringLiteral("ToDoCalendarUrl")), QStringLiteral("none"));
        a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
        QCOMPARE(itemsIn(QStringLiteral("edda"), QStringLiteral("/edda/memvora/")), 1);
        QCOMPARE(itemsIn(QStringLiteral("edda"), QStringLiteral("/edda/memvora-todos/")), -1);

        // Chosen alone, with no sync in the same command.
        expect(a.mvdb({QStringLiteral("sync"), QStringLiteral("--to-do-calendar"), QStringLiteral("first")}),
               {QStringLiteral("To-do calendar: ") + kFirst});
        a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
        // first found no calendar for edda, so one was made and the waiting to-do went there; cid
        // still has none.
        QCOMPARE(itemsIn(QStringLiteral("edda"), QStringLiteral("/edda/memvora-todos/")), 1);
        QCOMPARE(itemsIn(QStringLiteral("cid"), QStringLiteral("/cid/memvora-todos/")), -1);
    }

    void badChoicesChangeNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Exit 1 where the server or the connection turns the choice down, and 2 where the
        // arguments themselves are wrong.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        const QString usage = QStringLiteral("usage: mvdb [--dir DIR] tables\n");
        QTest::newRow("no such address book")
            << QStringList {QStringLiteral("--address-book"), QStringLiteral("/dina/nope/")} << 1
            << "mvdb sync: The server has no address book at /dina/nope/ (mvdb sync --collections lists the ones it "
               "has); nothing was changed\n";
        QTest::newRow("an address book for the to-dos")
            << QStringList {QStringLiteral("--address-book"), QStringLiteral("new"), QStringLiteral("--to-do-calendar"),
                            QStringLiteral("/dina/memvora/")}
            << 1
            << "mvdb sync: The server has no calendar for to-dos at /dina/memvora/ (mvdb sync --collections lists "
               "the ones it has); nothing was changed\n";
        QTest::newRow("with another account")
            << QStringList {QStringLiteral("--setup"),
                            QStringLiteral("http://127.0.0.1:%1/").arg(RadicaleServer::freePort()),
                            QStringLiteral("--user"),
                            QStringLiteral("dina"),
                            QStringLiteral("--password-command"),
                            QStringLiteral("echo secret"),
                            QStringLiteral("--address-book"),
                            QStringLiteral("/dina/x/")}
            << 1 << "connection refused";
        QTest::newRow("none for the people")
            << QStringList {QStringLiteral("--address-book"), QStringLiteral("none")} << 2
            << "mvdb sync: --address-book takes a path, first or new, not none\n" + usage;
        QTest::newRow("unknown word") << QStringList {QStringLiteral("--to-do-calendar"), QStringLiteral("latest")} << 2
                                      << "mvdb sync: --to-do-calendar takes a path, first, new or none, not latest\n"
                + usage;
        QTest::newRow("no value") << QStringList {QStringLiteral("--address-book")} << 2 << usage;
        // Listing and choosing cannot be asked for together.
        QTest::newRow("list and choose") << QStringList {QStringLiteral("--collections"),
                                                         QStringLiteral("--address-book"), QStringLiteral("new")}
                                         << 2 << usage;
    }

    void badChoicesChangeNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        Book a;
        a.setUp(m_server->url(), QStringLiteral("dina"));
        a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Dan', 'Ek')"));
        // The state is read after a full sync, so any difference afterwards comes from the bad
        // command alone.
        QCOMPARE(a.mvdb({QStringLiteral("sync")}).exitCode, 0); // the rows before sent him already
        const QString before = bookState(a);
        const MvdbOutput out = a.mvdb(QStringList {QStringLiteral("sync")} + arguments);
        QCOMPARE(out.exitCode, exitCode);
        QCOMPARE(out.lines, QStringList());
        // Errors that begin "mvdb sync: " or "usage: " must start the output; any other text only
        // needs to appear somewhere in it.
        QVERIFY2(error.startsWith(QLatin1String("mvdb sync: ")) || error.startsWith(QLatin1String("usage: "))
                     ? out.errors.startsWith(error)
                     : out.errors.contains(error),
                 qPrintable(out.errors));
        // Settings, change log and synced copies are all as before.
        QCOMPARE(bookState(a), before);
    }
};

QTEST_GUILESS_MAIN(TestSyncCollections)
#include "tst_synccollections.moc"
