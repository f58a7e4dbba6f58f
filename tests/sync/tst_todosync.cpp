// The book's to-dos kept in step with a calendar of a real Radicale server by `mvdb sync`: added,
// changed and deleted in one book they appear so in the other; both sides' changes merge field by
// field; a to-do another program wrote keeps what Memvora does not know, a repeating one its
// repeat rule; the first calendar that takes to-dos is used, one is made when there is none.

#include "sync/DavClient.h"
#include "tests/sync/RadicaleServer.h"
#include "tests/sync/SyncBook.h"

#include <QDate>

using namespace mv;

namespace {

QString toDos(const Book &book)
{
    // The header row comes first and the rows are sorted by description, so two books holding the
    // same to-dos give the same text whatever IDs they gave them. EntryDate is left out because a
    // received to-do gets the day it arrived.
    const MvdbOutput out =
        book.mvdb({QStringLiteral("sql"),
                   QStringLiteral("SELECT Description, FollowUpDate, AppointmentTime, ContactPerson, ContactPhoneNo, "
                                  "AdditionalNotes, Completed FROM TblToDoList ORDER BY Description")});
    // Errors are appended, so a failing query shows up in the compared text instead of passing as
    // an empty result.
    return out.lines.join(QLatin1Char('\n')) + out.errors;
}

QString toDoField(const Book &book, const QString &column, const QString &description)
{
    return book.value(QStringLiteral("SELECT %1 FROM TblToDoList WHERE Description = '%2'").arg(column, description));
}

// The server's text of the book's to-do, its folded lines put back together.
QString serverText(const Book &book, const QString &user, const QString &description)
{
    const QString href = book.value(QStringLiteral("SELECT Href FROM MvSyncItems WHERE Kind = 'todo' AND ItemID = "
                                                   "(SELECT ToDoID FROM TblToDoList WHERE Description = '%1')")
                                        .arg(description));
    const QUrl calendar(book.value(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'ToDoCalendarUrl'")));
    sync::DavClient client(user, kPassword);
    const sync::DavReply reply = client.send("GET", calendar.resolved(QUrl(href)));
    // A folded line goes on after CRLF and one space; removing each such pair rejoins it, so the
    // tests can look for whole lines such as "DESCRIPTION:Bring the key" followed by CRLF.
    return QString::fromUtf8(reply.body).replace(QStringLiteral("\r\n "), QString());
}

QByteArray makeCalendar(const QByteArray &component)
{
    // The MKCALENDAR body, asking for a calendar that takes only the named component, e.g.
    // "VEVENT" or "VTODO".
    return "<?xml version=\"1.0\"?><c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
           "<d:set><d:prop><c:supported-calendar-component-set><c:comp name=\""
        + component + "\"/></c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>";
}

} // namespace

class TestToDoSync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void addChangeDeleteTravel();
    void bothChangedMerges();
    void serverToDoKeepsWhatMemvoraDoesNotKnow();
    void datesOfOtherPrograms_data();
    void datesOfOtherPrograms();
    void firstCalendarOfToDosIsUsed();
    void serverWithoutCalendars();
    void itemsAreSentAsWhatTheyAre();

private:
    // Started once in initTestCase and shared by every test; each test keeps to its own user.
    std::unique_ptr<RadicaleServer> m_server;
};

void TestToDoSync::initTestCase()
{
    // A machine without radicale fails the run instead of skipping these tests.
    if (QStandardPaths::findExecutable(QStringLiteral("radicale")).isEmpty())
        QFAIL("radicale is not installed: scripts/install-deps.sh installs it");
    QStringList users;
    // Ten users, each with kPassword: one for each single test, and one for each row of
    // datesOfOtherPrograms, so an earlier row's other.ics is never in a later row's calendar.
    for (const char *user : {"ola", "pia", "rut", "siv", "tor", "ulf", "vera", "wenche", "yngve", "zara"})
        users << QLatin1String(user) + QLatin1Char(':') + kPassword;
    m_server = std::make_unique<RadicaleServer>(users);
    QVERIFY2(m_server->ready(), "radicale did not start");
}

void TestToDoSync::addChangeDeleteTravel()
{
    // Two books on the same user stand for two computers sharing one calendar.
    Book a, b;
    a.setUp(m_server->url(), QStringLiteral("ola"));
    b.setUp(m_server->url(), QStringLiteral("ola"));
    a.sql(QStringLiteral("INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate, AppointmentTime, "
                         "ContactPerson, ContactPhoneNo, AdditionalNotes) VALUES "
                         "('2026-12-01', 'Call the plumber', '2026-12-20', '2:30 PM', 'Per Lund', '555 0101', "
                         "'Bring the key'), "
                         "('2026-12-01', 'Buy a card', '2026-12-24', 'after lunch', NULL, NULL, NULL)"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Per', 'Lund')"));
    // People and to-dos are counted together.
    a.sync(QStringLiteral("3 sent, 0 received, 0 merged"));
    QVERIFY(a.value(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'ToDoCalendarUrl'"))
                .endsWith(QStringLiteral("/ola/memvora-todos/")));
    // A time that reads as one is the due time, as the user typed it beside; a day without a
    // time stays a day.
    const QString plumber = serverText(a, QStringLiteral("ola"), QStringLiteral("Call the plumber"));
    // The due time has no Z, so it is a floating time; the open to-do goes as STATUS:NEEDS-ACTION,
    // and the phone number goes in a property of Memvora's own.
    for (const QString &line : {QStringLiteral("SUMMARY:Call the plumber"), QStringLiteral("DUE:20261220T143000"),
                                QStringLiteral("X-MEMVORA-TIME:2:30 PM"), QStringLiteral("CONTACT:Per Lund"),
                                QStringLiteral("X-MEMVORA-CONTACT-PHONE:555 0101"),
                                QStringLiteral("DESCRIPTION:Bring the key"), QStringLiteral("STATUS:NEEDS-ACTION")})
        QVERIFY2(plumber.contains(line + QStringLiteral("\r\n")), qPrintable(plumber));
    const QString card = serverText(a, QStringLiteral("ola"), QStringLiteral("Buy a card"));
    // 'after lunch' does not read as a time, so DUE carries only the day.
    QVERIFY2(card.contains(QStringLiteral("DUE;VALUE=DATE:20261224\r\n")), qPrintable(card));

    // Three received: the two to-dos and the person.
    b.sync(QStringLiteral("0 sent, 3 received, 0 merged"));
    QCOMPARE(toDos(b), toDos(a));
    // Book b was given today's date for the received to-do, not a's 2026-12-01.
    QCOMPARE(toDoField(b, QStringLiteral("EntryDate"), QStringLiteral("Buy a card")),
             QDate::currentDate().toString(Qt::ISODate));
    // Receiving does not mark an item as changed, so a second round sends and receives nothing on
    // either side.
    a.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    b.sync(QStringLiteral("0 sent, 0 received, 0 merged"));

    // Completed = 1 travels as STATUS:COMPLETED and comes back to a as 1.
    b.sql(QStringLiteral("UPDATE TblToDoList SET Completed = 1 WHERE Description = 'Buy a card'"));
    b.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    a.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    QCOMPARE(toDoField(a, QStringLiteral("Completed"), QStringLiteral("Buy a card")), QStringLiteral("1"));
    QVERIFY(serverText(a, QStringLiteral("ola"), QStringLiteral("Buy a card"))
                .contains(QStringLiteral("STATUS:COMPLETED\r\n")));

    // The deletion goes to the server, and b removes its copy on receiving it.
    a.sql(QStringLiteral("DELETE FROM TblToDoList WHERE Description = 'Call the plumber'"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    b.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    QCOMPARE(toDos(b), toDos(a));
    for (const Book *book : {&a, &b}) {
        QCOMPARE(book->value(QStringLiteral("SELECT count(*) FROM TblToDoList")), QStringLiteral("1"));
        QCOMPARE(book->value(QStringLiteral("SELECT count(*) FROM MvSyncItems WHERE Kind = 'todo'")),
                 QStringLiteral("1"));
        QCOMPARE(book->value(QStringLiteral("SELECT count(*) FROM MvSyncChanges")), QStringLiteral("0"));
    }
}

void TestToDoSync::bothChangedMerges()
{
    Book a, b;
    a.setUp(m_server->url(), QStringLiteral("pia"));
    b.setUp(m_server->url(), QStringLiteral("pia"));
    a.sql(QStringLiteral("INSERT INTO TblToDoList (Description, FollowUpDate, ContactPerson) VALUES "
                         "('Book the hall', '2027-01-15', 'Eva')"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    b.sync(QStringLiteral("0 sent, 1 received, 0 merged"));

    // Both books change the description; each also changes a field the other leaves alone.
    a.sql(QStringLiteral("UPDATE TblToDoList SET Description = 'Book the big hall', ContactPerson = 'Eva Lind'"));
    b.sql(QStringLiteral("UPDATE TblToDoList SET Description = 'Book the town hall', AppointmentTime = '10:00'"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    // For b the server's copy was changed too, so fields merge one by one: the contact comes from
    // the server, the time stays from b, and the description, changed on both sides, keeps b's
    // value. The merged to-do is then sent, giving "1 sent" and "1 merged".
    const MvdbOutput merged = b.mvdb({QStringLiteral("sync")});
    QCOMPARE(merged.exitCode, 0);
    QCOMPARE(merged.lines,
             (QStringList {QStringLiteral("1 sent, 0 received, 1 merged"),
                           QStringLiteral("Also changed on the server: Book the town hall: description Book the big "
                                          "hall")}));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The server's description is kept in AdditionalNotes, after today's date, and Eva Lind comes
    // from a's change.
    QCOMPARE(toDos(b),
             QStringLiteral("Description\tFollowUpDate\tAppointmentTime\tContactPerson\tContactPhoneNo\tAdditionalNotes"
                            "\tCompleted\nBook the town hall\t2027-01-15\t10:00\tEva Lind\t\t%1 Also changed on the "
                            "server: description Book the big hall\tFalse")
                 .arg(today));
    // The conflict is also recorded as a row naming the kind, the item, the field, both values and
    // the day.
    QCOMPARE(b.value(QStringLiteral("SELECT Kind || '|' || ItemName || '|' || Field || '|' || LocalValue || '|' || "
                                    "ServerValue || '|' || NotedOn FROM MvSyncConflicts")),
             QStringLiteral("todo|Book the town hall|description|Book the town hall|Book the big hall|%1").arg(today));
    // Book a receives the merged to-do, so both books agree.
    a.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    QCOMPARE(toDos(a), toDos(b));
}

// A to-do of a phone: a weekly repeat, an alarm, a priority, a category and the phone's own
// property. The book keeps its first occurrence; the server keeps all of it when the book sends
// a change.
void TestToDoSync::serverToDoKeepsWhatMemvoraDoesNotKnow()
{
    Book a;
    a.setUp(m_server->url(), QStringLiteral("rut"));
    // A first sync with nothing to send still makes the to-do calendar, so its URL can be read.
    a.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    const QUrl calendar(a.value(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'ToDoCalendarUrl'")));
    const QByteArray phone = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VTODO\r\n"
                             "UID:phone-todo-1\r\nDTSTAMP:20261201T100000Z\r\nSUMMARY:Water the plants\r\n"
                             "DUE;VALUE=DATE:20261207\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\nPRIORITY:1\r\n"
                             "CATEGORIES:HOME\r\nX-PHONE-COLOR:green\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                             "DESCRIPTION:Plants\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    sync::DavClient client(QStringLiteral("rut"), kPassword);
    const QUrl url = calendar.resolved(QUrl(QStringLiteral("phone-todo-1.ics")));
    // If-None-Match: * makes the PUT create the item only if nothing is at that URL.
    const sync::DavReply put = client.send("PUT", url, phone, {{"If-None-Match", "*"}});
    QVERIFY2(put.ok(), qPrintable(QString::number(put.status) + put.error));

    a.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    // Section 1 onward drops the header line; only the summary and the due day fit the book's
    // columns.
    QCOMPARE(toDos(a).section(QLatin1Char('\n'), 1), QStringLiteral("Water the plants\t2026-12-07\t\t\t\t\tFalse"));

    a.sql(
        QStringLiteral("UPDATE TblToDoList SET Description = 'Water all plants', AdditionalNotes = 'Not the cactus'"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    QString text = QString::fromUtf8(client.send("GET", url).body).replace(QStringLiteral("\r\n "), QString());
    for (const QString &line :
         {QStringLiteral("UID:phone-todo-1"), QStringLiteral("SUMMARY:Water all plants"),
          QStringLiteral("DESCRIPTION:Not the cactus"), QStringLiteral("DUE;VALUE=DATE:20261207"),
          QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO"), QStringLiteral("PRIORITY:1"), QStringLiteral("CATEGORIES:HOME"),
          QStringLiteral("X-PHONE-COLOR:green"), QStringLiteral("BEGIN:VALARM"), QStringLiteral("DESCRIPTION:Plants"),
          QStringLiteral("TRIGGER:-PT15M")})
        QVERIFY2(text.contains(line + QStringLiteral("\r\n")), qPrintable(text));
    // The old summary is replaced, not kept beside the new one.
    QVERIFY2(!text.contains(QStringLiteral("Water the plants")), qPrintable(text));
}

// How another program writes a to-do's day: the book reads the day and time in its own time zone,
// and a change of another field leaves the server's line as it was.
void TestToDoSync::datesOfOtherPrograms_data()
{
    // One row for each way a day can be written, each with its own user.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("dayAndTime"); // as the book keeps them (the tests run in UTC)
    // A UTC time is shown in the book's zone; in UTC it stays 13:30.
    QTest::newRow("UTC") << "ulf" << QByteArray("DUE:20261220T133000Z") << "2026-12-20\t13:30";
    // A floating time is taken as it stands.
    QTest::newRow("floating") << "vera" << QByteArray("DUE:20261220T093000") << "2026-12-20\t09:30";
    // With no DUE, DTSTART gives the day; the date-only value gives no time.
    QTest::newRow("a start, no due") << "wenche" << QByteArray("DTSTART;VALUE=DATE:20261221") << "2026-12-21\t";
    // PRIORITY is only a filler line: the to-do has no day at all, so both columns stay empty.
    QTest::newRow("no day") << "yngve" << QByteArray("PRIORITY:5") << "\t";
}

void TestToDoSync::datesOfOtherPrograms()
{
    QFETCH(QString, user);
    QFETCH(QByteArray, line);
    QFETCH(QString, dayAndTime);
    Book a;
    a.setUp(m_server->url(), user);
    a.sync(QStringLiteral("0 sent, 0 received, 0 merged"));
    const QUrl calendar(a.value(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'ToDoCalendarUrl'")));
    sync::DavClient client(user, kPassword);
    const QUrl url = calendar.resolved(QUrl(QStringLiteral("other.ics")));
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\nUID:other-1\r\n"
                            "DTSTAMP:20261201T100000Z\r\nSUMMARY:Pay the rent\r\n"
        + line + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    QVERIFY(client.send("PUT", url, text, {{"If-None-Match", "*"}}).ok());
    a.sync(QStringLiteral("0 sent, 1 received, 0 merged"));
    // Both columns are coalesced so NULL reads as empty text, joined by a tab, as in the data
    // rows.
    QCOMPARE(a.value(QStringLiteral("SELECT coalesce(FollowUpDate, '') || char(9) || coalesce(AppointmentTime, '') "
                                    "FROM TblToDoList")),
             dayAndTime);

    a.sql(QStringLiteral("UPDATE TblToDoList SET Description = 'Pay the rent today'"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    const QString after = QString::fromUtf8(client.send("GET", url).body);
    // The other program's date line stays exactly as written after the book sends its description
    // change.
    QVERIFY2(after.contains(QString::fromLatin1(line + "\r\n")), qPrintable(after));
    QVERIFY2(after.contains(QStringLiteral("SUMMARY:Pay the rent today\r\n")), qPrintable(after));
    // Nothing of Memvora's own is added to the other program's item.
    QVERIFY2(!after.contains(QStringLiteral("X-MEMVORA")), qPrintable(after));
}

// A calendar only for events is passed over; the first that takes to-dos is used.
void TestToDoSync::firstCalendarOfToDosIsUsed()
{
    sync::DavClient client(QStringLiteral("siv"), kPassword);
    const QUrl home = QUrl(m_server->url()).resolved(QUrl(QStringLiteral("/siv/")));
    // The user's home answers a Depth 0 PROPFIND with 207 Multi-Status before the two calendars
    // are made in it.
    QVERIFY(client.send("PROPFIND", home, {}, {{"Depth", "0"}}).status == 207);
    // The events calendar is made before the tasks calendar.
    QVERIFY(client.send("MKCALENDAR", home.resolved(QUrl(QStringLiteral("events/"))), makeCalendar("VEVENT")).ok());
    QVERIFY(client.send("MKCALENDAR", home.resolved(QUrl(QStringLiteral("tasks/"))), makeCalendar("VTODO")).ok());

    Book a;
    a.setUp(m_server->url(), QStringLiteral("siv"));
    a.sql(QStringLiteral("INSERT INTO TblToDoList (Description) VALUES ('Renew the passport')"));
    a.sync(QStringLiteral("1 sent, 0 received, 0 merged"));
    QCOMPARE(a.value(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'ToDoCalendarUrl'")),
             home.resolved(QUrl(QStringLiteral("tasks/"))).toString());
    QCOMPARE(client.send("GET", home.resolved(QUrl(QStringLiteral("memvora-todos/")))).status, 404);
}

// A server of address books only: the people travel, the to-dos stay in the book to send, and
// the user is told.
void TestToDoSync::serverWithoutCalendars()
{
    // Every MKCALENDAR gets 405; other requests go on to Radicale.
    FixedAnswerServer server(orRadicale(m_server->url(), [](const QByteArray &request) {
        return request.startsWith("MKCALENDAR ") ? httpAnswer("405 Method Not Allowed", {}) : QByteArray();
    }));
    Book a;
    a.setUp(server.url(), QStringLiteral("tor"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Tove', 'Dal')"));
    a.sql(QStringLiteral("INSERT INTO TblToDoList (Description) VALUES ('Mend the fence')"));
    const MvdbOutput out = syncServedHere(a);
    QCOMPARE(out.exitCode, 0);
    // Only the person counts as sent; the to-do is not.
    QCOMPARE(out.lines, QStringList {QStringLiteral("1 sent, 0 received, 0 merged")});
    // The refusal is told on the error output, yet the exit code stays 0.
    QCOMPARE(out.errors,
             QStringLiteral("The to-dos stay in the book only: Making a calendar for the to-dos on the "
                            "server: the server does not offer it (HTTP 405)\n"));
    QCOMPARE(a.value(QStringLiteral("SELECT group_concat(Kind) FROM MvSyncChanges")), QStringLiteral("todo"));
    // No calendar URL is saved when none could be found or made.
    QCOMPARE(a.value(QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = 'ToDoCalendarUrl'")), QString());
    QCOMPARE(a.value(QStringLiteral("SELECT count(*) FROM TblToDoList")), QStringLiteral("1"));
}

// A card goes to the server as a vCard, a to-do as an iCalendar object: a server may refuse, or
// keep wrongly, an item that says it is what it is not.
void TestToDoSync::itemsAreSentAsWhatTheyAre()
{
    // Each entry is the file extension of the PUT's path and its Content-Type, e.g. ".vcf
    // text/vcard; charset=utf-8".
    QStringList sent; // the kind of each item sent, and what its request said it is
    FixedAnswerServer server(orRadicale(m_server->url(), [&sent](const QByteArray &request) {
        if (request.startsWith("PUT ")) {
            // The path runs from after "PUT " to the next space.
            const QByteArray path = request.mid(4, request.indexOf(' ', 4) - 4);
            QByteArray type;
            // Headers end at the first blank line; splitting on LF leaves a CR at each line's end,
            // which trimmed() removes.
            for (const QByteArray &line : request.left(request.indexOf("\r\n\r\n")).split('\n'))
                if (line.toLower().startsWith("content-type:"))
                    type = line.mid(13).trimmed();
            sent << QString::fromUtf8(path.mid(path.lastIndexOf('.')) + ' ' + type);
        }
        // The empty answer sends every request, PUTs included, on to Radicale.
        return QByteArray();
    }));
    Book a;
    a.setUp(server.url(), QStringLiteral("zara"));
    a.sql(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Per', 'Lund')"));
    a.sql(QStringLiteral("INSERT INTO TblToDoList (EntryDate, Description) VALUES ('2026-12-01', 'Call Per')"));
    const MvdbOutput out = syncServedHere(a);
    QVERIFY2(out.exitCode == 0, qPrintable(out.errors));
    // value(0) gives an empty string if there is no line, so a missing line fails the compare
    // instead of reading out of range.
    QCOMPARE(out.lines.value(0), QStringLiteral("2 sent, 0 received, 0 merged"));
    a.sql(QStringLiteral("UPDATE TblToDoList SET Description = 'Call Per Lund'"));
    // The second sync sends only the changed to-do, the third entry recorded.
    QCOMPARE(syncServedHere(a).lines.value(0), QStringLiteral("1 sent, 0 received, 0 merged"));
    QCOMPARE(sent,
             (QStringList {QStringLiteral(".vcf text/vcard; charset=utf-8"),
                           QStringLiteral(".ics text/calendar; charset=utf-8"),
                           QStringLiteral(".ics text/calendar; charset=utf-8")}));
}

QTEST_GUILESS_MAIN(TestToDoSync)
#include "tst_todosync.moc"
