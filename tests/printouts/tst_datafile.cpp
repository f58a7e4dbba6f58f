// The tables the printouts print as they stand: the two delivered data files, every form of
// comma-separated text they may be written in, and the files a maintainer may break.

#include "core/engine/EngineError.h"
#include "printouts/engine/DataFile.h"
#include "printouts/engine/ReportErrors.h"

#include <QtTest>

#include <optional>

using namespace mv;

namespace {

// The macro is a string literal joined to "/" at compile time, so "StonesFlowers.csv" becomes that
// directory's "/StonesFlowers.csv".
QString deliveredFile(const char *name) { return QStringLiteral(MV_REPORTS_SOURCE_DIR "/") + QLatin1String(name); }

// Returns the EngineError that DataFile::read throws, or nullopt when the file reads without one;
// exceptions of other types are not caught here.
std::optional<EngineError> errorReading(const QString &path)
{
    try {
        DataFile::read(path);
    } catch (const EngineError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class TestDataFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anniversarySymbols();
    void stonesAndFlowers();
    void readsCommaSeparatedText_data();
    void readsCommaSeparatedText();
    void refusesMalformedFiles_data();
    void refusesMalformedFiles();
    void missingFile();

private:
    // Each call writes a new numbered file (table1.csv, table2.csv, …) in the temporary directory,
    // so a failure message names the file of its own data row; a failed or short write stops the
    // whole run.
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("table%1.csv").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Removed with its files when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestDataFile::anniversarySymbols()
{
    const DataFile data = DataFile::read(deliveredFile("AnniversarySymbols.csv"));
    QCOMPARE(data.columns(),
             QStringList({QStringLiteral("Year"), QStringLiteral("Traditional"), QStringLiteral("Modern")}));

    QList<int> years;
    // Every cell must hold more than spaces; a failure prints the whole row joined with '|'.
    for (const QStringList &row : data.rows()) {
        years << row.at(0).toInt();
        for (const QString &cell : row)
            QVERIFY2(!cell.trimmed().isEmpty(), qPrintable(row.join(QLatin1Char('|'))));
    }
    // Years 1 to 15, then 20 to 75 in steps of 5: 27 rows, in the order the file must list them.
    QList<int> expectedYears;
    for (int year = 1; year <= 15; ++year)
        expectedYears << year;
    for (int year = 20; year <= 75; year += 5)
        expectedYears << year;
    QCOMPARE(years, expectedYears);

    // Finds a row by the year's position in expectedYears, which is only valid because years was
    // just shown equal to it; year 25 is at index 16 (indexes 0 to 14 for years 1 to 15, then 20
    // and 25).
    auto gifts = [&](int year) {
        const QStringList &row = data.rows().at(expectedYears.indexOf(year));
        return row.mid(1);
    };
    QCOMPARE(gifts(1), QStringList({QStringLiteral("Paper"), QStringLiteral("Clocks")}));
    // "Crystal, glass" shows that a comma inside a quoted field stays in the cell.
    QCOMPARE(gifts(3), QStringList({QStringLiteral("Leather"), QStringLiteral("Crystal, glass")}));
    QCOMPARE(gifts(25), QStringList({QStringLiteral("Silver"), QStringLiteral("Silver")}));
    QCOMPARE(gifts(50), QStringList({QStringLiteral("Gold"), QStringLiteral("Gold")}));
    QCOMPARE(gifts(60), QStringList({QStringLiteral("Diamond"), QStringLiteral("Diamond")}));
}

void TestDataFile::stonesAndFlowers()
{
    const DataFile data = DataFile::read(deliveredFile("StonesFlowers.csv"));
    QCOMPARE(data.columns(),
             QStringList({QStringLiteral("Month"), QStringLiteral("Birth stone"), QStringLiteral("Flower")}));
    // Column names match regardless of case, and an unknown name gives -1.
    QCOMPARE(data.columnIndex(QStringLiteral("birth stone")), 1);
    QCOMPARE(data.columnIndex(QStringLiteral("Colour")), -1);

    QStringList months;
    for (const QStringList &row : data.rows()) {
        months << row.at(0);
        for (const QString &cell : row)
            QVERIFY2(!cell.trimmed().isEmpty(), qPrintable(row.join(QLatin1Char('|'))));
    }
    // A fixed English locale keeps the expected month names the same on any system.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QStringList expectedMonths;
    for (int month = 1; month <= 12; ++month)
        expectedMonths << english.standaloneMonthName(month);
    QCOMPARE(months, expectedMonths);
    QCOMPARE(
        data.rows().first(),
        QStringList({QStringLiteral("January"), QStringLiteral("Garnet"), QStringLiteral("Carnation and snowdrop")}));
    // Row 5 is June; its stones are listed with commas inside a single cell.
    QCOMPARE(data.rows().at(5).at(1), QStringLiteral("Pearl, moonstone and alexandrite"));
}

void TestDataFile::readsCommaSeparatedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("records"); // the header first

    const QList<QStringList> plain {{QStringLiteral("a"), QStringLiteral("b")},
                                    {QStringLiteral("1"), QStringLiteral("2")},
                                    {QStringLiteral("3"), QStringLiteral("4")}};
    QTest::newRow("LF") << QByteArray("a,b\n1,2\n3,4\n") << plain;
    QTest::newRow("CRLF") << QByteArray("a,b\r\n1,2\r\n3,4\r\n") << plain;
    // Bare carriage returns also end records.
    QTest::newRow("CR") << QByteArray("a,b\r1,2\r3,4\r") << plain;
    QTest::newRow("no last line break") << QByteArray("a,b\r\n1,2\r\n3,4") << plain;
    // The literal is split so the hex escape stops at \xBF instead of taking in the following "a";
    // the mark is dropped and does not become part of the first column name.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "a,b\n1,2\n3,4\n")
                                     << plain;
    // Empty lines, whether LF or CRLF and including trailing ones, are skipped and do not make
    // records.
    QTest::newRow("blank lines") << QByteArray("a,b\n\n1,2\r\n\r\n3,4\n\n\n") << plain;
    QTest::newRow("every field quoted") << QByteArray("\"a\",\"b\"\n\"1\",\"2\"\n\"3\",\"4\"\n") << plain;

    // A doubled quote inside quotes reads as one quote, and a CRLF inside quotes comes back as a
    // single "\n".
    QTest::newRow("commas, quotes and line breaks in quotes")
        << QByteArray("Name,Note\n\"Smith, Ann\",\"She said \"\"hi\"\"\"\n\"two\r\nlines\",\"one\nmore\"\n")
        << QList<QStringList> {{QStringLiteral("Name"), QStringLiteral("Note")},
                               {QStringLiteral("Smith, Ann"), QStringLiteral("She said \"hi\"")},
                               {QStringLiteral("two\nlines"), QStringLiteral("one\nmore")}};
    // Quoted or unquoted, an empty field reads as an empty string, and a trailing comma still adds
    // a last empty field.
    QTest::newRow("empty fields") << QByteArray("a,b,c\n,,\n\"\",x,\n")
                                  << QList<QStringList> {
                                         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                         {QString(), QString(), QString()},
                                         {QString(), QStringLiteral("x"), QString()}};
    // A line holding only "" is a record with one empty field, not a blank line to skip.
    QTest::newRow("one column, an empty quoted value")
        << QByteArray("a\n\"\"\nz\n") << QList<QStringList> {{QStringLiteral("a")}, {QString()}, {QStringLiteral("z")}};
    // Spaces around fields are kept as data and not trimmed.
    QTest::newRow("spaces kept") << QByteArray("a, b\n 1 ,2\n")
                                 << QList<QStringList> {{QStringLiteral("a"), QStringLiteral(" b")},
                                                        {QStringLiteral(" 1 "), QStringLiteral("2")}};
    QTest::newRow("UTF-8") << QByteArray("Месяц,花\nΜάιος,لؤلؤ\n")
                           << QList<QStringList> {{QString::fromUtf8("Месяц"), QString::fromUtf8("花")},
                                                  {QString::fromUtf8("Μάιος"), QString::fromUtf8("لؤلؤ")}};
    // A header with nothing after it gives columns and no rows.
    QTest::newRow("header only") << QByteArray("a,b\n")
                                 << QList<QStringList> {{QStringLiteral("a"), QStringLiteral("b")}};
}

void TestDataFile::readsCommaSeparatedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, records);

    const DataFile data = DataFile::read(write(bytes));
    // The first record is the header; the rest must equal rows() in order.
    QCOMPARE(data.columns(), records.first());
    QCOMPARE(data.rows(), records.mid(1));
}

void TestDataFile::refusesMalformedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // after "<file>, "

    const QString empty = QStringLiteral("line 1: the file is empty; a header row of column names is expected");
    QTest::newRow("nothing") << QByteArray() << empty;
    QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF") << empty;
    QTest::newRow("only blank lines") << QByteArray("\r\n\n\r\n") << empty;

    QTest::newRow("too many fields") << QByteArray("a,b\n1,2\n1,2,3\n")
                                     << QStringLiteral("line 3: 3 fields where the header row has 2 columns (a, b)");
    QTest::newRow("too few fields") << QByteArray("a,b,c\r\n1\r\n")
                                    << QStringLiteral("line 2: 1 field where the header row has 3 columns (a, b, c)");
    QTest::newRow("line counted past a line break in quotes")
        << QByteArray("a,b\n\"x\ny\",1\n\n2\n")
        << QStringLiteral("line 5: 1 field where the header row has 2 columns (a, b)");
    QTest::newRow("quote inside a field")
        << QByteArray("a,b\n1,x\"y\n")
        << QStringLiteral("line 2: a quote in the middle of a field; a field that holds quotes is written in quotes, "
                          "each quote in it doubled");
    QTest::newRow("text after a closing quote")
        << QByteArray("a,b\n\"x\"y,1\n")
        << QStringLiteral("line 2: text follows the closing quote of a field; a field in quotes ends at its closing "
                          "quote");
    QTest::newRow("quote never closed") << QByteArray("a,b\n1,2\n3,\"four\n5,6\n")
                                        << QStringLiteral(
                                               "line 3: the quoted field that begins here has no closing quote");
    // 0xFF can never appear in UTF-8; the error names the line that holds it.
    QTest::newRow("not UTF-8") << QByteArray("a,b\n1,2\n3,\xFF\n")
                               << QStringLiteral("line 3: the file is not UTF-8 text");
    // Columns are counted from 1 in the message.
    QTest::newRow("column without a name")
        << QByteArray("a,,c\n1,2,3\n") << QStringLiteral("line 1: column 2 of the header row has no name");
    // The duplicate check ignores case, and the message quotes the later spelling.
    QTest::newRow("column named twice") << QByteArray("Month,month\n1,2\n")
                                        << QStringLiteral("line 1: the header row names the column \"month\" twice");
}

void TestDataFile::refusesMalformedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    const QString path = write(bytes);
    const std::optional<EngineError> error = errorReading(path);
    QVERIFY(error);
    // Every malformed file shares one error number; only the description tells the cases apart.
    QCOMPARE(error->number(), ReportErr::TemplateInvalid);
    QCOMPARE(error->description(), path + QStringLiteral(", ") + message);
}

void TestDataFile::missingFile()
{
    // A name that does not exist and a directory both count as a file that cannot be opened.
    for (const QString &path : {m_dir.filePath(QStringLiteral("NoSuchFile.csv")), m_dir.path()}) {
        const std::optional<EngineError> error = errorReading(path);
        QVERIFY(error);
        QCOMPARE(error->number(), ReportErr::TemplateMissing);
        QCOMPARE(error->description(), QStringLiteral("Cannot open the data file ") + path);
    }
}

// Builds main on a non-GUI application object, since nothing here needs a display.
QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
