// Finding rows with the criteria the find dialog and the windows build: comparisons of
// numbers, texts, dates and yes/no values, Like patterns, Null tests and combinations;
// malformed criteria and criteria carrying SQL; the current row when nothing matches.

#include "core/engine/Clock.h"
#include "tests/engine/EngineTestSupport.h"

#include <QtTest>

using namespace mv;
using namespace enginetest;

namespace {

// Every match from the first on, and from the last back, as the values of one field.
QStringList findForward(Recordset &rs, const QString &criteria, const QString &field)
{
    // Gathers matches in the source's order. Each value is read only while noMatch is clear, so
    // the failed find that ends the loop adds nothing, and the row it leaves current is never
    // read.
    QStringList found;
    // The same criteria go to findFirst and to every findNext. The loop ends on the first find
    // that sets noMatch, so an empty result means findFirst itself matched nothing.
    for (rs.findFirst(criteria); !rs.noMatch(); rs.findNext(criteria))
        found << rs.value(field).toString();
    return found;
}

QStringList findBackward(Recordset &rs, const QString &criteria, const QString &field)
{
    // Starts at the last match and walks toward the first.
    QStringList found;
    for (rs.findLast(criteria); !rs.noMatch(); rs.findPrevious(criteria))
        found.prepend(rs.value(field).toString());
    return found;
}

} // namespace

// Every test shares one data base, filled once by initTestCase with seven people, three occasions
// and four to-do rows. likeAgreesInDynasetAndSnapshot alone uses a second data base, which it
// creates on first use. Tests that must add rows of their own open a fresh directory so the shared
// rows stay as initTestCase left them.
class TestCriteria : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase()
    {
        // Each data base is reset before the directory it was opened from, so it closes while its
        // files still exist.
        m_probeDb.reset();
        m_probeDir.reset();
        m_db.reset();
        m_dir.reset();
    }

    void findsMatchingRows_data();
    void findsMatchingRows();
    void noMatchKeepsTheCurrentRow();
    void malformedCriteria_data();
    void malformedCriteria();
    void criteriaNeverReachTheDataBase();
    void findInSnapshotOfSavedQuery();
    void deepCriteria_data();
    void deepCriteria();
    void likeTakesLinearTime();
    void likeAgreesInDynasetAndSnapshot_data();
    void likeAgreesInDynasetAndSnapshot();

private:
    // The shared directory and data base, both filled by initTestCase and read by most tests.
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<Database> m_db;
    // The probe directory and data base stay null until likeAgreesInDynasetAndSnapshot runs its
    // first case. Later cases reuse them.
    std::unique_ptr<TestProgramDir> m_probeDir;
    std::unique_ptr<Database> m_probeDb;
};

void TestCriteria::initTestCase()
{
    m_dir = std::make_unique<TestProgramDir>();
    // The engine's today is pinned before anything opens. The reminder query in
    // findInSnapshotOfSavedQuery counts from 20 December 2026: 21 and 24 December fall within 5
    // days, and 30 December is 10 days away.
    Clock::pin(QDate(2026, 12, 20));
    m_db = openDb(*m_dir);
    Database &db = *m_db;
    const QVariantMap labels {{QStringLiteral("IncludeInLabelsReport"), true}};
    // The criteria tables assume the NameID counters run 1 to 7 in the order of these calls: Ann
    // 1, Bob 2, Carl 3, Dana 4, Jan 5, Jon 6, Jen 7.
    const qlonglong ann = addPerson(
        db, QStringLiteral("Ann"), QStringLiteral("Smith"),
        {{QStringLiteral("IncludeInLabelsReport"), true}, {QStringLiteral("HomePhone"), QStringLiteral("555-0101")}});
    // Bob's last name carries the apostrophe used by the quoting cases.
    const qlonglong bob = addPerson(db, QStringLiteral("Bob"), QStringLiteral("O'Brien"));
    // Smithers starts like Smith but is a different whole field, which separates Like 'sm*' from =
    // 'SMITH'.
    addPerson(db, QStringLiteral("Carl"), QStringLiteral("Smithers"));
    addPerson(db, QStringLiteral("Dana"), QStringLiteral("Jones"),
              {{QStringLiteral("Notes"), QStringLiteral("likes jazz")}});
    // A lower-case smith, so text comparison and Like must both ignore case to find Jan.
    addPerson(db, QStringLiteral("Jan"), QStringLiteral("smith"), labels);
    addPerson(db, QStringLiteral("Jon"), QStringLiteral("Black"));
    // Jen is given no last name, which makes hers the one Null LastName among the seven.
    addPerson(db, QStringLiteral("Jen"));
    // The occasion dates are kept by Ann's and Bob's counters, the only people the reminder query
    // sees.
    addOccasion(db, ann, QDate(1980, 12, 24), QStringLiteral("Birthday"), QStringLiteral("cake"));
    addOccasion(db, bob, QDate(2001, 12, 21), QStringLiteral("Anniversary"));
    addOccasion(db, bob, QDate(1975, 12, 30), QStringLiteral("Birthday"));

    // Four to-do rows. Taxes is the only completed one. Someday gets an invalid date, which
    // addToDo stores as a Null follow-up date.
    addToDo(db, QStringLiteral("Dentist"), QDate(2026, 12, 25));
    addToDo(db, QStringLiteral("Taxes"), QDate(2026, 4, 15), true);
    addToDo(db, QStringLiteral("Party"), QDate(2026, 12, 31));
    addToDo(db, QStringLiteral("Someday"), QDate());
}

void TestCriteria::findsMatchingRows_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("found");

    const QString names = QStringLiteral("TblNameAddress"), first = QStringLiteral("FirstName");
    const QString toDo = QStringLiteral("TblToDoList"), what = QStringLiteral("Description");
    // SkipEmptyParts makes list("") an empty list, the expected result when nothing matches.
    const auto list = [](const char *csv) {
        return QString::fromLatin1(csv).split(QLatin1Char(','), Qt::SkipEmptyParts);
    };

    QTest::newRow("number equal") << names << "[NameID] = 3" << first << list("Carl");
    QTest::newRow("number at least") << names << "[NameID] >= 5" << first << list("Jan,Jon,Jen");
    QTest::newRow("number at most") << names << "[NameID] <= 2" << first << list("Ann,Bob");
    QTest::newRow("number range") << names << "[NameID] <> 1 And [NameID] < 4" << first << list("Bob,Carl");
    QTest::newRow("text whole field") << names << "[LastName] = 'Jones'" << first << list("Dana");
    // = compares the whole field without regard to case: Ann's Smith and Jan's smith match, while
    // Carl's Smithers does not.
    QTest::newRow("text ignores case") << names << "[LastName] = 'SMITH'" << first << list("Ann,Jan");
    QTest::newRow("doubled apostrophe") << names << "[LastName] = 'O''Brien'" << first << list("Bob");
    QTest::newRow("apostrophe in any part") << names << "[LastName] Like '*''b*'" << first << list("Bob");
    // 'sm*' takes Smith, Smithers and smith in table order, i.e. Ann, Carl and Jan.
    QTest::newRow("start of field") << names << "[LastName] Like 'sm*'" << first << list("Ann,Carl,Jan");
    QTest::newRow("any part of field") << names << "[LastName] Like '*ITH*'" << first << list("Ann,Carl,Jan");
    QTest::newRow("one character") << names << "[FirstName] Like 'j?N'" << first << list("Jan,Jon,Jen");
    // With no wildcard, Like still compares the whole field, ignoring case, just as = does.
    QTest::newRow("like without wildcard") << names << "[LastName] Like 'smith'" << first << list("Ann,Jan");
    // Each # stands for one digit, so the pattern matches only Ann's 555-0101.
    QTest::newRow("digit wildcard") << names << "[HomePhone] Like '555-####'" << first << list("Ann");
    QTest::newRow("set of letters") << names << "[FirstName] Like '[BC]*'" << first << list("Bob,Carl");
    QTest::newRow("letters outside a range")
        << names << "[FirstName] Like '[!A-C]*'" << first << list("Dana,Jan,Jon,Jen");
    // No first name begins with the mark itself, so the expected list is empty.
    QTest::newRow("an empty negated set is the mark itself") << names << "[FirstName] Like '[!]*'" << first << list("");
    // Jen is left out as well. Her LastName is Null, so neither the Like test nor its negation
    // holds for her.
    QTest::newRow("not like") << names << "Not [LastName] Like 'Sm*'" << first << list("Bob,Dana,Jon");
    QTest::newRow("is null") << names << "[LastName] Is Null" << first << list("Jen");
    QTest::newRow("memo is not null") << names << "[Notes] Is Not Null" << first << list("Dana");
    QTest::newRow("memo like") << names << "[Notes] Like '*JAZZ*'" << first << list("Dana");
    // Read as Ann Or (Dana And Jones). Ann is found although her last name does not start with J.
    QTest::newRow("and binds before or") << names
                                         << "[FirstName] = 'Ann' Or [FirstName] = 'Dana' And [LastName] Like 'J*'"
                                         << first << list("Ann,Dana");
    QTest::newRow("parentheses") << names << "([FirstName] = 'Ann' Or [FirstName] = 'Dana') And [LastName] Like 'J*'"
                                 << first << list("Dana");
    QTest::newRow("not with parentheses")
        << names << "Not ([LastName] Like 'S*' Or [LastName] Is Null)" << first << list("Bob,Dana,Jon");
    // People added without the field compare equal to False in the next row, so the field reads
    // False rather than Null for them.
    QTest::newRow("yes/no true") << names << "[IncludeInLabelsReport] = True" << first << list("Ann,Jan");
    QTest::newRow("yes/no false") << names << "[IncludeInLabelsReport] = False" << first
                                  << list("Bob,Carl,Dana,Jon,Jen");
    QTest::newRow("phone number text") << names << "[HomePhone] = '555-0101'" << first << list("Ann");
    // Like on a number tests its text: only counter 2 starts with 2 among 1 to 7.
    QTest::newRow("like on a number") << names << "[NameID] Like '2*'" << first << list("Bob");
    QTest::newRow("nothing") << names << "[FirstName] = 'Zoe'" << first << list("");

    // Month/day/year, ISO and a quoted text name the same date and find the same row.
    QTest::newRow("date month/day/year") << toDo << "[FollowUpDate] = #12/25/2026#" << what << list("Dentist");
    QTest::newRow("date ISO") << toDo << "[FollowUpDate] = #2026-12-25#" << what << list("Dentist");
    QTest::newRow("date quoted") << toDo << "[FollowUpDate] = '2026-12-25'" << what << list("Dentist");
    // Someday's Null date matches neither > nor the range below.
    QTest::newRow("date after") << toDo << "[FollowUpDate] > #12/25/2026#" << what << list("Party");
    // >= keeps Taxes on 15 April, while < drops Party on 31 December.
    QTest::newRow("date range") << toDo << "[FollowUpDate] >= #4/15/2026# And [FollowUpDate] < #12/31/2026#" << what
                                << list("Dentist,Taxes");
    QTest::newRow("date like its shown form") << toDo << "[FollowUpDate] Like '12/*'" << what << list("Dentist,Party");
    QTest::newRow("date is null") << toDo << "[FollowUpDate] Is Null" << what << list("Someday");
    QTest::newRow("completed") << toDo << "[Completed] = True" << what << list("Taxes");
    QTest::newRow("not completed") << toDo << "[Completed] = False" << what << list("Dentist,Party,Someday");
    // A yes/no field stands alone as a condition: Not [Completed] equals [Completed] = False for
    // every row here.
    QTest::newRow("yes/no alone") << toDo << "Not [Completed]" << what << list("Dentist,Party,Someday");
}

void TestCriteria::findsMatchingRows()
{
    QFETCH(QString, source);
    QFETCH(QString, criteria);
    QFETCH(QString, field);
    QFETCH(QStringList, found);
    // Each case must give the same list in a dynaset and in a snapshot, searched forward and
    // backward.
    for (RecordsetType kind : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        auto rs = m_db->openRecordset(source, kind);
        QCOMPARE(findForward(*rs, criteria, field), found);
        QCOMPARE(findBackward(*rs, criteria, field), found);
    }
}

void TestCriteria::noMatchKeepsTheCurrentRow()
{
    for (RecordsetType kind : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        auto rs = m_db->openRecordset(QStringLiteral("TblNameAddress"), kind);
        rs->findFirst(QStringLiteral("[FirstName] = 'Carl'"));
        QVERIFY(!rs->noMatch());
        const Bookmark carl = rs->bookmark();

        rs->findFirst(QStringLiteral("[FirstName] = 'Zoe'"));
        QVERIFY(rs->noMatch());
        QCOMPARE(rs->bookmark(), carl);
        QCOMPARE(rs->value(QStringLiteral("FirstName")).toString(), QStringLiteral("Carl"));

        // Searching on from the only match, or back from it, keeps it.
        rs->findNext(QStringLiteral("[LastName] Like 'Smithers'"));
        QVERIFY(rs->noMatch());
        QCOMPARE(rs->bookmark(), carl);
        rs->findPrevious(QStringLiteral("[FirstName] = 'Carl'"));
        QVERIFY(rs->noMatch());
        QCOMPARE(rs->bookmark(), carl);

        // Down from Carl finds the next Smith, not the one above him; a later hit clears noMatch.
        rs->findNext(QStringLiteral("[LastName] = 'Smith'"));
        QVERIFY(!rs->noMatch());
        QCOMPARE(rs->value(QStringLiteral("FirstName")).toString(), QStringLiteral("Jan"));
        rs->findPrevious(QStringLiteral("[LastName] = 'Smith'"));
        QCOMPARE(rs->value(QStringLiteral("FirstName")).toString(), QStringLiteral("Ann"));

        // An empty table has nothing to find and nothing to raise.
        auto empty = m_db->openRecordset(QStringLiteral("TblFormOptions"), kind);
        empty->findFirst(QStringLiteral("[FormName] = 'FrmMainMenu'"));
        QVERIFY(empty->noMatch());
        // With no rows there is no current row, and eof stays set after the failed find.
        QVERIFY(empty->eof());
    }
}

void TestCriteria::malformedCriteria_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::newRow("open quote") << "[LastName] = 'abc";
    QTest::newRow("apostrophe in the text") << "[LastName] = 'O'Brien'";
    QTest::newRow("apostrophe in a pattern") << "[LastName] Like '*O'Brien*'";
    QTest::newRow("word for a number") << "[NameID] = abc";
    QTest::newRow("number with letters") << "[NameID] = 12x";
    QTest::newRow("two numbers") << "[NameID] = 1 2";
    QTest::newRow("no value") << "[NameID] =";
    QTest::newRow("unknown field") << "[Nope] = 1";
    QTest::newRow("open bracket") << "[LastName = 'x'";
    QTest::newRow("open parenthesis") << "([NameID] = 1";
    QTest::newRow("bad date") << "[FollowUpDate] = #2026-02-30#";
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    // Criteria that carry statements, SQL functions or subqueries must be rejected as malformed
    // rather than carried out.
    QTest::newRow("statement after a text") << "[LastName] = 'x'; DROP TABLE TblNameAddress; --'";
    QTest::newRow("statement alone") << "x'; DROP TABLE TblNameAddress; --";
    QTest::newRow("SQL function") << "[FirstName] = char(65) || 'nn'";
    QTest::newRow("subquery") << "[NameID] IN (SELECT NameID FROM TblSpecOccDetails)";
}

void TestCriteria::malformedCriteria()
{
    QFETCH(QString, criteria);
    for (RecordsetType kind : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        auto rs = m_db->openRecordset(QStringLiteral("TblNameAddress"), kind);
        // The current row is moved to the last one first, so a failed find that jumped to the
        // first row would change the bookmark.
        rs->moveLast();
        const Bookmark last = rs->bookmark();
        // Both findFirst and findNext must raise the same error number, and neither may move the
        // current row.
        QCOMPARE(errorOf([&] { rs->findFirst(criteria); }), Err::MalformedCriterion);
        QCOMPARE(errorOf([&] { rs->findNext(criteria); }), Err::MalformedCriterion);
        QCOMPARE(rs->bookmark(), last);
    }
}

void TestCriteria::criteriaNeverReachTheDataBase()
{
    // A dump of the table taken beforehand. The final compare proves none of the finds below
    // changed a row.
    const QStringList before = dump(*m_db, QStringLiteral("TblNameAddress"));
    auto rs = m_db->openRecordset(QStringLiteral("TblNameAddress"));
    // The find dialog puts the typed text between apostrophes as it is.
    const QString typed = QStringLiteral("x'; DROP TABLE TblNameAddress; --");
    QCOMPARE(errorOf([&] { rs->findFirst(QStringLiteral("[LastName] = '") + typed + QLatin1Char('\'')); }),
             Err::MalformedCriterion);
    QCOMPARE(errorOf([&] { rs->findFirst(QStringLiteral("[LastName] Like '*") + typed + QStringLiteral("*'")); }),
             Err::MalformedCriterion);
    // Quoted as a program quotes it, it is only a text that no one is called.
    rs->findFirst(QStringLiteral("[LastName] = 'x''; DROP TABLE TblNameAddress; --'"));
    QVERIFY(rs->noMatch());
    // The doubled apostrophes make this the text "' Or 1=1 --", which is only a last name that no
    // one has.
    rs->findFirst(QStringLiteral("[LastName] = ''' Or 1=1 --'"));
    QVERIFY(rs->noMatch());
    // Here the doubled apostrophe closes as an empty text, leaving Or 1=1 and a stray apostrophe
    // outside any quote, which is rejected.
    QCOMPARE(errorOf([&] { rs->findFirst(QStringLiteral("[LastName] = '' Or 1=1 --'")); }), Err::MalformedCriterion);

    QVERIFY(m_db->hasTable(QStringLiteral("TblNameAddress")));
    QCOMPARE(dump(*m_db, QStringLiteral("TblNameAddress")), before);
}

void TestCriteria::findInSnapshotOfSavedQuery()
{
    QueryDef query = m_db->queryDef(QStringLiteral("QrySpecOccReminder"));
    // With 5 reminder days from the pinned 20 December, Bob's anniversary (1 day away) comes
    // before Ann's birthday (4 days away), ordered by the next date.
    query.setParameter(QStringLiteral("ReminderDays"), 5);
    auto rs = query.openRecordset(RecordsetType::Snapshot);
    QCOMPARE(column(*rs, QStringLiteral("Name")),
             QStringList({QStringLiteral("Bob O'Brien"), QStringLiteral("Ann Smith")}));

    // Fields are named by the query's column titles, brackets included, as the snapshot shows
    // them.
    rs->findFirst(QStringLiteral("[Occasion] = 'Birthday'"));
    QVERIFY(!rs->noMatch());
    QCOMPARE(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("Ann Smith"));
    // The pattern needs the doubled apostrophe and matches "Bob O'Brien" without regard to case.
    rs->findFirst(QStringLiteral("[Name] Like '*o''b*'"));
    QCOMPARE(rs->value(QStringLiteral("Occasion")).toString(), QStringLiteral("Anniversary"));
    rs->findFirst(QStringLiteral("[Date to remember] = #12/24/1980#"));
    QCOMPARE(rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("cake"));
    // Bob's birthday on 30 December is beyond the horizon.
    rs->findFirst(QStringLiteral("[Date to remember] = #1975-12-30#"));
    QVERIFY(rs->noMatch());
    // The failed find leaves Ann's row current, the row the date search before it had reached.
    QCOMPARE(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("Ann Smith"));
    QCOMPARE(errorOf([&] { rs->findFirst(QStringLiteral("[Name] = 'Ann Smith")); }), Err::MalformedCriterion);
}

// Chains of any length are read and evaluated; nesting past the limit is a malformed criterion,
// never an overrun stack.
void TestCriteria::deepCriteria_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("found");

    const QString carl = QStringLiteral("[FirstName] = 'Carl'");
    // nested puts depth copies of open before Carl's test and depth copies of close after it;
    // depth 2 with "(" and ")" gives "((" + test + "))".
    const auto nested = [&](const QString &open, const QString &close, int depth) {
        return open.repeated(depth) + carl + close.repeated(depth);
    };
    // chain repeats term plus operator terms - 1 times, then appends last. For example, ("A", " Or
    // ", 3, "B") gives "A Or A Or B".
    const auto chain = [&](const QString &term, const QString &op, int terms, const QString &last) {
        return (term + op).repeated(terms - 1) + last;
    };
    const int limit = Criteria::maxNesting;
    const QStringList carlOnly {QStringLiteral("Carl")};

    QTest::newRow("parentheses to the limit") << nested("(", ")", limit) << 0 << carlOnly;
    QTest::newRow("parentheses past the limit")
        << nested("(", ")", limit + 1) << int(Err::MalformedCriterion) << QStringList();
    QTest::newRow("parentheses that once overran the stack")
        << nested("(", ")", 11600) << int(Err::MalformedCriterion) << QStringList();
    QTest::newRow("unclosed parentheses")
        << QString(100000, QLatin1Char('(')) << int(Err::MalformedCriterion) << QStringList();
    QTest::newRow("Not to the limit") << nested("Not ", "", limit) << 0 << carlOnly;
    QTest::newRow("Not past the limit") << nested("Not ", "", limit + 1) << int(Err::MalformedCriterion)
                                        << QStringList();
    // Each "Not (" adds two levels. limit / 2 + 1 pairs come to limit + 2 levels when the limit is
    // even and limit + 1 when it is odd, one past the limit either way.
    QTest::newRow("Not and parentheses count together")
        << nested("Not (", ")", limit / 2 + 1) << int(Err::MalformedCriterion) << QStringList();
    // 50000 terms joined by Or are not nesting, so they stay within the limit and only Carl's last
    // term matches.
    QTest::newRow("long Or chain") << chain("[NameID] = 0", " Or ", 50000, carl) << 0 << carlOnly;
    QTest::newRow("long Or chain of parenthesised terms")
        << chain("([LastName] = 'x')", " Or ", 50000, carl) << 0 << carlOnly;
    QTest::newRow("long And chain") << chain("[NameID] > 0", " And ", 50000, "[FirstName] Like 'J*'") << 0
                                    << QStringList {"Jan", "Jon", "Jen"};
    // Every counter lies between 0 and 100, so each of the seven people matches an early term of
    // the Or chain.
    QTest::newRow("long And chain inside an Or chain")
        << chain("[NameID] > 0 And [NameID] < 100", " Or ", 25000, "[NameID] Is Null") << 0
        << QStringList {"Ann", "Bob", "Carl", "Dana", "Jan", "Jon", "Jen"};
    // With last empty, the text ends in a bare " Or ", which must be reported as malformed.
    QTest::newRow("long chain ending in an operator")
        << chain("[NameID] = 0", " Or ", 50000, "") << int(Err::MalformedCriterion) << QStringList();
}

void TestCriteria::deepCriteria()
{
    QFETCH(QString, criteria);
    QFETCH(int, error);
    QFETCH(QStringList, found);
    for (RecordsetType kind : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        auto rs = m_db->openRecordset(QStringLiteral("TblNameAddress"), kind);
        // Rows that expect an error check only the number raised by findFirst. No rows are
        // collected for them.
        if (error) {
            QCOMPARE(errorOf([&] { rs->findFirst(criteria); }), error);
            continue;
        }
        QCOMPARE(findForward(*rs, criteria, QStringLiteral("FirstName")), found);
    }
}

// A pattern of alternating stars and single characters over a long note: walking the text
// with a step back to the last star answers at once, where backtracking over every way to
// share the text among the stars would take minutes.
void TestCriteria::likeTakesLinearTime()
{
    // A fresh directory, so these five people do not disturb the counters of the shared table.
    TestProgramDir dir;
    auto db = openDb(dir);
    const QString longText(5000, QLatin1Char('a'));
    const auto withNotes = [](const QString &notes) { return QVariantMap {{QStringLiteral("Notes"), notes}}; };
    addPerson(*db, QStringLiteral("Ann"), {}, withNotes(longText + QLatin1Char('7')));
    addPerson(*db, QStringLiteral("Bob"), {}, withNotes(longText));
    addPerson(*db, QStringLiteral("Carl"), {}, withNotes(QStringLiteral("a1")));
    addPerson(*db, QStringLiteral("Dana"), {}, withNotes(QStringLiteral("abcde1")));
    addPerson(*db, QStringLiteral("Eve"), {}, withNotes(longText + QStringLiteral("7a")));

    for (RecordsetType kind : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        auto rs = db->openRecordset(QStringLiteral("TblNameAddress"), kind);
        const QString first = QStringLiteral("FirstName");
        // At least five characters and then a final digit: Ann (5000 a's and 7) and Dana (exactly
        // six characters) match. Carl's two characters are too few, and Bob's and Eve's notes do
        // not end in a digit.
        QCOMPARE(findForward(*rs, QStringLiteral("[Notes] Like '*?*?*?*?*?#'"), first), QStringList({"Ann", "Dana"}));
        // Not Like gives exactly the other three, as every note here is set and none is Null.
        QCOMPARE(findForward(*rs, QStringLiteral("[Notes] Not Like '*?*?*?*?*?#'"), first),
                 QStringList({"Bob", "Carl", "Eve"}));
        // Five a's with a digit somewhere after them: Ann's and Eve's notes have the 7 after the
        // run of a's. Dana and Carl have only one a, and Bob has no digit.
        QCOMPARE(findForward(*rs, QStringLiteral("[Notes] Like '*a*a*a*a*a*#*'"), first), QStringList({"Ann", "Eve"}));
    }
}

// A dynaset tests the stored text of a field as it is, a snapshot the decoded text: both follow
// one rule, Unicode simple case folding character by character.
void TestCriteria::likeAgreesInDynasetAndSnapshot_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");

    QTest::newRow("plain ASCII") << "Smith"
                                 << "sm?TH" << true;
    // Simple case folding turns the long s into s, so it matches in text, in pattern, after a star
    // and inside a range.
    QTest::newRow("long s in the text") << "ſmith"
                                        << "smith" << true;
    QTest::newRow("long s in the pattern") << "SMITH"
                                           << "ſmith" << true;
    QTest::newRow("long s after a star") << "Goldſmith"
                                         << "*SMITH" << true;
    QTest::newRow("long s within a star") << "Goldſmith"
                                          << "*dsm*" << true;
    QTest::newRow("long s in a range") << "ſmith"
                                       << "[r-t]mith" << true;
    // The folded long s lies within r to t, so the negated set rejects it.
    QTest::newRow("long s outside a negated range") << "ſmith"
                                                    << "[!r-t]mith" << false;
    QTest::newRow("Kelvin sign in the text") << "\u212Aelvin"
                                             << "kelvin" << true;
    QTest::newRow("Kelvin sign in the pattern") << "Kelvin"
                                                << "*\u212A*" << true;
    QTest::newRow("Kelvin sign is one character") << "\u212Aelvin"
                                                  << "?elvin" << true;
    QTest::newRow("accented capitals") << "MÜLLER"
                                       << "müller" << true;
    QTest::newRow("accented letter in a set") << "Müller"
                                              << "M[ÜX]ller" << true;
    QTest::newRow("accent makes another letter") << "Müller"
                                                 << "Muller" << false;
    // Simple folding maps one character to one character, so ß never becomes ss.
    QTest::newRow("sharp s is not ss") << "Straße"
                                       << "STRASSE" << false;
    // Both the final and the medial small sigma fold to the same letter as the capital.
    QTest::newRow("final sigma") << "ΟΔΥΣΣΕΥΣ"
                                 << "οδυσσευς" << true;
    QTest::newRow("character beyond the basic plane is one character") << "a\U0001F600b"
                                                                       << "a?b" << true;
    // No normalization is applied: an e followed by a combining mark is two characters, while the
    // pattern's ë is one.
    QTest::newRow("combining mark is a character of its own") << "Zoe\u0308"
                                                              << "Zoë" << false;
    // # accepts only the ASCII digits 0 to 9, so this character does not match it.
    QTest::newRow("digit wildcard wants 0 to 9") << "\u0663"
                                                 << "#" << false;
}

void TestCriteria::likeAgreesInDynasetAndSnapshot()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    // One person whose last name each case sets in turn.
    if (!m_probeDb) {
        m_probeDir = std::make_unique<TestProgramDir>();
        m_probeDb = openDb(*m_probeDir);
        addPerson(*m_probeDb, QStringLiteral("Probe"));
    }
    Database &db = *m_probeDb;
    {
        auto probe = db.openRecordset(QStringLiteral("TblNameAddress"));
        // The freshly opened dynaset's current row is the probe, the only row in the table.
        probe->edit();
        probe->setValue(QStringLiteral("LastName"), text);
        probe->update();
    }
    const QString like = QStringLiteral("[LastName] Like ") + quotedText(pattern);
    const QString notLike = QStringLiteral("[LastName] Not Like ") + quotedText(pattern);
    // In each kind, Like and Not Like must give opposite answers for the same text and pattern.
    for (RecordsetType kind : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        auto rs = db.openRecordset(QStringLiteral("TblNameAddress"), kind);
        rs->findFirst(like);
        QCOMPARE(!rs->noMatch(), matches);
        rs->findFirst(notLike);
        QCOMPARE(rs->noMatch(), matches);
        // Inside a larger criterion the pattern is tested on the decoded text in both.
        rs->findFirst(like + QStringLiteral(" And [FirstName] = 'Probe'"));
        QCOMPARE(!rs->noMatch(), matches);
    }
}

// The test runs without a graphical application object. The moc include below supplies the
// Q_OBJECT code for this class, which is declared in this file.
QTEST_GUILESS_MAIN(TestCriteria)
#include "tst_criteria.moc"
