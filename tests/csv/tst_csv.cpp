// CSV files of address books: the records as RFC 4180 writes them in every encoding the common
// exports use, the automatic column mapping of each export's header, people read from small
// hand-written files of each style, Memvora's own CSV read back field by field, and the telling
// of a chosen file's format from its start.

#include "interchange/formats/ContactFile.h"
#include "interchange/formats/CsvColumnMapping.h"
#include "interchange/formats/CsvContactReader.h"
#include "interchange/formats/CsvContactWriter.h"
#include "interchange/formats/CsvRecordReader.h"
#include "tests/support/TestProgramDir.h"

#include <QBuffer>
#include <QFile>
#include <QStringEncoder>
#include <QtTest>

using namespace mv::interchange;

// Registers these two types with Qt's meta-type system, which QTest::addColumn and QFETCH need
// before a data table can hold a list of rows or a PartialDate.
Q_DECLARE_METATYPE(QList<QStringList>)
Q_DECLARE_METATYPE(mv::interchange::PartialDate)

namespace {

// Encodes text as UTF-16 in the given byte order, with a byte-order mark in front. The readers
// under test must then find the encoding from that mark instead of assuming UTF-8.
QByteArray utf16(const QString &text, QStringEncoder::Encoding encoding)
{
    // WriteBom makes the encoder put the mark before the first text it encodes. A new encoder is
    // made for each call, so every array this returns begins with a mark.
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

// Builds a record with only the two names set. Every other field keeps ContactRecord's default, so
// an expected person differs from the default only where a test sets it.
ContactRecord person(const char *first, const char *last)
{
    ContactRecord r;
    r.firstName = QString::fromUtf8(first);
    r.lastName = QString::fromUtf8(last);
    return r;
}

// Builds an occasion from a partial date and a kind label, leaving the last two members empty and
// zero. Year 0 is how the tables write a date without a year, e.g. occasion(0, 9, 1, "Name day")
// for the text "--09-01".
ContactOccasion occasion(int year, int month, int day, const char *kind)
{
    return ContactOccasion {PartialDate {year, month, day}, QString::fromLatin1(kind), {}, 0};
}

} // namespace

// Each private slot is a Qt Test function, run by QTEST_GUILESS_MAIN. Each *_data slot fills the
// table that its namesake reads with QFETCH, and the test function runs once per row.
class TstCsv : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test function and each data row, and cleanup after it, so
    // every run works with its own TestProgramDir object.
    void init() { m_dir = std::make_unique<TestProgramDir>(false); }
    void cleanup() { m_dir.reset(); }

    void records_data();
    void records();
    void automaticMapping_data();
    void automaticMapping();
    void typedPairsFindTheirTypeColumn();
    void phonesWithoutATypeColumn_data();
    void phonesWithoutATypeColumn();
    void dates_data();
    void dates();
    void peopleOfEachStyle_data();
    void peopleOfEachStyle();
    void awkwardRows_data();
    void awkwardRows();
    void unclosedQuoteIsAProblemNotAFailure();
    void memvoraCsvRoundTrip();
    void writerQuotesAndEndsLinesAsTheRfcAsks();
    void writerReportsAFailingDisk();
    void sniffing_data();
    void sniffing();
    void largeFileIsReadAsAStream();
    void vCardFileGivesTheVCardReader();

private:
    // Writes the bytes to a file in the test directory and returns its path. A failed open or a
    // short write stops the whole test program with qFatal, so later checks never fail for a
    // reason that has nothing to do with the reader.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir->file(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture %s", qPrintable(path));
        return path;
    }
    // Every person of `csv`, through the format sniffing and the automatic mapping as the import does.
    QList<ContactRecord> readPeople(const QByteArray &csv, QList<ReadProblem> *problems = nullptr)
    {
        // Holds the message from open and from reader; it is printed only when the file is not
        // taken as CSV.
        QString error;
        const std::unique_ptr<ContactFile> file =
            ContactFile::open(writeFile(QStringLiteral("people.csv"), csv), error);
        // A null file, or one sniffed as another format, gives an empty list with a warning
        // instead of a test failure. The caller's comparison of the number of people is what then
        // fails.
        if (!file || file->format() != ContactFile::Format::Csv) {
            qWarning() << "not read as CSV:" << error;
            return {};
        }
        const std::unique_ptr<ContactReader> reader = file->reader(error);
        QList<ContactRecord> people;
        ContactRecord record;
        ReadProblem problem;
        // Drains the reader. next fills either record or problem and says which. Records are
        // collected; problems go into problems when the caller asked for them and are dropped
        // otherwise. The loop keeps calling next after a Problem and stops only on End.
        for (;;) {
            const ContactReader::Result result = reader->next(record, problem);
            if (result == ContactReader::Result::End)
                break;
            if (result == ContactReader::Result::Record)
                people += record;
            else if (problems)
                *problems += problem;
        }
        return people;
    }

    // Created in init and destroyed in cleanup, so each run of a test function has its own.
    std::unique_ptr<TestProgramDir> m_dir;
};

// Rows for CsvRecordReader used on its own. Each row gives the raw bytes, every expected row of
// fields (the header counts as the first row), the separator the reader must settle on, and the
// 1-based lines whose text it had to decode with a guessed encoding.
void TstCsv::records_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QList<int>>("guessedLines");

    // Used by rows where every line decodes as declared and nothing is guessed.
    const QList<int> none;
    // RFC 4180 escaping: a doubled quote inside a quoted field reads as one quote, so the field
    // becomes He said "hi".
    QTest::newRow("quote inside a quoted field")
        << QByteArray("a,b\r\n\"He said \"\"hi\"\"\",x\r\n") << QList<QStringList> {{"a", "b"}, {"He said \"hi\"", "x"}}
        << "," << none;
    // A quoted field may hold the separator and an LF. The record ends only at the line end after
    // the closing quote, so four physical lines give three rows.
    QTest::newRow("embedded comma and line break, LF")
        << QByteArray("a,b\n\"Elm St, 1\nSpringfield\",x\ny,z\n")
        << QList<QStringList> {{"a", "b"}, {"Elm St, 1\nSpringfield", "x"}, {"y", "z"}} << "," << none;
    // A line break inside quotes is kept byte for byte, CR LF included, and is not turned into a
    // lone LF.
    QTest::newRow("embedded CRLF kept as it is") << QByteArray("a,b\r\n\"one\r\ntwo\",x\r\n")
                                                 << QList<QStringList> {{"a", "b"}, {"one\r\ntwo", "x"}} << "," << none;
    // The end of the input closes the last record even when no line end follows it.
    QTest::newRow("no line end after the last record")
        << QByteArray("a,b\r\n1,2") << QList<QStringList> {{"a", "b"}, {"1", "2"}} << "," << none;
    // A line of two separators gives three empty fields, not an empty row.
    QTest::newRow("empty fields") << QByteArray("a,b,c\r\n,,\r\n") << QList<QStringList> {{"a", "b", "c"}, {"", "", ""}}
                                  << "," << none;
    // The separator is chosen from the header line. With semicolons, the comma inside the quoted
    // "Smith, Ann" stays part of the field.
    QTest::newRow("semicolon from the header")
        << QByteArray("Name;City\r\n\"Smith, Ann\";Lyon\r\n")
        << QList<QStringList> {{"Name", "City"}, {"Smith, Ann", "Lyon"}} << ";" << none;
    // Tab is chosen from the header, so the unquoted comma in "Ann, B" is ordinary text.
    QTest::newRow("tab from the header") << QByteArray("Name\tCity\nAnn, B\tRome\n")
                                         << QList<QStringList> {{"Name", "City"}, {"Ann, B", "Rome"}} << "\t" << none;
    // The UTF-8 byte-order mark is consumed and does not become part of the first column name.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFName,City\r\nZo\xC3\xAB,K\xC3\xB6ln\r\n")
                                    << QList<QStringList> {{"Name", "City"}, {"Zoë", "Köln"}} << "," << none;
    // Little-endian UTF-16 is found from the mark, and both the tab separator and non-Latin text
    // come through.
    QTest::newRow("UTF-16 LE with BOM") << utf16(QStringLiteral("Name\tCity\r\nZoë\t東京\r\n"), QStringEncoder::Utf16LE)
                                        << QList<QStringList> {{"Name", "City"}, {"Zoë", "東京"}} << "\t" << none;
    QTest::newRow("UTF-16 BE with BOM") << utf16(QStringLiteral("Name,City\r\nZoë,Köln\r\n"), QStringEncoder::Utf16BE)
                                        << QList<QStringList> {{"Name", "City"}, {"Zoë", "Köln"}} << "," << none;
    QTest::newRow("Latin-1 bytes in UTF-8 read as windows-1252")
        << QByteArray("Name,Note\r\nZo\xC3\xAB,ok\r\nJos\xE9,\x80 5\r\n")
        << QList<QStringList> {{"Name", "Note"}, {"Zoë", "ok"}, {"José", "€ 5"}} << "," << QList<int> {3};
}

// Reads every record from a QBuffer, so no file is involved. It checks that no record reports an
// open quote, collects the line of each guessed record, and then checks that position equals the
// byte count, which means the input was consumed to its last byte.
void TstCsv::records()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, records);
    QFETCH(QString, separator);
    QFETCH(QList<int>, guessedLines);

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvRecordReader reader(&buffer);
    QList<QStringList> read;
    QList<int> guessed;
    CsvRecordReader::Record record;
    // next returns false at the end of the input; the same record object is refilled on each call.
    while (reader.next(record)) {
        read += record.fields;
        QVERIFY(!record.unclosedQuote);
        if (record.guessedEncoding)
            guessed += int(record.line);
    }
    QCOMPARE(read, records);
    QCOMPARE(QString(reader.separator()), separator);
    QCOMPARE(guessed, guessedLines);
    // position counts bytes of the device, so it must reach bytes.size() even for the UTF-16 rows,
    // whose text is shorter in characters.
    QCOMPARE(reader.position(), qint64(bytes.size()));
}

// Header rows of several common exports, each with the CsvTarget expected for every column, index
// by index.
void TstCsv::automaticMapping_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<CsvTarget>>("targets");

    using T = CsvTarget;
    // Typed pairs: each "Phone"/"Event"/"Relation" "- Type" column maps to PairedType and its "-
    // Value" partner to a ByType target, while the e-mail type column maps to Ignore. The first
    // e-mail value is the main address and the second goes to OtherEmail. "Address 1 - Formatted"
    // is ignored while its parts map to their own fields, and "Address 2 - Street" becomes
    // WorkAddress.
    QTest::newRow("web mail service") << QStringList {"Name",
                                                      "Given Name",
                                                      "Additional Name",
                                                      "Family Name",
                                                      "Name Prefix",
                                                      "Nickname",
                                                      "Birthday",
                                                      "Notes",
                                                      "E-mail 1 - Type",
                                                      "E-mail 1 - Value",
                                                      "E-mail 2 - Value",
                                                      "Phone 1 - Type",
                                                      "Phone 1 - Value",
                                                      "Address 1 - Formatted",
                                                      "Address 1 - Street",
                                                      "Address 1 - City",
                                                      "Address 1 - Region",
                                                      "Address 1 - Postal Code",
                                                      "Address 1 - Country",
                                                      "Address 1 - Extended Address",
                                                      "Address 2 - Street",
                                                      "Organization 1 - Name",
                                                      "Organization 1 - Title",
                                                      "Event 1 - Type",
                                                      "Event 1 - Value",
                                                      "Relation 1 - Type",
                                                      "Relation 1 - Value"}
                                      << QList<T> {T::FullName,       T::FirstName,    T::MiddleInitial, T::LastName,
                                                   T::Prefix,         T::NickName,     T::Birthday,      T::Notes,
                                                   T::Ignore,         T::EmailAddress, T::OtherEmail,    T::PairedType,
                                                   T::PhoneByType,    T::Ignore,       T::Address1,      T::City,
                                                   T::StateRegion,    T::PostalCode,   T::Country,       T::Address2,
                                                   T::WorkAddress,    T::CompanyName,  T::Title,         T::PairedType,
                                                   T::OccasionByType, T::PairedType,   T::RelativeByType};
    // This newer layout says "Label" where the older one says "Type", and the mapping gives the
    // same targets: the e-mail label goes to Ignore and the phone label to PairedType.
    QTest::newRow("web mail service, newer")
        << QStringList {"First Name",        "Middle Name",        "Last Name",
                        "Organization Name", "Organization Title", "E-mail 1 - Label",
                        "E-mail 1 - Value",  "Phone 1 - Label",    "Phone 1 - Value"}
        << QList<T> {T::FirstName, T::MiddleInitial, T::LastName,   T::CompanyName, T::Title,
                     T::Ignore,    T::EmailAddress,  T::PairedType, T::PhoneByType};
    // One column per kind of phone and no type columns, so each phone header maps straight to its
    // own field. Both business columns go to WorkAddress, and Categories goes to Ignore.
    QTest::newRow("desktop mail program")
        << QStringList {"Title",
                        "First Name",
                        "Middle Name",
                        "Last Name",
                        "Company",
                        "Job Title",
                        "Business Street",
                        "Business City",
                        "Home Street",
                        "Home Street 2",
                        "Home City",
                        "Home State",
                        "Home Postal Code",
                        "Home Country/Region",
                        "E-mail Address",
                        "E-mail 2 Address",
                        "Home Phone",
                        "Business Phone",
                        "Mobile Phone",
                        "Home Fax",
                        "Business Fax",
                        "Car Phone",
                        "Birthday",
                        "Anniversary",
                        "Spouse",
                        "Children",
                        "Notes",
                        "Categories"}
        << QList<T> {T::Prefix,      T::FirstName,     T::MiddleInitial, T::LastName,   T::CompanyName, T::Title,
                     T::WorkAddress, T::WorkAddress,   T::Address1,      T::Address2,   T::City,        T::StateRegion,
                     T::PostalCode,  T::Country,       T::EmailAddress,  T::OtherEmail, T::HomePhone,   T::WorkPhone,
                     T::MobilePhone, T::FaxNumberHome, T::FaxNumberWork, T::CarPhone,   T::Birthday,    T::Anniversary,
                     T::SpouseName,  T::ChildrenNames, T::Notes,         T::Ignore};
    // The birthday is split over year, month and day columns, each mapped to its own part, and
    // "Display Name" becomes FullName.
    QTest::newRow("mail client")
        << QStringList {"First Name",      "Last Name",      "Display Name", "Nickname",   "Primary Email",
                        "Secondary Email", "Work Phone",     "Home Phone",   "Fax Number", "Mobile Number",
                        "Home Address",    "Home Address 2", "Home City",    "Home State", "Home ZipCode",
                        "Home Country",    "Work Address",   "Work City",    "Birth Year", "Birth Month",
                        "Birth Day",       "Notes"}
        << QList<T> {T::FirstName, T::LastName,    T::FullName,      T::NickName,    T::EmailAddress, T::OtherEmail,
                     T::WorkPhone, T::HomePhone,   T::FaxNumberHome, T::MobilePhone, T::Address1,     T::Address2,
                     T::City,      T::StateRegion, T::PostalCode,    T::Country,     T::WorkAddress,  T::WorkAddress,
                     T::BirthYear, T::BirthMonth,  T::BirthDay,      T::Notes};
    // Header matching ignores case and extra or missing spaces, so "  FIRST   NAME " and
    // "lastname" both match.
    QTest::newRow("case and spaces do not matter")
        << QStringList {"  FIRST   NAME ", "lastname", "e-mail address", "BIRTHDAY"}
        << QList<T> {T::FirstName, T::LastName, T::EmailAddress, T::Birthday};

    // The writer's own header is built from the labels of its columns. It must map back to exactly
    // those columns, so the program's own export reads back with no manual mapping.
    QStringList own;
    for (CsvTarget column : CsvContactWriter::columns())
        own += csvTargetLabel(column);
    QTest::newRow("Memvora's own export") << own << CsvContactWriter::columns();
}

// Compares each column's target and fails with a message naming that column, then requires
// mapsAName to hold; every header in the table includes a name column.
void TstCsv::automaticMapping()
{
    QFETCH(QStringList, header);
    QFETCH(QList<CsvTarget>, targets);
    // The mapping is built from the header alone; no data rows are needed to choose the targets.
    const CsvColumnMapping mapping(header);
    QCOMPARE(mapping.columnCount(), int(header.size()));
    for (int column = 0; column < mapping.columnCount(); ++column) {
        // QList::value returns a default CsvTarget past the end, so an expected list that is too
        // short shows up as a mismatch and not as an out-of-range access.
        if (mapping.target(column) != targets.value(column))
            QFAIL(qPrintable(QStringLiteral("%1 mapped to \"%2\", not \"%3\"")
                                 .arg(header[column], csvTargetLabel(mapping.target(column)),
                                      csvTargetLabel(targets.value(column)))));
    }
    QVERIFY(mapping.mapsAName());
}

// A value column finds the type column with the same number, wherever it stands: value columns 2
// and 3 find type columns 0 and 1 even though both type columns come first.
void TstCsv::typedPairsFindTheirTypeColumn()
{
    // The mapping is not const here because setTarget changes it below.
    CsvColumnMapping mapping(
        QStringList {"Phone 1 - Type", "Phone 2 - Type", "Phone 1 - Value", "Phone 2 - Value", "Other"});
    QCOMPARE(mapping.typeColumnOf(2), 0);
    QCOMPARE(mapping.typeColumnOf(3), 1);
    // A column the user maps to a typed phone takes the nearest type column to its left.
    mapping.setTarget(4, CsvTarget::PhoneByType);
    QCOMPARE(mapping.typeColumnOf(4), 1);
    // A type column has no type column of its own; -1 means none was found.
    QCOMPARE(mapping.typeColumnOf(0), -1);
    // Every target has a label for the list of choices, and every one is offered.
    for (CsvTarget target : csvTargets())
        QVERIFY(!csvTargetLabel(target).isEmpty());
    // The count check holds only if csvTargets lists every enumerator from the first up to
    // LabelledNote, each once and with no gaps in the numbering.
    QCOMPARE(csvTargets().size(), qsizetype(int(CsvTarget::LabelledNote) + 1));
}

// Without a type column a number's kind is unknown: the first is the home phone and the next go
// to the phone fields still free, none to the notes.
void TstCsv::phonesWithoutATypeColumn_data()
{
    // Each row is a file with one person whose phone columns carry no type.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("phones"); // home, mobile, work, car, notes
    // A single untyped number goes to homePhone.
    QTest::newRow("one number") << QByteArray("Given Name,Phone 1 - Value\r\nAnn,555 0100\r\n")
                                << QStringList {"555 0100", "", "", "", ""};
    // An empty cell is passed over and not counted, so the second number found still becomes the
    // mobile, the next free field after home.
    QTest::newRow("three columns, one empty")
        << QByteArray("Given Name,Phone 1 - Value,Phone 2 - Value,Phone 3 - Value\r\nAnn,555 0100,,555 0102\r\n")
        << QStringList {"555 0100", "555 0102", "", "", ""};
    // Six numbers in one cell are split at " ::: ". The repeated 555 0100 is dropped, and the next
    // three distinct ones fill mobile, work and car. The fifth distinct number finds no free
    // field, so it goes to the notes after its column name.
    QTest::newRow("several in one cell, one twice")
        << QByteArray("Given Name,Phone 1 - Value\r\nAnn,555 0100 ::: 555 0101 ::: 555 0100 ::: 555 0103 ::: 555 "
                      "0104 ::: 555 0105\r\n")
        << QStringList {"555 0100", "555 0101", "555 0103", "555 0104", "Phone 1 - Value: 555 0105"};
    // The typed number takes the mobile field. The untyped one in the last column then takes home,
    // the first field still free.
    QTest::newRow("a typed column beside") << QByteArray("Given Name,Phone 1 - Type,Phone 1 - Value,Phone 2 - "
                                                         "Value\r\nAnn,Mobile,555 0100,555 0101\r\n")
                                           << QStringList {"555 0101", "555 0100", "", "", ""};
}

// Compares the four phone fields and the notes as one list, so a number in the wrong field shows
// its place in the failure message.
void TstCsv::phonesWithoutATypeColumn()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, phones);
    const QList<ContactRecord> read = readPeople(csv);
    QCOMPARE(read.size(), 1);
    const ContactRecord &r = read.first();
    QCOMPARE((QStringList {r.homePhone, r.mobilePhone, r.workPhone, r.carPhone, r.notes}), phones);
}

// Each row is a sequence of date texts given to parseDate in order, sharing one dayFirst state, as
// the rows of one file would.
void TstCsv::dates_data()
{
    QTest::addColumn<QStringList>("texts"); // read in this order, as the rows of one file
    QTest::addColumn<QList<PartialDate>>("dates"); // year -1: not a date

    // Stands for a text that parseDate rejects; it matches the value_or default used in dates().
    const PartialDate invalid {-1, 0, 0};
    // ISO forms: with dashes, as packed digits, with slashes and unpadded parts, and with a time
    // part that is dropped.
    QTest::newRow("ISO") << QStringList {"1980-03-14", "19800314", "1980/3/4", "1980-03-14T00:00:00"}
                         << QList<PartialDate> {{1980, 3, 14}, {1980, 3, 14}, {1980, 3, 4}, {1980, 3, 14}};
    // Year 0 means no year. "--03-14", "--0314" and a bare "03-14" all give it, "--02-29" is
    // accepted without a year, and "1604-03-14" also comes back without one.
    QTest::newRow("without a year") << QStringList {"--03-14", "--0314", "03-14", "--02-29", "1604-03-14"}
                                    << QList<PartialDate> {{0, 3, 14}, {0, 3, 14}, {0, 3, 14}, {0, 2, 29}, {0, 3, 14}};
    // Before the file shows its order, the locale's (month first here) decides; dots are day first.
    QTest::newRow("ambiguous, then the file shows day first")
        << QStringList {"04/03/1980", "04.03.1980", "14/03/1980", "04/03/1980"}
        << QList<PartialDate> {{1980, 4, 3}, {1980, 3, 4}, {1980, 3, 14}, {1980, 3, 4}};
    // Two-digit years: 80, 05 and 29 become 1980, 2005 and 2029, while 30 becomes 1930, so in
    // these rows the change of century falls between 29 and 30.
    QTest::newRow("month first, two-digit years")
        << QStringList {"3/14/80", "4/3/05", "12/31/29", "1/2/30"}
        << QList<PartialDate> {{1980, 3, 14}, {2005, 4, 3}, {2029, 12, 31}, {1930, 1, 2}};
    // Month names work in either order, with or without a year; "February 29" has no year and
    // keeps year 0.
    QTest::newRow("month names") << QStringList {"March 14, 1980", "14 Mar 1980", "February 29"}
                                 << QList<PartialDate> {{1980, 3, 14}, {1980, 3, 14}, {0, 2, 29}};
    // Each of these is rejected: 29 February in a non-leap year, month 13 or day 40 written
    // without a year, month 13 with a year, a word, and a bare year.
    QTest::newRow("not dates") << QStringList {"2023-02-29", "--1340", "1604-13-01", "13/13/1980", "soon", "1980"}
                               << QList<PartialDate> {invalid, invalid, invalid, invalid, invalid, invalid};
}

// dayFirst starts unknown and lives outside the loop, so an order that one text settles applies to
// the texts after it.
void TstCsv::dates()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<PartialDate>, dates);
    std::optional<bool> dayFirst;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // In the ambiguous row, "04/03/1980" first follows the locale and reads as 3 April.
        // "04.03.1980" uses dots and reads as 4 March. "14/03/1980" can only be day first, which
        // settles the order, so the last "04/03/1980" reads as 4 March.
        const std::optional<PartialDate> date = CsvContactReader::parseDate(texts[i], dayFirst);
        // A rejected text becomes the sentinel, so it is compared with the table like any date.
        const PartialDate got = date.value_or(PartialDate {-1, 0, 0});
        if (!(got == dates[i]))
            QFAIL(qPrintable(
                QStringLiteral("%1 read as %2-%3-%4").arg(texts[i]).arg(got.year).arg(got.month).arg(got.day)));
    }
}

// Whole files in the shape of three exports, each with the people they must give, compared field
// by field.
void TstCsv::peopleOfEachStyle_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QList<ContactRecord>>("people");

    {
        // Ann is the expected person for the web mail row. Values that fit go to their own
        // members; the rest end up in the notes, each with a notice.
        ContactRecord ann = person("Ann", "Smith");
        ann.prefix = "Dr.";
        ann.middleInitial = "B.";
        ann.nickName = "Annie";
        ann.emailAddress = "ann@example.org";
        ann.mobilePhone = "555 0100";
        ann.workPhone = "555 0200";
        ann.address1 = "1 Elm St";
        ann.address2 = "Apt 2";
        ann.city = "Springfield";
        ann.stateRegion = "IL";
        ann.postalCode = "62701";
        ann.country = "USA";
        ann.companyName = "Acme";
        ann.title = "Engineer";
        ann.spouseName = "Bob Smith";
        // "Cy ::: Di" in the relation cell comes back joined with ", ".
        ann.childrenNames = "Cy, Di";
        // The work address, the second e-mail and the second mobile number, from "555 0100 ::: 555
        // 0199", have no field of their own. Each joins the notes on its own line after the
        // exported note.
        ann.notes = "Likes tea\nWork address: 9 Oak Ave, Shelbyville\nOther e-mail: ann@work.example\n"
                    "Phone (Mobile): 555 0199";
        // The Birthday column comes first, then the events in column order. "--09-01" gives year
        // 0, with the event's own type as its kind.
        ann.occasions = {occasion(1980, 3, 14, birthdayKind), occasion(2005, 6, 18, anniversaryKind),
                         occasion(0, 9, 1, "Name day")};
        ann.sourceLine = 2;
        // One notice for each piece moved into the notes, in the same order as the lines of the
        // notes.
        ann.notices = {"work address kept in the notes", "other e-mail address kept in the notes",
                       "kept in the notes: Phone (Mobile)"};
        QTest::newRow("web mail service")
            << QByteArray("Name,Given Name,Additional Name,Family Name,Name Prefix,Nickname,Birthday,Notes,"
                          "E-mail 1 - Type,E-mail 1 - Value,E-mail 2 - Type,E-mail 2 - Value,Phone 1 - Type,"
                          "Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,Address 1 - Type,Address 1 - Formatted,"
                          "Address 1 - Street,Address 1 - City,Address 1 - PO Box,Address 1 - Region,"
                          "Address 1 - Postal Code,Address 1 - Country,Address 1 - Extended Address,"
                          "Address 2 - Type,Address 2 - Street,Address 2 - City,Organization 1 - Type,"
                          "Organization 1 - Name,Organization 1 - Title,Relation 1 - Type,Relation 1 - Value,"
                          "Relation 2 - Type,Relation 2 - Value,Event 1 - Type,Event 1 - Value,Event 2 - Type,"
                          "Event 2 - Value\r\n"
                          "Ann B. Smith,Ann,B.,Smith,Dr.,Annie,1980-03-14,Likes tea,* Home,ann@example.org,Work,"
                          "ann@work.example,* Mobile,555 0100 ::: 555 0199,Work,555 0200,Home,\"1 Elm St\nApt 2\n"
                          "Springfield\",1 Elm St,Springfield,,IL,62701,USA,Apt 2,Work,9 Oak Ave,Shelbyville,,Acme,"
                          "Engineer,Spouse,Bob Smith,Child,Cy ::: Di,Anniversary,2005-06-18,Name day,--09-01\r\n")
            << QList<ContactRecord> {ann};
    }
    {
        // Carl comes from a desktop-program export with every cell quoted. The business address,
        // the Suffix and the second e-mail have no field, so all three go to the notes.
        ContactRecord carl = person("Carl", "Jones");
        carl.prefix = "Mr.";
        carl.middleInitial = "J";
        carl.companyName = "Globex";
        carl.title = "Manager";
        carl.address1 = "7 Pine Rd";
        carl.address2 = "Unit 4";
        carl.city = "Ogdenville";
        carl.stateRegion = "OR";
        carl.postalCode = "97000";
        carl.country = "United States";
        carl.faxNumberWork = "555 0301";
        carl.workPhone = "555 0302";
        carl.carPhone = "555 0303";
        carl.faxNumberHome = "555 0304";
        carl.homePhone = "555 0305";
        carl.mobilePhone = "555 0306";
        carl.childrenNames = "Tim, Sue";
        carl.emailAddress = "carl@example.org";
        carl.hobbiesDetails = "Golf";
        carl.spouseName = "Dana";
        carl.notes = "Met at \"the club\"\nWork address: 5 Main St, Capital City, 12345\nSuffix: Jr.\n"
                     "Other e-mail: carl2@example.org";
        // "14/3/1975" can only be day first, since 14 is no month. The anniversary "0/0/00" gives
        // neither an occasion nor a notice.
        carl.occasions = {occasion(1975, 3, 14, birthdayKind)};
        carl.sourceLine = 2;
        carl.notices = {"work address kept in the notes", "other e-mail address kept in the notes",
                        "kept in the notes: Suffix"};
        // Dee's dates are ambiguous on their own and are read day first. Her occasions follow
        // column order, so the Anniversary comes before the Birthday here.
        ContactRecord dee = person("Dee", "Ray");
        dee.occasions = {occasion(2001, 4, 5, anniversaryKind), occasion(1980, 3, 4, birthdayKind)};
        dee.sourceLine = 3;
        QTest::newRow("desktop mail program")
            << QByteArray("\"Title\",\"First Name\",\"Middle Name\",\"Last Name\",\"Suffix\",\"Company\",\"Job Title\","
                          "\"Business Street\",\"Business City\",\"Business Postal Code\",\"Home Street\","
                          "\"Home Street 2\",\"Home City\",\"Home State\",\"Home Postal Code\","
                          "\"Home Country/Region\",\"Business Fax\",\"Business Phone\",\"Car Phone\",\"Home Fax\","
                          "\"Home Phone\",\"Mobile Phone\",\"Anniversary\",\"Birthday\",\"Children\","
                          "\"E-mail Address\",\"E-mail 2 Address\",\"Hobby\",\"Notes\",\"Spouse\"\r\n"
                          "\"Mr.\",\"Carl\",\"J\",\"Jones\",\"Jr.\",\"Globex\",\"Manager\",\"5 Main St\","
                          "\"Capital City\",\"12345\",\"7 Pine Rd\",\"Unit 4\",\"Ogdenville\",\"OR\",\"97000\","
                          "\"United States\",\"555 0301\",\"555 0302\",\"555 0303\",\"555 0304\",\"555 0305\","
                          "\"555 0306\",\"0/0/00\",\"14/3/1975\",\"Tim, Sue\",\"carl@example.org\","
                          "\"carl2@example.org\",\"Golf\",\"Met at \"\"the club\"\"\",\"Dana\"\r\n"
                          // The first person's birthday showed the day first, so the file is read so.
                          ",\"Dee\",,\"Ray\",,,,,,,,,,,,,,,,,,,\"5/4/2001\",\"4/3/1980\",,,,,,\r\n")
            << QList<ContactRecord> {carl, dee};
    }
    {
        // A mail-client export with LF line ends and the birthday in three columns. An empty year
        // with 2 and 29 gives a yearless 29 February.
        ContactRecord dee = person("Dee", "Lee");
        dee.nickName = "D";
        dee.emailAddress = "dee@example.org";
        dee.workPhone = "555 0401";
        dee.homePhone = "555 0402";
        dee.faxNumberHome = "555 0403";
        dee.mobilePhone = "555 0404";
        dee.address1 = "3 Ash Ln";
        dee.city = "Riverton";
        dee.stateRegion = "WA";
        dee.postalCode = "98000";
        dee.country = "USA";
        dee.title = "Nurse";
        dee.companyName = "Clinic";
        dee.occasions = {occasion(0, 2, 29, birthdayKind)};
        dee.sourceLine = 2;
        // Eve's first and last name columns are empty, so she is built from the display name "Eve
        // Ray Moss": the first word becomes the first name, the last word the last name, and the
        // middle word middleInitial.
        ContactRecord eve = person("Eve", "Moss");
        eve.middleInitial = "Ray";
        eve.occasions = {occasion(1990, 12, 1, birthdayKind)};
        eve.sourceLine = 3;
        // "Long, Fay" is read last name first. Month 13 and day 40 form no date, and the notice
        // quotes them as "--13-40" under the Birth Month column.
        ContactRecord fay = person("Fay", "Long");
        fay.sourceLine = 4;
        fay.notices = {"\"--13-40\" in the column \"Birth Month\" is not a valid date; left out"};
        QTest::newRow("mail client") << QByteArray(
            "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Work Phone,"
            "Home Phone,Fax Number,Mobile Number,Home Address,Home Address 2,Home City,Home State,"
            "Home ZipCode,Home Country,Work Address,Work City,Job Title,Organization,Birth Year,"
            "Birth Month,Birth Day,Notes\n"
            "Dee,Lee,Dee Lee,D,dee@example.org,,555 0401,555 0402,555 0403,555 0404,3 Ash Ln,,"
            "Riverton,WA,98000,USA,,,Nurse,Clinic,,2,29,\n"
            ",,Eve Ray Moss,,,,,,,,,,,,,,,,,,1990,12,1,\n"
            ",,\"Long, Fay\",,,,,,,,,,,,,,,,,,,13,40,\n")
                                     << QList<ContactRecord> {dee, eve, fay};
    }
}

// Compares the most telling fields one by one, so a failure names the field. The final
// whole-record check then catches any field the comparisons above do not list.
void TstCsv::peopleOfEachStyle()
{
    QFETCH(QByteArray, csv);
    QFETCH(QList<ContactRecord>, people);
    const QList<ContactRecord> read = readPeople(csv);
    QCOMPARE(read.size(), people.size());
    for (qsizetype i = 0; i < people.size(); ++i) {
        const ContactRecord &got = read[i];
        const ContactRecord &want = people[i];
        QCOMPARE(got.prefix, want.prefix);
        QCOMPARE(got.firstName, want.firstName);
        QCOMPARE(got.middleInitial, want.middleInitial);
        QCOMPARE(got.lastName, want.lastName);
        QCOMPARE(got.notes, want.notes);
        QCOMPARE(got.notices, want.notices);
        QCOMPARE(got.occasions.size(), want.occasions.size());
        for (qsizetype o = 0; o < want.occasions.size(); ++o) {
            QCOMPARE(got.occasions[o].kind, want.occasions[o].kind);
            QCOMPARE(got.occasions[o].date.year, want.occasions[o].date.year);
            QCOMPARE(got.occasions[o].date.month, want.occasions[o].date.month);
            QCOMPARE(got.occasions[o].date.day, want.occasions[o].date.day);
        }
        QVERIFY2(got == want, qPrintable(QStringLiteral("person %1 differs in a field").arg(i + 1)));
    }
}

// Rows that bend the format. Each row gives the first names, notes and notices expected, one entry
// per person read.
void TstCsv::awkwardRows_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("firstNames");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QList<QStringList>>("notices");

    // Ann's short row is padded with empty cells and gets a notice. Bob's row has two extra cells;
    // only the non-empty "extra" goes to the notes, under its 1-based column number. Cy's single
    // trailing empty cell passes with no notice.
    QTest::newRow("ragged rows") << QByteArray(
        "First Name,Last Name,E-mail Address\r\nAnn\r\nBob,Ray,bob@example.org,extra,\r\n"
        "Cy,Poe,cy@example.org,\r\n")
                                 << QStringList {"Ann", "Bob", "Cy"} << QStringList {"", "Column 4: extra", ""}
                                 << QList<QStringList> {
                                        {"the row has 1 of the header's 3 columns; the missing ones were left empty"},
                                        {"1 cell beyond the header's 3 columns kept in the notes"},
                                        {}};
    // A bad date costs only that field. The person is still read, with one notice per date that
    // quotes both the text and the column, while "0/0/00" counts as empty and gets no notice.
    QTest::newRow("invalid dates leave the person")
        << QByteArray("First Name,Birthday,Anniversary\r\nAnn,2023-02-29,--1340\r\nBob,0/0/00,\r\n")
        << QStringList {"Ann", "Bob"} << QStringList {"", ""}
        << QList<QStringList> {{"\"2023-02-29\" in the column \"Birthday\" is not a valid date; left out",
                                "\"--1340\" in the column \"Anniversary\" is not a valid date; left out"},
                               {}};
    // Empty lines and a line of only empty cells give no person, and the multi-line note keeps its
    // CR LF.
    QTest::newRow("blank rows passed over")
        << QByteArray("First Name,Notes\r\n\r\n,\r\nAnn,\"two\r\nlines\"\r\n\r\n") << QStringList {"Ann"}
        << QStringList {"two\r\nlines"} << QList<QStringList> {{}};
    // Guessing is per line. Zoë's line is UTF-8; José's is not, so it is decoded as Windows-1252
    // and only that person gets a notice.
    QTest::newRow("Latin-1 in a UTF-8 file")
        << QByteArray("First Name,Last Name\r\nZo\xC3\xAB,M\xC3\xBCller\r\nJos\xE9,Pe\xF1\x61\r\n")
        << QStringList {"Zoë", "José"} << QStringList {"", ""}
        << QList<QStringList> {{}, {"text that is not UTF-8 was read as Windows-1252 (Latin-1)"}};
    // The first address in the cell becomes the e-mail; the second has no field and goes to the
    // notes.
    QTest::newRow("several addresses in one cell")
        << QByteArray("Given Name,E-mail 1 - Type,E-mail 1 - Value\r\nAnn,* Home,ann@example.org ::: a@example.org\r\n")
        << QStringList {"Ann"} << QStringList {"Other e-mail: a@example.org"}
        << QList<QStringList> {{"other e-mail address kept in the notes"}};
    // A first address typed Work is not used as the home address. Its parts go to the notes joined
    // with ", ", while Bob's Home address fills the address fields.
    QTest::newRow("a first address typed as work")
        << QByteArray("Given Name,Address 1 - Type,Address 1 - Street,Address 1 - City,Phone 1 - Value\r\n"
                      "Ann,Work,9 Oak Ave,Shelbyville,\r\nBob,Home,1 Elm St,Springfield,\r\n")
        << QStringList {"Ann", "Bob"} << QStringList {"Work address: 9 Oak Ave, Shelbyville", ""}
        << QList<QStringList> {{"work address kept in the notes"}, {}};
    // A header alone gives no people and so no notices.
    QTest::newRow("header only") << QByteArray("First Name,Last Name\r\n") << QStringList {} << QStringList {}
                                 << QList<QStringList> {};
}

// problems must stay empty. Every awkward row here is handled inside the person it belongs to and
// is never reported as a read problem.
void TstCsv::awkwardRows()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, firstNames);
    QFETCH(QStringList, notes);
    QFETCH(QList<QStringList>, notices);
    QList<ReadProblem> problems;
    const QList<ContactRecord> read = readPeople(csv, &problems);
    QVERIFY(problems.isEmpty());
    QStringList gotNames, gotNotes;
    QList<QStringList> gotNotices;
    for (const ContactRecord &r : read) {
        gotNames += r.firstName;
        gotNotes += r.notes;
        gotNotices += r.notices;
    }
    QCOMPARE(gotNames, firstNames);
    QCOMPARE(gotNotes, notes);
    QCOMPARE(gotNotices, notices);
}

void TstCsv::unclosedQuoteIsAProblemNotAFailure()
{
    QList<ReadProblem> problems;
    const QList<ContactRecord> read =
        readPeople("First Name,Notes\r\nAnn,fine\r\nBob,\"never closed\r\nCy,lost\r\n", &problems);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].firstName, QStringLiteral("Ann"));
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems[0].line, qint64(3));
    QCOMPARE(problems[0].message,
             QStringLiteral("A quoted field that begins on this line is never closed, so the "
                            "rest of the file could not be read."));
}

// Writes two people into memory with the CSV writer, then reads them back through sniffing and the
// automatic mapping. Every field must survive, including commas, quotes, tabs, CR LF inside values
// and non-ASCII text.
void TstCsv::memvoraCsvRoundTrip()
{
    ContactRecord full;
    full.prefix = "Dr.";
    full.firstName = "Ann";
    full.middleInitial = "B";
    full.lastName = "O'Neil, Jr";
    full.nickName = "Annie \"A\"";
    full.spouseName = "Bob";
    full.childrenNames = "Cy; Di";
    full.relationship = "Friend";
    full.emailAddress = "ann@example.org";
    full.address1 = "1 Elm St";
    full.address2 = "Flat 2";
    full.city = "Zürich";
    full.stateRegion = "ZH";
    full.postalCode = "8001";
    full.country = "Switzerland";
    full.homePhone = "555 0001";
    full.faxNumberHome = "555 0002";
    full.mobilePhone = "555 0003";
    full.workPhone = "555 0004";
    full.faxNumberWork = "555 0005";
    full.carPhone = "555 0006";
    full.companyName = "Acme";
    full.title = "Engineer";
    full.hobbiesDetails = "Chess\r\nTennis";
    full.notes = "Line one\nLine two, with a comma\tand a tab";
    full.includeInLabelsReport = true;
    // The yearless birthday must come back with year 0, not as an invalid date.
    full.occasions = {occasion(0, 2, 29, birthdayKind), occasion(1999, 6, 5, anniversaryKind)};
    ContactRecord plain = person("Ed", "Yu");
    plain.occasions = {occasion(1970, 1, 2, birthdayKind)};

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Writes go to the buffer; finish must follow the last write, and its result says whether the
    // output succeeded.
    CsvContactWriter writer(&buffer);
    writer.write(full);
    writer.write(plain);
    QString error;
    QVERIFY(writer.finish(error));

    const QList<ContactRecord> read = readPeople(bytes);
    QCOMPARE(read.size(), 2);
    full.sourceLine = 2;
    plain.sourceLine = 5; // the hobbies and the notes each hold a line break
    QCOMPARE(read[0].notices, QStringList());
    QCOMPARE(read[0].occasions, full.occasions);
    QVERIFY(read[0] == full);
    QVERIFY(read[1] == plain);
}

// Checks the exact bytes: a UTF-8 byte-order mark, the fixed header, CR LF after each line, and
// RFC 4180 quoting for a field that holds a comma and quotes.
void TstCsv::writerQuotesAndEndsLinesAsTheRfcAsks()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CsvContactWriter writer(&buffer);
    ContactRecord r = person("Ann", "Smith, \"Jr\"");
    r.occasions = {occasion(0, 3, 14, birthdayKind)};
    writer.write(r);
    QString error;
    QVERIFY(writer.finish(error));
    QVERIFY(bytes.startsWith("\xEF\xBB\xBFPrefix,First name,Middle initial,Last name,Nickname,"));
    // The record follows the header's CR LF with an empty prefix. The last name is quoted because
    // it holds a comma, and its inner quotes are doubled.
    QVERIFY(bytes.contains("\r\n,Ann,,\"Smith, \"\"Jr\"\"\","));
    // The record ends with No, the yearless birthday in "--MM-DD" form and an empty last field,
    // then CR LF.
    QVERIFY(bytes.endsWith(",No,--03-14,\r\n"));

    // An export of nobody is a header the import reads as a file without people.
    QByteArray empty;
    QBuffer emptyBuffer(&empty);
    emptyBuffer.open(QIODevice::WriteOnly);
    CsvContactWriter headerOnly(&emptyBuffer);
    QVERIFY(headerOnly.finish(error));
    // A single CR LF means the output is the header line and nothing else.
    QCOMPARE(empty.count("\r\n"), 1);
    QVERIFY(readPeople(empty).isEmpty());
}

// /dev/full can be opened for writing, but every write to it fails with "no space left", so the
// writer's error path can be checked without filling a disk. Systems without it skip the test.
void TstCsv::writerReportsAFailingDisk()
{
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        QSKIP("this system has no /dev/full");
    CsvContactWriter writer(&full);
    // Many records are written and no result is checked until finish, which must report the
    // failure with the system's message.
    for (int i = 0; i < 2000; ++i)
        writer.write(person("Ann", "Smith"));
    QString error;
    QVERIFY(!writer.finish(error));
    QCOMPARE(error, QStringLiteral("No space left on device"));
}

// Rows for ContactFile::open. Each gives the bytes, the format expected (-1 when refused), the
// exact message, and the header that the CSV mapping must hold.
void TstCsv::sniffing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format"); // -1: refused
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("header");

    // The refusal names the file, which is why every row is written to contacts.dat.
    const QString refused = QStringLiteral("contacts.dat is not an address book file Memvora can read: it is neither a "
                                           "vCard file nor a CSV file with a header row.");
    const int vcard = int(ContactFile::Format::VCard);
    const int csv = int(ContactFile::Format::Csv);
    QTest::newRow("vCard") << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann\r\nEND:VCARD\r\n") << vcard << QString()
                           << QStringList();
    // vCard detection passes over a byte-order mark, blank lines and leading spaces, and ignores
    // case.
    QTest::newRow("vCard after blank lines, lower case, BOM")
        << QByteArray("\xEF\xBB\xBF\r\n\r\n  begin:vcard\nversion:2.1\nend:vcard\n") << vcard << QString()
        << QStringList();
    QTest::newRow("vCard in UTF-16") << utf16(QStringLiteral("BEGIN:VCARD\r\nEND:VCARD\r\n"), QStringEncoder::Utf16LE)
                                     << vcard << QString() << QStringList();
    QTest::newRow("CSV") << QByteArray("First Name,Last Name\r\nAnn,Smith\r\n") << csv << QString()
                         << QStringList {"First Name", "Last Name"};
    // With no line end and with semicolons, a lone header line is still taken as CSV.
    QTest::newRow("CSV, header only, semicolons")
        << QByteArray("Vorname;Nachname") << csv << QString() << QStringList {"Vorname", "Nachname"};
    // The quotes around the header names are removed, and the separator is found in UTF-16 text.
    QTest::newRow("CSV in UTF-16") << utf16(QStringLiteral("\"First Name\"\t\"Last Name\"\r\nZoë\tLee\r\n"),
                                            QStringEncoder::Utf16LE)
                                   << csv << QString() << QStringList {"First Name", "Last Name"};
    // Empty and whitespace-only files get their own message instead of the refusal.
    QTest::newRow("empty") << QByteArray() << -1 << QStringLiteral("The file is empty.") << QStringList();
    QTest::newRow("blank lines only") << QByteArray("\r\n  \r\n\t\n") << -1 << QStringLiteral("The file is empty.")
                                      << QStringList();
    // A single word with no separator is not taken as a header.
    QTest::newRow("a single word") << QByteArray("hello\r\n") << -1 << refused << QStringList();
    // The explicit length keeps the bytes after the first zero byte, which the const char*
    // constructor alone would cut off.
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR,,,", 20) << -1 << refused << QStringList();
    // Control bytes are refused even though commas are present.
    QTest::newRow("bytes with a comma") << QByteArray("\x01\x02,\x03\x00,\n", 7) << -1 << refused << QStringList();
    // A first line of more than 200 KB is longer than any header, so the file is refused.
    QTest::newRow("a first line longer than a header")
        << QByteArray(200 * 1024, 'a').append(",b\n") << -1 << refused << QStringList();
}

// Writes the row to contacts.dat, opens it, and checks the message, the format and the header. A
// file that opens must also give a reader.
void TstCsv::sniffing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QFETCH(QString, error);
    QFETCH(QStringList, header);

    QString message;
    const std::unique_ptr<ContactFile> file =
        ContactFile::open(writeFile(QStringLiteral("contacts.dat"), bytes), message);
    QCOMPARE(message, error);
    // Folding a null file into -1 lets refused rows and accepted rows share one comparison.
    QCOMPARE(file ? int(file->format()) : -1, format);
    if (file) {
        QCOMPARE(file->csvMapping().header(), header);
        QVERIFY(file->reader(message) != nullptr);
    }
}

void TstCsv::largeFileIsReadAsAStream()
{
    // 100 MB: a header and one person, then a hole the file system keeps without disk space.
    const QString path = writeFile(QStringLiteral("large.csv"), "First Name,Last Name\r\nAnn,Smith\r\n");
    constexpr qint64 size = 100 * 1024 * 1024;
    {
        QFile file(path);
        // The inner scope closes this QFile before ContactFile opens the same path.
        QVERIFY(file.resize(size));
    }
    QString error;
    const std::unique_ptr<ContactFile> file = ContactFile::open(path, error);
    QVERIFY2(file, qPrintable(error));
    QCOMPARE(file->format(), ContactFile::Format::Csv);
    QVERIFY(file->csvMapping().mapsAName());
    const std::unique_ptr<ContactReader> reader = file->reader(error);
    ContactRecord record;
    ReadProblem problem;
    // The first person arrives from the start of the file; the position checks below show the
    // reader has not loaded all 100 MB.
    QCOMPARE(reader->next(record, problem), ContactReader::Result::Record);
    QCOMPARE(record.firstName, QStringLiteral("Ann"));
    // size reports the whole file, while position reports how far the reader has got.
    QCOMPARE(reader->size(), size);
    // The first person came from the first chunk, not from a file read whole.
    QVERIFY(reader->position() < 1024 * 1024);
    QVERIFY(reader->position() > 0);
    // The hole is one line of 100 MB without a line end: no row, and not held whole either.
    QCOMPARE(reader->next(record, problem), ContactReader::Result::Problem);
    QCOMPARE(problem.line, qint64(3));
    QCOMPARE(problem.message,
             QStringLiteral("The row that begins on this line is longer than 8 MB, so this is no "
                            "address book row; the rest of the file could not be read."));
    // The reader gives up once a row passes maxRecordBytes, so its position stays within that
    // limit plus a small margin instead of reaching 100 MB.
    QVERIFY(reader->position() <= CsvRecordReader::maxRecordBytes + 1024);
    // After that problem the reader ends; the rest of the file is not parsed.
    QCOMPARE(reader->next(record, problem), ContactReader::Result::End);

    // A missing file says so.
    QVERIFY(!ContactFile::open(m_dir->file(QStringLiteral("gone.csv")), error));
    // The message uses the file name alone, not the full path.
    QCOMPARE(error, QStringLiteral("gone.csv could not be found."));
}

// A .vcf file that starts with a blank line and a lower-case begin is sniffed as vCard. Its reader
// gives one person, with the names taken from N, and then End.
void TstCsv::vCardFileGivesTheVCardReader()
{
    QString error;
    const std::unique_ptr<ContactFile> file =
        ContactFile::open(writeFile(QStringLiteral("ann.vcf"),
                                    "\r\nbegin:vcard\r\nVERSION:3.0\r\nN:Smith;Ann;;;\r\nFN:Ann Smith\r\n"
                                    "END:VCARD\r\n"),
                          error);
    QVERIFY2(file, qPrintable(error));
    QCOMPARE(file->format(), ContactFile::Format::VCard);
    const std::unique_ptr<ContactReader> reader = file->reader(error);
    QVERIFY(reader);
    ContactRecord record;
    ReadProblem problem;
    QCOMPARE(reader->next(record, problem), ContactReader::Result::Record);
    QCOMPARE(record.firstName, QStringLiteral("Ann"));
    QCOMPARE(record.lastName, QStringLiteral("Smith"));
    QCOMPARE(reader->next(record, problem), ContactReader::Result::End);
}

// Runs the tests without a GUI application object. The moc include supplies the Q_OBJECT code for
// a class that is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstCsv)
#include "tst_csv.moc"
