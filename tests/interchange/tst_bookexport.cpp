// Writing the book out and reading it back: vCard 4.0 and 3.0 give the same rows field by field,
// occasions included, and CSV every field it has a column for; the calendar holds every occasion
// and to-do entry; a failed or cancelled export leaves the file that was there as it was.

#include "interchange/BookExport.h"
#include "interchange/BookImport.h"
#include "interchange/formats/ContactFile.h"
#include "tests/interchange/InterchangeTestSupport.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace mv;
using namespace mv::interchange;
using namespace enginetest;
using namespace interchangetest;

// Each test gets a fresh folder and book from init, fills the book, writes one format to a file in
// that folder, and then checks the file's text or imports it into a second book and compares rows.
class TestBookExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so each test starts with an empty book in a folder of its
    // own.
    void init();
    // Closes the book before its folder is removed, the reverse of the order init made them in.
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void peopleInTheOrderOfTheirNames();
    void calendarHoldsOccasionsAndToDos();
    void failedWriteLeavesTheOldFile();
    void cancelLeavesTheOldFile();
    void folderThatDoesNotExist();
    void csvCellsASpreadsheetWouldRun_data();
    void csvCellsASpreadsheetWouldRun();

private:
    // Imports `path` into a fresh empty book and gives it to `check`.
    void importIntoEmptyBook(const QString &path, const std::function<void(Database &)> &check);

    // Holds the folder that m_db's data base lives in; because it is declared first, it is
    // destroyed after m_db.
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<Database> m_db;
};

void TestBookExport::init()
{
    m_dir = std::make_unique<TestProgramDir>();
    m_db = openDb(*m_dir);
}

void TestBookExport::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void TestBookExport::importIntoEmptyBook(const QString &path, const std::function<void(Database &)> &check)
{
    // A second folder and book, so the imported rows never mix with m_db's.
    TestProgramDir other;
    auto db = openDb(other);
    QString error;
    const std::unique_ptr<ContactFile> file = ContactFile::open(path, error);
    // A failed QVERIFY2 returns from this helper only; the test is marked failed, but the caller's
    // code after the call still runs.
    QVERIFY2(file, qPrintable(error));
    const std::unique_ptr<ContactReader> reader = file->reader(error);
    QVERIFY2(reader, qPrintable(error));
    ImportSummary summary;
    QVERIFY2(BookImport(*db).apply(*reader, summary, error), qPrintable(error));
    // The import must report no problems and add all 30 people as new, so this helper fits only
    // files written from fillFixtureBook.
    QCOMPARE(summary.problems.size(), 0);
    QCOMPARE(summary.added, 30);
    check(*db);
    // The other book's data base must be closed before its folder goes.
    db.reset();
}

void TestBookExport::roundTrip_data()
{
    // Each row sends the same fixture out in one format to a file of its own.
    QTest::addColumn<BookExport::Format>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("vCard 4.0") << BookExport::Format::VCard40 << "book.vcf";
    QTest::newRow("vCard 3.0") << BookExport::Format::VCard30 << "book3.vcf";
    QTest::newRow("CSV") << BookExport::Format::Csv << "book.csv";
}

void TestBookExport::roundTrip()
{
    QFETCH(BookExport::Format, format);
    QFETCH(QString, name);
    fillFixtureBook(*m_db);
    const QString path = m_dir->file(name);
    int exported = 0;
    QString error;
    // write reports through `exported` how many people went out, which is all 30 of the fixture.
    QVERIFY2(BookExport(*m_db).write(format, path, exported, error), qPrintable(error));
    QCOMPARE(exported, 30);
    const QStringList people = personRows(*m_db);
    const bool csv = format == BookExport::Format::Csv;
    // CSV has a column for the birthday and the anniversary, without their notes.
    const QStringList kinds =
        csv ? QStringList {QStringLiteral("Birthday"), QStringLiteral("Anniversary")} : QStringList();
    // With an empty kinds list, occasionRows keeps every occasion and its notes; with CSV's two
    // kinds, it blanks notes on both sides, so only what a CSV file can carry is compared.
    const QStringList occasions = occasionRows(*m_db, kinds);
    // Stops two empty lists from comparing equal; the CSV case alone keeps 24 birthdays and 10
    // anniversaries.
    QVERIFY(occasions.size() > 20);
    // Rows are read from m_db before the import; both row helpers order by name, so the order in
    // which the file holds people does not matter.
    importIntoEmptyBook(path, [&](Database &db) {
        QCOMPARE(personRows(db), people);
        QCOMPARE(occasionRows(db, kinds), occasions);
    });
}

void TestBookExport::peopleInTheOrderOfTheirNames()
{
    // Expects adams, Émond, Ölund, zola: case is ignored and accented initials sort beside their
    // plain letters, whereas a byte-wise sort would give adams, zola, Émond, Ölund.
    for (const char *last : {"zola", "Ölund", "adams", "Émond"})
        addPerson(*m_db, QStringLiteral("X"), QString::fromUtf8(last));
    const QString path = m_dir->file(QStringLiteral("order.vcf"));
    int exported = 0;
    QString error;
    QVERIFY2(BookExport(*m_db).write(BookExport::Format::VCard40, path, exported, error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList names;
    // Only FN lines are kept; trimmed also drops a carriage return left by CRLF line ends.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("FN:"))
            names << QString::fromUtf8(line.mid(3).trimmed());
    QCOMPARE(names,
             (QStringList {QStringLiteral("X adams"), QStringLiteral("X Émond"), QStringLiteral("X Ölund"),
                           QStringLiteral("X zola")}));
}

void TestBookExport::calendarHoldsOccasionsAndToDos()
{
    const qlonglong ann = addPerson(*m_db, QStringLiteral("Ann"), QStringLiteral("Smith"));
    addOccasion(*m_db, ann, QDate(1980, 2, 29), QStringLiteral("Birthday"));
    addOccasion(*m_db, ann, YearlessDate::make(6, 1), QStringLiteral("Anniversary"));
    addToDo(*m_db, QStringLiteral("Dentist"), QDate(2026, 12, 20), false,
            {{QStringLiteral("AppointmentTime"), QStringLiteral("10:30")}});
    addToDo(*m_db, QStringLiteral("Taxes"), QDate(2027, 4, 15), true);
    const QString path = m_dir->file(QStringLiteral("book.ics"));
    int exported = 0;
    QString error;
    QVERIFY2(BookExport(*m_db).write(BookExport::Format::ICalendar, path, exported, error), qPrintable(error));
    // Two occasions plus two to-dos make 4, so for a calendar `exported` counts entries, not
    // people.
    QCOMPARE(exported, 4);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QCOMPARE(text.count("BEGIN:VEVENT"), 2);
    QCOMPARE(text.count("BEGIN:VTODO"), 2);
    QVERIFY(text.contains("Birthday: Ann Smith"));
    // The 29 February birthday is the only occasion on that day, and the test expects a yearly
    // rule on the month's last day in the text.
    QVERIFY(text.contains("BYMONTHDAY=-1"));
    QVERIFY(!text.contains("1604"));
}

void TestBookExport::failedWriteLeavesTheOldFile()
{
    fillFixtureBook(*m_db);
    const QString path = m_dir->file(QStringLiteral("old.vcf"));
    {
        // A known old file that the failed export must leave byte for byte.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old file\n");
    }
    // A file size limit makes every write past 4 KiB fail, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    int exported = 0;
    QString error;
    const bool written = BookExport(*m_db).write(BookExport::Format::VCard40, path, exported, error);
    // The limit is lifted right after the write, before any QVERIFY can return, so later tests run
    // without it.
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!written);
    QVERIFY2(error.startsWith(QStringLiteral("Could not write %1: ").arg(path)), qPrintable(error));
    QVERIFY(error.size() > QStringLiteral("Could not write %1: ").arg(path).size());
    // `exported` stays 0 on failure, even though some people may have been written before the
    // limit was reached.
    QCOMPARE(exported, 0);
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the old file\n"));
    // The pattern old.vcf* together with QDir::Hidden also matches any file left beside the
    // target; only the old file may remain.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("old.vcf*")}, QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("old.vcf")});
}

void TestBookExport::cancelLeavesTheOldFile()
{
    fillFixtureBook(*m_db);
    const QString path = m_dir->file(QStringLiteral("old.csv"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    int exported = 0;
    QString error;
    QList<int> told;
    // The callback gets done and total and returns whether to go on; it asks to stop once done
    // reaches half of total, which is 15 of 30.
    QVERIFY(!BookExport(*m_db).write(BookExport::Format::Csv, path, exported, error, [&](int done, int total) {
        told << done;
        return done < total / 2;
    }));
    // A cancelled export returns false with an empty error, which tells it apart from a failed
    // one.
    QCOMPARE(error, QString());
    // More than one report, with the last below 30, shows that progress was reported and the
    // export stopped early.
    QVERIFY(told.size() > 1 && told.last() < 30);
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
}

void TestBookExport::folderThatDoesNotExist()
{
    // The folder "missing" is never made, so the file cannot be opened.
    const QString path = m_dir->file(QStringLiteral("missing/book.vcf"));
    int exported = 0;
    QString error;
    QVERIFY(!BookExport(*m_db).write(BookExport::Format::VCard30, path, exported, error));
    QVERIFY2(error.startsWith(QStringLiteral("Could not write %1: ").arg(path)), qPrintable(error));
    // The failed export leaves no file at the path.
    QVERIFY(!QFileInfo::exists(path));
}

// A CSV cell a spreadsheet would run as a formula goes out behind an apostrophe; a telephone
// number stays as it is; and Memvora's own import reads every value back exactly.
void TestBookExport::csvCellsASpreadsheetWouldRun_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("cell"); // as it stands in the file, before CSV quoting
    // Values starting with =, +, -, @ or a tab go out with an apostrophe in front.
    QTest::newRow("formula") << "Notes"
                             << "=HYPERLINK(\"http://x.y\",\"z\")"
                             << "'=HYPERLINK(\"http://x.y\",\"z\")";
    QTest::newRow("plus") << "Title"
                          << "+cmd|' /C calc'!A0"
                          << "'+cmd|' /C calc'!A0";
    QTest::newRow("minus") << "NickName"
                           << "-2+3+cmd|x"
                           << "'-2+3+cmd|x";
    QTest::newRow("at") << "CompanyName"
                        << "@SUM(1)"
                        << "'@SUM(1)";
    QTest::newRow("tab") << "Address2"
                         << "\t=1"
                         << "'\t=1";
    // The HomePhone and WorkPhone rows keep a leading + or - as it is.
    QTest::newRow("phone") << "HomePhone"
                           << "+1 555 0111"
                           << "+1 555 0111";
    QTest::newRow("negative-looking phone") << "WorkPhone"
                                            << "-555-0111"
                                            << "-555-0111";
    // A leading apostrophe on its own stays as it is; in front of a formula character it gains a
    // second one, and the import still has to give back '=1+1.
    QTest::newRow("apostrophe kept") << "Notes"
                                     << "'tis the season"
                                     << "'tis the season";
    QTest::newRow("apostrophe before formula") << "Notes"
                                               << "'=1+1"
                                               << "''=1+1";
}

void TestBookExport::csvCellsASpreadsheetWouldRun()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, cell);
    addPerson(*m_db, QStringLiteral("Mallory"), QStringLiteral("Formula"), {{column, value}});
    const QString path = m_dir->file(QStringLiteral("cells.csv"));
    int exported = 0;
    QString error;
    QVERIFY2(BookExport(*m_db).write(BookExport::Format::Csv, path, exported, error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QString quotedCell = cell.contains(u'"') || cell.contains(u'\t') || cell.contains(u',')
        ? u'"' + QString(cell).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"'
        : cell;
    // The commas on both sides make the value a whole cell rather than the start of a longer one,
    // so none of these columns may be the row's first or last.
    QVERIFY2(text.contains(u',' + quotedCell + u','), qPrintable(text));
    const QStringList people = personRows(*m_db);

    // Works like importIntoEmptyBook but without its checks on counts and problems, since this
    // book holds one person.
    TestProgramDir other;
    auto db = openDb(other);
    const std::unique_ptr<ContactFile> contacts = ContactFile::open(path, error);
    QVERIFY2(contacts, qPrintable(error));
    const std::unique_ptr<ContactReader> reader = contacts->reader(error);
    QVERIFY2(reader, qPrintable(error));
    ImportSummary summary;
    QVERIFY2(BookImport(*db).apply(*reader, summary, error), qPrintable(error));
    QCOMPARE(personRows(*db), people);
    // Closes the second book's data base before its folder goes.
    db.reset();
}

QTEST_GUILESS_MAIN(TestBookExport)
#include "tst_bookexport.moc"
