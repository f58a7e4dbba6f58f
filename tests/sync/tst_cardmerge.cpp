// The two pieces of a sync that decide what a person becomes: the three-way merge of the book's
// and the server's changes, and the patch that writes the book's changes into the server's own
// card text without touching what Memvora does not own.

#include "sync/CardPatch.h"
#include "sync/FieldMerge.h"

#include <QtTest>

using namespace mv;
using interchange::ContactOccasion;
using interchange::ContactRecord;

namespace {

// Every person built here is Anna Berg, so the merge rows differ only in e-mail, city and notes;
// notes defaults to empty, which matches the base used in mergeFields.
ContactRecord person(const QString &email, const QString &city, const QString &notes = {})
{
    ContactRecord r;
    r.firstName = QStringLiteral("Anna");
    r.lastName = QStringLiteral("Berg");
    r.emailAddress = email;
    r.city = city;
    r.notes = notes;
    return r;
}

// The leading 0 and the trailing empty and zero members are the same for every occasion built
// here, so two calls with equal kind, month and day compare equal, which the set comparison in
// occasionsMergeAsASet depends on.
ContactOccasion occasion(const QString &kind, int month, int day) { return {{0, month, day}, kind, {}, 0}; }

// Flattens the conflicts into caption|local|server entries joined by ';', so a data row can state
// the whole expected list as one string. No conflicts gives an empty string, and an empty server
// value leaves a trailing '|', as in the cleared-on-the-server row.
QString conflictsText(const QList<sync::FieldConflict> &conflicts)
{
    QStringList lines;
    for (const sync::FieldConflict &c : conflicts)
        lines << c.caption + QLatin1Char('|') + c.localValue + QLatin1Char('|') + c.serverValue;
    return lines.join(QLatin1Char(';'));
}

// The card's content lines with folds put back, CRLF taken off.
QStringList unfolded(const QByteArray &card)
{
    QString text = QString::fromUtf8(card);
    // Removing CRLF plus one space joins a folded line back into one string, so the 140-character
    // X-OTHER-APP property can be matched whole.
    text.replace(QStringLiteral("\r\n "), QString());
    // SkipEmptyParts drops the empty piece after the final CRLF, so last() is the END:VCARD line
    // rather than an empty string.
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

// QtTest runs each private slot as a test; a slot with a _data partner runs once per row added
// there.
class TestCardMerge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mergeFields_data();
    void mergeFields();
    void occasionsMergeAsASet();
    void patchKeepsWhatMemvoraDoesNotOwn_data();
    void patchKeepsWhatMemvoraDoesNotOwn();
    void cardReadLeavesUnmappedOutOfTheNotes();
};

// local is the book's version and server is the server's; both are compared against the fixed base
// that mergeFields passes in. A change made on one side only is taken, and an identical change on
// both sides is not a conflict.
void TestCardMerge::mergeFields_data()
{
    QTest::addColumn<ContactRecord>("local");
    QTest::addColumn<ContactRecord>("server");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("conflicts");
    // The base is always anna@old.example in Oslo without notes.
    QTest::newRow("nothing changed") << person("anna@old.example", "Oslo") << person("anna@old.example", "Oslo")
                                     << "anna@old.example"
                                     << "Oslo"
                                     << ""
                                     << "";
    QTest::newRow("server only") << person("anna@old.example", "Oslo") << person("anna@new.example", "Bergen")
                                 << "anna@new.example"
                                 << "Bergen"
                                 << ""
                                 << "";
    QTest::newRow("book only") << person("anna@new.example", "Oslo") << person("anna@old.example", "Oslo")
                               << "anna@new.example"
                               << "Oslo"
                               << ""
                               << "";
    QTest::newRow("different fields") << person("anna@new.example", "Oslo") << person("anna@old.example", "Bergen")
                                      << "anna@new.example"
                                      << "Bergen"
                                      << ""
                                      << "";
    QTest::newRow("same change on both") << person("anna@new.example", "Oslo") << person("anna@new.example", "Oslo")
                                         << "anna@new.example"
                                         << "Oslo"
                                         << ""
                                         << "";
    // When both sides change the same field differently, the merged record keeps the book's value
    // and the server's value is reported as a conflict captioned "e-mail".
    QTest::newRow("same field, different values")
        << person("anna@book.example", "Oslo") << person("anna@server.example", "Oslo") << "anna@book.example"
        << "Oslo"
        << ""
        << "e-mail|anna@book.example|anna@server.example";
    // Clearing a field on the server counts as a change, so it conflicts with the book's edit; the
    // book's value wins and the conflict's server value is empty.
    QTest::newRow("cleared on the server, changed in the book")
        << person("anna@book.example", "Oslo") << person("", "Oslo") << "anna@book.example"
        << "Oslo"
        << ""
        << "e-mail|anna@book.example|";
    // Notes follow the same rule: the book's "book" is kept and the server's "server" is reported
    // under the caption "notes".
    QTest::newRow("notes on both") << person("anna@old.example", "Oslo", "book")
                                   << person("anna@old.example", "Oslo", "server") << "anna@old.example"
                                   << "Oslo"
                                   << "book"
                                   << "notes|book|server";
}

void TestCardMerge::mergeFields()
{
    QFETCH(ContactRecord, local);
    QFETCH(ContactRecord, server);
    const sync::MergeResult result = sync::merge(person("anna@old.example", "Oslo"), local, server);
    QTEST(result.merged.emailAddress, "email");
    QTEST(result.merged.city, "city");
    QTEST(result.merged.notes, "notes");
    QTEST(conflictsText(result.conflicts), "conflicts");
}

// The base holds Birthday and Anniversary, the book adds Party, and the server drops Anniversary.
// Both the addition and the removal apply, giving Birthday then Party, with no conflict.
void TestCardMerge::occasionsMergeAsASet()
{
    ContactRecord base = person("a@x.example", "Oslo");
    base.occasions = {occasion("Birthday", 3, 14), occasion("Anniversary", 6, 1)};
    ContactRecord local = base;
    local.occasions = {occasion("Birthday", 3, 14), occasion("Anniversary", 6, 1), occasion("Party", 9, 9)};
    ContactRecord server = base;
    server.occasions = {occasion("Birthday", 3, 14)};
    const sync::MergeResult result = sync::merge(base, local, server);
    QCOMPARE(result.merged.occasions, (QList<ContactOccasion> {occasion("Birthday", 3, 14), occasion("Party", 9, 9)}));
    QVERIFY(result.conflicts.isEmpty());
    // The line is the date in ISO form, a fixed phrase, then the caption and the server's value.
    // The local value "a@x" does not appear in it.
    QCOMPARE(
        sync::conflictNotesLine({QStringLiteral("e-mail"), QStringLiteral("a@x"), QStringLiteral("anna@new.example")},
                                QDate(2026, 12, 13)),
        QStringLiteral("2026-12-13 Also changed on the server: e-mail anna@new.example"));
}

// A server's card, the book's change to the person it holds, and the card's lines afterwards.
void TestCardMerge::patchKeepsWhatMemvoraDoesNotOwn_data()
{
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // The card has a grouped item1 e-mail and an untyped-group work e-mail, one cell TEL, an X-
    // property folded after 70 x's, and a PHOTO. None of these except the changed field may be
    // altered by the patch.
    const QByteArray phone = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p1\r\nN:Berg;Anna;;;\r\nFN:Anna Berg\r\n"
                             "item1.EMAIL;TYPE=INTERNET:anna@home.example\r\nEMAIL;TYPE=WORK:anna@work.example\r\n"
                             "TEL;TYPE=CELL:+46 70 111\r\nX-OTHER-APP;X-LONG=1:"
        + QByteArray(70, 'x') + "\r\n " + QByteArray(70, 'y') + "\r\nPHOTO;ENCODING=b;TYPE=JPEG:QUJD\r\nEND:VCARD\r\n";
    // The X-OTHER-APP property as it reads after unfolding, used to check that the folded line
    // survives the patch.
    const QString longLine = QStringLiteral("X-OTHER-APP;X-LONG=1:") + QString(70, u'x') + QString(70, u'y');
    // Only the first EMAIL, the grouped one, is the person's e-mail. It keeps its item1 group and
    // TYPE while its value changes, and the work address stays as it was.
    QTest::newRow("e-mail changed: the other e-mail stays")
        << phone << "emailAddress"
        << "anna@new.example"
        << QStringList {"item1.EMAIL;TYPE=INTERNET:anna@new.example",
                        "EMAIL;TYPE=WORK:anna@work.example",
                        longLine,
                        "PHOTO;ENCODING=b;TYPE=JPEG:QUJD",
                        "TEL;TYPE=CELL:+46 70 111",
                        "UID:p1"}
        << QStringList {"item1.EMAIL;TYPE=INTERNET:anna@home.example"};
    // mobilePhone maps to the TEL line typed CELL; its value is replaced and its parameters are
    // left as the server wrote them.
    QTest::newRow("phone changed: the server's types stay")
        << phone << "mobilePhone"
        << "+46 70 999" << QStringList {"TEL;TYPE=CELL:+46 70 999"} << QStringList {"TEL;TYPE=CELL:+46 70 111"};
    // Clearing the phone removes its TEL line entirely, while the unrelated lines remain.
    QTest::newRow("phone cleared") << phone << "mobilePhone"
                                   << "" << QStringList {"item1.EMAIL;TYPE=INTERNET:anna@home.example", longLine}
                                   << QStringList {"TEL;TYPE=CELL:+46 70 111"};
    // A semicolon in the notes is written escaped as "\;" in NOTE text.
    QTest::newRow("notes added") << phone << "notes"
                                 << "Met in Lund; likes tea"
                                 << QStringList {"NOTE:Met in Lund\\; likes tea", "PHOTO;ENCODING=b;TYPE=JPEG:QUJD"}
                                 << QStringList {};
    // Changing the last name rewrites both N and FN, and the FN built from it is "Anna Lind".
    QTest::newRow("name changed") << phone << "lastName"
                                  << "Lind" << QStringList {"N:Lind;Anna;;;", "FN:Anna Lind", longLine}
                                  << QStringList {"N:Berg;Anna;;;", "FN:Anna Berg"};
    const QByteArray v4 = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:p2\r\nFN:Anna Berg\r\nN:Berg;Anna;;;\r\n"
                          "BDAY:--0314\r\nURL:https://anna.example/\r\nEND:VCARD\r\n";
    const QByteArray yearless = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p3\r\nN:Berg;Anna;;;\r\nFN:Anna Berg\r\n"
                                "BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-14\r\nEND:VCARD\r\n";
    // A city change must not rewrite this BDAY, so its X-APPLE-OMIT-YEAR parameter and its value
    // stay exactly as they were.
    QTest::newRow("year-less birthday stays year-less")
        << yearless << "city"
        << "Lund" << QStringList {"BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-14"} << QStringList {};
    // On a 4.0 card the VERSION line, the BDAY and the URL stay unchanged, and the new address is
    // added as an ADR with TYPE=home and the city in the fourth component.
    QTest::newRow("vCard 4.0 stays 4.0") << v4 << "city"
                                         << "Visby"
                                         << QStringList {"VERSION:4.0", "ADR;TYPE=home:;;;Visby;;;", "BDAY:--0314",
                                                         "URL:https://anna.example/"}
                                         << QStringList {};
}

void TestCardMerge::patchKeepsWhatMemvoraDoesNotOwn()
{
    QFETCH(QByteArray, card);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    ContactRecord before;
    // before is the person as the server's card holds it, and after is the same person with one
    // field changed in the book.
    QVERIFY(sync::CardPatch::read(card, before));
    ContactRecord after = before;
    // Maps the row's field name to a member pointer. Any other name falls through to city, which
    // is what the "city" rows rely on.
    QString ContactRecord::*member = field == QLatin1String("emailAddress") ? &ContactRecord::emailAddress
        : field == QLatin1String("mobilePhone")                             ? &ContactRecord::mobilePhone
        : field == QLatin1String("notes")                                   ? &ContactRecord::notes
        : field == QLatin1String("lastName")                                ? &ContactRecord::lastName
                                                                            : &ContactRecord::city;
    after.*member = value;
    // patch gets the original bytes together with both records, so it can rewrite only the lines
    // behind the fields that differ.
    const QByteArray patched = sync::CardPatch::patch(card, before, after);
    const QStringList lines = unfolded(patched);
    for (const QString &line : present)
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" missing from\n") + lines.join(u'\n')));
    for (const QString &line : absent)
        QVERIFY2(!lines.contains(line), qPrintable(line + QStringLiteral(" still in\n") + lines.join(u'\n')));
    QCOMPARE(lines.first(), QStringLiteral("BEGIN:VCARD"));
    QCOMPARE(lines.last(), QStringLiteral("END:VCARD"));
    // Read back, the card is the person the book has.
    ContactRecord again;
    // Reading the patched card back must give the changed value and a record sameFields considers
    // equal to after, so nothing the book owns is lost or altered by the patch.
    QVERIFY(sync::CardPatch::read(patched, again));
    QCOMPARE(again.*member, value);
    QVERIFY(sync::sameFields(again, after));
}

void TestCardMerge::cardReadLeavesUnmappedOutOfTheNotes()
{
    ContactRecord record;
    // With two EMAIL lines, read takes the first one. The second is not carried into the notes,
    // which stay exactly "Tea".
    QVERIFY(sync::CardPatch::read("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Anna;;;\r\nFN:Anna Berg\r\nNOTE:Tea\r\n"
                                  "EMAIL:a@one.example\r\nEMAIL:a@two.example\r\nEND:VCARD\r\n",
                                  record));
    QCOMPARE(record.emailAddress, QStringLiteral("a@one.example"));
    QCOMPARE(record.notes, QStringLiteral("Tea"));
    // Input that is not a card makes read return false.
    QVERIFY(!sync::CardPatch::read("not a card", record));

    // A company's card is filed by the company's name, and its N stays as the server has it
    // while the name is not changed in the book.
    const QByteArray company = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c1\r\nN:;;;;\r\nFN:Acme AB\r\nORG:Acme AB\r\n"
                               "END:VCARD\r\n";
    // With an empty N, the company's name from FN/ORG becomes firstName as well as companyName.
    QVERIFY(sync::CardPatch::read(company, record));
    QCOMPARE(record.firstName, QStringLiteral("Acme AB"));
    QCOMPARE(record.companyName, QStringLiteral("Acme AB"));
    ContactRecord changed = record;
    changed.workPhone = QStringLiteral("+46 8 123");
    // Only workPhone changes here, so the server's empty N and its FN must come back untouched.
    const QStringList lines = unfolded(sync::CardPatch::patch(company, record, changed));
    QVERIFY2(lines.contains(QStringLiteral("N:;;;;")) && lines.contains(QStringLiteral("FN:Acme AB")),
             qPrintable(lines.join(u'\n')));
    // A work phone is written as a TEL line typed work and voice.
    QVERIFY(lines.contains(QStringLiteral("TEL;TYPE=work,voice:+46 8 123")));
}

// The test class is declared in this .cpp, so the included moc output supplies its meta-object;
// the GUI-less main runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestCardMerge)
#include "tst_cardmerge.moc"
