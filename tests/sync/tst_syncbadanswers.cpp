// What a sync meets that it should not: cards no server should hold, a photo of 5 MB, a full
// server, a server without sync-collection, a book restored from an old backup. Each ends with a
// sound result or the reason, and nothing is lost.

#include "sync/DavClient.h"
#include "tests/sync/RadicaleServer.h"
#include "tests/sync/SyncBook.h"

#include <QDate>

using namespace mv;

namespace {

// An address book at /ab/ of fixed cards that no real server would keep (Radicale refuses them),
// and a calendar at /cal/todo/ without to-dos: listed, fetched (multiget, and GET) and written.
class FakeAddressBook {
public:
    // Takes the cards keyed by the path the server gives them, such as "/ab/one.vcf"; the version
    // starts at 1 and feeds every ETag and the sync token.
    explicit FakeAddressBook(QMap<QByteArray, QByteArray> cards) : m_cards(std::move(cards)) {}

    // Splits the request into method, path and body, then answers. GET returns the stored card,
    // and PUT stores the body and raises the version. Anything else gets a 207 multistatus whose
    // responses are chosen by the first property or report name found in the body, in the order
    // below. A body that matches none gets a multistatus holding only the sync token.
    QByteArray answer(const QByteArray &request)
    {
        // The request line runs up to the first CRLF and is split on spaces, so "PUT /ab/one.vcf
        // HTTP/1.1" gives method "PUT" and path "/ab/one.vcf"; value() yields an empty array for a
        // missing part.
        const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray method = line.value(0), path = line.value(1);
        // The body starts just after the blank line that ends the headers, four bytes past the
        // start of "\r\n\r\n".
        const QByteArray body = request.mid(request.indexOf("\r\n\r\n") + 4);
        // A GET of a path not in the map still answers 200, with Content-Length 0 and an empty
        // body, because value() returns an empty array.
        if (method == "GET")
            return "HTTP/1.1 200 OK\r\nETag: " + etag(path) + "\r\nContent-Length: "
                + QByteArray::number(m_cards.value(path).size()) + "\r\n\r\n" + m_cards.value(path);
        // Adds or replaces the card. Every ETag embeds the version, so raising it changes the ETag
        // of every card, not only the one written: "/ab/one.vcf-1" becomes "/ab/one.vcf-2".
        if (method == "PUT") {
            m_cards[path] = body;
            ++m_version;
            return "HTTP/1.1 201 Created\r\nETag: " + etag(path) + "\r\nContent-Length: 0\r\n\r\n";
        }
        QByteArray responses;
        if (body.contains("current-user-principal"))
            responses = response("/ab/", "<d:current-user-principal><d:href>/p/</d:href></d:current-user-principal>");
        else if (body.contains("calendar-home-set"))
            responses = response(path, "<c:calendar-home-set><d:href>/cal/</d:href></c:calendar-home-set>");
        else if (body.contains("resourcetype") && path == "/ab/")
            responses = response(path, "<d:resourcetype><d:collection/><card:addressbook/></d:resourcetype>");
        else if (body.contains("resourcetype") && path == "/cal/")
            responses = response("/cal/todo/", "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>");
        else if (body.contains("sync-collection") && path == "/ab/")
            for (auto it = m_cards.begin(); it != m_cards.end(); ++it)
                responses += response(it.key(), "<d:getetag>" + etag(it.key()) + "</d:getetag>");
        else if (body.contains("addressbook-multiget"))
            for (auto it = m_cards.begin(); it != m_cards.end(); ++it)
                responses += response(
                    it.key(),
                    "<d:getetag>" + etag(it.key()) + "</d:getetag><card:address-data>"
                        + QByteArray(it.value()).replace('&', "&amp;").replace('<', "&lt;").replace('\r', "&#13;")
                        + "</card:address-data>");
        // The token carries the version, so it changes after each PUT and stays the same between
        // reads.
        return httpAnswer("207 Multi-Status",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:multistatus xmlns:d=\"DAV:\" "
                          "xmlns:card=\"urn:ietf:params:xml:ns:carddav\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                              + responses + "<d:sync-token>http://fake/sync/" + QByteArray::number(m_version)
                              + "</d:sync-token></d:multistatus>");
    }
    // The stored bytes of one card, for checking what a sync wrote; empty if no card is at that
    // path.
    QByteArray card(const QByteArray &path) const { return m_cards.value(path); }

private:
    // Quoted path and version: "/ab/two.vcf" at version 3 gives "\"/ab/two.vcf-3\"".
    QByteArray etag(const QByteArray &path) const { return "\"" + path + "-" + QByteArray::number(m_version) + "\""; }
    // One DAV response for href, with the given properties under a single 200 propstat.
    static QByteArray response(const QByteArray &href, const QByteArray &props)
    {
        return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props
            + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    }

    // Cards by path; QMap keeps them in path order, so listings and multigets always come out
    // /ab/one.vcf before /ab/two.vcf.
    QMap<QByteArray, QByteArray> m_cards;
    int m_version = 1;
};

} // namespace

class TestSyncBadAnswers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void awkwardServerCards_data();
    void awkwardServerCards();
    void photoOfFiveMegabytes();
    void serverWithoutRoomForACard();
    void serverWithoutSyncCollection_data();
    void serverWithoutSyncCollection();
    void bookRestoredFromAnOldBackup();

private:
    // Started once in initTestCase and shared by the tests that use it. Each of those tests signs
    // in as a different user from the list, so their collections never mix.
    std::unique_ptr<RadicaleServer> m_server;
};

void TestSyncBadAnswers::initTestCase()
{
    // A QFAIL here stops the whole test class, since no test against the real server can run
    // without it.
    if (QStandardPaths::findExecutable(QStringLiteral("radicale")).isEmpty())
        QFAIL("radicale is not installed: scripts/install-deps.sh installs it");
    QStringList users;
    // Each account is passed as "user:password", all with the same kPassword.
    for (const char *user : {"mona", "nils", "olav", "pelle", "rolf"})
        users << QLatin1String(user) + QLatin1Char(':') + kPassword;
    m_server = std::make_unique<RadicaleServer>(users);
    QVERIFY2(m_server->ready(), "radicale did not start");
}

// Cards a real server may hold although it should not, each read and kept whole: one without a
// UID, two of one UID, one whose bytes are no UTF-8 (the XML cannot carry them: fetched one by
// one), one of vCard 2.1. A change of the book goes back into the server's own text.
void TestSyncBadAnswers::awkwardServerCards_data()
{
    QTest::addColumn<QByteArray>("card");
    // Empty when the case has one card; the test then adds no second card.
    QTest::addColumn<QByteArray>("second"); // a second card, when the case needs two
    QTest::addColumn<QStringList>("people"); // first and last names as the book has them
    QTest::addColumn<QList<QByteArray>>("kept"); // lines of the card still there after the change
    // Shared vCard 3.0 header for the first three rows; the 2.1 row writes its own.
    const QByteArray begin = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    // The only identity of the card is its path; after the change the N and FN lines must come
    // back unchanged.
    QTest::newRow("no UID") << begin + "N:Nord;Nina;;;\r\nFN:Nina Nord\r\nEND:VCARD\r\n"
                            << QByteArray() << QStringList {QStringLiteral("Nina Nord")}
                            << QList<QByteArray> {"N:Nord;Nina;;;", "FN:Nina Nord"};
    // Both cards carry UID "twice", yet two people are expected, so the cards are told apart by
    // path and not by UID.
    QTest::newRow("one UID twice") << begin + "UID:twice\r\nN:Ek;Ada;;;\r\nFN:Ada Ek\r\nEND:VCARD\r\n"
                                   << begin + "UID:twice\r\nN:Ek;Bo;;;\r\nFN:Bo Ek\r\nEND:VCARD\r\n"
                                   << QStringList {QStringLiteral("Ada Ek"), QStringLiteral("Bo Ek")}
                                   << QList<QByteArray> {"UID:twice"};
    // The single byte \xe9 is not valid UTF-8. The expected name shows the book reads it as é, and
    // the kept NOTE line shows the raw byte written back as it was.
    QTest::newRow("bytes that are no UTF-8")
        << begin + "UID:latin\r\nN:Holm;Ren\xe9;;;\r\nFN:Ren\xe9 Holm\r\nNOTE:caf\xe9\r\nEND:VCARD\r\n"
        << QByteArray() << QStringList {QStringLiteral("Ren\u00e9 Holm")} << QList<QByteArray> {"NOTE:caf\xe9"};
    // Bare type parameters and a quoted-printable note are 2.1 forms. The kept lines require the
    // version, those lines and an unknown X- property to survive the change byte for byte.
    QTest::newRow("vCard 2.1") << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Old;Olga\r\nFN:Olga Old\r\n"
                                             "TEL;HOME;VOICE:555 1212\r\nNOTE;ENCODING=QUOTED-PRINTABLE:Line one=0D=0A"
                                             "Line two\r\nX-OTHER:keep\r\nEND:VCARD\r\n")
                               << QByteArray() << QStringList {QStringLiteral("Olga Old")}
                               << QList<QByteArray> {"VERSION:2.1", "TEL;HOME;VOICE:555 1212",
                                                     "NOTE;ENCODING=QUOTED-PRINTABLE:Line one=0D=0ALine two",
                                                     "X-OTHER:keep"};
}

void TestSyncBadAnswers::awkwardServerCards()
{
    QFETCH(QByteArray, card);
    QFETCH(QByteArray, second);
    QFETCH(QStringList, people);
    QFETCH(QList<QByteArray>, kept);
    // The first card is always at /ab/one.vcf, which is the card checked after the change.
    QMap<QByteArray, QByteArray> cards {{"/ab/one.vcf", card}};
    if (!second.isEmpty())
        cards.insert("/ab/two.vcf", second);
    FakeAddressBook book(cards);
    // The lambda holds book by reference; the server is declared after book, so it is destroyed
    // first and never calls into a dead book.
    FixedAnswerServer server([&book](const QByteArray &request) { return book.answer(request); });
    Book a;
    a.setUp(server.url() + QStringLiteral("ab/"), QStringLiteral("anna"));
    MvdbOutput out = syncServedHere(a);
    QVERIFY2(out.exitCode == 0, qPrintable(out.errors));
    // One card per person is received. "one UID twice" expects "0 sent, 2 received, 0 merged".
    QCOMPARE(out.lines, QStringList {QStringLiteral("0 sent, %1 received, 0 merged").arg(people.size())});
    const MvdbOutput names = a.mvdb(
        {QStringLiteral("sql"), QStringLiteral("SELECT FirstName || ' ' || LastName FROM TblNameAddress ORDER BY 1")});
    // The first output line is left out, and the rest must equal the names in order.
    QCOMPARE(names.lines.mid(1), people);

    // Changing City on every row makes each person a change to send, so the next sync must report
    // people.size() sent.
    a.sql(QStringLiteral("UPDATE TblNameAddress SET City = 'Ystad'"));
    out = syncServedHere(a);
    QVERIFY2(out.exitCode == 0, qPrintable(out.errors));
    QCOMPARE(out.lines, QStringList {QStringLiteral("%1 sent, 0 received, 0 merged").arg(people.size())});
    const QByteArray after = book.card("/ab/one.vcf");
    // The city must appear between semicolons, as one field of a structured value.
    QVERIFY2(after.contains(";Ystad;"), after.constData());
    // Each kept line must appear whole and end in CRLF.
    for (const QByteArray &line : kept)
        QVERIFY2(after.contains(line + "\r\n"), after.constData());
    // After a successful send the change log must be empty.
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncChanges")), QStringLiteral("0"));
}

// A card with a photo of 5 MB: the person arrives, and the photo stays on the server when the
// book sends a change.
void TestSyncBadAnswers::photoOfFiveMegabytes()
{
    Book a;
    a.setUp(m_server->url(), QStringLiteral("mona"));
    // The first sync sets the account up and stores the address book URL used below.
    a.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    const QUrl addressBook(a.value(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'AddressBookUrl'")));
    QByteArray photo;
    // Appends the digits 0 to 9 in turn until the photo reaches 5 MiB (5,242,880 bytes). Base64
    // makes it about 7 MB in the card.
    for (int i = 0; photo.size() < 5 * 1024 * 1024; ++i)
        photo += QByteArray::number(i % 10);
    QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:photo-1\r\nN:Foto;Frida;;;\r\nFN:Frida Foto\r\n"
                      "PHOTO;ENCODING=b;TYPE=JPEG:"
        + photo.toBase64() + "\r\nEND:VCARD\r\n";
    sync::DavClient client(QStringLiteral("mona"), kPassword);
    const QUrl cardUrl = addressBook.resolved(QUrl(QStringLiteral("photo-1.vcf")));
    // If-None-Match "*" makes the PUT only create; it fails if a card already exists at that URL.
    const sync::DavReply put = client.send("PUT", cardUrl, card, {{"If-None-Match", "*"}});
    QVERIFY2(put.ok(), qPrintable(QString::number(put.status)));

    a.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    QCOMPARE(personField(a, QStringLiteral("LastName"), QStringLiteral("Frida")), QStringLiteral("Foto"));
    a.sql(QStringLiteral("UPDATE TblNameAddress SET City = 'Gävle'"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    QString text = QString::fromUtf8(client.send("GET", cardUrl).body);
    // Removing CRLF followed by a space undoes vCard line folding, so the long base64 photo can be
    // searched for in one piece.
    text.replace(QStringLiteral("\r\n "), QString());
    // The whole photo is still on the server after the book wrote its change over the card.
    QVERIFY(text.contains(QString::fromLatin1(photo.toBase64())));
    QVERIFY(text.contains(QStringLiteral("Gävle")));
}

// The server answers 507 to a card sent: the sync ends with the reason, the person stays to send.
void TestSyncBadAnswers::serverWithoutRoomForACard()
{
    // Every PUT is answered 507 with no body; every other request gets an empty answer from the
    // lambda.
    FixedAnswerServer server(orRadicale(m_server->url(), [](const QByteArray &request) {
        return request.startsWith("PUT ") ? httpAnswer("507 Insufficient Storage", {}) : QByteArray();
    }));
    Book a;
    a.setUp(server.url(), QStringLiteral("nils"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Mia', 'Berg')"));
    const MvdbOutput out = syncServedHere(a);
    // The sync fails with exit code 1, but the counts line is still printed, with nothing sent.
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.lines, QStringList {QStringLiteral("0 sent, 0 received, 0 merged")});
    QCOMPARE(out.errors, QStringLiteral("mvdb sync: Sending Mia Berg: the server has no room left (HTTP 507)\n"));
    // The unsent person stays in the change log for the next sync, with no synced copy recorded
    // and the row itself kept.
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncChanges")), QStringLiteral("1"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncItems")), QStringLiteral("0"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM TblNameAddress")), QStringLiteral("1"));
}

// A server that does not know the sync-collection report: every ETag is compared instead, and
// people and to-dos travel as with any other server.
void TestSyncBadAnswers::serverWithoutSyncCollection_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("user");
    // Two refusal statuses for the same report, each with its own user, so each row starts from
    // empty collections.
    QTest::newRow("403") << QByteArray("403 Forbidden") << "olav";
    QTest::newRow("501") << QByteArray("501 Not Implemented") << "pelle";
}

void TestSyncBadAnswers::serverWithoutSyncCollection()
{
    QFETCH(QByteArray, status);
    QFETCH(QString, user);
    // Only a REPORT whose body names sync-collection is refused; other requests, multiget reports
    // among them, get an empty answer from the lambda.
    FixedAnswerServer server(orRadicale(m_server->url(), [status](const QByteArray &request) {
        return request.startsWith("REPORT ") && request.contains("sync-collection") ? httpAnswer(status, {})
                                                                                    : QByteArray();
    }));
    Book a, b;
    a.setUp(server.url(), user);
    // b talks to the real server directly, so only a meets the refusal.
    b.setUp(m_server->url(), user);
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Ulla', 'Ros')"));
    a.sql(QStringLiteral("INSERT INTO TblToDoList (Description) VALUES ('Send the forms')"));
    MvdbOutput out = syncServedHere(a);
    QVERIFY2(out.exitCode == 0, qPrintable(out.errors));
    QCOMPARE(out.lines, QStringList {QStringLiteral("2 sent, 0 received, 0 merged")});
    b.sync(QStringLiteral("0 sent, 2 received, 0 merged"));
    b.sql(QStringLiteral("UPDATE TblNameAddress SET City = 'Umeå'"));
    b.sql(QStringLiteral("DELETE FROM TblToDoList"));
    // Two changes: the city update and the to-do deletion.
    b.sync(QStringLiteral("2 sent, 0 received, 0 merged"));
    out = syncServedHere(a);
    QVERIFY2(out.exitCode == 0, qPrintable(out.errors));
    // Without the report, a still finds both changes by comparing ETags.
    QCOMPARE(out.lines, QStringList {QStringLiteral("0 sent, 2 received, 0 merged")});
    QCOMPARE(personField(a, QStringLiteral("City"), QStringLiteral("Ulla")), QStringLiteral("Umeå"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM TblToDoList")), QStringLiteral("0"));
    // No setting whose name ends in Token may be stored; group_concat over no rows gives NULL,
    // read here as an empty string.
    QCOMPARE(a.value(QStringLiteral(
                 "SELECT group_concat(Name || '=' || Value) FROM MvSyncSettings WHERE Name LIKE '%Token'")),
             QString());
}

// The book put back from a backup older than the last syncs: a person deleted on the server since
// goes, unless the backup holds a change of that person not sent yet; then the person stays, is
// sent again and the user is told, as of a conflict.
void TestSyncBadAnswers::bookRestoredFromAnOldBackup()
{
    Book a, b;
    a.setUp(m_server->url(), QStringLiteral("rolf"));
    b.setUp(m_server->url(), QStringLiteral("rolf"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Berta', 'Lind'), ('Ola', 'Nes')"));
    a.sync(QStringLiteral("2 sent, 0 received, 0 merged"));
    b.sync(QStringLiteral("0 sent, 2 received, 0 merged"));
    a.sql(QStringLiteral("UPDATE TblNameAddress SET City = 'Lund' WHERE FirstName = 'Berta'"));
    // The backup is taken after Berta's city change and before it is sent, so it holds an unsent
    // change for Berta and none for Ola.
    const QString backup = a.file(QStringLiteral("backup.mdb"));
    QVERIFY(QFile::copy(a.dataBase(), backup));

    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    b.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    b.sql(QStringLiteral("DELETE FROM TblNameAddress"));
    // Both people are deleted on the server, Berta after her Lund change arrived there.
    b.sync(QStringLiteral("2 sent, 0 received, 0 merged"));

    // The old file is removed first because QFile::copy does not overwrite an existing file.
    QVERIFY(QFile::remove(a.dataBase()));
    QVERIFY(QFile::copy(backup, a.dataBase()));
    const MvdbOutput out = a.mvdb({QStringLiteral("sync")});
    QCOMPARE(out.exitCode, 0);
    // Ola's deletion is received and applied. Berta's unsent change keeps her and sends her again,
    // and that is reported as a conflict line.
    QCOMPARE(out.lines,
             (QStringList {QStringLiteral("1 sent, 1 received, 0 merged"),
                           QStringLiteral("Also changed on the server: Berta Lind: deleted (kept here and "
                                          "sent again)")}));
    // The note written for the conflict starts with the current date in ISO form, such as
    // "YYYY-MM-DD".
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(a.value(QStringLiteral("SELECT group_concat(FirstName || ' ' || City || ' ' || Notes) FROM "
                                    "TblNameAddress")),
             QStringLiteral("Berta Lund %1 Also changed on the server: deleted (kept here and sent again)").arg(today));
    QCOMPARE(a.value(QStringLiteral("SELECT ItemName || '|' || Field || '|' || ServerValue FROM MvSyncConflicts")),
             QStringLiteral("Berta Lind|deleted|(kept here and sent again)"));
    // b receives Berta again, with the city from the backup's unsent change.
    b.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    QCOMPARE(personField(b, QStringLiteral("City"), QStringLiteral("Berta")), QStringLiteral("Lund"));
}

QTEST_GUILESS_MAIN(TestSyncBadAnswers)
#include "tst_syncbadanswers.moc"
