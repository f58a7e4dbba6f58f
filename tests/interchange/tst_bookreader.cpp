// Reading the book out a person at a time: the order a reader files names in, every field and
// occasion with its row, dates without a year given without one, and the to-do list.

#include "core/engine/YearlessDate.h"
#include "interchange/BookReader.h"
#include "tests/interchange/InterchangeTestSupport.h"

#include <QtTest>

using namespace mv;
using namespace mv::interchange;
using namespace enginetest;
using namespace interchangetest;

// Each test slot gets a fresh program directory and data base from init, so people, occasions and
// to-do entries added in one slot are never seen by another.
class TestBookReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void peopleInTheOrderOfTheirNames();
    void everyFieldAndOccasion();
    void storedDates_data();
    void storedDates();
    void toDoEntries();

private:
    // Owns the temporary program directory that the data base below is opened in.
    std::unique_ptr<TestProgramDir> m_dir;
    // The book the readers under test go through, opened on m_dir by openDb.
    std::unique_ptr<Database> m_db;
};

void TestBookReader::init()
{
    m_dir = std::make_unique<TestProgramDir>();
    m_db = openDb(*m_dir);
}

void TestBookReader::cleanup()
{
    // The data base is closed first, while the directory it was opened in still exists.
    m_db.reset();
    m_dir.reset();
}

void TestBookReader::peopleInTheOrderOfTheirNames()
{
    // Six people, including one with both names empty, a lower-case first name, a lower-case last
    // name, and accented letters at the start of a first and a last name.
    for (const auto &[first, last] :
         {std::pair {"Zoe", "Adams"}, std::pair {"Émile", "Zola"}, std::pair {"Anna", "Ölund"},
          std::pair {"emma", "Zola"}, std::pair {"Bob", "olsen"}, std::pair {"", ""}})
        addPerson(*m_db, QString::fromUtf8(first), QString::fromUtf8(last));
    BookReader reader(*m_db);
    QCOMPARE(reader.count(), 6);
    QStringList order;
    ContactRecord record;
    // next fills the same record on each call and returns false once the last person has been
    // read.
    while (reader.next(record))
        order << (record.firstName + QLatin1Char(' ') + record.lastName).trimmed();
    // The expected order is by last name, then first name, with case and accents ignored: the
    // empty name first, then Adams, then olsen before Ölund (o-l-s before o-l-u), then the two
    // Zolas with Émile before emma (e-m-i before e-m-m).
    QCOMPARE(order,
             (QStringList {QString(), QStringLiteral("Zoe Adams"), QStringLiteral("Bob olsen"),
                           QStringLiteral("Anna Ölund"), QStringLiteral("Émile Zola"), QStringLiteral("emma Zola")}));
}

void TestBookReader::everyFieldAndOccasion()
{
    const QVariantMap values {{QStringLiteral("Prefix"), QStringLiteral("Dr.")},
                              {QStringLiteral("MiddleInitial"), QStringLiteral("B")},
                              {QStringLiteral("NickName"), QStringLiteral("Annie")},
                              {QStringLiteral("SpouseName"), QStringLiteral("Carl")},
                              {QStringLiteral("ChildrenNames"), QStringLiteral("Dee")},
                              {QStringLiteral("RelationShip"), QStringLiteral("Friend")},
                              {QStringLiteral("EmailAddress"), QStringLiteral("a@b.c")},
                              {QStringLiteral("Address1"), QStringLiteral("1 Road")},
                              {QStringLiteral("Address2"), QStringLiteral("Flat 2")},
                              {QStringLiteral("City"), QStringLiteral("Town")},
                              {QStringLiteral("State_Region"), QStringLiteral("West")},
                              {QStringLiteral("PostalCode"), QStringLiteral("W1")},
                              {QStringLiteral("Country"), QStringLiteral("Nowhere")},
                              {QStringLiteral("HomePhone"), QStringLiteral("1")},
                              {QStringLiteral("FaxNumberHome"), QStringLiteral("2")},
                              {QStringLiteral("MobilePhone"), QStringLiteral("3")},
                              {QStringLiteral("WorkPhone"), QStringLiteral("4")},
                              {QStringLiteral("FaxNumberWork"), QStringLiteral("5")},
                              {QStringLiteral("CarPhone"), QStringLiteral("6")},
                              {QStringLiteral("CompanyName"), QStringLiteral("Acme")},
                              {QStringLiteral("Title"), QStringLiteral("Boss")},
                              {QStringLiteral("HobbiesDetails"), QStringLiteral("Chess")},
                              {QStringLiteral("Notes"), QStringLiteral("line\nbreak")},
                              {QStringLiteral("IncludeInLabelsReport"), true}};
    // Every key of values names a column of the person's row, so this one person carries a value
    // in each field the reader copies.
    const qlonglong ann = addPerson(*m_db, QStringLiteral("Ann"), QStringLiteral("Smith"), values);
    // 1980 is a leap year, so 29 February is stored and read back with its year.
    addOccasion(*m_db, ann, QDate(1980, 2, 29), QStringLiteral("Birthday"), QStringLiteral("cake"));
    // An occasion stored without a year; the reader gives it back with year 0.
    addOccasion(*m_db, ann, YearlessDate::make(3, 14), QStringLiteral("Name day"));

    BookReader reader(*m_db);
    ContactRecord record;
    QVERIFY(reader.next(record));
    QCOMPARE(record.rowId, ann);
    QCOMPARE(record.prefix, QStringLiteral("Dr."));
    QCOMPARE(record.middleInitial, QStringLiteral("B"));
    QCOMPARE(record.relationship, QStringLiteral("Friend"));
    QCOMPARE(record.stateRegion, QStringLiteral("West"));
    QCOMPARE(record.carPhone, QStringLiteral("6"));
    QCOMPARE(record.hobbiesDetails, QStringLiteral("Chess"));
    QCOMPARE(record.notes, QStringLiteral("line\nbreak"));
    QVERIFY(record.includeInLabelsReport);
    // The test expects the occasions in the order they were added, with row ids that increase.
    QCOMPARE(record.occasions.size(), 2);
    QCOMPARE(record.occasions[0].date, (PartialDate {1980, 2, 29}));
    QCOMPARE(record.occasions[0].kind, QStringLiteral("Birthday"));
    QCOMPARE(record.occasions[0].notes, QStringLiteral("cake"));
    QVERIFY(record.occasions[0].rowId > 0);
    // Year 0 in a PartialDate stands for the yearless occasion added above.
    QCOMPARE(record.occasions[1].date, (PartialDate {0, 3, 14}));
    QVERIFY(record.occasions[1].rowId > record.occasions[0].rowId);
    // Ann is the only person, so a second call finds nothing.
    QVERIFY(!reader.next(record));
}

void TestBookReader::storedDates_data()
{
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    // A date with a real year comes back unchanged.
    QTest::newRow("with a year") << QDate(1975, 12, 31) << 1975 << 12 << 31;
    // The rows say that a date stored in the year 1604 reads back with year 0 and its month and
    // day kept.
    QTest::newRow("without a year") << QDate(1604, 7, 4) << 0 << 7 << 4;
    // 1604 is a leap year, so a yearless 29 February can be stored in it and keeps its day.
    QTest::newRow("29 February without a year") << QDate(1604, 2, 29) << 0 << 2 << 29;
    // An invalid QDate turns into all zeros.
    QTest::newRow("none") << QDate() << 0 << 0 << 0;
}

void TestBookReader::storedDates()
{
    QFETCH(QDate, stored);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    // partialDate is static, so these rows need no data base.
    QCOMPARE(BookReader::partialDate(stored), (PartialDate {year, month, day}));
}

void TestBookReader::toDoEntries()
{
    // Added first but due later, completed, and with the optional fields set, including a note
    // with a line break.
    addToDo(*m_db, QStringLiteral("Later"), QDate(2027, 1, 2), true,
            {{QStringLiteral("AppointmentTime"), QStringLiteral("10:30")},
             {QStringLiteral("ContactPerson"), QStringLiteral("Dr. Who")},
             {QStringLiteral("ContactPhoneNo"), QStringLiteral("555")},
             {QStringLiteral("AdditionalNotes"), QStringLiteral("bring\nthe card")}});
    // Added second with an earlier follow-up date and the defaults for everything else.
    addToDo(*m_db, QStringLiteral("Sooner"), QDate(2026, 12, 20));
    ToDoReader reader(*m_db);
    QCOMPARE(reader.count(), 2);
    ToDoEntry entry;
    // The reader gives "Sooner" first although it was added second, so entries are expected in
    // follow-up date order.
    QVERIFY(reader.next(entry));
    QCOMPARE(entry.description, QStringLiteral("Sooner"));
    QVERIFY(!entry.completed);
    QVERIFY(reader.next(entry));
    QCOMPARE(entry.description, QStringLiteral("Later"));
    QCOMPARE(entry.followUpDate, QDate(2027, 1, 2));
    QCOMPARE(entry.appointmentTime, QStringLiteral("10:30"));
    QCOMPARE(entry.contactPerson, QStringLiteral("Dr. Who"));
    QCOMPARE(entry.contactPhone, QStringLiteral("555"));
    QCOMPARE(entry.notes, QStringLiteral("bring\nthe card"));
    QVERIFY(entry.completed);
    QVERIFY(entry.rowId > 0);
    // Only the two entries added above exist.
    QVERIFY(!reader.next(entry));
}

QTEST_GUILESS_MAIN(TestBookReader)
#include "tst_bookreader.moc"
