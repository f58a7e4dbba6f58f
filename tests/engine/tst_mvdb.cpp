// The maintainers' tool mvdb, run as a program on a temporary program directory: the table
// listing, saved queries and statements with their output, errors, and sharing the file; and
// malformed statements, which end in the engine's error and change nothing.

#include "tests/engine/EngineTestSupport.h"
#include "tests/support/MvdbRun.h"
#include "tests/support/SqliteFiles.h"

#include <QRegularExpression>
#include <QtTest>

using namespace mv;
using namespace enginetest;

namespace {

using Output = MvdbOutput;

// Runs the tool on the program directory with these arguments and returns its exit code, printed
// lines and error text, so each test reads as a single call to mvdb.
Output mvdb(const QString &dir, const QStringList &arguments) { return runMvdb(dir, arguments); }

// Ann with a 29 February birthday whose notes hold a tab and a line break, and two to-do entries.
void addSampleRows(Database &db)
{
    // Ann gets a phone and an e-mail address, which the occasion reports print beside her name;
    // the returned id ties her occasion row to her.
    const qlonglong ann = addPerson(db, QStringLiteral("Ann"), QStringLiteral("O'Brien"),
                                    {{QStringLiteral("HomePhone"), QStringLiteral("555-0101")},
                                     {QStringLiteral("EmailAddress"), QStringLiteral("ann@example.org")}});
    // The leap-day date must come out as 1980-02-29, and the tab and line break in the notes as
    // blanks ("cake and candles"), so that one record stays one output line.
    addOccasion(db, ann, QDate(1980, 2, 29), QStringLiteral("Birthday"), QStringLiteral("cake\tand\ncandles"));
    // Bob has no occasion, so he shows in the plain statement but in neither occasion report. His
    // last name, Adams, sorts before O'Brien.
    addPerson(db, QStringLiteral("Bob"), QStringLiteral("Adams"));
    // Dentist is marked completed and has an appointment time and a contact person. Taxes, below,
    // is left open with neither, so it prints empty columns and False.
    addToDo(db, QStringLiteral("Dentist"), QDate(2026, 12, 25), true,
            {{QStringLiteral("AppointmentTime"), QStringLiteral("10:00")},
             {QStringLiteral("ContactPerson"), QStringLiteral("Dr. Who")}});
    addToDo(db, QStringLiteral("Taxes"), QDate(2027, 4, 15), false);
}

// What mvdb would print for a record set opened in this process on `source`: the way to reach
// a record source that mvdb never opens on a statement of its own.
Output openRecordsetHere(Database &db, const QString &source)
{
    // Only the exit code and the error text are filled in. Lines stays empty because a snapshot
    // that opens prints nothing here.
    Output out;
    try {
        // The record set that is returned is dropped at once; all that matters is whether opening
        // it throws.
        db.openRecordset(source, RecordsetType::Snapshot);
        out.exitCode = 0;
    } catch (const EngineError &error) {
        out.exitCode = 1;
        // This is the same "Error N: description" line, newline included, that mvdb writes, so
        // data rows written against mvdb's messages compare without change.
        out.errors = QStringLiteral("Error %1: %2\n").arg(error.number()).arg(error.description());
    }
    return out;
}

} // namespace

// Each private slot is one test. A slot that has a _data twin runs once for each row its twin
// adds.
class TestMvdb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tablesListsEveryField();
    void queryPrintsHeaderAndRows_data();
    void queryPrintsHeaderAndRows();
    void sqlReadsAndWrites();
    void queryParameterMustBeANumber_data();
    void queryParameterMustBeANumber();
    void failureGivesTheErrorNumber_data();
    void failureGivesTheErrorNumber();
    void sharedLocksRefuseNothing();
    void onlyMemvorasFileIsListed_data();
    void onlyMemvorasFileIsListed();
    void malformedStatementChangesNothing_data();
    void malformedStatementChangesNothing();
    void readingLeavesTheFileAsItIs_data();
    void readingLeavesTheFileAsItIs();
    void longStatementTranslates();
};

void TestMvdb::tablesListsEveryField()
{
    // The database is left as delivered, so the listing covers the shipped schema only.
    TestProgramDir dir;
    const Output out = mvdb(dir.path(), {QStringLiteral("tables")});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.lines.value(0), QStringLiteral("Table\tField\tType\tSize"));

    // Every field of every table, as a record set on the table reports it.
    QStringList expected;
    // The database is opened after mvdb has exited, so the expected listing comes from the engine
    // in this process and not from the tool.
    auto db = openDb(dir);
    const QStringList tables = db->tableNames();
    // This pins the table names and their order. The expected listing below is built in this
    // order, so a new or renamed table fails here first.
    QCOMPARE(tables,
             QStringList({QStringLiteral("TblFormOptions"), QStringLiteral("TblLkpOccPreRel"),
                          QStringLiteral("TblNameAddress"), QStringLiteral("TblPersonalInfo"),
                          QStringLiteral("TblSSgridOptions"), QStringLiteral("TblSpecOccDetails"),
                          QStringLiteral("TblToDoList"), QStringLiteral("TblWebSites")}));
    for (const QString &table : tables) {
        auto rs = db->openRecordset(table, RecordsetType::Snapshot);
        // Each expected line holds the table, the field name, the type number and the size,
        // separated by tabs, in the header's layout.
        for (int i = 0; i < rs->fieldCount(); ++i)
            expected << QStringLiteral("%1\t%2\t%3\t%4")
                            .arg(table, rs->field(i).name)
                            .arg(int(rs->field(i).type))
                            .arg(rs->field(i).size);
    }
    // mid(1) skips the header. Every other line must match, in order and with none extra.
    QCOMPARE(out.lines.mid(1), expected);
    // These spot checks fix a few type numbers and sizes outright. For example, NameID must list
    // as type 4 with size 4 and FirstName as type 10 with size 35. A change that moved mvdb and
    // the record set together would still fail here.
    for (const char *line : {"TblNameAddress\tNotes\t12\t0", "TblNameAddress\tNameID\t4\t4",
                             "TblNameAddress\tIncludeInLabelsReport\t1\t1", "TblToDoList\tFollowUpDate\t8\t8",
                             "TblPersonalInfo\tReminderDays1\t3\t2", "TblNameAddress\tFirstName\t10\t35"})
        QVERIFY2(out.lines.contains(QString::fromLatin1(line)), line);
}

void TestMvdb::queryPrintsHeaderAndRows_data()
{
    // The arguments passed to mvdb.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines"); // the header, then a pattern per row

    // Days from today depend on the date the tool runs on: any whole number.
    const QString days = QStringLiteral("-?\\d+");
    // literal escapes the fixed text so that apostrophes, dots and tabs match only themselves. The
    // days pattern is then appended unescaped as a regular expression.
    const auto literal = [](const char *text) { return QRegularExpression::escape(QString::fromLatin1(text)); };
    // The saved report query takes no parameter and gives one row for Ann, which ends in her days
    // count.
    QTest::newRow("occasions for printing")
        << QStringList {QStringLiteral("query"), QStringLiteral("QrySpecOccReminderRpt")}
        << QStringList {
               QStringLiteral("Name\tDate to remember\tOccasion\tHomePhone\tEmailAddress\tNotes\tReminderDays"),
               literal("Ann O'Brien\t1980-02-29\tBirthday\t555-0101\tann@example.org\tcake and candles\t") + days};
    // With ReminderDays=366, Ann's leap-day birthday falls within the window. This query has no
    // days column.
    QTest::newRow("occasions due within a year, with the parameter")
        << QStringList {QStringLiteral("query"), QStringLiteral("QrySpecOccReminder"),
                        QStringLiteral("ReminderDays=366")}
        << QStringList {QStringLiteral("Name\tDate to remember\tOccasion\tHomePhone\tEmailAddress\tNotes"),
                        literal("Ann O'Brien\t1980-02-29\tBirthday\t555-0101\tann@example.org\tcake and candles")};
    // Completed prints as True or False, and empty fields print as nothing between tabs. Dentist
    // comes before Taxes.
    QTest::newRow("to-do entries for printing")
        << QStringList {QStringLiteral("query"), QStringLiteral("QryToDoListReminderRpt")}
        << QStringList {QStringLiteral("Description\tFollowUpDate\tAppointmentTime\tCompleted\tContactPhoneNo\t"
                                       "ContactPerson\tAdditionalNotes\tReminderDays"),
                        literal("Dentist\t2026-12-25\t10:00\tTrue\t\tDr. Who\t\t") + days,
                        literal("Taxes\t2027-04-15\t\tFalse\t\t\t\t") + days};
    // ORDER BY LastName puts Adams first. IncludeInLabelsReport is never set by addPerson and
    // reads False for both people.
    QTest::newRow("statement")
        << QStringList {QStringLiteral("sql"),
                        QStringLiteral(
                            "SELECT FirstName, LastName, IncludeInLabelsReport FROM TblNameAddress ORDER BY LastName")}
        << QStringList {QStringLiteral("FirstName\tLastName\tIncludeInLabelsReport"), literal("Bob\tAdams\tFalse"),
                        literal("Ann\tO'Brien\tFalse")};
}

void TestMvdb::queryPrintsHeaderAndRows()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    TestProgramDir dir;
    // The handle from openDb lives only for this statement, so the rows are written before mvdb
    // runs.
    addSampleRows(*openDb(dir));
    const Output out = mvdb(dir.path(), arguments);
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.errors, QString());
    // The line counts are compared first, so a missing or extra row fails before any pattern is
    // tried, and out.lines[i] below stays in range.
    QCOMPARE(out.lines.size(), lines.size());
    QCOMPARE(out.lines.first(), lines.first());
    for (int i = 1; i < lines.size(); ++i) {
        // anchoredPattern makes the pattern cover the whole line, so an extra column or a leading
        // character fails. The line that failed is printed as the message.
        const QRegularExpression row(QRegularExpression::anchoredPattern(lines[i]));
        QVERIFY2(row.match(out.lines[i]).hasMatch(), qPrintable(out.lines[i]));
    }
}

void TestMvdb::sqlReadsAndWrites()
{
    TestProgramDir dir;
    addSampleRows(*openDb(dir));
    // Dentist is already completed, so only Taxes counts as affected.
    Output out = mvdb(
        dir.path(),
        {QStringLiteral("sql"), QStringLiteral("UPDATE TblToDoList SET Completed = True WHERE Description = 'Taxes'")});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.lines, QStringList(QStringLiteral("1 rows affected")));
    out =
        mvdb(dir.path(), {QStringLiteral("sql"), QStringLiteral("DELETE * FROM TblToDoList WHERE [Completed] = True")});
    QCOMPARE(out.lines, QStringList(QStringLiteral("2 rows affected")));
    auto db = openDb(dir);
    // Reopening the database after mvdb has exited confirms that both writes reached the file and
    // that the people were left alone.
    QCOMPARE(db->openRecordset(QStringLiteral("TblToDoList"))->recordCount(), 0);
    QCOMPARE(db->openRecordset(QStringLiteral("TblNameAddress"))->recordCount(), 2);
}

// ReminderDays=abc once returned every occasion: a number parameter takes a whole number
// within its range or ends in error 3421.
void TestMvdb::queryParameterMustBeANumber_data()
{
    // The assignment is given to mvdb as the third argument.
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<int>("rows"); // -1: refused

    // One row, because Ann's birthday lies within 366 days.
    QTest::newRow("a year of days") << "ReminderDays=366" << 1;
    // Blanks around the number are accepted.
    QTest::newRow("with blanks around") << "ReminderDays= 366 " << 1;
    // A negative window takes in nothing ahead, so only the header prints.
    QTest::newRow("none ahead") << "ReminderDays=-1" << 0;
    QTest::newRow("words") << "ReminderDays=abc" << -1;
    QTest::newRow("fraction") << "ReminderDays=1.5" << -1;
    QTest::newRow("empty") << "ReminderDays=" << -1;
    // These two values lie one step outside a 16-bit signed range and must be refused even though
    // they are whole numbers.
    QTest::newRow("below Short") << "ReminderDays=-32769" << -1;
    QTest::newRow("above Short") << "ReminderDays=32768" << -1;
}

void TestMvdb::queryParameterMustBeANumber()
{
    QFETCH(QString, assignment);
    QFETCH(int, rows);
    TestProgramDir dir;
    addSampleRows(*openDb(dir));
    // The hash is taken before the run. Both a refused conversion and a successful read must leave
    // the file unchanged.
    const QByteArray before = fileHash(dir.dataBase());
    const Output out = mvdb(dir.path(), {QStringLiteral("query"), QStringLiteral("QrySpecOccReminder"), assignment});
    // A refused value gives exit code 1 and exactly this message, and prints no header at all.
    if (rows < 0) {
        QCOMPARE(out.exitCode, 1);
        QCOMPARE(out.errors, QStringLiteral("Error 3421: Data type conversion error.\n"));
        QVERIFY(out.lines.isEmpty());
    } else {
        QCOMPARE(out.exitCode, 0);
        QCOMPARE(out.lines.size(), 1 + rows);
        // filter counts Ann's lines, which shows that the rows are hers and not just any rows.
        QCOMPARE(out.lines.mid(1).filter(QStringLiteral("Ann O'Brien")).size(), rows);
    }
    QCOMPARE(fileHash(dir.dataBase()), before);
}

void TestMvdb::failureGivesTheErrorNumber_data()
{
    // An empty damage value leaves the files alone. "rm" deletes the target and "garbage"
    // overwrites it. A value ending in mdw picks the workgroup file; any other picks the database.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("error");

    // The table listing serves the damage rows because it needs nothing beyond opening the files.
    const QStringList listing {QStringLiteral("tables")};
    QTest::newRow("unknown query") << "" << QStringList {QStringLiteral("query"), QStringLiteral("QryNope")}
                                   << Err::ItemNotFound;
    QTest::newRow("unknown parameter") << ""
                                       << QStringList {QStringLiteral("query"), QStringLiteral("QrySpecOccReminder"),
                                                       QStringLiteral("Days=5")}
                                       << Err::ItemNotFound;
    QTest::newRow("memo sort key") << ""
                                   << QStringList {QStringLiteral("sql"),
                                                   QStringLiteral("SELECT * FROM TblNameAddress ORDER BY Notes")}
                                   << Err::MemoSortKey;
    // Two statements joined by a semicolon are refused as a whole, so not even the first DELETE
    // runs; the hash check below proves it.
    QTest::newRow("two statements")
        << ""
        << QStringList {QStringLiteral("sql"), QStringLiteral("DELETE FROM TblToDoList; DELETE FROM TblNameAddress")}
        << Err::TextAfterStatement;
    QTest::newRow("data base missing") << "rm mdb" << listing << Err::FileNotFound;
    QTest::newRow("data base garbage") << "garbage mdb" << listing << Err::UnrecognizedFormat;
    QTest::newRow("work group missing") << "rm mdw" << listing << Err::WorkgroupMissing;
}

void TestMvdb::failureGivesTheErrorNumber()
{
    QFETCH(QString, damage);
    QFETCH(QStringList, arguments);
    QFETCH(int, error);
    TestProgramDir dir;
    addSampleRows(*openDb(dir));
    const QByteArray before = fileHash(dir.dataBase());
    const QString target = damage.endsWith(QLatin1String("mdw")) ? dir.workgroup() : dir.dataBase();
    if (damage.startsWith(QLatin1String("rm")))
        QVERIFY(QFile::remove(target));
    else if (damage.startsWith(QLatin1String("garbage"))) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // This replaces the whole file with 8192 bytes that form no database, which must give
        // UnrecognizedFormat.
        f.write(QByteArray(8192, 'x'));
    }

    const Output out = mvdb(dir.path(), arguments);
    // Only failure is required here, not a particular exit code. The error number is checked as a
    // prefix, so the wording after it may vary.
    QVERIFY(out.exitCode > 0);
    QVERIFY2(out.errors.startsWith(QStringLiteral("Error %1: ").arg(error)), qPrintable(out.errors));
    QVERIFY(out.lines.isEmpty());
    // Only the rows with no damage can expect the database hash to be unchanged.
    if (damage.isEmpty())
        QCOMPARE(fileHash(dir.dataBase()), before);
}

void TestMvdb::sharedLocksRefuseNothing()
{
    TestProgramDir dir;
    // This handle stays open for the whole test, next to the second process and mvdb.
    auto db = openDb(dir);
    addSampleRows(*db);
    // OtherProgram holds the database from another process. waitUntilHolding makes sure it does so
    // before mvdb runs, so both the read and the write happen under its lock.
    OtherProgram other(dir.dataBase());
    QVERIFY(other.waitUntilHolding());

    // Two lines: the header and Ann's row.
    QCOMPARE(mvdb(dir.path(), {QStringLiteral("query"), QStringLiteral("QrySpecOccReminderRpt")}).lines.size(), 2);
    const Output out =
        mvdb(dir.path(),
             {QStringLiteral("sql"), QStringLiteral("INSERT INTO TblToDoList (Description) VALUES ('from mvdb')")});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.lines, QStringList(QStringLiteral("1 rows affected")));
    QCOMPARE(dump(*db, QStringLiteral("SELECT Description FROM TblToDoList ORDER BY ToDoID")),
             QStringList({QStringLiteral("Dentist"), QStringLiteral("Taxes"), QStringLiteral("from mvdb")}));
}

// Whatever lies under the data base's name, only Memvora's own file is listed; anything
// else is refused with the engine's error and left exactly as it was.
void TestMvdb::onlyMemvorasFileIsListed_data()
{
    // content names what is put in place of the database. error holds the expected message, with
    // %1 filled in with the path at the check below.
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error");
    const QString unrecognised = QStringLiteral("Error 3343: Unrecognized database format '%1'.\n");
    QTest::newRow("garbage") << "garbage" << unrecognised;
    QTest::newRow("empty file") << "empty" << unrecognised;
    QTest::newRow("another program's SQLite file") << "foreign" << unrecognised;
    QTest::newRow("an unmarked SQLite file of other tables") << "unmarked" << unrecognised;
    QTest::newRow("a folder") << "folder" << QStringLiteral("Error 3024: Could not find file '%1'.\n");
    // No error is expected for this row: a file from an earlier build must still be listed.
    QTest::newRow("a file of an earlier build") << "earlier" << QString();
}

void TestMvdb::onlyMemvorasFileIsListed()
{
    QFETCH(QString, content);
    QFETCH(QString, error);
    TestProgramDir dir;
    const QString path = dir.dataBase();
    // The delivered database is removed so that each branch can put its own content under the same
    // name.
    QVERIFY(QFile::remove(path));
    if (content == QLatin1String("garbage")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    } else if (content == QLatin1String("empty")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (content == QLatin1String("foreign")) {
        // This is a SQLite file with an application id set and a table named like one of
        // Memvora's. It must still be refused.
        QVERIFY(SqliteFiles::run(path,
                                 QStringLiteral("PRAGMA application_id=1397571412; CREATE TABLE TblNameAddress "
                                                "(Name TEXT); INSERT INTO TblNameAddress VALUES ('Bread');"))
                    .isEmpty());
    } else if (content == QLatin1String("unmarked")) {
        // This is a plain SQLite file with no application id and none of the program's tables.
        QVERIFY(SqliteFiles::run(path, QStringLiteral("CREATE TABLE Recipes (Name TEXT);")).isEmpty());
    } else if (content == QLatin1String("folder")) {
        // A directory under the database's name gives the not-found error, not the format error.
        QVERIFY(QDir().mkdir(path));
    } else {
        // A second directory supplies a delivered database. unmark removes the mark that, per the
        // comment below, the programs add when they first open a file to work, leaving the tables
        // in place.
        TestProgramDir delivered;
        QVERIFY(QFile::copy(delivered.dataBase(), path));
        QVERIFY(SqliteFiles::unmark(path).isEmpty());
    }
    const QByteArray before = SqliteFiles::bytes(path);

    const Output out = mvdb(dir.path(), {QStringLiteral("tables")});
    if (error.isEmpty()) {
        QCOMPARE(out.exitCode, 0);
        // Exactly one FirstName line shows that the listing came from the real schema.
        QCOMPARE(out.lines.filter(QRegularExpression(QStringLiteral("^TblNameAddress\tFirstName\t"))).size(), 1);
        // A look changes no byte: the programs mark the file when they first open it to work.
        QCOMPARE(SqliteFiles::bytes(path), before);
        return;
    }
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.errors, error.arg(path));
    QVERIFY(out.lines.isEmpty());
    QCOMPARE(SqliteFiles::bytes(path), before);
    // No side file whose name begins with Memvora.mdb-, such as a SQLite journal or WAL file, may
    // be left beside the refused file.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("Memvora.mdb-*")}), QStringList());
}

// Each statement ends in the engine's error before it touches a row: a literal or date left
// open, a parameter nobody gave, an action statement where rows are read, nothing at all.
void TestMvdb::malformedStatementChangesNothing_data()
{
    QTest::addColumn<QStringList>("arguments"); // to mvdb, or "openRecordset" and a source opened here
    QTest::addColumn<QString>("error");

    // sql builds mvdb's arguments for a statement. source marks the row to be opened in this
    // process by openRecordsetHere.
    const auto sql = [](const char *statement) {
        return QStringList {QStringLiteral("sql"), QString::fromUtf8(statement)};
    };
    const auto source = [](const char *statement) {
        return QStringList {QStringLiteral("openRecordset"), QString::fromUtf8(statement)};
    };
    // Each template takes, as %1, the part of the expression that the message quotes.
    const QString badString = QStringLiteral("Error 3075: Syntax error in string in query expression '%1'.\n");
    const QString badDate = QStringLiteral("Error 3075: Syntax error in date in query expression '%1'.\n");
    const QString tooFew = QStringLiteral("Error 3061: Too few parameters. Expected %1.\n");
    const QString invalidOperation = QStringLiteral("Error 3219: Invalid operation.\n");
    const QString noStatement = QStringLiteral(
        "Error 3129: Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.\n");

    // After a lone opening quote, the quoted expression is just that quote.
    QTest::newRow("nothing after Not Like")
        << sql("DELETE * FROM TblToDoList WHERE Description Not Like '") << badString.arg(QStringLiteral("'"));
    QTest::newRow("Like pattern left open")
        << sql("DELETE FROM TblToDoList WHERE Description Like 'alphaX") << badString.arg(QStringLiteral("'alphaX"));
    QTest::newRow("Like pattern left open, read")
        << sql("SELECT Description FROM TblToDoList WHERE Description Like \"alphaX")
        << badString.arg(QStringLiteral("\"alphaX"));
    QTest::newRow("double quote left open")
        << sql("UPDATE TblToDoList SET Description = \"gamma") << badString.arg(QStringLiteral("\"gamma"));
    // The doubled quote is an escaped quote, so the literal is still open at the end.
    QTest::newRow("doubled quote at the end")
        << sql("UPDATE TblToDoList SET Description = 'gamma''") << badString.arg(QStringLiteral("'gamma''"));
    // With the bracket left open, the whole rest is quoted, and the message says neither "string"
    // nor "date".
    QTest::newRow("bracket left open")
        << sql("UPDATE TblToDoList SET [Description = 'gamma'")
        << QStringLiteral("Error 3075: Syntax error in query expression '[Description = 'gamma''.\n");
    // longText is "'gamma" plus " and on" twenty times, 146 characters. The message shows its
    // first 80 and then "...".
    const QString longText = QStringLiteral("'gamma") + QStringLiteral(" and on").repeated(20);
    QTest::newRow("long rest cut short") << QStringList {QStringLiteral("sql"),
                                                         QStringLiteral("UPDATE TblToDoList SET Description = ")
                                                             + longText}
                                         << badString.arg(longText.left(80) + QStringLiteral("..."));
    // A named parameter is reported by its name. The unnamed ? below is reported by its position,
    // 1.
    QTest::newRow("named parameter") << sql("DELETE FROM TblToDoList WHERE :anything IS NULL")
                                     << tooFew.arg(QStringLiteral("anything"));
    QTest::newRow("unnamed parameter") << sql("UPDATE TblToDoList SET Description = ?")
                                       << tooFew.arg(QStringLiteral("1"));
    QTest::newRow("parameter in a read") << sql("SELECT Description FROM TblToDoList WHERE Description = @who")
                                         << tooFew.arg(QStringLiteral("who"));
    // A # with no closing mark quotes the rest of the statement. The next row closes its # but
    // holds no date.
    QTest::newRow("date left open") << sql("DELETE FROM TblToDoList WHERE #gamma IS NULL")
                                    << badDate.arg(QStringLiteral("#gamma IS NULL"));
    QTest::newRow("not a date") << sql("UPDATE TblToDoList SET FollowUpDate = #gamma#")
                                << badDate.arg(QStringLiteral("#gamma#"));
    // An action after WITH is refused in the same way as a bare action where rows are read.
    QTest::newRow("action behind WITH") << sql("WITH x AS (SELECT 1) DELETE FROM TblToDoList") << invalidOperation;
    // Both saved queries are the action statements inserted in the test below, so running them as
    // queries must fail.
    QTest::newRow("saved action query") << QStringList {QStringLiteral("query"), QStringLiteral("QryPurgeToDo")}
                                        << invalidOperation;
    QTest::newRow("saved action query behind WITH")
        << QStringList {QStringLiteral("query"), QStringLiteral("QryCompleteAll")} << invalidOperation;
    QTest::newRow("action statement as a record source")
        << source("DELETE FROM TblToDoList WHERE Description = 'alpha'") << invalidOperation;
    QTest::newRow("action statement returning rows as a record source")
        << source("UPDATE TblToDoList SET Description = 'gamma' RETURNING Description") << invalidOperation;
    // A transaction statement is not a record source either, even though it touches no row.
    QTest::newRow("transaction as a record source") << source("BEGIN;") << invalidOperation;
    // An empty statement and a statement that is only a comment both give the expected-keyword
    // error.
    QTest::newRow("empty statement") << sql("") << noStatement;
    QTest::newRow("comment alone") << sql("-- DELETE FROM TblToDoList") << noStatement;
    QTest::newRow("empty record source") << source("  ") << noStatement;
}

void TestMvdb::malformedStatementChangesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    TestProgramDir dir;
    {
        auto db = openDb(dir);
        // Both entries start out not completed, so a delete, an update or a rename would all show
        // in the check below.
        addToDo(*db, QStringLiteral("alpha"), {});
        addToDo(*db, QStringLiteral("beta"), {});
        // The action queries are written straight into MvSavedQueries. FailOnError stops the test
        // if the setup itself fails.
        db->execute(QStringLiteral("INSERT INTO MvSavedQueries (Name, SqlText) VALUES "
                                   "('QryPurgeToDo', 'DELETE FROM TblToDoList'), ('QryCompleteAll', "
                                   "'WITH x AS (SELECT 1) UPDATE TblToDoList SET Completed = 1')"),
                    FailOnError);
    }
    const QByteArray before = fileHash(dir.dataBase());

    Output out;
    // Record-source rows run in this process; every other row runs mvdb.
    if (arguments.first() == QLatin1String("openRecordset"))
        out = openRecordsetHere(*openDb(dir), arguments.last());
    else
        out = mvdb(dir.path(), arguments);
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.errors, error);
    QCOMPARE(out.lines, QStringList());
    // Both rows must still be there with their names, and neither may be completed.
    QCOMPARE(dump(*openDb(dir), QStringLiteral("SELECT Description, Completed FROM TblToDoList ORDER BY ToDoID")),
             QStringList({QStringLiteral("alpha\tfalse"), QStringLiteral("beta\tfalse")}));
    // An equal hash also rules out a rewrite that would leave the same rows.
    QCOMPARE(fileHash(dir.dataBase()), before);
}

// A data base another tool left in WAL mode keeps its journal mode, and every byte, when
// mvdb only reads it.
void TestMvdb::readingLeavesTheFileAsItIs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("table listing") << QStringList {QStringLiteral("tables")};
    QTest::newRow("saved query") << QStringList {QStringLiteral("query"), QStringLiteral("QryToDoListReminderRpt")};
    QTest::newRow("statement") << QStringList {QStringLiteral("sql"), QStringLiteral("SELECT * FROM TblToDoList")};
}

void TestMvdb::readingLeavesTheFileAsItIs()
{
    QFETCH(QStringList, arguments);
    TestProgramDir dir;
    addSampleRows(*openDb(dir));
    // This switches the file to WAL through plain SQLite. An empty result is required before going
    // on.
    QCOMPARE(SqliteFiles::run(dir.dataBase(), QStringLiteral("PRAGMA journal_mode=WAL;")), QString());
    const QByteArray before = SqliteFiles::bytes(dir.dataBase());
    QCOMPARE(before.mid(18, 2), QByteArray("\x02\x02")); // the header's WAL mark

    const Output out = mvdb(dir.path(), arguments);
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.errors, QString());
    // At least the header and one more line, so the read really produced output.
    QVERIFY(out.lines.size() > 1);
    // Every byte must be the same, the header's WAL mark included.
    QCOMPARE(SqliteFiles::bytes(dir.dataBase()), before);
}

// Translation looks back at no more than the word before a literal, so a long statement
// translates in one pass; a long list of every kind of literal comes out as SQLite's own.
void TestMvdb::longStatementTranslates()
{
    QString list;
    QString translated;
    // The loop runs until the list reaches 200 KiB. Each pass adds one literal of every kind,
    // numbered i.
    for (int i = 0; list.size() < 200 * 1024; ++i) {
        list += QStringLiteral("'it''s %1', \"say \"\"%1\"\"\", #2026-12-25#, [ToDoID], ").arg(i);
        // The single-quoted text stays as it is. The double-quoted text becomes single-quoted with
        // its doubled quotes made single. The date becomes quoted text, and the bracketed name is
        // left alone.
        translated += QStringLiteral("'it''s %1', 'say \"%1\"', '2026-12-25', [ToDoID], ").arg(i);
    }
    const QString head = QStringLiteral("SELECT Description FROM TblToDoList WHERE Description Like 'al*' AND "
                                        "Description NOT IN (");
    // An empty string closes the list, so the last comma from the loop is followed by a value.
    const QString statement = head + list + QStringLiteral("'')");
    // The Like pattern 'al*' becomes 'al%' with an ESCAPE clause added. Everything after it must
    // come out item for item as in translated.
    QCOMPARE(engine::translateStatement(statement),
             QStringLiteral("SELECT Description FROM TblToDoList WHERE Description Like 'al%' ESCAPE '\\' AND "
                            "Description NOT IN (")
                 + translated + QStringLiteral("'')"));

    TestProgramDir dir;
    auto db = openDb(dir);
    addToDo(*db, QStringLiteral("alpha"), {});
    addToDo(*db, QStringLiteral("beta"), {});
    // Opening the statement for real shows that SQLite accepts the translation. alpha matches al*
    // and is not in the list; beta fails the Like, so only alpha returns.
    auto rs = db->openRecordset(statement, RecordsetType::Snapshot);
    QCOMPARE(column(*rs, QStringLiteral("Description")), QStringList(QStringLiteral("alpha")));
}

// Builds a main that runs every test without a GUI application.
QTEST_GUILESS_MAIN(TestMvdb)
#include "tst_mvdb.moc"
