// Two books kept in step through a real Radicale server by `mvdb sync`: people added, changed and
// deleted in one appear so in the other; a field changed on both sides is merged with the server's
// value kept in the notes and the conflicts; a card another program wrote keeps what Memvora does
// not know; a wrong password and a server that is down end with the reason and change nothing.

#include "sync/DavClient.h"
#include "sync/DavXml.h"
#include "tests/support/MvdbRun.h"
#include "tests/support/SqliteFiles.h"
#include "tests/sync/RadicaleServer.h"
#include "tests/sync/SyncBook.h"

#include <QDate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

using namespace mv;

namespace {

// Starts `mvdb sync --setup` of Anna's account for the book on a machine without a secret store:
// its session bus is a socket that is not there.
void startSetupWithoutSecretStore(QProcess &mvdb, const Book &book, const QString &server, const QTemporaryDir &nowhere)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("no-bus")));
    mvdb.setProcessEnvironment(environment);
    mvdb.start(TestProgramDir::programBin() + QStringLiteral("/mvdb"),
               {QStringLiteral("--dir"), book.path(), QStringLiteral("sync"), QStringLiteral("--setup"), server,
                QStringLiteral("--user"), QStringLiteral("anna")});
}

} // namespace

class TestCardDavSync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void addChangeDeleteTravel();
    void bothChangedMerges();
    void samePersonInBothBooksBeforeTheFirstSync();
    void deletionAndChangeKeepTheChangedPerson_data();
    void deletionAndChangeKeepTheChangedPerson();
    void serverChangedBetweenListingAndWrite();
    void collectionDateNeverHidesAChange();
    void serverCardKeepsWhatMemvoraDoesNotKnow();
    void killedSyncEndsAsAnUninterruptedOne();
    void randomEditsConverge();
    void passwordInTheSecretStore();
    void noSecretStoreIsRefused();
    void passwordTypedOnATerminalIsNotShown();
    void wrongPasswordChangesNothing();
    void collectionDeletedOnTheServer();
    void brokenServerAnswers_data();
    void brokenServerAnswers();
    void serverDown();
    void certificateTrustedOnlyWhenNamed();
    void noAccount();

private:
    std::unique_ptr<RadicaleServer> m_server;
};

void TestCardDavSync::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("radicale")).isEmpty())
        QFAIL("radicale is not installed: scripts/install-deps.sh installs it");
    // Each test syncs an address book of its own user.
    QStringList users;
    for (const char *user :
         {"anna", "berit", "carl", "dag", "eva", "finn", "gro", "ida", "jon", "kari", "lena", "nora", "olle"})
        users << QLatin1String(user) + QLatin1Char(':') + kPassword;
    m_server = std::make_unique<RadicaleServer>(users);
    QVERIFY2(m_server->ready(), "radicale did not start");
}

void TestCardDavSync::addChangeDeleteTravel()
{
    Book a, b;
    const QString server = m_server->url();
    a.setUp(server, QStringLiteral("anna"));
    b.setUp(server, QStringLiteral("anna"));
    a.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    b.sync(QStringLiteral("0 sent, 0 received, 0 merged"));

    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, EmailAddress, City) "
                         "VALUES ('Berta', 'Lind', 'berta@old.example', 'Lund')"));
    const QString bertaA = personField(a, QStringLiteral("NameID"), QStringLiteral("Berta"));
    a.sql(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) VALUES (%1, "
                         "'1604-03-14', 'Birthday')")
              .arg(bertaA));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncChanges")), QStringLiteral("0"));
    b.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    QCOMPARE(personField(b, QStringLiteral("EmailAddress"), QStringLiteral("Berta")),
             QStringLiteral("berta@old.example"));
    QCOMPARE(personField(b, QStringLiteral("City"), QStringLiteral("Berta")), QStringLiteral("Lund"));
    // The birthday without a year stays without one.
    QCOMPARE(b.value(QStringLiteral("SELECT DateToRemember || ' ' || Occasion FROM TblSpecOccDetails")),
             QStringLiteral("1604-03-14 Birthday"));
    QCOMPARE(b.value(QStringLiteral("SELECT count(*) FROM MvSyncChanges")), QStringLiteral("0"));
    // Nothing to do on either side.
    a.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    b.sync(QStringLiteral("0 sent, 0 received, 0 merged"));

    b.sql(QStringLiteral("UPDATE TblNameAddress SET EmailAddress = 'berta@new.example' WHERE FirstName = 'Berta'"));
    b.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    a.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    QCOMPARE(personField(a, QStringLiteral("EmailAddress"), QStringLiteral("Berta")),
             QStringLiteral("berta@new.example"));

    a.sql(QStringLiteral("DELETE FROM TblNameAddress WHERE FirstName = 'Berta'"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    b.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    QCOMPARE(b.value(QStringLiteral("SELECT count(*) FROM TblNameAddress WHERE FirstName = 'Berta'")),
             QStringLiteral("0"));
    QCOMPARE(b.value(QStringLiteral("SELECT count(*) FROM TblSpecOccDetails")), QStringLiteral("0"));
    QCOMPARE(b.value(QStringLiteral("SELECT count(*) FROM MvSyncItems")), QStringLiteral("0"));

    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncItems")), QStringLiteral("0"));
}

void TestCardDavSync::bothChangedMerges()
{
    Book a, b;
    a.setUp(m_server->url(), QStringLiteral("berit"));
    b.setUp(m_server->url(), QStringLiteral("berit"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, EmailAddress, HomePhone, City) "
                         "VALUES ('Cora', 'Holm', 'cora@old.example', '555 0100', 'Oslo')"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    b.sync(QStringLiteral("0 sent, 1 received, 0 merged"));

    // The same field to different values on each side, and one other field on each side.
    a.sql(QStringLiteral("UPDATE TblNameAddress SET EmailAddress = 'cora@a.example', HomePhone = '555 0199' "
                         "WHERE FirstName = 'Cora'"));
    b.sql(QStringLiteral("UPDATE TblNameAddress SET EmailAddress = 'cora@b.example', City = 'Bergen' "
                         "WHERE FirstName = 'Cora'"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    const MvdbOutput merged = b.mvdb({QStringLiteral("sync")});
    QCOMPARE(merged.exitCode, 0);
    QCOMPARE(merged.lines,
             (QStringList {QStringLiteral("1 sent, 0 received, 1 merged"),
                           QStringLiteral("Also changed on the server: Cora Holm: e-mail cora@a.example")}));
    // The book's value stays, the server's is in the notes and the list of conflicts, the
    // fields changed on one side only are both there.
    QCOMPARE(personField(b, QStringLiteral("EmailAddress"), QStringLiteral("Cora")), QStringLiteral("cora@b.example"));
    QCOMPARE(personField(b, QStringLiteral("HomePhone"), QStringLiteral("Cora")), QStringLiteral("555 0199"));
    QCOMPARE(personField(b, QStringLiteral("City"), QStringLiteral("Cora")), QStringLiteral("Bergen"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(personField(b, QStringLiteral("Notes"), QStringLiteral("Cora")),
             today + QStringLiteral(" Also changed on the server: e-mail cora@a.example"));
    QCOMPARE(b.value(QStringLiteral("SELECT ItemName || '|' || Field || '|' || LocalValue || '|' || ServerValue || '|' "
                                    "|| NotedOn || '|' || Dismissed FROM MvSyncConflicts")),
             QStringLiteral("Cora Holm|e-mail|cora@b.example|cora@a.example|%1|0").arg(today));

    // The merged person reaches the other book, notes line and all.
    a.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    for (const QString &column :
         {QStringLiteral("EmailAddress"), QStringLiteral("HomePhone"), QStringLiteral("City"), QStringLiteral("Notes")})
        QCOMPARE(personField(a, column, QStringLiteral("Cora")), personField(b, column, QStringLiteral("Cora")));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncConflicts")), QStringLiteral("0"));
}

// A person deleted in one book and changed in the other is kept in both, whichever syncs first.
// Anna was typed into both books before either synced: the second book's sync joins her card to
// its own Anna instead of adding her twice. Olof, of the same name but another birthday, is
// someone else in each book and stays two people.
void TestCardDavSync::samePersonInBothBooksBeforeTheFirstSync()
{
    Book a, b;
    a.setUp(m_server->url(), QStringLiteral("nora"));
    b.setUp(m_server->url(), QStringLiteral("nora"));
    const auto person = [](const Book &book, const QString &first, const QString &column, const QString &value,
                           const QString &birthday) {
        book.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, %1) VALUES ('%2', 'Able', '%3')")
                     .arg(column, first, value));
        book.sql(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) SELECT max(NameID), "
                                "'%1', 'Birthday' FROM TblNameAddress")
                     .arg(birthday));
    };
    person(a, QStringLiteral("Anna"), QStringLiteral("EmailAddress"), QStringLiteral("anna@example.org"),
           QStringLiteral("1986-12-14"));
    person(a, QStringLiteral("Olof"), QStringLiteral("HomePhone"), QStringLiteral("555 0100"),
           QStringLiteral("1970-01-01"));
    person(b, QStringLiteral("Anna"), QStringLiteral("HomePhone"), QStringLiteral("555 0111"),
           QStringLiteral("1986-12-14"));
    person(b, QStringLiteral("Olof"), QStringLiteral("HomePhone"), QStringLiteral("555 0199"),
           QStringLiteral("1975-05-05"));

    a.sync(QStringLiteral("2 sent, 0 received, 0 merged"));
    // Anna joined and sent back whole; a's Olof received, b's own Olof sent.
    b.sync(QStringLiteral("2 sent, 1 received, 1 merged"));
    a.sync(QStringLiteral("0 sent, 2 received, 0 merged"));
    for (const Book *book : {&a, &b}) {
        QCOMPARE(book->value(QStringLiteral("SELECT count(*) || '|' || EmailAddress || '|' || HomePhone FROM "
                                            "TblNameAddress WHERE FirstName = 'Anna'")),
                 QStringLiteral("1|anna@example.org|555 0111"));
        QCOMPARE(book->value(QStringLiteral("SELECT count(*) FROM TblSpecOccDetails JOIN TblNameAddress USING "
                                            "(NameID) WHERE FirstName = 'Anna'")),
                 QStringLiteral("1"));
        QCOMPARE(book->value(QStringLiteral("SELECT group_concat(HomePhone, ' ') FROM (SELECT HomePhone FROM "
                                            "TblNameAddress WHERE FirstName = 'Olof' ORDER BY HomePhone)")),
                 QStringLiteral("555 0100 555 0199"));
        QCOMPARE(book->value(QStringLiteral("SELECT count(*) FROM MvSyncConflicts")), QStringLiteral("0"));
    }
    b.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
}

void TestCardDavSync::deletionAndChangeKeepTheChangedPerson_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("deleterFirst");
    QTest::newRow("deletion reaches the server first") << "eva" << true;
    QTest::newRow("change reaches the server first") << "finn" << false;
}

void TestCardDavSync::deletionAndChangeKeepTheChangedPerson()
{
    QFETCH(QString, user);
    QFETCH(bool, deleterFirst);
    Book a, b;
    a.setUp(m_server->url(), user);
    b.setUp(m_server->url(), user);
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, City) VALUES ('Gustav', 'Ness', 'Kiruna')"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    b.sync(QStringLiteral("0 sent, 1 received, 0 merged"));

    a.sql(QStringLiteral("DELETE FROM TblNameAddress WHERE FirstName = 'Gustav'"));
    b.sql(QStringLiteral("UPDATE TblNameAddress SET City = 'Luleå' WHERE FirstName = 'Gustav'"));
    if (deleterFirst) {
        a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
        // The change finds the card gone: it is sent anew.
        b.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
        a.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    } else {
        b.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
        // The deletion meets the changed card: the person comes back instead.
        a.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    }
    for (const Book *book : {&a, &b})
        QCOMPARE(personField(*book, QStringLiteral("City"), QStringLiteral("Gustav")), QStringLiteral("Luleå"));
    a.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    b.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM TblNameAddress")), QStringLiteral("1"));
    QCOMPARE(b.value(QStringLiteral("SELECT count(*) FROM TblNameAddress")), QStringLiteral("1"));
}

// Another client writes the card after the book listed the server's changes and before it sends
// its own: the server answers 412, and the book fetches the card, merges and sends again.
void TestCardDavSync::serverChangedBetweenListingAndWrite()
{
    Book a;
    a.setUp(m_server->url(), QStringLiteral("gro"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, EmailAddress, City) "
                         "VALUES ('Hilde', 'Vik', 'hilde@old.example', 'Bodø')"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    const QUrl addressBook(a.value(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'AddressBookUrl'")));
    const QString href = a.value(QStringLiteral("SELECT Href FROM MvSyncItems"));

    // The other client's write, and the token of the collection after it, as if the book had
    // listed the changes just before that write.
    sync::DavClient client(QStringLiteral("gro"), kPassword);
    const QUrl cardUrl = addressBook.resolved(QUrl(href));
    sync::DavReply card = client.send("GET", cardUrl);
    QVERIFY(card.ok());
    QByteArray changed = card.body;
    changed.replace("hilde@old.example", "hilde@phone.example");
    QVERIFY(client.send("PUT", cardUrl, changed, {{"If-Match", card.etag.toUtf8()}}).ok());
    const sync::DavReply listing =
        client.report(addressBook, 0,
                      "<?xml version=\"1.0\"?><d:sync-collection xmlns:d=\"DAV:\"><d:sync-token/>"
                      "<d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>");
    QCOMPARE(listing.status, 207);
    const QString token =
        QString::fromUtf8(listing.body).section(QStringLiteral("sync-token>"), 1, 1).section(QLatin1Char('<'), 0, 0);
    QVERIFY(!token.isEmpty());
    a.sql(QStringLiteral("UPDATE MvSyncSettings SET Value = '%1' WHERE Name = 'AddressBookToken'").arg(token));

    a.sql(QStringLiteral("UPDATE TblNameAddress SET EmailAddress = 'hilde@book.example', City = 'Tromsø' "
                         "WHERE FirstName = 'Hilde'"));
    const MvdbOutput out = a.mvdb({QStringLiteral("sync")});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.lines,
             (QStringList {QStringLiteral("1 sent, 0 received, 1 merged"),
                           QStringLiteral("Also changed on the server: Hilde Vik: e-mail hilde@phone.example")}));
    QCOMPARE(personField(a, QStringLiteral("EmailAddress"), QStringLiteral("Hilde")),
             QStringLiteral("hilde@book.example"));
    const sync::DavReply after = client.send("GET", cardUrl);
    QVERIFY(after.body.contains("hilde@book.example"));
    QVERIFY(after.body.contains("Troms"));
    QVERIFY(after.body.contains("Also changed on the server: e-mail hilde@phone.example"));
}

void TestCardDavSync::serverCardKeepsWhatMemvoraDoesNotKnow()
{
    Book a;
    a.setUp(m_server->url(), QStringLiteral("carl"));
    a.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    const QUrl addressBook(a.value(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'AddressBookUrl'")));
    QVERIFY(addressBook.isValid());

    // A phone's card: a photo, a second e-mail, a web page and another program's property.
    const QByteArray photo = QByteArray(3000, 'A');
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-card-1\r\nN:Dahl;Dora;;;\r\nFN:Dora Dahl\r\n"
                            "EMAIL;TYPE=INTERNET,HOME:dora@home.example\r\n"
                            "EMAIL;TYPE=INTERNET,WORK:dora@work.example\r\n"
                            "TEL;TYPE=CELL:+46 70 111 22 33\r\n"
                            "URL:https://dora.example/\r\n"
                            "X-PHONE-APP-COLOR:teal\r\n"
                            "PHOTO;ENCODING=b;TYPE=JPEG:"
        + photo + "\r\nEND:VCARD\r\n";
    sync::DavClient client(QStringLiteral("carl"), kPassword);
    const QUrl cardUrl = addressBook.resolved(QUrl(QStringLiteral("phone-card-1.vcf")));
    QVERIFY(client.send("PUT", cardUrl, card, {{"If-None-Match", "*"}}).ok());

    a.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    QCOMPARE(personField(a, QStringLiteral("MobilePhone"), QStringLiteral("Dora")), QStringLiteral("+46 70 111 22 33"));
    // What the book has no field for stays on the card, not in the notes.
    QCOMPARE(personField(a, QStringLiteral("Notes"), QStringLiteral("Dora")), QString());

    a.sql(QStringLiteral(
        "UPDATE TblNameAddress SET MobilePhone = '+46 70 999 88 77', City = 'Visby' WHERE FirstName = 'Dora'"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    const sync::DavReply after = client.send("GET", cardUrl);
    QVERIFY(after.ok());
    QString text = QString::fromUtf8(after.body);
    text.replace(QStringLiteral("\r\n "), QString());
    // The server may write the photo's parameters in its own case: the photo itself is what counts.
    QVERIFY2(text.contains(QStringLiteral("PHOTO;")) && text.contains(QString::fromLatin1(photo)),
             qPrintable(text.left(2000)));
    QVERIFY2(text.contains(QStringLiteral("X-PHONE-APP-COLOR:teal")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("URL:https://dora.example/")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("dora@work.example")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("+46 70 999 88 77")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("+46 70 111 22 33")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Visby")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("UID:phone-card-1")), qPrintable(text));
}

// Without a command, the password read from standard input goes into the desktop's secret store
// (a real one: gnome-keyring on a private session bus) and never into the data base.
namespace {

// The server's files of a collection: the folder, its properties and one file per item. Their
// times are the collection's date on Radicale.
QStringList collectionFiles(const QString &folder)
{
    QStringList files {folder};
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        files << dir.filePath(name);
    return files;
}

void setFileTimes(const QStringList &files, const QDateTime &when)
{
    for (const QString &path : files) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite) || QFileInfo(path).isDir());
        if (QFileInfo(path).isDir())
            QVERIFY(QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), when.toString(Qt::ISODate), path})
                    == 0);
        else
            QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
}

// Another client's change that leaves the collection's date as it was: what a server whose date
// does not follow its items shows, and a change in the same second as the date.
void changeBehindTheDate(const QString &card, const QByteArray &from, const QByteArray &to)
{
    QFile file(card);
    const QDateTime was = QFileInfo(card).lastModified();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    QVERIFY(text.contains(from));
    text.replace(from, to);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(was, QFileDevice::FileModificationTime));
}

} // namespace

// A sync with nothing new on the server asks the collection's date and lists nothing; the date
// never hides a change: not one made in the date's own second, and not on a server whose date
// missed a change once (found by the listing made at least every hour, and then never trusted).
void TestCardDavSync::collectionDateNeverHidesAChange()
{
    Book a, b;
    a.setUp(m_server->url(), QStringLiteral("olle"));
    b.setUp(m_server->url(), QStringLiteral("olle"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, City) VALUES ('Anna', 'Able', 'Ystad')"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    const QString folder = m_server->folder() + QStringLiteral("/collections/collection-root/olle/memvora");
    const QStringList files = collectionFiles(folder);
    QCOMPARE(files.filter(QStringLiteral(".vcf")).size(), 1);
    const QString card = files.filter(QStringLiteral(".vcf")).first();

    // A date in the second of the server's answer (here: after it) may share it with a change
    // to come, so it is not trusted: the change behind it is listed and received.
    setFileTimes(files, QDateTime::currentDateTimeUtc().addSecs(30));
    b.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    changeBehindTheDate(card, "Ystad", "Lund");
    b.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    QCOMPARE(personField(b, QStringLiteral("City"), QStringLiteral("Anna")), QStringLiteral("Lund"));

    // An old date is trusted: a change moves it and is received.
    setFileTimes(files, QDateTime::currentDateTimeUtc().addDays(-1));
    a.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    b.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    a.sql(QStringLiteral("UPDATE TblNameAddress SET City = 'Malmö' WHERE FirstName = 'Anna'"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    b.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    QCOMPARE(personField(b, QStringLiteral("City"), QStringLiteral("Anna")), QStringLiteral("Malmö"));

    // A change that does not move the trusted date waits for the hourly listing (the last one
    // moved an hour back), which finds it; from then on the date is not asked again.
    setFileTimes(files, QDateTime::currentDateTimeUtc().addDays(-1));
    b.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    changeBehindTheDate(card, "Malmö", "Umeå");
    b.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    b.sql(QStringLiteral("UPDATE MvSyncSettings SET Value = '2000-01-01T00:00:00Z' || substr(Value, 21) "
                         "WHERE Name = 'AddressBookDate'"));
    b.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    QCOMPARE(personField(b, QStringLiteral("City"), QStringLiteral("Anna")), QStringLiteral("Umeå"));
    changeBehindTheDate(card, "Umeå", "Visby");
    b.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    QCOMPARE(personField(b, QStringLiteral("City"), QStringLiteral("Anna")), QStringLiteral("Visby"));
}

// A sync killed at any moment and run again ends as one uninterrupted run: every person once on
// the server, none lost, nothing left to send.
void TestCardDavSync::killedSyncEndsAsAnUninterruptedOne()
{
    constexpr int people = 40;
    Book a, b;
    a.setUp(m_server->url(), QStringLiteral("jon"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, EmailAddress) SELECT 'P' || i, 'Kill', "
                         "'p' || i || '@example.org' FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                         "FROM n WHERE i < %1) SELECT i FROM n)")
              .arg(people));
    int killed = 0;
    for (int delay = 100;; delay += 100) {
        QProcess run;
        run.start(TestProgramDir::programBin() + QStringLiteral("/mvdb"),
                  {QStringLiteral("--dir"), a.path(), QStringLiteral("sync")});
        QVERIFY(run.waitForStarted());
        if (run.waitForFinished(delay)) {
            QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
            break;
        }
        run.kill();
        run.waitForFinished();
        ++killed;
        QVERIFY2(delay < 60000, "the sync never finished");
    }
    QVERIFY(killed > 0);
    qInfo() << killed << "syncs killed before one ran to its end";
    a.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncChanges")), QStringLiteral("0"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncItems")), QString::number(people));

    // The server holds each person once.
    const QUrl addressBook(a.value(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'AddressBookUrl'")));
    sync::DavClient client(QStringLiteral("jon"), kPassword);
    const sync::DavReply listing = client.propfind(
        addressBook, 1,
        "<?xml version=\"1.0\"?><d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/></d:prop></d:propfind>");
    QCOMPARE(listing.status, 207);
    QCOMPARE(int(listing.body.count(".vcf</")), people);

    b.setUp(m_server->url(), QStringLiteral("jon"));
    b.sync(QStringLiteral("0 sent, %1 received, 0 merged").arg(people));
    QCOMPARE(b.value(QStringLiteral("SELECT count(DISTINCT EmailAddress) FROM TblNameAddress")),
             QString::number(people));
}

// A seeded model run: rounds of random additions, changes and deletions in two books and directly
// on the server, syncs in random order, one in three killed at a random moment; afterwards the two
// books hold the same people with the same fields, every change either there or noted as a conflict,
// the server a card for each, and nothing is left to send.
void TestCardDavSync::randomEditsConverge()
{
    QRandomGenerator random(24);
    Book a, b;
    const QList<const Book *> books {&a, &b};
    for (const Book *book : books)
        book->setUp(m_server->url(), QStringLiteral("lena"));
    sync::DavClient client(QStringLiteral("lena"), kPassword);
    const auto everyone = [](const Book &book) {
        const MvdbOutput out = book.mvdb({QStringLiteral("sql"),
                                          QStringLiteral("SELECT FirstName, LastName, EmailAddress, City, Notes "
                                                         "FROM TblNameAddress ORDER BY FirstName")});
        return out.lines + QStringList {out.errors};
    };
    // A person of the book picked by the seeded generator (none when the book is empty).
    const auto someone = [&random](const Book &book) {
        const QString id = book.value(QStringLiteral("SELECT NameID FROM TblNameAddress ORDER BY NameID LIMIT 1 OFFSET "
                                                     "%1 % max(1, (SELECT count(*) FROM TblNameAddress))")
                                          .arg(random.bounded(1000)));
        return id.isEmpty() ? QStringLiteral("NULL") : id;
    };
    const auto nameOf = [](const Book &book, const QString &id) {
        return book.value(QStringLiteral("SELECT FirstName FROM TblNameAddress WHERE NameID = %1").arg(id));
    };
    struct Change {
        int side;
        QString name;
        QString mark;
    };
    QList<Change> changes; // every change the books made, by the mark it added
    int added = 0;
    for (int round = 0; round < 6; ++round) {
        for (int side = 0; side < 2; ++side) {
            const Book &book = *books[side];
            for (int edit = 0; edit < 3; ++edit) {
                const QString tag = QStringLiteral("r%1s%2e%3").arg(round).arg(side).arg(edit);
                switch (random.bounded(6)) {
                case 0:
                case 1:
                case 2:
                    book.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, EmailAddress) VALUES "
                                            "('P%1', 'Model', '%2@book.example')")
                                 .arg(++added)
                                 .arg(tag));
                    break;
                case 3:
                case 4: {
                    // A change adds its mark to the field, so a later change keeps the ones it saw.
                    const QString id = someone(book);
                    const QString field = random.bounded(2) ? QStringLiteral("City") : QStringLiteral("EmailAddress");
                    changes.append({side, nameOf(book, id), tag});
                    book.sql(QStringLiteral("UPDATE TblNameAddress SET %1 = trim(coalesce(%1, '') || ' %2') WHERE "
                                            "NameID = %3")
                                 .arg(field, tag, id));
                    break;
                }
                case 5: {
                    // The book's own earlier changes of the person go with it.
                    const QString id = someone(book);
                    const QString name = nameOf(book, id);
                    changes.removeIf([&](const Change &c) { return c.side == side && c.name == name; });
                    book.sql(QStringLiteral("DELETE FROM TblNameAddress WHERE NameID = %1").arg(id));
                    break;
                }
                }
            }
        }
        // Another client changes a card on the server.
        const QString href = a.value(QStringLiteral("SELECT Href FROM MvSyncItems ORDER BY ItemID LIMIT 1 OFFSET %1 % "
                                                    "max(1, (SELECT count(*) FROM MvSyncItems))")
                                         .arg(random.bounded(1000)));
        if (!href.isEmpty()) {
            const QUrl url = QUrl(m_server->url()).resolved(QUrl(href));
            const sync::DavReply card = client.send("GET", url);
            if (card.ok()) {
                QByteArray changed = card.body;
                changed.replace("END:VCARD", "TITLE:Edited r" + QByteArray::number(round) + "\r\nEND:VCARD");
                client.send("PUT", url, changed, {{"If-Match", card.etag.toUtf8()}});
            }
        }
        for (int i = 0; i < 2; ++i) {
            const Book &book = *books[random.bounded(2)];
            // One sync in three is killed at a random moment, as a machine switched off is.
            if (random.bounded(3) == 0) {
                QProcess run;
                run.start(TestProgramDir::programBin() + QStringLiteral("/mvdb"),
                          {QStringLiteral("--dir"), book.path(), QStringLiteral("sync")});
                QVERIFY(run.waitForStarted());
                if (!run.waitForFinished(20 + random.bounded(400))) {
                    run.kill();
                    run.waitForFinished();
                }
                continue;
            }
            const MvdbOutput out = book.mvdb({QStringLiteral("sync")});
            QVERIFY2(out.exitCode == 0, qPrintable(out.errors));
        }
    }
    for (const Book *book : {&a, &b, &a})
        QCOMPARE(book->mvdb({QStringLiteral("sync")}).exitCode, 0);
    const QStringList people = everyone(a);
    // The heading, at least one person, and no error.
    QVERIFY2(people.size() > 2 && people.last().isEmpty(), qPrintable(people.join(u'\n')));
    qInfo() << people.size() - 2 << "people in both books after" << added << "added";
    QCOMPARE(everyone(b), people);
    for (const Book *book : books) {
        QCOMPARE(book->value(QStringLiteral("SELECT count(*) FROM MvSyncChanges WHERE Kind = 'person'")),
                 QStringLiteral("0"));
        QCOMPARE(book->value(QStringLiteral("SELECT count(*) FROM MvSyncItems")),
                 book->value(QStringLiteral("SELECT count(*) FROM TblNameAddress")));
    }
    // No change is lost: of a person still there, each change's mark is in its field, or, where both
    // sides changed the field, in the notes line and the list of conflicts.
    const QString conflicts =
        a.value(QStringLiteral("SELECT group_concat(LocalValue || ' ' || ServerValue) FROM MvSyncConflicts"));
    for (const Change &change : std::as_const(changes)) {
        const QString kept = a.value(QStringLiteral("SELECT group_concat(coalesce(City, '') || ' ' || "
                                                    "coalesce(EmailAddress, '') || ' ' || coalesce(Notes, '')) FROM "
                                                    "TblNameAddress WHERE FirstName = '%1'")
                                         .arg(change.name));
        if (change.name.isEmpty() || kept.isEmpty())
            continue; // deleted by the other side, where it was not changed
        QVERIFY2(kept.contains(change.mark) || conflicts.contains(change.mark),
                 qPrintable(QStringLiteral("%1's change %2 is lost: %3").arg(change.name, change.mark, kept)));
    }
    // The server holds the same people: a card for each.
    const sync::DavReply listed = client.propfind(
        QUrl(m_server->url()).resolved(QUrl(QStringLiteral("/lena/memvora/"))), 1, sync::DavBodies::etags());
    QCOMPARE(listed.status, 207);
    QCOMPARE(QString::number(listed.body.count(".vcf</")),
             a.value(QStringLiteral("SELECT count(*) FROM TblNameAddress")));
    // The server's edits arrived where the card was not deleted meanwhile.
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM TblNameAddress WHERE Title LIKE 'Edited r%'")),
             b.value(QStringLiteral("SELECT count(*) FROM TblNameAddress WHERE Title LIKE 'Edited r%'")));
}

void TestCardDavSync::passwordInTheSecretStore()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        QFAIL("gnome-keyring-daemon is not installed: scripts/install-deps.sh installs it");
    Book a, b;
    a.setUp(m_server->url(), QStringLiteral("ida"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Ivar', 'Aas')"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));

    QTemporaryDir home;
    QProcess session;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("MVDB"), TestProgramDir::programBin() + QStringLiteral("/mvdb"));
    environment.insert(QStringLiteral("BOOK"), b.path());
    environment.insert(QStringLiteral("SERVER"), m_server->url());
    session.setProcessEnvironment(environment);
    session.start(QStringLiteral("dbus-run-session"),
                  {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("printf x | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
                                  "printf '%1\\n' | \"$MVDB\" --dir \"$BOOK\" sync --setup \"$SERVER\" --user ida && "
                                  "\"$MVDB\" --dir \"$BOOK\" sync")
                       .arg(kPassword)});
    QVERIFY(session.waitForFinished(60000));
    const QString output = QString::fromUtf8(session.readAllStandardOutput());
    QVERIFY2(session.exitCode() == 0, qPrintable(output + QString::fromUtf8(session.readAllStandardError())));
    QCOMPARE(output,
             QStringLiteral("Sync account set up: ida at %1\n0 sent, 1 received, 0 merged\n").arg(m_server->url()));
    QCOMPARE(personField(b, QStringLiteral("LastName"), QStringLiteral("Ivar")), QStringLiteral("Aas"));
    QCOMPARE(b.value(QStringLiteral("SELECT count(*) FROM MvSyncSettings WHERE Value LIKE '%%1%'").arg(kPassword)),
             QStringLiteral("0"));
    QCOMPARE(b.value(QStringLiteral("SELECT count(*) FROM MvSyncSettings WHERE Name = 'PasswordCommand' AND Value IS "
                                    "NOT NULL")),
             QStringLiteral("0"));
}

// With no secret store and no command there is nowhere to keep the password: refused, with the
// way out, and no account kept.
void TestCardDavSync::noSecretStoreIsRefused()
{
    Book a;
    QTemporaryDir nowhere;
    QProcess mvdb;
    startSetupWithoutSecretStore(mvdb, a, m_server->url(), nowhere);
    mvdb.write(kPassword.toUtf8() + '\n');
    mvdb.closeWriteChannel();
    QVERIFY(mvdb.waitForFinished(60000));
    QCOMPARE(mvdb.exitCode(), 1);
    const QString errors = QString::fromUtf8(mvdb.readAllStandardError());
    QVERIFY2(errors.startsWith(QStringLiteral("mvdb sync: The password cannot be kept: this machine has no secret "
                                              "store (")),
             qPrintable(errors));
    QVERIFY2(errors.endsWith(QStringLiteral("). Give --password-command CMD, a command that prints the password, "
                                            "instead.\n")),
             qPrintable(errors));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncSettings")), QStringLiteral("0"));
}

// Typed on a terminal, the password is asked for and never echoed: the terminal shows nothing of
// it (here a pseudo-terminal whose far side the test reads).
void TestCardDavSync::passwordTypedOnATerminalIsNotShown()
{
    Book a;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    auto closeMaster = qScopeGuard([master] { ::close(master); });
    char name[128] = {};
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0 && ptsname_r(master, name, sizeof name) == 0);
    QTemporaryDir nowhere;
    QProcess mvdb;
    const QByteArray terminal(name);
    mvdb.setChildProcessModifier([terminal] {
        const int slave = ::open(terminal.constData(), O_RDWR);
        if (slave >= 0)
            ::dup2(slave, STDIN_FILENO);
    });
    startSetupWithoutSecretStore(mvdb, a, m_server->url(), nowhere);
    QByteArray errors;
    QVERIFY(QTest::qWaitFor(
        [&] {
            mvdb.waitForReadyRead(50);
            errors += mvdb.readAllStandardError();
            return errors.contains("Password for anna: ");
        },
        20000));
    const QByteArray typed = kPassword.toUtf8() + '\n';
    QCOMPARE(::write(master, typed.constData(), size_t(typed.size())), ssize_t(typed.size()));
    QVERIFY(mvdb.waitForFinished(60000));
    QByteArray shown;
    pollfd ready {master, POLLIN, 0};
    char buffer[256];
    while (::poll(&ready, 1, 200) > 0 && (ready.revents & POLLIN)) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        shown.append(buffer, got);
    }
    QVERIFY2(!shown.contains(kPassword.toUtf8()), shown.constData());
    errors += mvdb.readAllStandardError();
    QVERIFY2(errors.contains("mvdb sync: The password cannot be kept"), errors.constData());
}

void TestCardDavSync::wrongPasswordChangesNothing()
{
    Book a;
    a.setUp(m_server->url(), QStringLiteral("dag"), QStringLiteral("not-the-password"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Erik', 'Moe')"));
    const MvdbOutput out = a.mvdb({QStringLiteral("sync")});
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.errors,
             QStringLiteral("mvdb sync: Finding the address book: the server refused the user name or password "
                            "(HTTP 401)\n"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncChanges")), QStringLiteral("1"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncItems")), QStringLiteral("0"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM TblNameAddress")), QStringLiteral("1"));
}

// The address book deleted on the server: the sync ends with the reason and the book keeps
// everything, its people and what it has to send.
void TestCardDavSync::collectionDeletedOnTheServer()
{
    Book a;
    a.setUp(m_server->url(), QStringLiteral("kari"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Lars', 'Dahl')"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    const QUrl addressBook(a.value(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'AddressBookUrl'")));
    sync::DavClient client(QStringLiteral("kari"), kPassword);
    QVERIFY(client.send("DELETE", addressBook).ok());
    a.sql(QStringLiteral("UPDATE TblNameAddress SET City = 'Molde'"));

    const MvdbOutput out = a.mvdb({QStringLiteral("sync")});
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.errors,
             QStringLiteral("mvdb sync: Listing the address book's changes: the server has no such address "
                            "(%1) (HTTP 404)\n")
                 .arg(addressBook.path()));
    QCOMPARE(personField(a, QStringLiteral("City"), QStringLiteral("Lars")), QStringLiteral("Molde"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncChanges")), QStringLiteral("1"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncItems")), QStringLiteral("1"));
}

void TestCardDavSync::brokenServerAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    const auto http = httpAnswer;
    QTest::newRow("server error") << http("500 Internal Server Error", "oops")
                                  << "Finding the address book: the server failed (HTTP 500)";
    QTest::newRow("no room left") << http("507 Insufficient Storage", "")
                                  << "Finding the address book: the server has no room left (HTTP 507)";
    QTest::newRow("forbidden") << http("403 Forbidden", "")
                               << "Finding the address book: the server does not allow it (HTTP 403)";
    QTest::newRow("malformed XML")
        << http("207 Multi-Status", "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/")
        << "Listing the address books: the server's answer is not well-formed XML (line 1: Premature end of document.)";
    QTest::newRow("not a multistatus") << http("207 Multi-Status", "<html><body>Welcome</body></html>")
                                       << "Listing the address books: the server's answer is not a WebDAV multistatus";
    QTest::newRow("redirect loop") << QByteArray("HTTP/1.1 301 Moved\r\nLocation: /again/\r\nContent-Length: 0\r\n\r\n")
                                   << "the server redirected more than 5 times";
    QTest::newRow("connection dropped") << QByteArray("HTTP/1.1 207 Multi-Status\r\nContent-Length: 5000\r\n\r\n<?xml")
                                        << "the connection to the server failed: ";
}

void TestCardDavSync::brokenServerAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    FixedAnswerServer server(answer);
    Book a;
    a.setUp(server.url(), QStringLiteral("anna"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Mia', 'Berg')"));
    QProcess run;
    run.start(TestProgramDir::programBin() + QStringLiteral("/mvdb"),
              {QStringLiteral("--dir"), a.path(), QStringLiteral("sync")});
    // The fixed answers come from this process's event loop.
    QTRY_VERIFY_WITH_TIMEOUT(run.state() == QProcess::NotRunning, 60000);
    QCOMPARE(run.exitCode(), 1);
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    QVERIFY2(errors.startsWith(QStringLiteral("mvdb sync: ") + message), qPrintable(errors));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncChanges")), QStringLiteral("1"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncItems")), QStringLiteral("0"));
    QCOMPARE(a.value(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'AddressBookUrl'")), QString());
}

void TestCardDavSync::serverDown()
{
    Book a;
    const quint16 port = RadicaleServer::freePort();
    const QString server = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    a.setUp(server, QStringLiteral("anna"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Frida', 'Ek')"));
    const MvdbOutput out = a.mvdb({QStringLiteral("sync")});
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.errors,
             QStringLiteral("mvdb sync: the server at http://127.0.0.1:%1 does not answer (connection refused)\n")
                 .arg(port));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM MvSyncChanges")), QStringLiteral("1"));
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM TblNameAddress")), QStringLiteral("1"));
}

// A certificate that does not verify (self-signed) is refused with its reason and fingerprint;
// trusted by that fingerprint, that one certificate passes, and a wrong fingerprint trusts nothing.
void TestCardDavSync::certificateTrustedOnlyWhenNamed()
{
    RadicaleServer tlsServer({QStringLiteral("anna:") + kPassword}, true);
    QVERIFY(tlsServer.ready());
    const QString fingerprint = tlsServer.fingerprint();
    QCOMPARE(fingerprint.size(), 95);

    Book a;
    a.setUp(tlsServer.url(), QStringLiteral("anna"));
    MvdbOutput out = a.mvdb({QStringLiteral("sync")});
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.errors,
             QStringLiteral("mvdb sync: the server's certificate was refused: The certificate is "
                            "self-signed, and untrusted (SHA-256 fingerprint %1)\n")
                 .arg(fingerprint));

    QString other = fingerprint;
    other[0] = other[0] == u'0' ? u'1' : u'0';
    QCOMPARE(a.mvdb({QStringLiteral("sync"), QStringLiteral("--trust"), other}).exitCode, 0);
    QCOMPARE(a.mvdb({QStringLiteral("sync")}).exitCode, 1);

    out = a.mvdb({QStringLiteral("sync"), QStringLiteral("--trust"), fingerprint.toLower()});
    QCOMPARE(out.lines,
             QStringList {QStringLiteral("The certificate %1 is trusted for this account").arg(fingerprint)});
    a.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    // Several sent at once go on connections of their own, each trusting the same certificate.
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Nils', 'Ek'), ('Olga', 'Ek'), "
                         "('Per', 'Ek')"));
    a.sync(QStringLiteral("3 sent, 0 received, 0 merged"));

    out = a.mvdb({QStringLiteral("sync"), QStringLiteral("--trust"), QStringLiteral("AB:CD")});
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.errors,
             QStringLiteral("mvdb sync: Not a SHA-256 fingerprint: AB:CD (32 pairs of hexadecimal digits "
                            "separated by colons)\n"));
}

void TestCardDavSync::noAccount()
{
    Book a;
    const MvdbOutput out = a.mvdb({QStringLiteral("sync")});
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(
        out.errors,
        QStringLiteral("mvdb sync: No sync account is set up; set one up with: mvdb sync --setup URL --user NAME\n"));
}

QTEST_GUILESS_MAIN(TestCardDavSync)
#include "tst_carddavsync.moc"
