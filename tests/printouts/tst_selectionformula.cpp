// The selection formulas of the printouts: the two reminder formulas over the days around
// their limits and over the rows of the report queries of a real data base, precedence and
// case of keywords, texts and empty fields, and every kind of formula a user or a broken
// template can hand the engine, each with the message it earns.

#include "core/engine/Clock.h"
#include "core/engine/EngineError.h"
#include "printouts/engine/ReportErrors.h"
#include "printouts/engine/SelectionFormula.h"
#include "tests/engine/EngineTestSupport.h"

#include <QtTest>

#include <limits>
#include <optional>

using namespace mv;

namespace {

// The formulas exactly as the printouts window builds them from the look-ahead days.
QString occasionsFormula(int d1)
{
    // The days are pasted into both halves as text, so D1=5 yields "... <= 5) Or (... <=
    // -(365-5))" and the second half selects every count of -360 or less.
    const QString d = QString::number(d1);
    return QStringLiteral("({QrySpecOccReminderRpt.ReminderDays} >= 0 and {QrySpecOccReminderRpt.ReminderDays} <= ") + d
        + QStringLiteral(") ") + QStringLiteral(" Or ")
        + QStringLiteral("({QrySpecOccReminderRpt.ReminderDays} <= -(365-") + d + QStringLiteral("))");
}

// A single upper bound with no lower one, so every negative count (an overdue appointment) passes;
// D2=5 selects -1000 as readily as 5.
QString appointmentsFormula(int d2)
{
    return QStringLiteral("({QryToDoListReminderRpt.ReminderDays} <= ") + QString::number(d2) + QStringLiteral(")");
}

// A row of a report's source: values by "Source.Field". A field the row lacks is noted, so a
// test sees a formula asking for something it should not.
struct Row {
    // The default empty hash gives the row with no fields that emptyFormulaSelectsEveryRow hands
    // to an empty formula.
    explicit Row(QHash<QString, QVariant> rowValues = {}) : values(std::move(rowValues)) {}

    QHash<QString, QVariant> values;
    // Both counters are mutable so that the reader of a const Row can still record what the
    // formula asked for.
    mutable QStringList unknown;
    // Counts every call of the reader, known field or not; fieldsAreListedOnceInOrder relies on it
    // to show each field is read only once.
    mutable int reads = 0;

    // The returned function captures this, so the Row must outlive every call of it; each test
    // keeps its row alive on the stack while matches runs.
    SelectionFormula::RowValue reader() const
    {
        return [this](const SelectionFormula::FieldRef &ref) {
            ++reads;
            // Keys are rebuilt exactly as the rows are filled, "Source.Field", with the letter
            // case the formula used.
            const QString key = ref.source + QLatin1Char('.') + ref.field;
            // A missing key is recorded and then answered with an invalid QVariant, which the
            // formula treats like an empty field rather than failing.
            if (!values.contains(key))
                unknown << key;
            return values.value(key);
        };
    }
};

// Builds a row with the single field the reminder formulas read, named after the given query.
Row reminderRow(const QString &source, const QVariant &days)
{
    return Row({{source + QStringLiteral(".ReminderDays"), days}});
}

// One row holding a value of every kind the data engine hands the report engine.
Row mixedRow()
{
    // TwoToThe63 is a double one above the largest qint64; NullNumber is a null value that still
    // carries the qint64 type, unlike the untyped Empty; Blank is a text of length zero; the last
    // key shows that field names may hold spaces.
    return Row({
        {QStringLiteral("Q.A"), 1},
        {QStringLiteral("Q.B"), qint64(3)},
        {QStringLiteral("Q.Big"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("Q.Small"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("Q.TwoToThe63"), 9223372036854775808.0},
        {QStringLiteral("Q.Half"), 2.5},
        {QStringLiteral("Q.Yes"), true},
        {QStringLiteral("Q.Name"), QStringLiteral("Smith")},
        {QStringLiteral("Q.Other"), QStringLiteral("smith")},
        {QStringLiteral("Q.Later"), QStringLiteral("Taylor")},
        {QStringLiteral("Q.Long"), QStringLiteral("x").repeated(60)},
        {QStringLiteral("Q.Empty"), QVariant()},
        {QStringLiteral("Q.NullNumber"), QVariant(QMetaType::fromType<qint64>())},
        {QStringLiteral("Q.Blank"), QString(QLatin1String(""))},
        {QStringLiteral("Q.Date to remember"), 7},
    });
}

// Runs the action and hands back a copy of the EngineError it throws, or nullopt when it returns
// normally; exceptions of any other type pass through to the test framework.
std::optional<EngineError> errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EngineError &error) {
        return error;
    }
    return std::nullopt;
}

// Joins each reference back into "Source.Field" in the order given, so a list of fields can be
// compared with a plain string list.
QStringList names(const QList<SelectionFormula::FieldRef> &fields)
{
    QStringList out;
    for (const SelectionFormula::FieldRef &f : fields)
        out << f.source + QLatin1Char('.') + f.field;
    return out;
}

} // namespace

// Each test slot either drives a data table of formulas against a fixed row or builds its own
// rows, and checks the result or the exact error text.
class TestSelectionFormula : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt runs cleanup after every test function, so a date pinned by one test never leaks into the
    // next.
    void cleanup() { Clock::unpin(); }

    void reminderFormulas_data();
    void reminderFormulas();
    void selectsRowsOfTheReportQueries();
    void evaluates_data();
    void evaluates();
    void syntaxErrors_data();
    void syntaxErrors();
    void wrongKindOfValue_data();
    void wrongKindOfValue();
    void fieldsAreListedOnceInOrder();
    void emptyFormulaSelectsEveryRow();
    void deepAndLongFormulas();
};

// Each row pairs a formula with the query its field belongs to, the days value the row holds and
// whether the row must be selected.
void TestSelectionFormula::reminderFormulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QVariant>("days");
    QTest::addColumn<bool>("selected");

    const QString occasions = QStringLiteral("QrySpecOccReminderRpt");
    const QString appointments = QStringLiteral("QryToDoListReminderRpt");
    // Adds one named row when the case does not come from a table.
    auto add = [&](const char *name, const QString &formula, const QString &source, const QVariant &days,
                   bool selected) { QTest::newRow(name) << formula << source << days << selected; };

    // Occasions within the next D1 days, or passed so long ago that the day comes round again
    // within D1 (the days count to the occasion in the current year).
    const QList<std::pair<int, bool>> occasionsAtFive {{0, true},    {1, true},    {5, true},     {6, false},
                                                       {-1, false},  {-30, false}, {-359, false}, {-360, true},
                                                       {-364, true}, {-365, true}, {200, false},  {365, false}};
    // The row name carries the day count; for D1=5 the cut lies between -359 (out) and -360 (in)
    // and between 5 (in) and 6 (out).
    for (const auto &[days, selected] : occasionsAtFive)
        QTest::addRow("occasions, D1=5, %d days", days)
            << occasionsFormula(5) << occasions << QVariant(qint64(days)) << selected;
    // With D1=0 the first half keeps only 0 and the second half needs -(365-0) = -365 or less, so
    // -364 falls out.
    add("occasions, D1=0, today", occasionsFormula(0), occasions, qint64(0), true);
    add("occasions, D1=0, tomorrow", occasionsFormula(0), occasions, qint64(1), false);
    add("occasions, D1=0, -364", occasionsFormula(0), occasions, qint64(-364), false);
    add("occasions, D1=0, -365", occasionsFormula(0), occasions, qint64(-365), true);
    // With D1=30 the second bound is -(365-30) = -335, which is why -335 is selected and -334 is
    // not.
    add("occasions, D1=30, 30", occasionsFormula(30), occasions, qint64(30), true);
    add("occasions, D1=30, 31", occasionsFormula(30), occasions, qint64(31), false);
    add("occasions, D1=30, -335", occasionsFormula(30), occasions, qint64(-335), true);
    add("occasions, D1=30, -334", occasionsFormula(30), occasions, qint64(-334), false);
    // The same days as the data engine may hand them: a plain int, a real number, nothing.
    add("occasions, D1=5, int 5", occasionsFormula(5), occasions, 5, true);
    add("occasions, D1=5, real 5.0", occasionsFormula(5), occasions, 5.0, true);
    // 5.5 exceeds the upper bound 5 of the first half and is far above -360, so neither half
    // holds.
    add("occasions, D1=5, real 5.5", occasionsFormula(5), occasions, 5.5, false);
    add("occasions, D1=5, real -360.0", occasionsFormula(5), occasions, -360.0, true);
    // An empty value fails every comparison in both halves, so the row is left out.
    add("occasions, D1=5, empty", occasionsFormula(5), occasions, QVariant(), false);

    // Appointments up to D2 days ahead, overdue ones included.
    const QList<std::pair<int, bool>> appointmentsAtFive {{-1000, true}, {-1, true}, {0, true},   {4, true},
                                                          {5, true},     {6, false}, {365, false}};
    // Every count up to and including 5 is selected however far back it lies; 6 and beyond are
    // not.
    for (const auto &[days, selected] : appointmentsAtFive)
        QTest::addRow("appointments, D2=5, %d days", days)
            << appointmentsFormula(5) << appointments << QVariant(qint64(days)) << selected;
    add("appointments, D2=0, today", appointmentsFormula(0), appointments, qint64(0), true);
    add("appointments, D2=0, tomorrow", appointmentsFormula(0), appointments, qint64(1), false);
    // A missing follow-up date fails the only comparison.
    add("appointments, D2=5, no follow-up date", appointmentsFormula(5), appointments, QVariant(), false);
}

// Besides the outcome, an empty unknown list proves the formula asked only for ReminderDays of the
// query named in the row.
void TestSelectionFormula::reminderFormulas()
{
    QFETCH(QString, formula);
    QFETCH(QString, source);
    QFETCH(QVariant, days);
    QFETCH(bool, selected);

    // The row is held in a local so it outlives the reader that matches calls.
    const Row row = reminderRow(source, days);
    QCOMPARE(SelectionFormula::parse(formula).matches(row.reader()), selected);
    QCOMPARE(row.unknown, QStringList());
}

// The formulas over the rows the report queries give on 29 December: occasions up to
// 3 January (counted back as -360) are due, appointments up to 3 January and every overdue one.
void TestSelectionFormula::selectsRowsOfTheReportQueries()
{
    // The clock is pinned so the report queries count their days from 29 December 2026; cleanup
    // unpins it afterwards.
    TestProgramDir dir;
    Clock::pin(QDate(2026, 12, 29));
    auto db = enginetest::openDb(dir);
    const qlonglong ann = enginetest::addPerson(*db, QStringLiteral("Ann"), QStringLiteral("Lee"));
    // Birth years differ and lie in the past, so only month and day should decide; from 29
    // December, 3 January is 5 days on (-360 back) and 4 January is 6 days on (-359), just outside
    // D1=5.
    const QList<std::pair<QDate, const char *>> occasions {
        {QDate(1980, 12, 28), "yesterday"},    {QDate(1980, 12, 29), "today"},   {QDate(1980, 12, 31), "in two days"},
        {QDate(1990, 1, 1), "1 January"},      {QDate(1990, 1, 3), "3 January"}, {QDate(1990, 1, 4), "4 January"},
        {QDate(1975, 6, 15), "in the summer"},
    };
    // Each occasion goes to the same person, and its label is what the test later reads back from
    // the Notes column.
    for (const auto &[date, label] : occasions)
        enginetest::addOccasion(*db, ann, date, QStringLiteral("Birthday"), QString::fromUtf8(label));
    // A month overdue, so selected only because the appointment formula has no lower bound.
    enginetest::addToDo(*db, QStringLiteral("overdue"), QDate(2026, 12, 1));
    enginetest::addToDo(*db, QStringLiteral("today"), QDate(2026, 12, 29));
    enginetest::addToDo(*db, QStringLiteral("3 January"), QDate(2027, 1, 3));
    // Six days ahead, one past D2=5.
    enginetest::addToDo(*db, QStringLiteral("4 January"), QDate(2027, 1, 4));
    // With no date the row is expected to be left out, like the empty days case in the table
    // above.
    enginetest::addToDo(*db, QStringLiteral("no date"), QDate());

    // Parses once, then walks a snapshot of the whole query; the reader answers only for fields of
    // the queried source and gives an empty value otherwise, so a formula naming the other query
    // would find nothing.
    auto selected = [&](const QString &query, const QString &formula, const QString &label) {
        const SelectionFormula selection = SelectionFormula::parse(formula);
        auto rs = db->queryDef(query).openRecordset(RecordsetType::Snapshot);
        QStringList labels;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const bool match = selection.matches([&](const SelectionFormula::FieldRef &ref) {
                return ref.source == query ? rs->value(ref.field) : QVariant();
            });
            if (match)
                labels << rs->value(label).toString();
        }
        // Sorted so that the comparison does not depend on the order in which the recordset
        // returns rows.
        labels.sort();
        return labels;
    };
    // Yesterday, 4 January and the summer date are missing, and the expected list is given already
    // in sorted order.
    QCOMPARE(selected(QStringLiteral("QrySpecOccReminderRpt"), occasionsFormula(5), QStringLiteral("Notes")),
             QStringList({QStringLiteral("1 January"), QStringLiteral("3 January"), QStringLiteral("in two days"),
                          QStringLiteral("today")}));
    // "4 January" and "no date" are expected to fall out.
    QCOMPARE(selected(QStringLiteral("QryToDoListReminderRpt"), appointmentsFormula(5), QStringLiteral("Description")),
             QStringList({QStringLiteral("3 January"), QStringLiteral("overdue"), QStringLiteral("today")}));
}

// Each formula is read against mixedRow() and must give the stated answer.
void TestSelectionFormula::evaluates_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("selected");

    // Over mixedRow(): A = 1, B = 3, Name = "Smith", Other = "smith", Later = "Taylor", Half = 2.5.
    const QList<std::pair<const char *, bool>> cases {
        {"{Q.A} = 1", true},
        {"{Q.A} <> 1", false},
        {"{Q.A} < 2", true},
        {"{Q.A} > 1", false},
        {"{Q.A} <= 1", true},
        {"{Q.A} >= 2", false},
        {"1 = {Q.A}", true},
        // "not" takes the comparison, not the chain: (not A = 2) and B = 4.
        {"not {Q.A} = 1", false},
        {"not {Q.A} = 2", true},
        {"not not {Q.A} = 1", true},
        {"not {Q.A} = 2 and {Q.B} = 4", false},
        {"not ({Q.A} = 2 and {Q.B} = 4)", true},
        // "and" before "or": A = 1 or (A = 2 and B = 4).
        {"{Q.A} = 1 or {Q.A} = 2 and {Q.B} = 4", true},
        {"({Q.A} = 1 or {Q.A} = 2) and {Q.B} = 4", false},
        {"{Q.B} = 4 and {Q.A} = 2 or {Q.A} = 1", true},
        // Keywords in any case.
        {"NOT {Q.A} = 2 AnD {Q.B} = 3 oR {Q.A} = 5", true},
        {"{Q.A} = 5 Or {Q.B} = 3", true},
        {"{Q.A} = 1 AND {Q.B} = 4", false},
        // Arithmetic, left to right.
        {"1 - 2 - 3 = -4", true},
        {"{Q.B} - {Q.A} = 2", true},
        {"-{Q.B} + {Q.A} = -2", true},
        {"- -1 = 1", true},
        {"--1 = 1", true},
        {"-(2 - 5) = 3", true},
        {"+{Q.A} = 1", true},
        {"-(365-5) = -360", true},
        {"((({Q.A}))) = 1", true},
        {"({Q.A} = 1) and ({Q.B} = 3)", true},
        {"  {Q.A}\n=\t1  ", true},
        {"{Q.A}=1and{Q.B}=3", true},
        // Texts with texts, letter case ignored.
        {"{Q.Name} = {Q.Other}", true},
        {"{Q.Name} <> {Q.Other}", false},
        {"{Q.Name} < {Q.Later}", true},
        // Real numbers, and integers too large for a double compared exactly.
        {"{Q.Half} > 2", true},
        {"{Q.Half} < 3", true},
        {"{Q.Half} = 2", false},
        {"{Q.Half} + {Q.Big} > 0", true},
        {"{Q.Big} > 9223372036854775806", true},
        {"{Q.Small} < -9223372036854775807", true},
        {"{Q.Big} < {Q.TwoToThe63}", true},
        {"{Q.Yes} = -1", true},
        // A comparison with an empty field is false, whatever the operator; its negation is true.
        {"{Q.Empty} = 1", false},
        {"{Q.Empty} <> 1", false},
        {"{Q.Empty} < 1", false},
        {"not {Q.Empty} = 1", true},
        {"{Q.Empty} + 1 > 0", false},
        {"{Q.Empty} = {Q.Name}", false},
        {"{Q.Empty} = {Q.Empty}", false},
        {"{Q.NullNumber} >= 0", false},
        {"{Q.Blank} = 0", false},
        {"{Q.Empty} = 1 or {Q.A} = 1", true},
        // A field whose name has spaces.
        {"{Q.Date to remember} = 7", true},
    };
    // The formula text doubles as the row name, so a failure names the formula that broke.
    for (const auto &[formula, selected] : cases)
        QTest::newRow(formula) << QString::fromUtf8(formula) << selected;
}

// Every case runs against a fresh mixedRow; an empty unknown list shows that each field named in
// the table exists in the row.
void TestSelectionFormula::evaluates()
{
    QFETCH(QString, formula);
    QFETCH(bool, selected);

    const Row row = mixedRow();
    // The row is held in a local so it outlives the reader that matches calls.
    QCOMPARE(SelectionFormula::parse(formula).matches(row.reader()), selected);
    QCOMPARE(row.unknown, QStringList());
}

// Positions count from 1; in "({Q.A} = 1 + )" the closing parenthesis is the 14th character, which
// is where the message points.
void TestSelectionFormula::syntaxErrors_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("message");

    const QList<std::pair<const char *, const char *>> cases {
        {"({Q.A} = 1 + )", "at character 14: expected a number or a field, found \")\""},
        {"()", "at character 2: expected a number or a field, found \")\""},
        {"{Q.A} > 1 and ({Q.B} < 2 or)", "at character 28: expected a number or a field, found \")\""},
        {"({Q.A} = 1",
         "at character 11: expected \")\" to close the \"(\" at character 1, found the end of the formula"},
        {"(({Q.A} = 1) or {Q.B} = 2",
         "at character 26: expected \")\" to close the \"(\" at character 1, found the end of the formula"},
        {"{Q.A} = 1)", "at character 10: expected \"and\", \"or\" or the end of the formula, found \")\""},
        {"{Q.A} = 1 and", "at character 14: expected a number or a field, found the end of the formula"},
        {"or {Q.A} = 1", "at character 1: expected a number or a field, found \"or\""},
        {"{Q.A} <", "at character 8: expected a number or a field, found the end of the formula"},
        {"{Q.A} = -", "at character 10: expected a number or a field, found the end of the formula"},
        {"{Q.A} == 1", "at character 8: expected a number or a field, found \"=\""},
        {"{Q.A} = 1 = 2", "at character 11: expected \"and\", \"or\" or the end of the formula, found \"=\""},
        {"{Q.A} = 1 xor {Q.B} = 2",
         "at character 11: expected \"and\", \"or\" or the end of the formula, found \"xor\""},
        {"{Q.A} = 1 ünd 2", "at character 11: expected \"and\", \"or\" or the end of the formula, found \"ünd\""},
        // A value where a condition belongs.
        {"{Q.A}", "at character 6: expected a comparison (= <> < > <= >=), found the end of the formula"},
        {"{Q.A} # 1", "at character 7: expected a comparison (= <> < > <= >=), found \"#\""},
        {"1 and 2", "at character 3: expected a comparison (= <> < > <= >=), found \"and\""},
        {"not 5", "at character 6: expected a comparison (= <> < > <= >=), found the end of the formula"},
        // A condition where a value belongs.
        {"({Q.A} > 1) + 2", "at character 1: expected a number or a field, found the condition \"({Q.A} > 1)\""},
        {"-({Q.A} > 1) = 2", "at character 2: expected a number or a field, found the condition \"({Q.A} > 1)\""},
        // What the language does not have.
        {"{Q.Name} = \"Smith\"",
         "at character 12: expected a number or a field, found \"Smith\" (a text in quotes cannot be used in a "
         "selection formula)"},
        {"{Q.Name} = 'Smith'",
         "at character 12: expected a number or a field, found 'Smith' (a text in quotes cannot be used in a "
         "selection formula)"},
        {"{Q.A} = 1.5", "at character 9: expected a number or a field, found \"1.5\" (only whole numbers can be used)"},
        {"{Q.A} = 99999999999999999999",
         "at character 9: the number \"99999999999999999999\" is too large; the largest is 9223372036854775807"},
        {"{Q.A} = 9223372036854775808",
         "at character 9: the number \"9223372036854775808\" is too large; the largest is 9223372036854775807"},
        // Fields.
        {"{Q.A = 1", "at character 9: expected \"}\" to close the field \"{Q.A = 1\", found the end of the formula"},
        {"{Q.A = {Q.B} = 1", "at character 8: expected \"}\" to close the field \"{Q.A = \", found \"{\""},
        {"{Q.A\n} = 1", "at character 5: expected \"}\" to close the field \"{Q.A\", found a line break"},
        {"{A} = 1", "at character 1: expected a field written as {Source.Field}, found \"{A}\""},
        {"{.A} = 1", "at character 1: expected a field written as {Source.Field}, found \"{.A}\""},
        {"{Q.} = 1", "at character 1: expected a field written as {Source.Field}, found \"{Q.}\""},
        {"{} = 1", "at character 1: expected a field written as {Source.Field}, found \"{}\""},
        // Positions count characters, not UTF-16 units; long pieces are shortened.
        {"{Q.A} = 1 or \U0001F600", "at character 14: expected a number or a field, found \"\U0001F600\""},
        {"\U0001F600\U0001F600 = 1", "at character 1: expected a number or a field, found \"\U0001F600\""},
        {"{Q.\U0001F600} = 1 or )", "at character 14: expected a number or a field, found \")\""},
        {"{Q.A} = 5x", "at character 10: expected \"and\", \"or\" or the end of the formula, found \"x\""},
    };
    // Every expected message begins with this prefix, so the table holds only the part after it.
    const QString prefix = QStringLiteral("Error in selection formula ");
    for (const auto &[formula, message] : cases)
        QTest::newRow(formula) << QString::fromUtf8(formula) << prefix + QString::fromUtf8(message);
    // Sixty x's between quotes are cut to 36, followed by "..." with no closing quote.
    QTest::newRow("long text in quotes") << QStringLiteral("{Q.A} = '%1'").arg(QStringLiteral("x").repeated(60))
                                         << prefix
            + QStringLiteral("at character 9: expected a number or a field, found '%1... (a text in quotes cannot be "
                             "used in a selection formula)")
                  .arg(QStringLiteral("x").repeated(36));
}

// These errors come from parse itself, before any row is read, and carry the number
// FormulaInvalid.
void TestSelectionFormula::syntaxErrors()
{
    QFETCH(QString, formula);
    QFETCH(QString, message);

    const std::optional<EngineError> error = errorOf([&] { SelectionFormula::parse(formula); });
    QVERIFY(error);
    QCOMPARE(error->number(), ReportErr::FormulaInvalid);
    QCOMPARE(error->description(), message);
}

// These formulas parse; the wrong kind only shows once a field's value is seen, so the error comes
// from matches.
void TestSelectionFormula::wrongKindOfValue_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("message");

    const QString smith = QStringLiteral("A number is required here: {Q.Name} is \"Smith\"");
    QTest::newRow("text compared with a number") << QStringLiteral("{Q.Name} > 1") << smith;
    QTest::newRow("number compared with a text") << QStringLiteral("1 = {Q.Name}") << smith;
    QTest::newRow("text compared with a number field") << QStringLiteral("{Q.Name} = {Q.A}") << smith;
    QTest::newRow("text in a sum") << QStringLiteral("{Q.Name} + 1 = 2") << smith;
    // The empty field does not spare the text from its type check: the error is raised even though
    // the sum would have been empty anyway.
    QTest::newRow("text in a sum beside an empty field") << QStringLiteral("{Q.Empty} + {Q.Name} = 2") << smith;
    QTest::newRow("text with a sign") << QStringLiteral("-{Q.Name} = 1") << smith;
    QTest::newRow("text in the real formula")
        << QStringLiteral("({Q.Name} >= 0 and {Q.Name} <= 5)  Or ({Q.Name} <= -(365-5))") << smith;
    // Here the text is cut to 37 x's plus "...", one more than the cut used for a quoted text in a
    // syntax error.
    QTest::newRow("long text shortened")
        << QStringLiteral("{Q.Long} = 1")
        << QStringLiteral("A number is required here: {Q.Long} is \"%1...\"").arg(QStringLiteral("x").repeated(37));

    // Sums past the 64-bit range are refused rather than wrapped round.
    const QString range = QStringLiteral(" goes beyond the range from -9223372036854775808 to 9223372036854775807");
    // The sum is refused when it would pass the largest qint64, and the message quotes the
    // offending part of the formula.
    QTest::newRow("largest plus one") << QStringLiteral("{Q.Big} + 1 > 0")
                                      << QStringLiteral("A number is too large here: \"{Q.Big} + 1\"") + range;
    QTest::newRow("smallest minus one") << QStringLiteral("{Q.Small} - 1 < 0")
                                        << QStringLiteral("A number is too large here: \"{Q.Small} - 1\"") + range;
    // The smallest qint64 has no positive counterpart, since its size is one more than the
    // largest, so negating it must fail.
    QTest::newRow("smallest negated") << QStringLiteral("-{Q.Small} > 0")
                                      << QStringLiteral("A number is too large here: \"-{Q.Small}\"") + range;
    // Two literals that each fit still overflow when added, and this too is found only while
    // matching.
    QTest::newRow("literals") << QStringLiteral("9223372036854775807 + 1 > 0")
                              << QStringLiteral("A number is too large here: \"9223372036854775807 + 1\"") + range;
    // Inside the parentheses 0 - 9223372036854775807 - 1 reaches the smallest value exactly
    // without overflow; only the negation that follows overflows.
    QTest::newRow("negation of a parenthesis")
        << QStringLiteral("-(0 - 9223372036854775807 - 1) > 0")
        << QStringLiteral("A number is too large here: \"-(0 - 9223372036854775807 - 1)\"") + range;
}

// Parsing must succeed here; only matches throws, with the number FormulaType rather than
// FormulaInvalid.
void TestSelectionFormula::wrongKindOfValue()
{
    QFETCH(QString, formula);
    QFETCH(QString, message);

    // The row is held in a local so it outlives the reader captured by the action.
    const SelectionFormula parsed = SelectionFormula::parse(formula);
    const Row row = mixedRow();
    const std::optional<EngineError> error = errorOf([&] { parsed.matches(row.reader()); });
    QVERIFY(error);
    QCOMPARE(error->number(), ReportErr::FormulaType);
    QCOMPARE(error->description(), message);
}

// {q.b} is not listed again after {Q.B}, so fields are told apart without regard to case, and the
// spelling first met is the one kept.
void TestSelectionFormula::fieldsAreListedOnceInOrder()
{
    const SelectionFormula formula = SelectionFormula::parse(
        QStringLiteral("{Q.B} = 1 and {Q.A} > {q.b} or {QrySpecOccReminderRpt.Date to remember} <= -{Q.A}"));
    QCOMPARE(names(formula.fields()),
             QStringList({QStringLiteral("Q.B"), QStringLiteral("Q.A"),
                          QStringLiteral("QrySpecOccReminderRpt.Date to remember")}));
    // The occasion formula names its field three times but lists it once.
    QCOMPARE(names(SelectionFormula::parse(occasionsFormula(5)).fields()),
             QStringList {QStringLiteral("QrySpecOccReminderRpt.ReminderDays")});
    QCOMPARE(names(SelectionFormula::parse(appointmentsFormula(5)).fields()),
             QStringList {QStringLiteral("QryToDoListReminderRpt.ReminderDays")});
    // A formula of constants needs no field at all.
    QCOMPARE(SelectionFormula::parse(QStringLiteral("1 = 1")).fields().size(), 0);

    // The row is asked for a field once, however often the formula names it.
    const Row row = reminderRow(QStringLiteral("QrySpecOccReminderRpt"), qint64(-360));
    QVERIFY(SelectionFormula::parse(occasionsFormula(5)).matches(row.reader()));
    // One read although the formula names the field three times, so the value is fetched once per
    // row and reused.
    QCOMPARE(row.reads, 1);
}

// A null text and one of only whitespace both count as no formula at all.
void TestSelectionFormula::emptyFormulaSelectsEveryRow()
{
    for (const QString &text : {QString(), QStringLiteral("  \n\t ")}) {
        const SelectionFormula formula = SelectionFormula::parse(text);
        QVERIFY(formula.isEmpty());
        // The original text comes back unchanged, whitespace included.
        QCOMPARE(formula.text(), text);
        QVERIFY(formula.fields().isEmpty());
        const Row row;
        // An empty formula selects the row without asking it for any value.
        QVERIFY(formula.matches(row.reader()));
        QCOMPARE(row.reads, 0);
    }
    const SelectionFormula formula = SelectionFormula::parse(appointmentsFormula(5));
    QVERIFY(!formula.isEmpty());
    QCOMPARE(formula.text(), appointmentsFormula(5));
    // A default-constructed formula is empty as well.
    QVERIFY(SelectionFormula().isEmpty());
}

// The depth limit applies to parentheses only; long flat chains and runs of prefix operators must
// be read without nesting.
void TestSelectionFormula::deepAndLongFormulas()
{
    const Row row = mixedRow();
    // The expected error text below names 200, so these checks hold only while maxNesting is 200.
    const int limit = SelectionFormula::maxNesting;
    // Builds depth copies of open, then inner, then as many closing parentheses, then after; for
    // depth 2 with "-(" it gives "-(-({Q.A})) = 1".
    auto nested = [](int depth, const QString &open, const QString &inner, const QString &after) {
        return open.repeated(depth) + inner + QStringLiteral(")").repeated(depth) + after;
    };

    // As deep as allowed: read and evaluated.
    QVERIFY(SelectionFormula::parse(nested(limit, QStringLiteral("("), QStringLiteral("{Q.A} = 1"), {}))
                .matches(row.reader()));
    // An even number of negations (200) leaves {Q.A} at 1, so the comparison holds.
    QVERIFY(
        SelectionFormula::parse(nested(limit, QStringLiteral("-("), QStringLiteral("{Q.A}"), QStringLiteral(" = 1")))
            .matches(row.reader()));
    // 200 nested "not" cancel out in pairs, so the condition stays true.
    QVERIFY(SelectionFormula::parse(nested(limit, QStringLiteral("(not "), QStringLiteral("{Q.A} = 1"), {}))
                .matches(row.reader()));

    // One deeper, and far deeper: refused at the parenthesis past the limit.
    for (const int depth : {limit + 1, 100000}) {
        // Both depths are refused at the same place, the first parenthesis past the limit, so a
        // formula 100000 deep is never descended in full.
        const std::optional<EngineError> error = errorOf(
            [&] { SelectionFormula::parse(nested(depth, QStringLiteral("("), QStringLiteral("{Q.A} = 1"), {})); });
        QVERIFY(error);
        QCOMPARE(error->number(), ReportErr::FormulaInvalid);
        // Character 201 is the 201st "(", which opens the 201st level.
        QCOMPARE(error->description(),
                 QStringLiteral("Error in selection formula at character 201: the parentheses are nested more than "
                                "200 deep"));
    }

    // Long chains, runs of "not" and of signs nest nothing.
    const QString chain = QStringLiteral("{Q.A} = 2 or ").repeated(50000) + QStringLiteral("{Q.A} = 1");
    // 50000 false comparisons joined by "or" come before the single true one, so the whole chain
    // must be evaluated without running out of stack.
    QVERIFY(SelectionFormula::parse(chain).matches(row.reader()));
    // 50000 ones plus {Q.A} = 1 add up to 50001.
    const QString sum = QStringLiteral("1 + ").repeated(50000) + QStringLiteral("{Q.A} = 50001");
    QVERIFY(SelectionFormula::parse(sum).matches(row.reader()));
    // 100001 is odd, so the run of "not" turns the true comparison false.
    QVERIFY(!SelectionFormula::parse(QStringLiteral("not ").repeated(100001) + QStringLiteral("{Q.A} = 1"))
                 .matches(row.reader()));
    // 100000 minus signs are an even count and leave 1 unchanged.
    QVERIFY(
        SelectionFormula::parse(QStringLiteral("-").repeated(100000) + QStringLiteral("1 = 1")).matches(row.reader()));
    // Checked once after all the formulas above have used the same row.
    QCOMPARE(row.unknown, QStringList());
}

// Generates a main that runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(TestSelectionFormula)
#include "tst_selectionformula.moc"
