// Bringing the people of a file into the book: new people with their occasions, people already in
// the book (found by name and by e-mail or phone) skipped or completed, texts cut to the columns'
// sizes with a warning, dates without a year, the summary's wording, and the one transaction
// that a cancel or a failure leaves unwritten; a phone's cards and a CSV file brought in whole.

#include "core/engine/FileCheck.h"
#include "core/engine/YearlessDate.h"
#include "interchange/BookImport.h"
#include "interchange/formats/ContactFile.h"
#include "interchange/formats/VCardWriter.h"
#include "tests/interchange/InterchangeTestSupport.h"
#include "tests/support/SqliteFiles.h"

#include <QBuffer>
#include <QtTest>

using namespace mv;
using namespace mv::interchange;
using namespace enginetest;
using namespace interchangetest;

// Each private slot is one test that QtTest runs in turn, calling init before it and cleanup after
// it, so every test starts with an empty book in a fresh program directory. The _data slots feed
// rows to the test of the same name.
class TestBookImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test: a new directory and a book opened in it, so no test sees another's
    // people.
    void init();
    void cleanup();

    void addsNewPeopleWithTheirOccasions();
    void previewDecidesAsTheImportDoes();
    void duplicates_data();
    void duplicates();
    void duplicateIsCompletedNeverOverwritten();
    void duplicateWithinTheFile();
    void textsAreCutToTheColumnsSizes();
    void datesWithoutAYearAnd29February();
    void personWithoutANameIsAProblem();
    void everyPersonStoredHasAFirstName_data();
    void everyPersonStoredHasAFirstName();
    void rowsWithoutAFirstNameAreMendedOnOpening();
    void exportedCardIsItsPerson_data();
    void exportedCardIsItsPerson();
    void aCardImportedBeforeIsItsPersonUnderANewName();
    void cancelLeavesTheBookUnchanged();
    void failingWriteRollsBack();
    void readOnlyBookFails();
    void progressComesInHundredths();
    void cardsOfAPhone();
    void csvRowsThatCannotBeRead();
    void summaryText_data();
    void summaryText();

private:
    // Applies the items through a new BookImport on the shared book. Without an error pointer, a
    // failed apply fails the test. With one, the failure text is handed back and the caller judges
    // it; the summary is returned either way.
    ImportSummary importAll(QList<ListReader::Item> items, QString *error = nullptr);
    // Imports a file of these bytes through the reader its contents call for.
    ImportSummary importFile(const QByteArray &bytes);

    // Destroyed in cleanup after m_db, so the book is closed before the directory holding its file
    // goes away.
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<Database> m_db;
};

void TestBookImport::init()
{
    m_dir = std::make_unique<TestProgramDir>();
    // The directory must exist first, since the book is opened in it.
    m_db = openDb(*m_dir);
}

void TestBookImport::cleanup()
{
    // The book is closed first; its file lives in the directory reset on the next line.
    m_db.reset();
    m_dir.reset();
}

ImportSummary TestBookImport::importAll(QList<ListReader::Item> items, QString *error)
{
    // The reader owns the items and hands them out one by one, a record or a ReadProblem each.
    ListReader reader(std::move(items));
    ImportSummary summary;
    QString failure;
    // apply fills the summary and, on failure, the failure text; ok is false on a failure or a
    // cancel.
    const bool ok = BookImport(*m_db).apply(reader, summary, failure);
    // QVERIFY2 returns from the function it is in, which a function returning ImportSummary cannot
    // do, so it runs inside a lambda called at once. A failed check still fails the test, and the
    // summary is returned as it stands.
    if (error)
        *error = failure;
    else
        [&] { QVERIFY2(ok, qPrintable(failure)); }();
    return summary;
}

ImportSummary TestBookImport::importFile(const QByteArray &bytes)
{
    // Every call writes to the same path; WriteOnly truncates the file, so a second call in one
    // test replaces the first call's bytes.
    const QString path = m_dir->file(QStringLiteral("cards.vcf"));
    QFile out(path);
    // The lambda lets QVERIFY return from a void body; a short write fails the test here.
    [&] { QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()); }();
    // Closed so the bytes are on disk before ContactFile::open reads the path.
    out.close();
    QString error;
    const auto file = ContactFile::open(path, error);
    ImportSummary summary;
    // One lambda for all three steps: a failed check leaves it at once, so a null file or reader
    // is never dereferenced.
    [&] {
        QVERIFY2(file, qPrintable(error));
        auto reader = file->reader(error);
        // The && keeps apply from running when no reader could be made, and the error then names
        // why.
        QVERIFY2(reader && BookImport(*m_db).apply(*reader, summary, error), qPrintable(error));
    }();
    return summary;
}

void TestBookImport::addsNewPeopleWithTheirOccasions()
{
    // The last argument is the line the summary reports for this record, as the warnings in other
    // tests show.
    ContactRecord ann = person(QStringLiteral("Ann"), QStringLiteral("O'Brien"), QStringLiteral("ann@example.org"), 1);
    ann.prefix = QStringLiteral("Ms.");
    ann.homePhone = QStringLiteral("555-0101");
    ann.city = QStringLiteral("Dublin");
    ann.notes = QStringLiteral("met at\nthe club");
    // Stored as true, which the dump below shows as the text "true".
    ann.includeInLabelsReport = true;
    // Labels are matched without regard to case: "birthday" and "WEDDING anniversary" come out in
    // the book's spelling.
    ann.occasions = {occasion(1980, 5, 17, QStringLiteral("birthday"), QStringLiteral("cake")),
                     occasion(2005, 6, 1, QStringLiteral("WEDDING anniversary")),
                     occasion(2010, 9, 9, QStringLiteral("Gotcha day"))};
    ContactRecord bob = person(QStringLiteral("Bob"), QStringLiteral("Adams"), {}, 9);
    // Bob gives no e-mail and no occasions; he is added all the same.
    bob.companyName = QStringLiteral("Adams & Sons");

    const ImportSummary summary = importAll({ann, bob});

    QCOMPARE(people(*m_db), (QStringList {QStringLiteral("Ann O'Brien"), QStringLiteral("Bob Adams")}));
    // Fields the card leaves empty are stored as NULL, shown as <null>, and the newline inside the
    // notes is kept as it was.
    QCOMPARE(dump(*m_db,
                  QStringLiteral("SELECT Prefix, EmailAddress, HomePhone, City, Notes, IncludeInLabelsReport, "
                                 "MobilePhone FROM TblNameAddress WHERE FirstName = 'Ann'")),
             QStringList {QStringLiteral("Ms.\tann@example.org\t555-0101\tDublin\tmet at\nthe club\ttrue\t<null>")});
    // Known kinds take the book's spelling; any other label is kept as the file gave it.
    QCOMPARE(occasions(*m_db),
             (QStringList {QStringLiteral("Ann O'Brien\t1980-05-17\tBirthday\tcake"),
                           QStringLiteral("Ann O'Brien\t2005-06-01\tWedding anniversary\t<null>"),
                           QStringLiteral("Ann O'Brien\t2010-09-09\tGotcha day\t<null>")}));
    QCOMPARE(summary.added, 2);
    QCOMPARE(summary.occasions, 3);
    QCOMPARE(summary.text(), QStringLiteral("2 people added, 3 occasions added."));
}

void TestBookImport::previewDecidesAsTheImportDoes()
{
    // The book already holds this Ann, with her e-mail and a birthday.
    const qlonglong ann = addPerson(*m_db, QStringLiteral("Ann"), QStringLiteral("Lee"),
                                    {{QStringLiteral("EmailAddress"), QStringLiteral("ann@example.org")}});
    addOccasion(*m_db, ann, QDate(1970, 1, 2), QStringLiteral("Birthday"));
    // Gives nothing the book lacks, so it is skipped.
    ContactRecord same = person(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("ann@example.org"), 1);
    same.occasions = {occasion(1970, 1, 2, QStringLiteral("Birthday"))};
    // The same person again, now with a city the book row has none of, so that row is completed.
    ContactRecord more = person(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("ann@example.org"), 5);
    more.city = QStringLiteral("Leeds");
    // The unreadable card is neither an entry nor in the total; it only counts among the problems.
    QList<ListReader::Item> items {same, more, ReadProblem {8, QStringLiteral("no END:VCARD")}};
    for (int i = 0; i < 5; ++i)
        items << person(QStringLiteral("New%1").arg(i), QStringLiteral("Person"), {}, 10 + i);
    ListReader reader(items);

    BookImport import(*m_db);
    BookImport::Preview preview;
    // The preview asks for at most 3 entries, yet its summary counts every item. The total is 7:
    // the two Ann cards and five new people.
    QVERIFY(import.preview(reader, 3, preview));
    // The preview writes nothing: the book still holds only Ann.
    QCOMPARE(rowCount(*m_db, QStringLiteral("TblNameAddress")), 1);
    QCOMPARE(preview.total, 7);
    QCOMPARE(preview.entries.size(), 3);
    // The first card matches Ann's row, and so does the second, even though the first was skipped.
    QCOMPARE(preview.entries[0].action, ImportEntry::Action::Skip);
    QCOMPARE(preview.entries[0].existingNameId, ann);
    QCOMPARE(preview.entries[1].action, ImportEntry::Action::AddToExisting);
    QCOMPARE(preview.entries[1].fieldsAdded, QStringList {QStringLiteral("city")});
    QCOMPARE(preview.entries[2].action, ImportEntry::Action::Add);
    const QString expected = QStringLiteral("5 people added, 1 already in the book given new details, 1 already in "
                                            "the book skipped, 1 card could not be read: line 8.");
    // The preview's wording is the apply's wording, checked after the apply below.
    QCOMPARE(preview.summary.text(), expected);

    // The preview read the reader to its end; without a rewind the apply would find no items.
    reader.rewind();
    ImportSummary summary;
    QString error;
    QVERIFY2(import.apply(reader, summary, error), qPrintable(error));
    QCOMPARE(summary.text(), expected);
    // Ann plus the five new people make 6 rows.
    QCOMPARE(rowCount(*m_db, QStringLiteral("TblNameAddress")), 6);
    // The city from the second card fills Ann's empty City column.
    QCOMPARE(field(*m_db, ann, QStringLiteral("City")), QStringLiteral("Leeds"));
}

void TestBookImport::duplicates_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("duplicate");
    // In the book: Zoë Ölund, zoe@example.org, home phone (555) 010-1234.
    QTest::newRow("same name and e-mail") << "Zoë"
                                          << "Ölund"
                                          << "zoe@example.org"
                                          << "" << true;
    // Names match with case and accents folded, Ölund to olund, and the e-mail matches with its
    // capitals and trailing space ignored.
    QTest::newRow("name folded, e-mail in capitals") << "ZOE"
                                                     << "olund"
                                                     << "ZOE@Example.org "
                                                     << "" << true;
    // Only the digits of a phone are compared, so 555.010.1234 and (555) 010-1234 are both
    // 5550101234. The card's mobile phone finds the book's home phone.
    QTest::newRow("phone written otherwise") << "zoë"
                                             << "ölund"
                                             << ""
                                             << "555.010.1234" << true;
    // A shared name alone is not enough when both the e-mail and the phone differ from the book's.
    QTest::newRow("same name, nothing in common") << "Zoë"
                                                  << "Ölund"
                                                  << "z@example.org"
                                                  << "555 999" << false;
    // Nothing the card gives differs from the book: the same person.
    QTest::newRow("same name, no e-mail or phone") << "Zoë"
                                                   << "Ölund"
                                                   << ""
                                                   << "" << true;
    // The same e-mail under another last name is another person: the name has to match too.
    QTest::newRow("other name, same e-mail") << "Zoë"
                                             << "Olsen"
                                             << "zoe@example.org"
                                             << "" << false;
}

void TestBookImport::duplicates()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, email);
    QFETCH(QString, phone);
    QFETCH(bool, duplicate);
    addPerson(*m_db, QStringLiteral("Zoë"), QStringLiteral("Ölund"),
              {{QStringLiteral("EmailAddress"), QStringLiteral("zoe@example.org")},
               {QStringLiteral("HomePhone"), QStringLiteral("(555) 010-1234")}});
    // The line number 3 is only for reporting.
    ContactRecord record = person(first, last, email, 3);
    record.mobilePhone = phone;
    record.emailAddress = email;
    const ImportSummary summary = importAll({record});
    // A duplicate adds no row, leaving only the one added above.
    QCOMPARE(rowCount(*m_db, QStringLiteral("TblNameAddress")), duplicate ? 1 : 2);
    QCOMPARE(summary.added, duplicate ? 0 : 1);
    // A duplicate is either skipped or completed. The folded-name row gives nothing new and is
    // skipped; the phone row gives a mobile phone and completes the book row.
    QCOMPARE(summary.skipped + summary.addedTo, duplicate ? 1 : 0);
}

void TestBookImport::duplicateIsCompletedNeverOverwritten()
{
    // Notes of only spaces count as empty, so the card's notes may fill them.
    const qlonglong ann = addPerson(*m_db, QStringLiteral("Ann"), QStringLiteral("Smith"),
                                    {{QStringLiteral("EmailAddress"), QStringLiteral("ann@example.org")},
                                     {QStringLiteral("City"), QStringLiteral("Paris")},
                                     {QStringLiteral("Notes"), QStringLiteral("   ")}});
    addOccasion(*m_db, ann, QDate(1980, 3, 14), QStringLiteral("Birthday"), QStringLiteral("kept"));
    // The name in other capitals still finds Ann.
    ContactRecord record = person(QStringLiteral("ann"), QStringLiteral("SMITH"), QStringLiteral("ann@example.org"), 4);
    // Paris stays: a field the book already has is never replaced, even by a different value.
    record.city = QStringLiteral("Lyon");
    record.mobilePhone = QStringLiteral("+33 6 12 34 56 78");
    record.notes = QStringLiteral("from the phone");
    // The same birthday in another year is the same occasion; the anniversary is new.
    record.occasions = {occasion(0, 3, 14, QStringLiteral("BIRTHDAY"), QStringLiteral("dropped")),
                        occasion(2001, 7, 7, QStringLiteral("Anniversary"))};

    ListReader reader({record});
    BookImport::Preview preview;
    QVERIFY(BookImport(*m_db).preview(reader, 10, preview));
    QCOMPARE(preview.entries.size(), 1);
    const ImportEntry &entry = preview.entries.first();
    QCOMPARE(entry.action, ImportEntry::Action::AddToExisting);
    QCOMPARE(entry.existingNameId, ann);
    // Only fields the book row has empty are listed. The city is absent because Paris is already
    // there.
    QCOMPARE(entry.fieldsAdded, (QStringList {QStringLiteral("mobile phone"), QStringLiteral("notes")}));
    QCOMPARE(entry.occasionsAdded, 1);
    // The entry's record keeps only the occasions that will be added: the anniversary.
    QCOMPARE(entry.record.occasions.size(), 1);
    QCOMPARE(entry.record.occasions.first().kind, QStringLiteral("Anniversary"));

    const ImportSummary summary = importAll({record});
    QCOMPARE(summary.text(), QStringLiteral("1 already in the book given new details, 1 occasion added."));
    QCOMPARE(rowCount(*m_db, QStringLiteral("TblNameAddress")), 1);
    QCOMPARE(dump(*m_db, QStringLiteral("SELECT FirstName, LastName, City, MobilePhone, Notes FROM TblNameAddress")),
             QStringList {QStringLiteral("Ann\tSmith\tParis\t+33 6 12 34 56 78\tfrom the phone")});
    QCOMPARE(occasions(*m_db),
             (QStringList {QStringLiteral("Ann Smith\t1980-03-14\tBirthday\tkept"),
                           QStringLiteral("Ann Smith\t2001-07-07\tAnniversary\t<null>")}));

    // Again: nothing new now.
    QCOMPARE(importAll({record}).text(), QStringLiteral("1 already in the book skipped."));
    // Nothing was added the second time, so the two occasions stay two.
    QCOMPARE(rowCount(*m_db, QStringLiteral("TblSpecOccDetails")), 2);
}

void TestBookImport::duplicateWithinTheFile()
{
    // The first card for this person, with an e-mail and a birthday.
    ContactRecord first = person(QStringLiteral("Émile"), QStringLiteral("Zola"), QStringLiteral("ez@example.org"), 1);
    first.occasions = {occasion(1840, 4, 2, QStringLiteral("Birthday"))};
    // The folded name and the same e-mail tie this card to the first one, though that person is
    // not yet in the book.
    ContactRecord again = person(QStringLiteral("Emile"), QStringLiteral("ZOLA"), {}, 12);
    again.workPhone = QStringLiteral("01 23 45");
    again.emailAddress = QStringLiteral("ez@example.org");
    // The birthday repeats the first card's and is not added again; the Memorial, without a year,
    // is new.
    again.occasions = {occasion(1840, 4, 2, QStringLiteral("Birthday")),
                       occasion(0, 9, 29, QStringLiteral("Memorial"))};
    // Only the name and a car phone. The digits 012345 are those of the work phone 01 23 45 the
    // second card gave.
    ContactRecord third = person(QStringLiteral("emile"), QStringLiteral("zola"), {}, 20);
    third.carPhone = QStringLiteral("012345");
    const QList<ListReader::Item> items {first, again, third};

    ListReader reader(items);
    BookImport::Preview preview;
    QVERIFY(BookImport(*m_db).preview(reader, 10, preview));
    QCOMPARE(preview.entries[1].action, ImportEntry::Action::AddToExisting);
    QVERIFY(preview.entries[1].duplicateInFile);
    // No book row exists yet for the person it matches, so there is no id to give.
    QCOMPARE(preview.entries[1].existingNameId, 0);
    QCOMPARE(preview.entries[1].fieldsAdded, QStringList {QStringLiteral("work phone")});
    // Found by the work phone the second card gave.
    QCOMPARE(preview.entries[2].action, ImportEntry::Action::AddToExisting);
    QCOMPARE(preview.entries[2].fieldsAdded, QStringList {QStringLiteral("car phone")});
    // One person is added, the next two cards complete them, and two occasions come in: the first
    // birthday and the Memorial.
    const QString expected =
        QStringLiteral("1 person added, 2 already in the book given new details, 2 occasions added.");
    QCOMPARE(preview.summary.text(), expected);

    QCOMPARE(importAll(items).text(), expected);
    QCOMPARE(dump(*m_db,
                  QStringLiteral("SELECT FirstName, LastName, EmailAddress, WorkPhone, CarPhone FROM "
                                 "TblNameAddress")),
             QStringList {QStringLiteral("Émile\tZola\tez@example.org\t01 23 45\t012345")});
    // The first card's spelling, Émile, is kept; the yearless Memorial is stored under 1604.
    QCOMPARE(occasions(*m_db),
             (QStringList {QStringLiteral("Émile Zola\t1840-04-02\tBirthday\t<null>"),
                           QStringLiteral("Émile Zola\t1604-09-29\tMemorial\t<null>")}));
}

void TestBookImport::textsAreCutToTheColumnsSizes()
{
    // A first name of 10000 letters, cut to 35.
    ContactRecord record = person(QString(10000, QLatin1Char('A')), QStringLiteral("Long"), {}, 7);
    // Sixteen characters against a column of 15, so the "!" goes.
    record.nickName = QStringLiteral("Sixteen letters!");
    // The cut never splits a character outside the basic plane.
    record.postalCode = QString(19, QLatin1Char('9')) + QStringLiteral("😀");
    // Notes of 100000 characters are stored whole and raise no warning.
    record.notes = QString(100000, QLatin1Char('n'));
    // The occasion's label of 60 letters is cut to 50, and its notes of 300 to 255.
    record.occasions = {occasion(2000, 1, 1, QString(60, QLatin1Char('k')), QString(300, QLatin1Char('x')))};
    const ImportSummary summary = importAll({record});

    // Warnings name the person by the name as stored, with the first name already cut to 35
    // letters.
    const QString who = QStringLiteral("line 7, ") + QString(35, QLatin1Char('A')) + QStringLiteral(" Long: ");
    // The person's fields are warned of first, then the occasion's, in the order the columns are
    // met.
    QCOMPARE(summary.warnings,
             (QStringList {who + QStringLiteral("first name cut to 35 characters"),
                           who + QStringLiteral("nick name cut to 15 characters"),
                           who + QStringLiteral("postal code cut to 20 characters"),
                           who + QStringLiteral("occasion cut to 50 characters"),
                           who + QStringLiteral("occasion notes cut to 255 characters")}));
    // Each cut is one warning: 5 in all.
    QCOMPARE(summary.text(), QStringLiteral("1 person added, 1 occasion added, 5 warnings."));
    QCOMPARE(dump(*m_db,
                  QStringLiteral("SELECT length(FirstName), NickName, PostalCode, length(Notes) FROM "
                                 "TblNameAddress")),
             QStringList {QStringLiteral("35\tSixteen letters\t") + QString(19, QLatin1Char('9'))
                          + QStringLiteral("\t100000")});
    QCOMPARE(dump(*m_db, QStringLiteral("SELECT length(Occasion), length(Notes) FROM TblSpecOccDetails")),
             QStringList {QStringLiteral("50\t255")});
}

void TestBookImport::datesWithoutAYearAnd29February()
{
    ContactRecord record = person(QStringLiteral("Leap"), QStringLiteral("Day"), {}, 2);
    // In turn: a yearless 29 February, a real leap day, a yearless 31 December, a 29 February in
    // 2023, which had none, and a month 13.
    record.occasions = {
        occasion(0, 2, 29, QStringLiteral("Birthday")), occasion(1980, 2, 29, QStringLiteral("Engagement")),
        occasion(0, 12, 31, QStringLiteral("Name day")), occasion(2023, 2, 29, QStringLiteral("Graduation")),
        occasion(0, 13, 1, QStringLiteral("Memorial"))};
    const ImportSummary summary = importAll({record});
    // The yearless dates are stored under 1604; the two dates that name no day are left out.
    QCOMPARE(occasions(*m_db),
             (QStringList {QStringLiteral("Leap Day\t1604-02-29\tBirthday\t<null>"),
                           QStringLiteral("Leap Day\t1980-02-29\tEngagement\t<null>"),
                           QStringLiteral("Leap Day\t1604-12-31\tName day\t<null>")}));
    // 1604 is a leap year, so a yearless 29 February has a day to be stored on.
    QVERIFY(YearlessDate::isYearless(QDate(1604, 2, 29)));
    // Each date left out is one warning, naming the occasion's label.
    QCOMPARE(summary.warnings,
             (QStringList {QStringLiteral("line 2, Leap Day: Graduation left out: its date is not a day of the year"),
                           QStringLiteral("line 2, Leap Day: Memorial left out: its date is not a day of the year")}));
}

void TestBookImport::personWithoutANameIsAProblem()
{
    // No first name and a last name of spaces count as no name; an e-mail alone does not make a
    // person.
    ContactRecord nobody = person({}, QStringLiteral("  "), QStringLiteral("who@example.org"), 31);
    ContactRecord company = person({}, {}, {}, 40);
    // A company with no name is enough, and is listed by the company.
    company.companyName = QStringLiteral("Acme");
    const ImportSummary summary = importAll({nobody, company});
    QCOMPARE(people(*m_db), QStringList {QStringLiteral("Acme")});
    QCOMPARE(dump(*m_db, QStringLiteral("SELECT CompanyName FROM TblNameAddress")),
             QStringList {QStringLiteral("Acme")});
    QCOMPARE(summary.problems.size(), 1);
    QCOMPARE(summary.problems.first().line, 31);
    QCOMPARE(summary.problems.first().message, QStringLiteral("no name or company"));
    // The problem is counted apart from the people added.
    QCOMPARE(summary.text(), QStringLiteral("1 person added, 1 card could not be read: line 31."));
}

// The book asks every person for a first name, and the editor refuses a row without one: a
// company's card is filed by the company's name, a card with only a last name by that one name
// (kept whole in the last name when it is too long for the first name).
void TestBookImport::everyPersonStoredHasAFirstName_data()
{
    // The lines of a card between its VERSION and its END.
    QTest::addColumn<QString>("vcard");
    QTest::addColumn<QString>("stored"); // FirstName, LastName, CompanyName
    // No name but a company: the first name takes the company's name.
    QTest::newRow("company only") << "N:;;;;\r\nFN:Acme Plumbing\r\nORG:Acme Plumbing\r\n"
                                  << "Acme Plumbing\t<null>\tAcme Plumbing";
    QTest::newRow("company, no name at all") << "ORG:Acme Plumbing\r\n"
                                             << "Acme Plumbing\t<null>\tAcme Plumbing";
    // With a company and only a last name, the company becomes the first name and Smith stays the
    // last name.
    QTest::newRow("last name and company") << "N:Smith;;;;\r\nFN:Smith\r\nORG:Acme\r\n"
                                           << "Acme\tSmith\tAcme";
    // The lone last name moves into the first name, leaving the last name NULL.
    QTest::newRow("last name only") << "N:Smith;;;;\r\nFN:Smith\r\n"
                                    << "Smith\t<null>\t<null>";
    // Only the formatted name: it becomes the first name.
    QTest::newRow("formatted name only") << "FN:Madonna\r\n"
                                         << "Madonna\t<null>\t<null>";
    const QString longName = QStringLiteral("Wolfeschlegelsteinhausenbergerdorff-Senior");
    // The name is 42 characters. The first name gets its first 35, which is exactly the part
    // before "-Senior", and the last name keeps all 42.
    QTest::newRow("last name too long for a first name") << "N:" + longName + ";;;;\r\nFN:" + longName + "\r\n"
                                                         << longName.left(35) + "\t" + longName + "\t<null>";
}

void TestBookImport::everyPersonStoredHasAFirstName()
{
    QFETCH(QString, vcard);
    QFETCH(QString, stored);
    // Wraps the row's lines in a version 3.0 card.
    const ImportSummary summary = importFile(("BEGIN:VCARD\r\nVERSION:3.0\r\n" + vcard + "END:VCARD\r\n").toUtf8());
    // None of these cards is refused: each one finds a first name.
    QCOMPARE(summary.problems.size(), 0);
    QCOMPARE(dump(*m_db, QStringLiteral("SELECT FirstName, LastName, CompanyName FROM TblNameAddress")),
             QStringList {stored});
}

// Rows an earlier build stored without a first name are given one when the file is opened by
// this build, as an import gives it now; the rest of the book stays as it was, and the table of
// the cards' UIDs is added.
void TestBookImport::rowsWithoutAFirstNameAreMendedOnOpening()
{
    // Ann has a company, so her row can take its name.
    addPerson(*m_db, QStringLiteral("Ann"), QStringLiteral("Archer"),
              {{QStringLiteral("CompanyName"), QStringLiteral("Acme")}});
    addPerson(*m_db, QStringLiteral("Bob"), QStringLiteral("Baker"));
    // The book is closed so the file can be changed directly, behind its back.
    m_db.reset();
    // Leaves Ann's first name NULL and Bob's a space, adds a row with a company and one with
    // nothing at all, drops the UID table and sets user_version to 3. run gives an empty string on
    // success.
    QCOMPARE(SqliteFiles::run(m_dir->dataBase(),
                              QStringLiteral("UPDATE TblNameAddress SET FirstName = NULL WHERE FirstName = 'Ann'; "
                                             "UPDATE TblNameAddress SET FirstName = ' ' WHERE FirstName = 'Bob'; "
                                             "INSERT INTO TblNameAddress (FirstName, LastName, CompanyName) VALUES "
                                             "('Cy', 'Cole', 'Cole Ltd'), (NULL, NULL, NULL); "
                                             "DROP TABLE MvCardUids; PRAGMA user_version = 3;")),
             QString());
    // Reopening the book is what mends the rows and adds the table.
    m_db = openDb(*m_dir);
    // The file is marked with the current database version after opening.
    QCOMPARE(SqliteFiles::marks(m_dir->dataBase()).version, qint64(FileCheck::kDataBaseVersion));
    // Ann takes her company's name, and Bob's blank first name takes Baker, which leaves his last
    // name NULL. Cy's row is untouched, and the empty row stays empty, as it has nothing to give.
    QCOMPARE(
        dump(*m_db, QStringLiteral("SELECT FirstName, LastName, CompanyName FROM TblNameAddress ORDER BY NameID")),
        (QStringList {"Acme\tArcher\tAcme", "Baker\t<null>\t<null>", "Cy\tCole\tCole Ltd", "<null>\t<null>\t<null>"}));
    // And the cards' UIDs have their place.
    QCOMPARE(dump(*m_db, QStringLiteral("SELECT count(*) FROM MvCardUids")), QStringList {QStringLiteral("0")});
}

// Of two namesakes a card could each be, a card Memvora exported is the one whose UID it
// carries; a UID of someone of another name (another book's export) decides nothing, and the
// person met first is taken.
void TestBookImport::exportedCardIsItsPerson_data()
{
    QTest::addColumn<int>("uidOf"); // 0: the first Ann, 1: the second, 2: Bob
    QTest::addColumn<int>("found");
    // A card carrying the second Ann's id goes to her, not to the first Ann met.
    QTest::newRow("the second Ann's card") << 1 << 1;
    QTest::newRow("the first Ann's card") << 0 << 0;
    // Bob's UID on a card named Ann decides nothing, so the first Ann, in Leeds, is taken.
    QTest::newRow("a UID of someone else") << 2 << 0;
}

void TestBookImport::exportedCardIsItsPerson()
{
    QFETCH(int, uidOf);
    QFETCH(int, found);
    // Two rows of the same name told apart by city, then Bob.
    const QList<qlonglong> ids = {addPerson(*m_db, QStringLiteral("Ann"), QStringLiteral("Archer"),
                                            {{QStringLiteral("City"), QStringLiteral("Leeds")}}),
                                  addPerson(*m_db, QStringLiteral("Ann"), QStringLiteral("Archer"),
                                            {{QStringLiteral("City"), QStringLiteral("York")}}),
                                  addPerson(*m_db, QStringLiteral("Bob"), QStringLiteral("Baker"))};
    // A card of nothing but the name and a new number: either Ann by what it says.
    ContactRecord card = person(QStringLiteral("Ann"), QStringLiteral("Archer"));
    // The mobile phone is new to both Anns, so whichever Ann is found is completed with it.
    card.mobilePhone = QStringLiteral("555 0101");
    // The row id ties the written card to that person, which is what the import reads back.
    card.rowId = ids[uidOf];
    QByteArray exported;
    {
        QBuffer out(&exported);
        out.open(QIODevice::WriteOnly);
        VCardWriter writer(&out, VCardWriter::Version::V40);
        writer.write(card);
        QString error;
        QVERIFY2(writer.finish(error), qPrintable(error));
    }
    // The card completes one person and adds no one.
    QCOMPARE(importFile(exported).addedTo, 1);
    // Only the Ann given the phone has one, and her city tells which Ann the card found.
    QCOMPARE(
        dump(*m_db, QStringLiteral("SELECT City, MobilePhone FROM TblNameAddress WHERE MobilePhone IS NOT NULL")),
        QStringList {(found == 0 ? QStringLiteral("Leeds") : QStringLiteral("York")) + QStringLiteral("\t555 0101")});
}

// A card an earlier import met is the person it became, whatever the names say now: its UID is
// kept with the person. The UIDs of Memvora's own export are not kept: another book gives them
// to its own people.
void TestBookImport::aCardImportedBeforeIsItsPersonUnderANewName()
{
    // A card from another source, carrying its own UID.
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-7f3a\r\nN:Archer;Ann;;;\r\nFN:Ann Archer\r\n"
                            "EMAIL:ann@old.example\r\nEND:VCARD\r\n";
    // A card in the form of the book's own export, with the UID made for id 99.
    const QByteArray exported = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:" + VCardWriter::personUid(99).toUtf8()
        + "\r\nN:Baker;Bob;;;\r\nFN:Bob Baker\r\nEND:VCARD\r\n";
    // The book is empty, so both cards add people.
    QCOMPARE(importFile(card + exported).added, 2);
    // Only the other source's UID is kept with its person.
    QCOMPARE(dump(*m_db,
                  QStringLiteral("SELECT u.Uid, n.FirstName FROM MvCardUids u JOIN TblNameAddress n ON "
                                 "n.NameID = u.NameID")),
             QStringList {QStringLiteral("phone-7f3a\tAnn")});

    // Married since, and the phone has her new address.
    m_db->execute(QStringLiteral("UPDATE TblNameAddress SET LastName = 'Clark' WHERE FirstName = 'Ann'"));
    QByteArray again = card;
    again.replace("ann@old.example", "ann@new.example");
    // The same UID finds Ann under her new name. The new e-mail differs from the book's and is not
    // written, so there is nothing to add.
    const ImportSummary summary = importFile(again);
    QCOMPARE(summary.added, 0);
    QCOMPARE(summary.skipped, 1); // the book's address is never written over by one that differs
    // No Ann Archer was added beside Ann Clark.
    QCOMPARE(people(*m_db), (QStringList {QStringLiteral("Ann Clark"), QStringLiteral("Bob Baker")}));
}

void TestBookImport::cancelLeavesTheBookUnchanged()
{
    // A person who must still be there after each cancel.
    addPerson(*m_db, QStringLiteral("Kept"), QStringLiteral("One"));
    QList<ListReader::Item> items;
    // 300 people, each with a birthday, so a cancel halfway has both rows and occasions to undo.
    for (int i = 0; i < 300; ++i) {
        ContactRecord record = person(QStringLiteral("P%1").arg(i), QStringLiteral("Q"), {}, i + 1);
        record.occasions = {occasion(1990, 1 + i % 12, 1, QStringLiteral("Birthday"))};
        items << record;
    }
    // The whole table as it was, to compare after each cancel.
    const QStringList before = dump(*m_db, QStringLiteral("TblNameAddress"));
    // Cancelled once in a preview and once in an apply, each with a fresh reader.
    for (bool inPreview : {true, false}) {
        ListReader reader(items);
        int calls = 0;
        // Returning false asks to stop; here that happens once done reaches half the total.
        const ImportProgress cancelHalfWay = [&](qint64 done, qint64 total) {
            ++calls;
            return done < total / 2;
        };
        BookImport import(*m_db);
        if (inPreview) {
            BookImport::Preview preview;
            // A cancelled preview reports false.
            QVERIFY(!import.preview(reader, 10, preview, cancelHalfWay));
        } else {
            ImportSummary summary;
            // Set beforehand to show that a cancel clears the error: a cancel is not a failure.
            QString error = QStringLiteral("stale");
            QVERIFY(!import.apply(reader, summary, error, cancelHalfWay));
            QCOMPARE(error, QString());
            // The people written before the cancel are rolled back and not counted.
            QCOMPARE(summary.added, 0);
        }
        // Reading stopped at the cancel, before the last item.
        QVERIFY(reader.position() < reader.size());
        // Progress was reported more than once before the cancel came.
        QVERIFY(calls > 1);
        QCOMPARE(dump(*m_db, QStringLiteral("TblNameAddress")), before);
        QCOMPARE(rowCount(*m_db, QStringLiteral("TblSpecOccDetails")), 0);
    }
    // The book takes changes again at once: the transaction was ended.
    importAll({person(QStringLiteral("After"), QStringLiteral("Cancel"))});
    // Kept One and the person added after the cancel.
    QCOMPARE(rowCount(*m_db, QStringLiteral("TblNameAddress")), 2);
}

void TestBookImport::failingWriteRollsBack()
{
    addPerson(*m_db, QStringLiteral("Kept"), QStringLiteral("One"));
    // The trigger refuses only an occasion labelled Boom, so the failure comes on the third
    // record, after two people have been written.
    m_db->execute(QStringLiteral("CREATE TRIGGER RefuseBoom BEFORE INSERT ON TblSpecOccDetails WHEN NEW.Occasion = "
                                 "'Boom' BEGIN SELECT RAISE(ABORT, 'occasion refused'); END"));
    ContactRecord fine = person(QStringLiteral("Fine"), QStringLiteral("Person"), {}, 1);
    fine.occasions = {occasion(2000, 1, 1, QStringLiteral("Birthday"))};
    ContactRecord boom = person(QStringLiteral("Boom"), QStringLiteral("Person"), {}, 9);
    boom.occasions = {occasion(2000, 1, 1, QStringLiteral("Boom"))};
    QString error;
    // Fine and Two are written before Boom's occasion is refused.
    const ImportSummary summary = importAll({fine, person(QStringLiteral("Two"), {}), boom}, &error);
    QVERIFY2(error.contains(QStringLiteral("occasion refused")), qPrintable(error));
    // The two people written before the failure are rolled back and not counted.
    QCOMPARE(summary.added, 0);
    QCOMPARE(people(*m_db), QStringList {QStringLiteral("Kept One")});
    QCOMPARE(rowCount(*m_db, QStringLiteral("TblSpecOccDetails")), 0);
    // Without the trigger the same book takes the import again.
    m_db->execute(QStringLiteral("DROP TRIGGER RefuseBoom"));
    importAll({fine});
    // Kept One and Fine.
    QCOMPARE(rowCount(*m_db, QStringLiteral("TblNameAddress")), 2);
}

void TestBookImport::readOnlyBookFails()
{
    addPerson(*m_db, QStringLiteral("Kept"), QStringLiteral("One"));
    // The read-write connection is closed before the file is opened read-only.
    m_db.reset();
    auto readOnly = Database::open(m_dir->dataBase(), Database::Access::ReadOnly);
    ListReader reader({person(QStringLiteral("New"), QStringLiteral("One"))});
    ImportSummary summary;
    QString error;
    // The apply fails rather than writing, and says why.
    QVERIFY(!BookImport(*readOnly).apply(reader, summary, error));
    QVERIFY(!error.isEmpty());
    // The book is as it was before the import.
    QCOMPARE(people(*readOnly), QStringList {QStringLiteral("Kept One")});
}

void TestBookImport::progressComesInHundredths()
{
    QList<ListReader::Item> items;
    // 1000 people, far more than 100 reports would need.
    for (int i = 0; i < 1000; ++i)
        items << person(QStringLiteral("P%1").arg(i), QStringLiteral("Q"));
    ListReader reader(items);
    QList<qint64> told;
    ImportSummary summary;
    QString error;
    // Goes on only while the total is 100000, so any other total would end the apply early and
    // fail the check.
    QVERIFY(BookImport(*m_db).apply(reader, summary, error, [&](qint64 done, qint64 total) {
        told << done;
        return total == 100000;
    }));
    // About one report per hundredth: at least 100 and at most 102 for 1000 people, not one per
    // person.
    QVERIFY2(told.size() >= 100 && told.size() <= 102, qPrintable(QString::number(told.size())));
    // Progress never goes backwards.
    QVERIFY(std::is_sorted(told.begin(), told.end()));
    // The last report reaches the total.
    QCOMPARE(told.last(), 100000);
}

void TestBookImport::cardsOfAPhone()
{
    QString error;
    // A file of a phone's cards kept with the tests; the format is found from its contents.
    const auto file = ContactFile::open(QStringLiteral(VCARD_FIXTURES "/phone-3.0.vcf"), error);
    QVERIFY2(file, qPrintable(error));
    auto reader = file->reader(error);
    BookImport import(*m_db);
    BookImport::Preview preview;
    // The preview reads the reader to its end.
    QVERIFY(import.preview(*reader, 10, preview));
    // A new reader for the apply, since this one is not rewound.
    reader = file->reader(error);
    ImportSummary summary;
    QVERIFY2(import.apply(*reader, summary, error), qPrintable(error));
    QCOMPARE(preview.summary.text(), QStringLiteral("2 people added, 3 occasions added, 2 warnings."));
    QCOMPARE(summary.text(), preview.summary.text());
    // What the book has no field for is said, and kept.
    QCOMPARE(summary.warnings,
             (QStringList {QStringLiteral("line 1, Johanna Appleseed: further e-mail addresses kept in the notes"),
                           QStringLiteral("line 1, Johanna Appleseed: work address kept in the notes")}));
    // The extra e-mail and the work address follow the card's own notes, each on its own line with
    // its label. The second card has only a company, so its first name is the company's name.
    QCOMPARE(dump(*m_db,
                  QStringLiteral("SELECT Prefix, FirstName, MiddleInitial, LastName, SpouseName, EmailAddress, "
                                 "Address1, Address2, City, MobilePhone, HomePhone, FaxNumberWork, "
                                 "CompanyName, Title, Notes FROM TblNameAddress ORDER BY NameID")),
             (QStringList {QStringLiteral("Dr.\tJohanna\tMarie\tAppleseed\tSamuel Appleseed\tjo@orchard.example\t"
                                          "12 Apple Lane\tFlat 3\tCupertino\t+1 555 0100\t+1 555 0101\t+1 555 0102\t"
                                          "Orchard Co.\tBotanist\tMet at the orchard, spring 2010.\nE-mail: "
                                          "jo.home@mail.example\nWork address: 1 Infinite Way, Cupertino, CA 95014, "
                                          "United States"),
                           QStringLiteral("<null>\tOrchard Supplies\t<null>\t<null>\t<null>\t<null>\t<null>\t<null>\t"
                                          "<null>\t<null>\t<null>\t<null>\tOrchard Supplies\t<null>\t<null>")}));
    // The birthday without a year, the anniversary and the labelled date.
    QCOMPARE(occasions(*m_db),
             (QStringList {QStringLiteral("Johanna Appleseed\t1604-03-14\tBirthday\t<null>"),
                           QStringLiteral("Johanna Appleseed\t2010-06-12\tAnniversary\t<null>"),
                           QStringLiteral("Johanna Appleseed\t2015-09-01\tGraduation\t<null>")}));
}

void TestBookImport::csvRowsThatCannotBeRead()
{
    const QString path = m_dir->file(QStringLiteral("people.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("First Name,Last Name,E-mail Address,Birthday\r\nAnn,Smith,ann@example.org,1980-05-17\r\n"
               ",,nobody@example.org,\r\nBob,Jones,,--03-14\r\n");
    file.close();
    QString error;
    const auto contacts = ContactFile::open(path, error);
    QVERIFY2(contacts, qPrintable(error));
    // The file is read as CSV, not as cards.
    QCOMPARE(contacts->format(), ContactFile::Format::Csv);
    auto reader = contacts->reader(error);
    ImportSummary summary;
    // Items::Rows makes the summary speak of rows, not cards.
    QVERIFY2(BookImport(*m_db, ImportSummary::Items::Rows).apply(*reader, summary, error), qPrintable(error));
    // The row with no name is a problem; the other two rows add two people and two birthdays.
    QCOMPARE(summary.text(), QStringLiteral("2 people added, 2 occasions added, 1 row could not be read: line 3."));
    QCOMPARE(summary.problems.first().message, QStringLiteral("no name or company"));
    // Bob's yearless birthday is stored under 1604.
    QCOMPARE(occasions(*m_db),
             (QStringList {QStringLiteral("Ann Smith\t1980-05-17\tBirthday\t<null>"),
                           QStringLiteral("Bob Jones\t1604-03-14\tBirthday\t<null>")}));
}

void TestBookImport::summaryText_data()
{
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("addedTo");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("occasions");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QList<qint64>>("problemLines");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QString>("text");
    using Lines = QList<qint64>;
    // Nothing at all makes its own sentence.
    QTest::newRow("empty") << 0 << 0 << 0 << 0 << 0 << Lines {} << false << "No people found in the file.";
    // Each count of one takes the singular, and every part appears in a fixed order.
    QTest::newRow("one of each") << 1 << 1 << 1 << 1 << 1 << Lines {240} << false
                                 << "1 person added, 1 already in the book given new details, 1 already in the book "
                                    "skipped, 1 occasion added, 1 warning, 1 card could not be read: line 240.";
    // Plurals, with the last two lines joined by "and".
    QTest::newRow("many") << 12 << 2 << 3 << 24 << 4 << Lines {12, 40} << false
                          << "12 people added, 2 already in the book given new details, 3 already in the book "
                             "skipped, 24 occasions added, 4 warnings, 2 cards could not be read: lines 12 and 40.";
    // Parts whose count is zero are left out.
    QTest::newRow("skipped only") << 0 << 0 << 3 << 0 << 0 << Lines {} << false << "3 already in the book skipped.";
    // When only problems remain, the text opens with "No people added".
    QTest::newRow("rows, none readable") << 0 << 0 << 0 << 0 << 0 << Lines {2, 3, 4} << true
                                         << "No people added, 3 rows could not be read: lines 2, 3 and 4.";
    // At most five lines are named; the rest are counted, here 7 − 5 = 2 more.
    QTest::newRow("many problems") << 5 << 0 << 0 << 0 << 0 << Lines {1, 2, 3, 4, 5, 6, 7} << false
                                   << "5 people added, 7 cards could not be read: lines 1, 2, 3, 4, 5 and 2 more.";
}

void TestBookImport::summaryText()
{
    QFETCH(int, added);
    QFETCH(int, addedTo);
    QFETCH(int, skipped);
    QFETCH(int, occasions);
    QFETCH(int, warnings);
    QFETCH(QList<qint64>, problemLines);
    QFETCH(bool, rows);
    QFETCH(QString, text);
    ImportSummary summary;
    summary.items = rows ? ImportSummary::Items::Rows : ImportSummary::Items::Cards;
    summary.added = added;
    summary.addedTo = addedTo;
    summary.skipped = skipped;
    summary.occasions = occasions;
    // The text counts the warnings, not their words.
    for (int i = 0; i < warnings; ++i)
        summary.warnings << QStringLiteral("w");
    for (qint64 line : problemLines)
        summary.problems << ReadProblem {line, QStringLiteral("unreadable")};
    QCOMPARE(summary.text(), text);
}

// Runs the tests without a GUI application; the moc file is included because the class with
// Q_OBJECT is defined in this file.
QTEST_GUILESS_MAIN(TestBookImport)
#include "tst_bookimport.moc"
