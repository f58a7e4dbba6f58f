// The saved queries of the delivered data base with the clock pinned: which occasions and
// to-do entries fall due, in which month, how many days away, and the columns they return.

#include "core/engine/Clock.h"
#include "tests/engine/EngineTestSupport.h"

#include <QtTest>

using namespace mv;
using namespace enginetest;

namespace {

// Fetches the saved query by name and opens it as a snapshot. A negative reminderDays leaves the
// parameter unset, so -1 stands for a query that has no parameter; for the same reason a negative
// value can never be passed through this helper, and tests needing one call setParameter directly.
std::unique_ptr<Recordset> openQuery(Database &db, const QString &name, int reminderDays)
{
    QueryDef query = db.queryDef(name);
    if (reminderDays >= 0)
        query.setParameter(QStringLiteral("ReminderDays"), reminderDays);
    return query.openRecordset(RecordsetType::Snapshot);
}

// The first column of every row: the person's name or the to-do entry's description.
QStringList firstColumn(Recordset &rs)
{
    // Rows come back in the recordset's own order, so comparing this list also checks how the
    // query sorts.
    QStringList values;
    // Returns before moveFirst is ever called on an empty recordset; a query with no rows yields
    // an empty list.
    if (rs.recordCount() == 0)
        return values;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        values << rs.value(0).toString();
    return values;
}

// Names are collected in field order, so a comparison checks column order as well as the names.
QStringList fieldNames(const Recordset &rs)
{
    QStringList names;
    for (int i = 0; i < rs.fieldCount(); ++i)
        names << rs.field(i).name;
    return names;
}

// Empty parts are skipped, so csv("") gives an empty list, the expected result for a query that
// returns no rows.
QStringList csv(const char *text) { return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts); }

} // namespace

// Most tests pin the clock before opening a query, and cleanup unpins it after every test function
// so no date carries over. initTestCase builds one database shared by every test except
// occasionRowCarriesThePerson, which opens its own.
class TestSavedQueries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup() { Clock::unpin(); }
    void cleanupTestCase()
    {
        // Releases the database before the program directory it was opened from, the reverse of
        // the order in initTestCase.
        m_db.reset();
        m_dir.reset();
    }

    void dueRows_data();
    void dueRows();
    void occasionRowCarriesThePerson();
    void reminderDaysForPrinting_data();
    void reminderDaysForPrinting();
    void resultColumns_data();
    void resultColumns();
    void parameterMustBeGiven();
    void numberParameterTakesOnlyANumber_data();
    void numberParameterTakesOnlyANumber();

private:
    // Owns the program directory that m_db is opened from; it must outlive m_db.
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<Database> m_db;
};

// One person per occasion, named after the occasion's month and day, born in years that
// differ, so that only month and day can decide.
void TestSavedQueries::initTestCase()
{
    m_dir = std::make_unique<TestProgramDir>();
    m_db = openDb(*m_dir);
    Database &db = *m_db;
    // Eight occasions, so a query without a filter returns eight rows.
    const QList<QPair<const char *, QDate>> occasions {
        {"Leap", QDate(2000, 2, 29)},   {"Feb28", QDate(1990, 2, 28)}, {"Mar1", QDate(1985, 3, 1)},
        {"Jan1", QDate(1970, 1, 1)},    {"Jan5", QDate(2011, 1, 5)},   {"Jan6", QDate(1972, 1, 6)},
        {"Dec31", QDate(1960, 12, 31)}, {"Jun15", QDate(1999, 6, 15)},
    };
    for (const auto &[name, date] : occasions)
        addOccasion(db, addPerson(db, QString::fromLatin1(name)), date, QStringLiteral("Birthday"));

    // T5 lies a year before T4 and T1, so month queries that match only the month would wrongly
    // pick it up. T2 is passed true and is the only entry treated as done in the expectations
    // below.
    addToDo(db, QStringLiteral("T1"), QDate(2026, 12, 31));
    addToDo(db, QStringLiteral("T2"), QDate(2027, 1, 1), true);
    addToDo(db, QStringLiteral("T3"), QDate(2027, 1, 15));
    addToDo(db, QStringLiteral("T4"), QDate(2026, 12, 1));
    addToDo(db, QStringLiteral("T5"), QDate(2025, 12, 20));
}

// Each row gives the pinned date, the query, the ReminderDays value or -1, and the expected first
// column in the order the query returns it.
void TestSavedQueries::dueRows_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("reminderDays"); // -1: the query has no parameter
    QTest::addColumn<QStringList>("rows");

    const QString due = QStringLiteral("QrySpecOccReminder");
    // From 26 Feb 2027 five days reach 3 Mar; 2027 is common, so Leap falls on 28 Feb and is
    // listed after Feb28.
    QTest::newRow("29 Feb falls on 28 Feb in a common year")
        << QDate(2027, 2, 26) << due << 5 << csv("Feb28,Leap,Mar1");
    QTest::newRow("29 Feb on its own day in a leap year") << QDate(2028, 2, 27) << due << 5 << csv("Feb28,Leap,Mar1");
    QTest::newRow("28 Feb of a common year, today only") << QDate(2027, 2, 28) << due << 0 << csv("Feb28,Leap");
    // In a leap year 28 Feb is Feb28's day alone; Leap waits for the 29th.
    QTest::newRow("28 Feb of a leap year, today only") << QDate(2028, 2, 28) << due << 0 << csv("Feb28");
    QTest::newRow("29 Feb of a leap year, today only") << QDate(2028, 2, 29) << due << 0 << csv("Leap");
    QTest::newRow("day after 28 Feb of a common year") << QDate(2027, 3, 1) << due << 5 << csv("Mar1");
    // From 31 Dec 2026 five days reach 5 Jan 2027; Jan6 is day six and is left out. Dec31 comes
    // first, so rows are ordered by days away, not by month and day.
    QTest::newRow("year end reaches 5 January") << QDate(2026, 12, 31) << due << 5 << csv("Dec31,Jan1,Jan5");
    // From 30 Dec 2027, day 60 is 28 Feb 2028; 2028 is a leap year, so Leap sits on 29 Feb, day
    // 61, outside the horizon.
    QTest::newRow("year end, 60 days stop before 29 Feb")
        << QDate(2027, 12, 30) << due << 60 << csv("Dec31,Jan1,Jan5,Jan6,Feb28");
    QTest::newRow("horizon 0 is today only") << QDate(2026, 6, 15) << due << 0 << csv("Jun15");
    QTest::newRow("yesterday is not due") << QDate(2027, 1, 1) << due << 0 << csv("Jan1");
    // From 16 Jun the 30 days end on 16 Jul; Jun15 passed yesterday and is not carried to next
    // year, so nothing is due.
    QTest::newRow("yesterday is not due within 30 days") << QDate(2026, 6, 16) << due << 30 << csv("");

    // Month queries take no parameter and list every occasion in the month of today or the month
    // after, whatever the birth year.
    QTest::newRow("occasions this December") << QDate(2026, 12, 15) << "QrySpecOccCurrMonth" << -1 << csv("Dec31");
    QTest::newRow("occasions next month: January")
        << QDate(2026, 12, 15) << "QrySpecOccNextMonth" << -1 << csv("Jan1,Jan5,Jan6");
    // In common-year February, Leap is listed with the February occasions.
    QTest::newRow("occasions this February") << QDate(2027, 2, 10) << "QrySpecOccCurrMonth" << -1 << csv("Feb28,Leap");
    // From 31 Jan the next month is February, not a day count of 31 ahead; from December it wraps
    // to January.
    QTest::newRow("occasions next month from 31 January")
        << QDate(2027, 1, 31) << "QrySpecOccNextMonth" << -1 << csv("Feb28,Leap");
    QTest::newRow("occasions next month from November")
        << QDate(2026, 11, 30) << "QrySpecOccNextMonth" << -1 << csv("Dec31");

    const QString toDo = QStringLiteral("QryToDoListReminder");
    // Today's to-dos come after the unfinished ones whose day has passed (T5, T4), which stay
    // until they are done; a task done (T2) is left out once its day has passed.
    QTest::newRow("to-do today only") << QDate(2026, 12, 31) << toDo << 0 << csv("T5,T4,T1");
    // One day ahead reaches 1 Jan 2027, so T2 appears: it is done, but its day has not passed.
    QTest::newRow("to-do across the year end") << QDate(2026, 12, 31) << toDo << 1 << csv("T5,T4,T1,T2");
    // From 1 Jan 2027 fourteen days end on 15 Jan, T3's own day.
    QTest::newRow("to-do horizon's last day counts") << QDate(2027, 1, 1) << toDo << 14 << csv("T5,T4,T1,T2,T3");
    // From 2 Jan, T2 is done and past, so it drops out, while T1, unfinished and past, stays.
    QTest::newRow("to-do done yesterday is not due") << QDate(2027, 1, 2) << toDo << 12 << csv("T5,T4,T1");
    // Unlike occasions, to-do entries match on year as well, so T5 of December 2025 is left out.
    QTest::newRow("to-do this December, not last year's")
        << QDate(2026, 12, 15) << "QryToDoListCurrMonth" << -1 << csv("T4,T1");
    // T2 is listed in its month even though it is done.
    QTest::newRow("to-do next month: January") << QDate(2026, 12, 15) << "QryToDoListNextMonth" << -1 << csv("T2,T3");
    QTest::newRow("to-do next month, none") << QDate(2027, 1, 15) << "QryToDoListNextMonth" << -1 << csv("");
}

void TestSavedQueries::dueRows()
{
    QFETCH(QDate, today);
    QFETCH(QString, query);
    QFETCH(int, reminderDays);
    QFETCH(QStringList, rows);
    // Pinned before the query is opened so the query works from this date.
    Clock::pin(today);
    auto rs = openQuery(*m_db, query, reminderDays);
    QCOMPARE(firstColumn(*rs), rows);
}

// A database of its own with a single person and occasion, so a record count of 1 is exact for
// each query.
void TestSavedQueries::occasionRowCarriesThePerson()
{
    TestProgramDir dir;
    // 24 Dec is four days after this pinned date, inside the five-day horizon and within the
    // current month.
    Clock::pin(QDate(2026, 12, 20));
    auto db = openDb(dir);
    const qlonglong id = addPerson(*db, QStringLiteral("Ann"), QStringLiteral("O'Brien"),
                                   {{QStringLiteral("HomePhone"), QStringLiteral("555-0101")},
                                    {QStringLiteral("EmailAddress"), QStringLiteral("ann@example.org")},
                                    {QStringLiteral("Notes"), QStringLiteral("the person's notes")}});
    // The occasion carries its own note, different from the person's Notes, and the Notes column
    // below must show the occasion's.
    addOccasion(*db, id, QDate(1980, 12, 24), QStringLiteral("Birthday"), QStringLiteral("bake a cake"));

    for (const QString &name : {QStringLiteral("QrySpecOccReminder"), QStringLiteral("QrySpecOccCurrMonth"),
                                QStringLiteral("QrySpecOccReminderRpt")}) {
        // Only QrySpecOccReminder takes ReminderDays; the others get -1 and are opened with no
        // parameter.
        auto rs = openQuery(*db, name, name == QLatin1String("QrySpecOccReminder") ? 5 : -1);
        QCOMPARE(rs->recordCount(), 1);
        // The Name column joins first and last name with one space.
        QCOMPARE(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("Ann O'Brien"));
        QCOMPARE(rs->value(QStringLiteral("Date to remember")), QVariant(QDate(1980, 12, 24)));
        QCOMPARE(rs->value(QStringLiteral("Occasion")).toString(), QStringLiteral("Birthday"));
        QCOMPARE(rs->value(QStringLiteral("HomePhone")).toString(), QStringLiteral("555-0101"));
        QCOMPARE(rs->value(QStringLiteral("EmailAddress")).toString(), QStringLiteral("ann@example.org"));
        QCOMPARE(rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("bake a cake"));
    }
}

// Each row names one record of a report query and the ReminderDays value it must carry for the
// pinned date.
void TestSavedQueries::reminderDaysForPrinting_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("days");

    const QString occasions = QStringLiteral("QrySpecOccReminderRpt"), toDo = QStringLiteral("QryToDoListReminderRpt");
    QTest::newRow("occasion today") << QDate(2026, 6, 15) << occasions << "Jun15" << 0;
    // An occasion already passed this year counts negative rather than moving to next year.
    QTest::newRow("occasion yesterday") << QDate(2026, 6, 16) << occasions << "Jun15" << -1;
    QTest::newRow("occasion later this year")
        << QDate(2026, 6, 16) << occasions << "Dec31" << int(QDate(2026, 6, 16).daysTo(QDate(2026, 12, 31)));
    // In common 2027, Leap is counted to 28 Feb: 27 days from 1 Feb; in leap 2028 it counts to the
    // 29th, 28 days.
    QTest::newRow("29 Feb counted to 28 Feb") << QDate(2027, 2, 1) << occasions << "Leap" << 27;
    QTest::newRow("29 Feb in a leap year") << QDate(2028, 2, 1) << occasions << "Leap" << 28;
    // Late in the year the coming January is counted back, as the printouts expect.
    QTest::newRow("1 January seen from 31 December") << QDate(2026, 12, 31) << occasions << "Jan1" << -364;
    // Measured within the current year: 5 Jan 2026 lies 360 days before 31 Dec 2026.
    QTest::newRow("5 January seen from 31 December") << QDate(2026, 12, 31) << occasions << "Jan5" << -360;
    QTest::newRow("6 January seen from 31 December") << QDate(2026, 12, 31) << occasions << "Jan6" << -359;
    // To-dos count from their full date: T3 on 15 Jan 2027 is 31 days on, and T5 on 20 Dec 2025 is
    // 360 days back.
    QTest::newRow("to-do ahead") << QDate(2026, 12, 15) << toDo << "T1" << 16;
    QTest::newRow("to-do across the year end") << QDate(2026, 12, 15) << toDo << "T3" << 31;
    QTest::newRow("to-do overdue") << QDate(2026, 12, 15) << toDo << "T5" << -360;
}

void TestSavedQueries::reminderDaysForPrinting()
{
    QFETCH(QDate, today);
    QFETCH(QString, query);
    QFETCH(QString, row);
    QFETCH(int, days);
    Clock::pin(today);
    auto rs = openQuery(*m_db, query, -1);
    // Report queries have no filter, so they return all eight occasions or all five to-do entries.
    QCOMPARE(rs->recordCount(), query.startsWith(QLatin1String("QrySpecOcc")) ? 8 : 5);
    // The first field is Name or Description, the column the row keys in the data table refer to.
    const QString key = rs->field(0).name;
    // Row keys hold no quote character, so wrapping them in single quotes forms a valid criterion.
    rs->findFirst(QStringLiteral("[%1] = '%2'").arg(key, row));
    QVERIFY(!rs->noMatch());
    // The expected value is wrapped as a qlonglong, and the next line requires the column's
    // declared type to be numeric as well.
    QCOMPARE(rs->value(QStringLiteral("ReminderDays")), QVariant(qlonglong(days)));
    QVERIFY(FieldTypes::isNumeric(rs->field(QStringLiteral("ReminderDays")).type));
}

// The report queries return the same columns as their list queries, with ReminderDays added last.
void TestSavedQueries::resultColumns_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("reminderDays");
    QTest::addColumn<QStringList>("columns");

    const QStringList occasion {QStringLiteral("Name"),         QStringLiteral("Date to remember"),
                                QStringLiteral("Occasion"),     QStringLiteral("HomePhone"),
                                QStringLiteral("EmailAddress"), QStringLiteral("Notes")};
    const QStringList toDo {QStringLiteral("Description"),     QStringLiteral("FollowUpDate"),
                            QStringLiteral("AppointmentTime"), QStringLiteral("Completed"),
                            QStringLiteral("ContactPhoneNo"),  QStringLiteral("ContactPerson"),
                            QStringLiteral("AdditionalNotes")};
    QTest::newRow("QrySpecOccReminder") << "QrySpecOccReminder" << 5 << occasion;
    QTest::newRow("QrySpecOccCurrMonth") << "QrySpecOccCurrMonth" << -1 << occasion;
    QTest::newRow("QrySpecOccNextMonth") << "QrySpecOccNextMonth" << -1 << occasion;
    QTest::newRow("QrySpecOccReminderRpt")
        << "QrySpecOccReminderRpt" << -1 << (QStringList(occasion) << QStringLiteral("ReminderDays"));
    QTest::newRow("QryToDoListReminder") << "QryToDoListReminder" << 5 << toDo;
    QTest::newRow("QryToDoListCurrMonth") << "QryToDoListCurrMonth" << -1 << toDo;
    QTest::newRow("QryToDoListNextMonth") << "QryToDoListNextMonth" << -1 << toDo;
    QTest::newRow("QryToDoListReminderRpt")
        << "QryToDoListReminderRpt" << -1 << (QStringList(toDo) << QStringLiteral("ReminderDays"));
}

void TestSavedQueries::resultColumns()
{
    QFETCH(QString, query);
    QFETCH(int, reminderDays);
    QFETCH(QStringList, columns);
    Clock::pin(QDate(2026, 12, 15));
    // Checks that the name is among the saved queries first, so a missing query fails here and not
    // inside openQuery.
    QVERIFY(m_db->queryDefNames().contains(query));
    auto rs = openQuery(*m_db, query, reminderDays);
    QCOMPARE(fieldNames(*rs), columns);
}

// Opening without the parameter fails with 3061; an unknown parameter name or query name fails
// with Err::ItemNotFound.
void TestSavedQueries::parameterMustBeGiven()
{
    Clock::pin(QDate(2026, 12, 15));
    QueryDef query = m_db->queryDef(QStringLiteral("QrySpecOccReminder"));
    QCOMPARE(query.parameterNames(), QStringList(QStringLiteral("ReminderDays")));
    QCOMPARE(errorOf([&] { query.openRecordset(RecordsetType::Snapshot); }), 3061);
    QCOMPARE(errorOf([&] { query.setParameter(QStringLiteral("Days"), 5); }), Err::ItemNotFound);
    QCOMPARE(errorOf([&] { m_db->queryDef(QStringLiteral("QryNope")); }), Err::ItemNotFound);
    // The parameter name is matched regardless of case. Four hundred days from 15 Dec cover a
    // whole year, so all eight occasions return.
    query.setParameter(QStringLiteral("reminderdays"), 400);
    QCOMPARE(query.openRecordset(RecordsetType::Snapshot)->recordCount(), 8);
}

// ReminderDays is declared Short: a whole number from -32768 to 32767 or error 3421, never a
// text that compares greater than every number and lets every row through.
void TestSavedQueries::numberParameterTakesOnlyANumber_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("rows"); // empty with `refused`
    QTest::addColumn<bool>("refused");

    const QString due = QStringLiteral("QrySpecOccReminder"), toDo = QStringLiteral("QryToDoListReminder");
    // All eight occasions in the order they fall due from 31 Dec, the date the test pins.
    const QStringList all = csv("Dec31,Jan1,Jan5,Jan6,Feb28,Leap,Mar1,Jun15");
    QTest::newRow("number") << due << QVariant(5) << csv("Dec31,Jan1,Jan5") << false;
    QTest::newRow("digits") << due << QVariant(QStringLiteral("5")) << csv("Dec31,Jan1,Jan5") << false;
    QTest::newRow("digits with blanks around")
        << due << QVariant(QStringLiteral(" 5 ")) << csv("Dec31,Jan1,Jan5") << false;
    QTest::newRow("whole fraction") << due << QVariant(5.0) << csv("Dec31,Jan1,Jan5") << false;
    // 32767 days cover every occasion, so all eight rows come back.
    QTest::newRow("largest Short") << due << QVariant(QStringLiteral("32767")) << all << false;
    // Accepted, since it fits in a Short, but no occasion lies that many days ahead, so no row
    // returns.
    QTest::newRow("smallest Short") << due << QVariant(-32768) << csv("") << false;
    QTest::newRow("words") << due << QVariant(QStringLiteral("abc")) << QStringList() << true;
    QTest::newRow("fraction as text") << due << QVariant(QStringLiteral("1.5")) << QStringList() << true;
    QTest::newRow("fraction") << due << QVariant(1.5) << QStringList() << true;
    QTest::newRow("empty") << due << QVariant(QString()) << QStringList() << true;
    QTest::newRow("blanks") << due << QVariant(QStringLiteral("   ")) << QStringList() << true;
    QTest::newRow("no value") << due << QVariant() << QStringList() << true;
    QTest::newRow("blank inside") << due << QVariant(QStringLiteral("3 0")) << QStringList() << true;
    QTest::newRow("digits then words") << due << QVariant(QStringLiteral("5 days")) << QStringList() << true;
    QTest::newRow("exponent") << due << QVariant(QStringLiteral("1e2")) << QStringList() << true;
    QTest::newRow("below Short") << due << QVariant(-32769) << QStringList() << true;
    QTest::newRow("above Short") << due << QVariant(32768) << QStringList() << true;
    QTest::newRow("above Short as text") << due << QVariant(QStringLiteral("32768")) << QStringList() << true;
    QTest::newRow("beyond 64 bits") << due << QVariant(QStringLiteral("99999999999999999999")) << QStringList() << true;
    QTest::newRow("yes/no") << due << QVariant(true) << QStringList() << true;
    // One day from 31 Dec gives the same rows as the earlier "to-do across the year end" case.
    QTest::newRow("to-do, digits") << toDo << QVariant(QStringLiteral("1")) << csv("T5,T4,T1,T2") << false;
    QTest::newRow("to-do, words") << toDo << QVariant(QStringLiteral("abc")) << QStringList() << true;
}

void TestSavedQueries::numberParameterTakesOnlyANumber()
{
    QFETCH(QString, query);
    QFETCH(QVariant, value);
    QFETCH(QStringList, rows);
    QFETCH(bool, refused);
    Clock::pin(QDate(2026, 12, 31));
    QueryDef def = m_db->queryDef(query);
    // errorOf yields 0 when the call succeeds, as checked below for accepted values.
    const int error = errorOf([&] { def.setParameter(QStringLiteral("ReminderDays"), value); });
    if (refused) {
        QCOMPARE(error, Err::ConversionError);
        // The refused value is not kept: the query still lacks its parameter.
        QCOMPARE(errorOf([&] { def.openRecordset(RecordsetType::Snapshot); }), 3061);
        return;
    }
    QCOMPARE(error, 0);
    QCOMPARE(firstColumn(*def.openRecordset(RecordsetType::Snapshot)), rows);
}

// Runs the test object under a console application, with no GUI required.
QTEST_GUILESS_MAIN(TestSavedQueries)
#include "tst_savedqueries.moc"
