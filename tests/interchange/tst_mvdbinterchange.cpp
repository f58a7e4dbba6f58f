// mvdb's import and export, run as a program: the book written out and read into another,
// the lines it prints, and a file it cannot read, which changes nothing.

#include "tests/interchange/InterchangeTestSupport.h"
#include "tests/support/MvdbRun.h"

#include <QtTest>

using namespace mv;
using namespace enginetest;
using namespace interchangetest;

namespace {

using Output = MvdbOutput;

// Runs mvdb with dir as its program directory and collects its exit code, printed lines and error
// output.
Output mvdb(const QString &dir, const QStringList &arguments) { return runMvdb(dir, arguments); }

} // namespace

// Runs mvdb as a separate program against test directories and checks its exit codes, what it
// prints and what ends up in the book.
class TestMvdbInterchange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportThenImport_data();
    void exportThenImport();
    void calendarExport();
    void cardsThatCannotBeRead();
    void fileThatIsNoAddressBook();
    void wrongArguments_data();
    void wrongArguments();
};

// Each row names an export option and a file name, and every format is written and then read back
// into an empty book.
void TestMvdbInterchange::exportThenImport_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("name");
    QTest::newRow("vCard 4.0") << "--vcard"
                               << "book.vcf";
    QTest::newRow("vCard 3.0") << "--vcard3"
                               << "book3.vcf";
    QTest::newRow("CSV") << "--csv"
                         << "book.csv";
}

void TestMvdbInterchange::exportThenImport()
{
    QFETCH(QString, option);
    QFETCH(QString, name);
    // The source book; the block below fills it and closes the test's connection before mvdb opens
    // the same book.
    TestProgramDir from;
    QStringList people;
    {
        auto db = openDb(from);
        // The fixture book holds 30 people, the count the export message below states.
        fillFixtureBook(*db);
        // A snapshot of the people rows, which the book imported into must match.
        people = personRows(*db);
    }
    const QString path = from.file(name);
    const Output exported = mvdb(from.path(), {QStringLiteral("export"), option, path});
    QCOMPARE(exported.errors, QString());
    QCOMPARE(exported.lines, QStringList {QStringLiteral("30 people exported to %1").arg(path)});
    QCOMPARE(exported.exitCode, 0);

    TestProgramDir into;
    const Output imported = mvdb(into.path(), {QStringLiteral("import"), path});
    QCOMPARE(imported.errors, QString());
    QCOMPARE(imported.exitCode, 0);
    // Only the head of the first line is fixed; on failure the whole output is printed to show
    // what mvdb said instead.
    QVERIFY2(!imported.lines.isEmpty() && imported.lines.first().startsWith(QStringLiteral("30 people added, ")),
             qPrintable(imported.lines.join(QLatin1Char('\n'))));
    auto db = openDb(into);
    // The people rows of the new book equal those of the book they were exported from.
    QCOMPARE(personRows(*db), people);

    // A second import finds everyone already there.
    const Output again = mvdb(into.path(), {QStringLiteral("import"), path});
    // The second import prints only the skip count and adds nobody, so importing the same file
    // twice leaves no duplicates.
    QCOMPARE(again.lines, QStringList {QStringLiteral("30 already in the book skipped.")});
    // The connection opened before the second import still sees the same rows.
    QCOMPARE(personRows(*db), people);
}

void TestMvdbInterchange::calendarExport()
{
    TestProgramDir dir;
    {
        auto db = openDb(dir);
        const qlonglong ann = addPerson(*db, QStringLiteral("Ann"), QStringLiteral("Smith"));
        // One occasion and one to-do entry, which together make the 2 entries the calendar export
        // reports.
        addOccasion(*db, ann, QDate(1980, 2, 29), QStringLiteral("Birthday"));
        addToDo(*db, QStringLiteral("Dentist"), QDate(2026, 12, 20));
    }
    const QString path = dir.file(QStringLiteral("book.ics"));
    const Output out = mvdb(dir.path(), {QStringLiteral("export"), QStringLiteral("--ics"), path});
    QCOMPARE(out.lines, QStringList {QStringLiteral("2 occasions and to-do entries exported to %1").arg(path)});
    QCOMPARE(out.exitCode, 0);
    // Only a non-empty file is checked, not its content.
    QVERIFY(QFileInfo(path).size() > 0);
}

void TestMvdbInterchange::cardsThatCannotBeRead()
{
    TestProgramDir dir;
    const QString path = dir.file(QStringLiteral("cards.vcf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Ann;;;\r\nFN:Ann Smith\r\nBDAY:--0314\r\nEND:VCARD\r\n"
               "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:nobody@example.org\r\nEND:VCARD\r\n");
    file.close();
    const Output out = mvdb(dir.path(), {QStringLiteral("import"), path});
    // A card that cannot be read does not fail the import: the exit code is 0 and the readable
    // card is still added.
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.lines,
             (QStringList {QStringLiteral("1 person added, 1 occasion added, 1 card could not be read: line 7."),
                           QStringLiteral("line 7: no name or company")}));
    auto db = openDb(dir);
    // The yearless birthday is stored in the year 1604, as the reader test reads it back, and its
    // notes stay null.
    QCOMPARE(occasions(*db), QStringList {QStringLiteral("Ann Smith\t1604-03-14\tBirthday\t<null>")});
}

void TestMvdbInterchange::fileThatIsNoAddressBook()
{
    TestProgramDir dir;
    const QString path = dir.file(QStringLiteral("picture.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A file that starts like a PNG picture followed by 300 zero bytes, which mvdb cannot read as
    // an address book.
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\0'));
    file.close();
    // The people table before the import, to show afterwards that the failed import wrote nothing.
    const QStringList before = [&] {
        auto db = openDb(dir);
        return dump(*db, QStringLiteral("TblNameAddress"));
    }();
    const Output out = mvdb(dir.path(), {QStringLiteral("import"), path});
    // An unreadable file gives exit code 1, prints nothing on the output and says why on the error
    // output.
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.lines, QStringList());
    QVERIFY(!out.errors.trimmed().isEmpty());
    auto db = openDb(dir);
    QCOMPARE(dump(*db, QStringLiteral("TblNameAddress")), before);
}

void TestMvdbInterchange::wrongArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row is a misuse: an import with no file, an export with no format option, and an export
    // to a format mvdb does not offer.
    QTest::newRow("import without a file") << QStringList {QStringLiteral("import")};
    QTest::newRow("export without a format") << QStringList {QStringLiteral("export"), QStringLiteral("book.vcf")};
    QTest::newRow("export to an unknown format")
        << QStringList {QStringLiteral("export"), QStringLiteral("--pdf"), QStringLiteral("book.pdf")};
}

void TestMvdbInterchange::wrongArguments()
{
    QFETCH(QStringList, arguments);
    TestProgramDir dir;
    const Output out = mvdb(dir.path(), arguments);
    // A misuse gives exit code 2 and the usage text listing both the export and the import form.
    QCOMPARE(out.exitCode, 2);
    QVERIFY(out.errors.contains(QStringLiteral("mvdb [--dir DIR] export --vcard|--vcard3|--csv|--ics FILE")));
    QVERIFY(out.errors.contains(QStringLiteral("mvdb [--dir DIR] import FILE")));
}

QTEST_GUILESS_MAIN(TestMvdbInterchange)
#include "tst_mvdbinterchange.moc"
