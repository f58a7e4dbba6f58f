// The vCard reader and writer: cards written the way phones, mail programs and web services write
// them, round trips through vCard 4.0 and 3.0, and bad input that must not lose or break anything.

#include "interchange/formats/PartialDateText.h"
#include "interchange/formats/VCardReader.h"
#include "interchange/formats/VCardWriter.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

using namespace mv::interchange;

namespace {

// The record's text fields by name, so tables can say which field they expect.
struct TextField {
    // The key the expected "name=value" strings use, which need not be the vCard property name.
    const char *name;
    // A pointer to member, so one loop can read any of the record's text fields through
    // record.*member.
    QString ContactRecord::*member;
};

// The order here is the order fieldsOf lists fields, so every expected list in the tables must
// follow it: prefix first, notes last, then includeInLabelsReport and occasions.
constexpr TextField textFields[] = {
    {"prefix", &ContactRecord::prefix},
    {"firstName", &ContactRecord::firstName},
    {"middleInitial", &ContactRecord::middleInitial},
    {"lastName", &ContactRecord::lastName},
    {"nickName", &ContactRecord::nickName},
    {"spouseName", &ContactRecord::spouseName},
    {"childrenNames", &ContactRecord::childrenNames},
    {"relationship", &ContactRecord::relationship},
    {"emailAddress", &ContactRecord::emailAddress},
    {"address1", &ContactRecord::address1},
    {"address2", &ContactRecord::address2},
    {"city", &ContactRecord::city},
    {"stateRegion", &ContactRecord::stateRegion},
    {"postalCode", &ContactRecord::postalCode},
    {"country", &ContactRecord::country},
    {"homePhone", &ContactRecord::homePhone},
    {"faxNumberHome", &ContactRecord::faxNumberHome},
    {"mobilePhone", &ContactRecord::mobilePhone},
    {"workPhone", &ContactRecord::workPhone},
    {"faxNumberWork", &ContactRecord::faxNumberWork},
    {"carPhone", &ContactRecord::carPhone},
    {"companyName", &ContactRecord::companyName},
    {"title", &ContactRecord::title},
    {"hobbiesDetails", &ContactRecord::hobbiesDetails},
    {"notes", &ContactRecord::notes},
};

// "Birthday --03-14", "Graduation 2015-09-01 (party)"; "-" for an occasion without a date.
QString occasionsText(const ContactRecord &record)
{
    QStringList texts;
    for (const ContactOccasion &occasion : record.occasions) {
        // A month of zero stands for an occasion with no date and prints "-". Otherwise
        // partialDateText gives the date, so {0, 3, 14} gives "Birthday --03-14".
        QString text =
            occasion.kind + u' ' + (occasion.date.month ? partialDateText(occasion.date) : QStringLiteral("-"));
        // Notes go in parentheses after the date, as in "Birthday --03-14 (cake; candles)".
        if (!occasion.notes.isEmpty())
            text += QStringLiteral(" (%1)").arg(occasion.notes);
        texts.append(text);
    }
    // Occasions keep the record's order, so a table that expects them in a different order fails
    // even when the set is the same.
    return texts.join(QStringLiteral("; "));
}

// Every field as "name=value", empty ones left out: the form the tables give what they expect.
QStringList fieldsOf(const ContactRecord &record)
{
    QStringList fields;
    for (const TextField &field : textFields) {
        // An empty field is left out, so a test cannot tell a field that was read as empty from
        // one that was never set.
        if (!(record.*field.member).isEmpty())
            fields.append(QString::fromLatin1(field.name) + u'=' + record.*field.member);
    }
    // Only a true flag is listed; false leaves no entry.
    if (record.includeInLabelsReport)
        fields.append(QStringLiteral("includeInLabelsReport=true"));
    if (!record.occasions.isEmpty())
        fields.append(QStringLiteral("occasions=") + occasionsText(record));
    return fields;
}

// Everything one pass of the reader produced over a whole input, gathered so that a table row can
// compare it in one go.
struct ReadOutcome {
    QList<ContactRecord> records;
    // A record step carries the line of its card's BEGIN, so Bob in "missing END, the next card
    // begins" is "Bob Roe @4".
    QStringList steps; // "Ann Lee @1" per record, "problem @5: message" per problem, in file order
    QStringList notices; // every record's notices
    // Read only once next() has said End; badInput expects it to equal the input's size.
    qint64 position = 0; // where the reader says it is at the end, for the progress bar
};

ReadOutcome readAll(const QByteArray &data)
{
    // The reader is given ownership of the device, unlike the writer, which gets a raw pointer to
    // a device the caller keeps.
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    VCardReader reader(std::move(buffer));
    ReadOutcome outcome;
    // One record and one problem are reused for every call; each record is copied into the list as
    // soon as it comes.
    ContactRecord record;
    ReadProblem problem;
    for (;;) {
        // Each call gives End, Problem or a record; anything that is neither End nor Problem is
        // taken as a record.
        const ContactReader::Result result = reader.next(record, problem);
        if (result == ContactReader::Result::End) {
            outcome.position = reader.position();
            break;
        }
        if (result == ContactReader::Result::Problem) {
            // A problem carries the line it refers to, so steps hold problems and records
            // interleaved in file order.
            outcome.steps.append(QStringLiteral("problem @%1: %2").arg(problem.line).arg(problem.message));
            // A problem does not stop reading: later cards are still returned, and the tables rely
            // on this.
            continue;
        }
        outcome.steps.append(QStringLiteral("%1 %2 @%3").arg(record.firstName, record.lastName).arg(record.sourceLine));
        // Notices are appended record by record, so the expected notices of a whole file are one
        // flat list in file order.
        outcome.notices += record.notices;
        outcome.records.append(record);
    }
    // The check runs once the loop has ended, and more than 1000 steps ends the whole run. The
    // 1000 cards of roundTrip reach this limit exactly without going past it.
    if (outcome.steps.size() > 1000)
        qFatal("the reader does not come to an end");
    return outcome;
}

QByteArray written(const QList<ContactRecord> &records, VCardWriter::Version version)
{
    // The buffer lives on the stack, and the writer holds only a pointer to it, so both must stay
    // in this scope until finish().
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    VCardWriter writer(&buffer, version);
    for (const ContactRecord &record : records)
        writer.write(record);
    QString error;
    // A failure here aborts the whole run rather than one row, since writing to memory is not what
    // these tests check.
    if (!writer.finish(error))
        qFatal("writing to memory failed");
    // The bytes exactly as the writer produced them, line endings and folds included, which
    // writtenCard compares byte for byte.
    return buffer.data();
}

QByteArray fixture(const QString &name)
{
    // VCARD_FIXTURES must expand to a string literal, because the preprocessor joins it to "/"
    // here.
    QFile file(QStringLiteral(VCARD_FIXTURES "/") + name);
    // A missing fixture stops the whole run instead of failing one row.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

// A card of vCard 3.0 around the given lines.
QByteArray card(const QByteArray &lines) { return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n"; }

// A person that fills every field with text a writer must escape or fold, and the occasions that
// are easy to get wrong: no year, 29 February, a label of the user's own, no date at all.
ContactRecord everyField()
{
    ContactRecord r;
    // A semicolon separates the parts of N, so it must be escaped or the prefix would spill into
    // the suffix.
    r.prefix = QStringLiteral("Dr.; Prof.");
    // Comma, double quotes and a non-ASCII letter in one value.
    r.firstName = QStringLiteral("Zoë, \"Zed\"");
    r.middleInitial = QStringLiteral("Ж");
    // Backslash and semicolon together: each must be escaped on its own for the last name to read
    // back whole.
    r.lastName = QStringLiteral("O'Brien\\Smith; Jr.");
    r.nickName = QStringLiteral("Z,z");
    r.spouseName = QStringLiteral("李 小龍");
    // Both list separators in one field; the "Memvora's own fields" row shows children written
    // with an escaped comma.
    r.childrenNames = QStringLiteral("Ann, Bob; Cy");
    r.relationship = QStringLiteral("Friend: old");
    r.emailAddress = QStringLiteral("zoe+tag@example.com");
    r.address1 = QStringLiteral("12, Rue de l'Église");
    r.address2 = QStringLiteral("Bât. 3; 2e étage");
    r.city = QStringLiteral("Αθήνα");
    r.stateRegion = QStringLiteral("Attica\\Attiki");
    r.postalCode = QStringLiteral("105 57");
    r.country = QStringLiteral("Ελλάδα");
    r.homePhone = QStringLiteral("+30 21 0000 0001");
    r.faxNumberHome = QStringLiteral("+30 21 0000 0002");
    r.mobilePhone = QStringLiteral("+30 69 0000 0003");
    r.workPhone = QStringLiteral("+30 21 0000 0004, ext. 5");
    r.faxNumberWork = QStringLiteral("+30 21 0000 0006");
    r.carPhone = QStringLiteral("+30 69 0000 0007");
    r.companyName = QStringLiteral("Acme; Sons, Ltd.");
    r.title = QStringLiteral("Head of \\ R&D");
    // An embedded LF, separators, CJK text and a character outside the BMP that takes four bytes
    // in UTF-8.
    r.hobbiesDetails = QStringLiteral("Chess\nGo; 囲碁, and 🎻");
    // A line far longer than a folded line, with multi-byte characters across the folds.
    r.notes = QStringLiteral("First line\r\nSecond: ") + QString(60, QChar(u'é')) + QString(70, u'x')
        + QStringLiteral(" 日本語のテキスト🎉") + QString(40, u';') + QStringLiteral("\nLast \\n not a break");
    // True here, because fieldsOf lists the flag only when it is set.
    r.includeInLabelsReport = true;
    // Each occasion is {date, kind, notes, rowId}. {0, 3, 14} has no year, 1980-02-29 falls in a
    // leap year, {0, 2, 29} is 29 February with no year, and {} has month 0, so it has no date at
    // all. The rowIds 11 to 16 are not written out, and roundTrip clears them before comparing.
    r.occasions = {
        {{0, 3, 14}, QStringLiteral("Birthday"), QStringLiteral("Bring cake; call\nfirst"), 11},
        {{1980, 2, 29}, QStringLiteral("Anniversary"), QString(), 12},
        {{2001, 6, 30}, QStringLiteral("Graduation, MSc"), QStringLiteral("Athens\\Patras"), 13},
        {{0, 2, 29}, QStringLiteral("Name day"), QString(), 14},
        {{1975, 1, 2}, QStringLiteral("Birthday"), QStringLiteral("the twin's"), 15},
        {{}, QStringLiteral("Someday"), QStringLiteral("no date yet"), 16},
    };
    // A non-zero rowId makes the writer emit a UID, which roundTrip expects back as personUid(42).
    r.rowId = 42;
    return r;
}

// People with few fields, whose display name is not a name.
QList<ContactRecord> sparsePeople()
{
    // Only a company and a work phone, so any display name has to come from the company.
    ContactRecord company;
    company.companyName = QStringLiteral("Orchard Supplies");
    company.workPhone = QStringLiteral("555 0199");
    // Nothing but a nickname.
    ContactRecord nickOnly;
    nickOnly.nickName = QStringLiteral("Bo");
    // Nothing but an e-mail address.
    ContactRecord emailOnly;
    emailOnly.emailAddress = QStringLiteral("who@example.com");
    // A first name with only the second address line and a lower-case "birthday" kind, so the
    // kind's case has to survive the round trip.
    ContactRecord firstOnly;
    firstOnly.firstName = QStringLiteral("Cher");
    firstOnly.address2 = QStringLiteral("c/o the theatre");
    firstOnly.occasions = {{{1946, 5, 20}, QStringLiteral("birthday"), QString(), 0}};
    // The final, entirely empty record must still come back as one empty record;
    // uidIsStablePerPerson shows it gets no UID.
    return {company, nickOnly, emailOnly, firstOnly, ContactRecord()};
}

// A file of any size made up as it is read: a card whose photo fills it, in one line or folded.
class LargePhotoDevice : public QIODevice {
public:
    // It opens itself, so the reader can read from it without the caller calling open().
    LargePhotoDevice(qint64 photoSize, bool folded) : m_photoSize(photoSize), m_folded(folded)
    {
        open(QIODevice::ReadOnly);
    }
    // Sequential: a stream with no random access, so the reader has to take it from front to back.
    bool isSequential() const override { return true; }

protected:
    // Produces the bytes on demand, from m_at onward, so the 100 MiB photo of the memory test is
    // never held anywhere.
    qint64 readData(char *data, qint64 maxSize) override
    {
        static const QByteArray head = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nPHOTO;ENCODING=b;TYPE=JPEG:";
        static const QByteArray tail = "\r\nTEL;TYPE=CELL:555\r\nEND:VCARD\r\n";
        // The stream's full length: head, m_photoSize photo bytes, tail. Any fold bytes count
        // inside m_photoSize.
        const qint64 total = head.size() + m_photoSize + tail.size();
        qint64 count = 0;
        for (; count < maxSize && m_at < total; ++count, ++m_at) {
            // Negative while still in the head; from m_photoSize onward the tail follows.
            const qint64 inPhoto = m_at - head.size();
            // With folding, bytes 74 and 75 of every 76 in the photo are LF and a space, a fold
            // line ending in a bare LF, so each photo line carries 74 'A's. For example inPhoto 74
            // gives '\n', 75 gives ' ', and 76 starts the next run of 'A's.
            data[count] = m_at < head.size()     ? head[m_at]
                : inPhoto >= m_photoSize         ? tail[inPhoto - m_photoSize]
                : m_folded && inPhoto % 76 == 74 ? '\n'
                : m_folded && inPhoto % 76 == 75 ? ' '
                                                 : 'A';
        }
        // Once every byte has been handed out, the call gives -1 instead of a count.
        return count ? count : -1;
    }
    // The device only ever produces data; every write fails.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_photoSize;
    bool m_folded;
    // The position of the next byte to produce, which only moves forward.
    qint64 m_at = 0;
};

// The most memory the process has used since the last resetPeakMemory(), in bytes (Linux).
qint64 peakMemory()
{
    // VmHWM, the peak resident set size, is read from /proc, so the figure exists only on Linux.
    QFile status(QStringLiteral("/proc/self/status"));
    // Where /proc is missing the result is 0; the memory test has already failed at
    // resetPeakMemory by then.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong() * 1024;
    }
    return 0;
}

// Starts the peak from the memory in use now, so earlier tests' peaks do not hide this one's.
bool resetPeakMemory()
{
    // On Linux, writing "5" to clear_refs resets the peak resident set size to the current one.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // False if the file cannot be opened or the single byte is not written; the memory test then
    // fails instead of measuring an old peak.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// QTest runs each private slot as a test, and a slot X_data fills a table whose every row is run
// through slot X once.
class TestVCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportersCards_data();
    void exportersCards();
    void fieldMapping_data();
    void fieldMapping();
    void roundTrip_data();
    void roundTrip();
    void writtenCard_data();
    void writtenCard();
    void uidIsStablePerPerson();
    void failedDeviceIsReported();
    void badInput_data();
    void badInput();
    void largePhotoIsSkipped_data();
    void largePhotoIsSkipped();
    void hugeFileIsReadInFlatMemory_data();
    void hugeFileIsReadInFlatMemory();
    void dates_data();
    void dates();
};

void TestVCard::exportersCards_data()
{
    // The fixture's file name, the expected fieldsOf list for each person in file order, and the
    // notices of all of them in one list.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<QStringList>>("people");
    QTest::addColumn<QStringList>("notices");

    // Two people. The first has a second e-mail address and a work address, which both go to the
    // notes, each with its notice.
    QTest::newRow("a phone's 3.0")
        << "phone-3.0.vcf"
        << QList<QStringList> {{"prefix=Dr.", "firstName=Johanna", "middleInitial=Marie", "lastName=Appleseed",
                                "spouseName=Samuel Appleseed", "emailAddress=jo@orchard.example",
                                "address1=12 Apple Lane", "address2=Flat 3", "city=Cupertino", "stateRegion=CA",
                                "postalCode=95014", "country=United States", "homePhone=+1 555 0101",
                                "mobilePhone=+1 555 0100", "faxNumberWork=+1 555 0102", "companyName=Orchard Co.",
                                "title=Botanist",
                                "notes=Met at the orchard, spring 2010.\nE-mail: jo.home@mail.example\n"
                                "Work address: 1 Infinite Way, Cupertino, CA 95014, United States",
                                "occasions=Birthday --03-14; Anniversary 2010-06-12; Graduation 2015-09-01"},
                               {"workPhone=+1 555 0199", "companyName=Orchard Supplies"}}
        << QStringList {"further e-mail addresses kept in the notes", "work address kept in the notes"};
    // A 2.1 file whose accented letters and euro sign must come through with no notice at all.
    QTest::newRow("a mail program's 2.1")
        << "mail-2.1.vcf"
        << QList<QStringList> {{"prefix=Herr", "firstName=Jürgen", "lastName=Müller", "emailAddress=juergen@example.de",
                                "address1=Hauptstraße 5", "address2=Hinterhaus", "city=Köln", "postalCode=50667",
                                "country=Deutschland", "homePhone=030 1234567", "faxNumberHome=030 1234568",
                                "mobilePhone=0171 1234567", "workPhone=030 7654321",
                                "notes=Mag Kaffee, keinen Tee.\nAnrufen nach 18 Uhr, bitte nicht früher.",
                                "occasions=Birthday 1965-07-02; Anniversary 1990-05-19"},
                               {"firstName=René", "lastName=Dupont", "faxNumberWork=01 23 45 67 89",
                                "notes=Prix: 5 €, payé"}}
        << QStringList();
    // The notes gather a second e-mail address, a second phone and a work address in that order,
    // with one notice each.
    QTest::newRow("a web service's 3.0")
        << "webmail-3.0.vcf"
        << QList<QStringList> {{"firstName=Kenji", "lastName=Watanabe", "nickName=Ken", "spouseName=渡辺 由紀",
                                "emailAddress=kenji@work.example", "homePhone=+81 3 9999 0000",
                                "mobilePhone=+81 90 1234 5678",
                                "notes=E-mail: kenji@home.example\nPhone: +81 3 1234 5678\n"
                                "Work address: 2-1-1 Marunouchi, Chiyoda-ku, Tokyo 100-0005, Japan",
                                "occasions=Birthday --03-14; Other --11-20"}}
        << QStringList {"further e-mail addresses kept in the notes", "further phone numbers kept in the notes",
                        "work address kept in the notes"};
    // "circa 1800" is not a date, so the birthday goes to the notes as text with a notice, while a
    // yearless anniversary is kept as an occasion.
    QTest::newRow("4.0") << "v4.0.vcf"
                         << QList<QStringList> {{"firstName=Ana", "middleInitial=María", "lastName=García López",
                                                 "spouseName=Luis Pérez", "emailAddress=ana@home.example",
                                                 "address1=Calle Mayor 1", "city=Madrid", "postalCode=28013",
                                                 "country=España", "homePhone=+34-91-555-0100",
                                                 "workPhone=+34-91-555-0200",
                                                 "notes=Prefiere mensajes; llamar tarde.\nE-mail: ana@work.example",
                                                 "occasions=Anniversary 2005-06-18; Birthday 1976-02-29"},
                                                {"firstName=Old", "lastName=Tom", "notes=Birthday: circa 1800",
                                                 "occasions=Anniversary --06-01"}}
                         << QStringList {"further e-mail addresses kept in the notes",
                                         "occasion \"Birthday\" kept in the notes: \"circa 1800\" is not a date"};
}

void TestVCard::exportersCards()
{
    QFETCH(QString, file);
    QFETCH(QList<QStringList>, people);
    QFETCH(QStringList, notices);

    const ReadOutcome outcome = readAll(fixture(file));
    // The count is checked first, so the indexing below never goes past the end.
    QCOMPARE(outcome.records.size(), people.size());
    for (qsizetype i = 0; i < people.size(); ++i)
        QCOMPARE(fieldsOf(outcome.records[i]), people[i]);
    // Compared in order, so notices must come out in the same sequence as the properties that
    // caused them.
    QCOMPARE(outcome.notices, notices);
    // Line numbers start at 1, on the first card's BEGIN line.
    QCOMPARE(outcome.records.constFirst().sourceLine, 1);
}

void TestVCard::fieldMapping_data()
{
    // Property lines only; card() adds BEGIN, VERSION:3.0 and END, with CRLF, while most rows here
    // end their own lines with a bare LF.
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("notices");

    const QString phones = QStringLiteral("further phone numbers kept in the notes");
    // A TEL with no type takes homePhone while it is still free.
    QTest::newRow("a number without a type goes home")
        << QByteArray("N:Lee;Ann\nTEL:1\nTEL;TYPE=WORK:2\n")
        << QStringList {"firstName=Ann", "lastName=Lee", "homePhone=1", "workPhone=2"} << QStringList();
    // The HOME number takes homePhone even though the untyped one comes first; the remaining home
    // number and then the untyped one go to the notes, so "Phone: 2" ends up last.
    QTest::newRow("home taken: a number without a type is kept in the notes")
        << QByteArray("N:Lee;Ann\nTEL:2\nTEL;TYPE=HOME:1\nTEL;TYPE=HOME:3\n")
        << QStringList {"firstName=Ann", "lastName=Lee", "homePhone=1", "notes=Home phone: 3\nPhone: 2"}
        << QStringList {phones};
    // FAX with HOME gives the home fax, two TYPE parameters together make a work fax, and a quoted
    // "work,voice" list gives the work phone. Pager and the second fax go to the notes.
    QTest::newRow("faxes, car, pager, quoted type list")
        << QByteArray("N:Lee;Ann\nTEL;TYPE=FAX,HOME:1\nTEL;TYPE=fax;TYPE=work:2\nTEL;TYPE=CAR:3\nTEL;TYPE=PAGER:4\n"
                      "TEL;TYPE=\"work,voice\":5\nTEL;TYPE=fax:6\n")
        << QStringList {"firstName=Ann",   "lastName=Lee", "faxNumberHome=1",       "workPhone=5",
                        "faxNumberWork=2", "carPhone=3",   "notes=Pager: 4\nFax: 6"}
        << QStringList {phones};
    // PREF=1 wins over a@x, the first address, and over c@x, marked TYPE=pref; both of the others
    // go to the notes.
    QTest::newRow("the preferred e-mail")
        << QByteArray("N:Lee;Ann\nEMAIL:a@x\nEMAIL;PREF=1:b@x\nEMAIL;TYPE=pref:c@x\n")
        << QStringList {"firstName=Ann", "lastName=Lee", "emailAddress=b@x", "notes=E-mail: a@x\nE-mail: c@x"}
        << QStringList {"further e-mail addresses kept in the notes"};
    // With N empty, FN is split: the last word becomes the last name and the rest the first name,
    // with the double space gone.
    QTest::newRow("display name without a structured one")
        << QByteArray("FN:Mary Ann  Smith\nN:;;;;\n") << QStringList {"firstName=Mary Ann", "lastName=Smith"}
        << QStringList();
    // An FN equal to the organization is not taken as a person's name; only the first part of ORG,
    // "ACME", is kept.
    QTest::newRow("display name that is the company")
        << QByteArray("FN:ACME\nORG:ACME;Sales\n") << QStringList {"companyName=ACME"} << QStringList();
    // The family names are joined with a space and the suffix is added to the last name; only the
    // first of the additional names, "Q.", is kept.
    QTest::newRow("lists and a suffix in the name")
        << QByteArray("N:Smith,Jones;John;Q.,Quincy;Dr.;Jr.\n")
        << QStringList {"prefix=Dr.", "firstName=John", "middleInitial=Q.", "lastName=Smith Jones Jr."}
        << QStringList();
    // With no home address, both work addresses go to the notes as "street, extended, city, region
    // postal, country", leaving out empty parts, as in "2 Side St, Suite 9, Shelbyville".
    QTest::newRow("two work addresses, no home one")
        << QByteArray("N:Lee;Ann\nADR;TYPE=WORK:;;1 Main St;Springfield;IL;62701;USA\nADR;TYPE=WORK:;Suite 9;2 Side "
                      "St;Shelbyville;;;\n")
        << QStringList {"firstName=Ann", "lastName=Lee",
                        "notes=Work address: 1 Main St, Springfield, IL 62701, USA\nWork address: 2 Side St, Suite 9, "
                        "Shelbyville"}
        << QStringList {"work address kept in the notes"};
    // The HOME address wins even though it comes later. In this 3.0 card the bare comma in the
    // street splits it into address1 and address2, and the untyped address becomes "Other
    // address".
    QTest::newRow("a home address before one without a type")
        << QByteArray("N:Lee;Ann\nADR:;;1 Other St;Oldtown;;;\nADR;TYPE=HOME:;;2 Home St,Flat 1;Newtown;;;\n")
        << QStringList {"firstName=Ann",   "lastName=Lee", "address1=2 Home St",
                        "address2=Flat 1", "city=Newtown", "notes=Other address: 1 Other St, Oldtown"}
        << QStringList {"a further address kept in the notes"};
    // A spouse given as a urn:uuid link is dropped and X-EVOLUTION-SPOUSE gives the name, while
    // text children are joined with ", ".
    QTest::newRow("spouse and child as text, a linked relative ignored")
        << QByteArray("N:Lee;Ann\nRELATED;TYPE=spouse:urn:uuid:1234\nX-EVOLUTION-SPOUSE:Pat\nRELATED;TYPE=child;VALUE="
                      "text:Kim\nRELATED;TYPE=child:Jo\n")
        << QStringList {"firstName=Ann", "lastName=Lee", "spouseName=Pat", "childrenNames=Kim, Jo"} << QStringList();
    // X-APPLE-OMIT-YEAR=1900 drops the year, and a time after the date is ignored. The group ITEM2
    // matches item2's label regardless of case, and an X-ABDATE with no label becomes "Other".
    QTest::newRow("anniversaries and labelled dates")
        << QByteArray("N:Lee;Ann\nX-EVOLUTION-ANNIVERSARY:2001-02-03\nBDAY;X-APPLE-OMIT-YEAR=1900:1900-05-06\n"
                      "item1.X-ABDATE:1990-03-14T00:00:00Z\nITEM2.X-ABDATE:--0704\nitem2.X-ABLabel:Name day\n")
        << QStringList {"firstName=Ann", "lastName=Lee",
                        "occasions=Anniversary 2001-02-03; Birthday --05-06; Other 1990-03-14; Name day --07-04"}
        << QStringList();
    // The Memvora birthday on --03-14 is not doubled by BDAY. Memvora's own occasions come first,
    // then the anniversary, and \, \n and \; are unescaped.
    QTest::newRow("Memvora's own fields, occasions not doubled")
        << QByteArray("N:Lee;Ann\nBDAY:--0314\nX-ANNIVERSARY:2000-01-01\nX-MEMVORA-CHILDREN:Kim\\, Jo\n"
                      "X-MEMVORA-RELATIONSHIP:Friend\nX-MEMVORA-HOBBIES:Chess\\nGo\nX-MEMVORA-LABELS:true\n"
                      "X-MEMVORA-OCCASION:--03-14;Birthday;cake\\; candles\nX-MEMVORA-OCCASION:;Someday;\n")
        << QStringList {"firstName=Ann",
                        "lastName=Lee",
                        "childrenNames=Kim, Jo",
                        "relationship=Friend",
                        "hobbiesDetails=Chess\nGo",
                        "includeInLabelsReport=true",
                        "occasions=Birthday --03-14 (cake; candles); Someday -; Anniversary 2000-01-01"}
        << QStringList();
    // card() already wrote VERSION:3.0, and this later VERSION:2.1 line is what makes the 2.1
    // rules apply. A quoted-printable soft break "=" joins " Marie" to the name, and a comma in
    // the street stays text, unlike the 3.0 row above.
    QTest::newRow("2.1: bare types, quoted-printable over lines, commas as text")
        << QByteArray("VERSION:2.1\nN;ENCODING=QUOTED-PRINTABLE:Lee;Ann=\n Marie\nADR;HOME;PREF:;;1 Main St, Unit "
                      "4;Town;;;\nNOTE;QUOTED-PRINTABLE:a=3Db=\n=0D=0Ac\n")
        << QStringList {"firstName=Ann Marie", "lastName=Lee", "address1=1 Main St, Unit 4", "city=Town",
                        "notes=a=b\nc"}
        << QStringList();
    // CRLF inside the extended address splits it into address1 and address2, and a lone "=0D"
    // becomes a line break.
    QTest::newRow("2.1: line breaks inside the extended address, a lone carriage return")
        << QByteArray("VERSION:2.1\nN:Lee;Ann\nADR;HOME;ENCODING=QUOTED-PRINTABLE:;Flat 1=0D=0ABack door;;Town;;;\n"
                      "NOTE;ENCODING=QUOTED-PRINTABLE:a=0Db\n")
        << QStringList {"firstName=Ann",      "lastName=Lee", "address1=Flat 1",
                        "address2=Back door", "city=Town",    "notes=a\nb"}
        << QStringList();
    // A tab fold gives "Ann", "\;" and "\\" give ";" and a backslash, and "\N" is a newline like
    // "\n". The unknown "\x" keeps its backslash.
    QTest::newRow("escapes and folds") << QByteArray("N:L\\;ee\\\\;A\n\tnn\nNOTE:one\\ntwo\\Nthree\\,\\x\n")
                                       << QStringList {"firstName=Ann", "lastName=L;ee\\", "notes=one\ntwo\nthree,\\x"}
                                       << QStringList();
}

void TestVCard::fieldMapping()
{
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, notices);

    const ReadOutcome outcome = readAll(card(lines));
    // Each row is one card, so exactly one record is expected.
    QCOMPARE(outcome.records.size(), 1);
    QCOMPARE(fieldsOf(outcome.records.constFirst()), fields);
    QCOMPARE(outcome.notices, notices);
}

void TestVCard::roundTrip_data()
{
    QTest::addColumn<VCardWriter::Version>("version");
    // Each version has its own spelling of a birthday with no year.
    QTest::addColumn<QByteArray>("yearless"); // how a birthday without a year is written

    // 4.0 can write a date with no year directly.
    QTest::newRow("4.0") << VCardWriter::Version::V40 << QByteArray("\r\nBDAY:--0314\r\n");
    // 3.0 writes the placeholder year 1604 and names it in X-APPLE-OMIT-YEAR; 1604 is a leap year,
    // so 29 February still gives a valid date.
    QTest::newRow("3.0") << VCardWriter::Version::V30 << QByteArray("\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-03-14\r\n");
}

void TestVCard::roundTrip()
{
    QFETCH(VCardWriter::Version, version);
    QFETCH(QByteArray, yearless);

    // everyField comes first; the 1000-card part below copies it alone.
    const QList<ContactRecord> people = QList<ContactRecord> {everyField()} + sparsePeople();
    const QByteArray file = written(people, version);

    // What other programs read: lines of at most 75 octets, CRLF, UTF-8 never cut inside a character,
    // the placeholder year only where it is named as one.
    QVERIFY(file.contains(yearless));
    // Physical lines; the only empty one is what follows the final LF.
    for (const QByteArray &line : file.split('\n')) {
        if (line.isEmpty())
            continue;
        // Each line ends with CR, and without it holds at most 75 octets.
        QVERIFY2(line.endsWith('\r') && line.size() - 1 <= 75, line.constData());
        // The first byte of content, after a fold's leading space, must not be a UTF-8
        // continuation byte (10xxxxxx), or a fold would have cut a character in two.
        QVERIFY2((uchar(line.at(line.startsWith(' ') ? 1 : 0)) & 0xC0) != 0x80, line.constData());
        // 1604 may appear only as the named placeholder year, never inside any other text.
        QVERIFY2(!line.contains("1604") || line.contains("X-APPLE-OMIT-YEAR=1604:1604-"), line.constData());
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file);
    // The file as a whole must decode as UTF-8 with no error.
    QVERIFY(!utf8.hasError());

    const ReadOutcome outcome = readAll(file);
    QCOMPARE(outcome.records.size(), people.size());
    // The writer's output must read back without a single notice.
    QCOMPARE(outcome.notices, QStringList());
    for (qsizetype i = 0; i < people.size(); ++i) {
        ContactRecord expected = people[i];
        // A person of the book comes back as a card with the UID of its row.
        if (expected.rowId != 0)
            expected.uid = VCardWriter::personUid(expected.rowId);
        // Row ids are not read back from a file, for the record or for its occasions.
        expected.rowId = 0;
        // A CRLF inside the notes comes back as a bare LF.
        expected.notes.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (ContactOccasion &occasion : expected.occasions)
            occasion.rowId = 0;
        // fieldsOf is compared first, so a failure shows readable fields; the == check that
        // follows also covers anything fieldsOf does not list, such as the UID.
        QCOMPARE(fieldsOf(outcome.records[i]), fieldsOf(expected));
        ContactRecord read = outcome.records[i];
        // Every record read carries the line of its card, which the records that were written do
        // not have.
        read.sourceLine = 0;
        QVERIFY(read == expected);
    }

    // Many cards, so that lines, folds and cards fall across the reader's blocks.
    const QList<ContactRecord> many(1000, people.constFirst());
    const ReadOutcome manyRead = readAll(written(many, version));
    QCOMPARE(manyRead.records.size(), many.size());
    for (const ContactRecord &read : manyRead.records)
        QCOMPARE(fieldsOf(read), fieldsOf(outcome.records.constFirst()));
}

void TestVCard::writtenCard_data()
{
    QTest::addColumn<VCardWriter::Version>("version");
    // The whole expected output, byte for byte, so any change to the order of properties, to case
    // or to escaping must be made here too.
    QTest::addColumn<QByteArray>("card");

    // 4.0 writes the spouse as RELATED with VALUE=text and the anniversary in the basic form. A
    // false labels flag is written as FALSE. Every occasion is written again as X-MEMVORA-OCCASION
    // with its date in extended form, and with rowId 0 there is no UID.
    QTest::newRow("4.0") << VCardWriter::Version::V40
                         << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nN:Lee;Ann;M;Ms.;\r\nFN:Ms. Ann M Lee\r\n"
                                       "TEL;TYPE=cell:555\r\nADR;TYPE=home:;;1 Main St;Town;;;\r\n"
                                       "RELATED;TYPE=spouse;VALUE=text:Pat\r\nBDAY:--0229\r\nANNIVERSARY:20000101\r\n"
                                       "X-MEMVORA-LABELS:FALSE\r\nX-MEMVORA-OCCASION:--02-29;Birthday;\r\n"
                                       "X-MEMVORA-OCCASION:2000-01-01;Anniversary;\r\nEND:VCARD\r\n");
    // 3.0 uses X-SPOUSE and X-ANNIVERSARY, and gives the yearless birthday the placeholder 1604.
    QTest::newRow("3.0") << VCardWriter::Version::V30
                         << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;M;Ms.;\r\nFN:Ms. Ann M Lee\r\n"
                                       "TEL;TYPE=cell:555\r\nADR;TYPE=home:;;1 Main St;Town;;;\r\nX-SPOUSE:Pat\r\n"
                                       "BDAY;X-APPLE-OMIT-YEAR=1604:1604-02-29\r\nX-ANNIVERSARY:2000-01-01\r\n"
                                       "X-MEMVORA-LABELS:FALSE\r\nX-MEMVORA-OCCASION:--02-29;Birthday;\r\n"
                                       "X-MEMVORA-OCCASION:2000-01-01;Anniversary;\r\nEND:VCARD\r\n");
}

void TestVCard::writtenCard()
{
    QFETCH(VCardWriter::Version, version);
    QFETCH(QByteArray, card);

    // FN is expected as "Ms. Ann M Lee", built from prefix, first name, middle initial and last
    // name.
    ContactRecord r;
    r.prefix = QStringLiteral("Ms.");
    r.firstName = QStringLiteral("Ann");
    r.middleInitial = QStringLiteral("M");
    r.lastName = QStringLiteral("Lee");
    r.mobilePhone = QStringLiteral("555");
    r.address1 = QStringLiteral("1 Main St");
    r.city = QStringLiteral("Town");
    r.spouseName = QStringLiteral("Pat");
    r.occasions = {{{0, 2, 29}, QStringLiteral("Birthday"), QString(), 0},
                   {{2000, 1, 1}, QStringLiteral("Anniversary"), QString(), 0}};
    // Byte-for-byte comparison.
    QCOMPARE(written({r}, version), card);
}

void TestVCard::uidIsStablePerPerson()
{
    // Writes a one-person card and gives back its UID, or an empty string when the line is
    // missing.
    const auto uidOf = [](qint64 rowId) {
        ContactRecord r;
        r.firstName = QStringLiteral("Ann");
        r.rowId = rowId;
        const QByteArray file = written({r}, VCardWriter::Version::V40);
        // Static, so it is compiled once however many times the lambda runs; it wants lowercase
        // hex in the 36-character uuid form.
        static const QRegularExpression uid(QStringLiteral("\r\nUID:(urn:uuid:[0-9a-f-]{36})\r\n"));
        // Latin-1 is enough, because only the ASCII UID line has to match.
        return uid.match(QString::fromLatin1(file)).captured(1);
    };
    // Non-empty, which also shows the writer put the UID in the expected form.
    QVERIFY(!uidOf(7).isEmpty());
    // The same row gives the same UID on every write, and a different row gives a different one.
    QCOMPARE(uidOf(7), uidOf(7));
    QVERIFY(uidOf(7) != uidOf(8));
    // A record with no rowId gets no UID at all.
    QVERIFY(!written({ContactRecord()}, VCardWriter::Version::V40).contains("UID"));
}

void TestVCard::failedDeviceIsReported()
{
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    VCardWriter writer(&readOnly, VCardWriter::Version::V40);
    // The failing write goes unnoticed here; the error only comes out of finish().
    writer.write(everyField());
    QString error;
    // Qt warns when anything writes to a read-only device, and QTest also fails the test if this
    // warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QVERIFY(!writer.finish(error));
    // A failure must come with a message for the user.
    QVERIFY(!error.isEmpty());
}

void TestVCard::badInput_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("notices");

    // Four lines each, with LF, so the line numbers in the rows below can be counted from them.
    const QByteArray ann = "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\nEND:VCARD\n";
    const QByteArray bob = "BEGIN:VCARD\nVERSION:3.0\nN:Roe;Bob\nEND:VCARD\n";
    const QString noEnd = QStringLiteral("The card has no END:VCARD; it was not read.");
    const QString outside = QStringLiteral("Text outside any card was skipped.");

    QTest::newRow("missing END, the next card begins")
        << "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\n" + bob << QStringList {"problem @1: " + noEnd, "Bob Roe @4"}
        << QStringList();
    QTest::newRow("missing END at the end of the file")
        << ann + "BEGIN:VCARD\nN:Roe;Bob\n"
        << QStringList {"Ann Lee @1", "problem @5: " + noEnd} << QStringList();
    // One problem for the whole stretch of stray text, at its first line.
    QTest::newRow("not a vCard") << QByteArray("First Name,Last Name\nAnn,Lee\n")
                                 << QStringList {"problem @1: " + outside} << QStringList();
    // Nothing at all, with the position at 0.
    QTest::newRow("empty file") << QByteArray() << QStringList() << QStringList();
    QTest::newRow("text between cards") << ann + "\nsomething else\nand more\n" + bob
                                        << QStringList {"Ann Lee @1", "problem @6: " + outside, "Bob Roe @8"}
                                        << QStringList();
    QTest::newRow("garbage lines inside a card")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nnot a property\n\nN:Lee;Ann\nbad name: x\nEND:VCARD\n")
        << QStringList {"Ann Lee @1"}
        << QStringList {"line 3 could not be read and was skipped", "line 6 could not be read and was skipped"};
    QTest::newRow("a card inside a 2.1 AGENT")
        << QByteArray("BEGIN:VCARD\nVERSION:2.1\nN:Lee;Ann\nAGENT:\nBEGIN:VCARD\nVERSION:2.1\nN:Assistant;The\n"
                      "END:VCARD\nTEL;HOME:1\nEND:VCARD\n")
            + bob
        << QStringList {"Ann Lee @1", "Bob Roe @11"} << QStringList();
    // Each invalid date leaves out only its own occasion, with a notice naming the occasion's
    // kind, and the card is still read.
    QTest::newRow("invalid dates") << QByteArray(
        "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\nBDAY:2023-02-29\nX-ANNIVERSARY:--1340\n"
        "item1.X-ABDATE:1604-13-01\nitem1.X-ABLabel:Graduation\nBDAY:1990\nEND:VCARD\n")
                                   << QStringList {"Ann Lee @1"}
                                   << QStringList {
                                          "occasion \"Birthday\" left out: \"2023-02-29\" is not a valid date",
                                          "occasion \"Anniversary\" left out: \"--1340\" is not a valid date",
                                          "occasion \"Graduation\" left out: \"1604-13-01\" is not a valid date",
                                          "occasion \"Birthday\" left out: \"1990\" is not a valid date"};
    // Bytes that are not valid UTF-8 are decoded as Windows-1252, giving Jürgen Müller, with a
    // single notice.
    QTest::newRow("Latin-1 bytes in a file taken as UTF-8")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:M\xfcller;J\xfcrgen\nNOTE:caf\xc3\xa9\nEND:VCARD\n")
        << QStringList {"Jürgen Müller @1"}
        << QStringList {"text that was not valid UTF-8 read as Western (Windows-1252)"};
    // A CRLF fold joins "Le" and "e" into "Lee".
    QTest::newRow("CRLF") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Le\r\n e;Ann\r\nEND:VCARD\r\n")
                          << QStringList {"Ann Lee @1"} << QStringList();
    QTest::newRow("byte-order mark, LF") << "\xEF\xBB\xBF" + ann << QStringList {"Ann Lee @1"} << QStringList();
    // A last line with no line break is still read, and the position still reaches the end of the
    // data.
    QTest::newRow("byte-order mark, CRLF, no final line break")
        << QByteArray("\xEF\xBB\xBF"
                      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Lee;Ann\r\nEND:VCARD")
        << QStringList {"Ann Lee @1"} << QStringList();
    // 10,000 characters are well within what the reader keeps, so the name comes back whole.
    QTest::newRow("a name of 10,000 characters")
        << "BEGIN:VCARD\nVERSION:3.0\nN:Lee;" + QByteArray(10000, 'a') + "\nEND:VCARD\n"
        << QStringList {QString(10000, u'a') + " Lee @1"} << QStringList();
    // 9 MB is over the 8 MB limit, so the note is cut short with a notice and the record is kept.
    QTest::newRow("a note longer than the reader keeps")
        << "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\nNOTE:" + QByteArray(9 * 1024 * 1024, 'a') + "\nEND:VCARD\n"
        << QStringList {"Ann Lee @1"} << QStringList {"a value longer than 8 MB was cut short"};
}

void TestVCard::badInput()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, notices);

    const ReadOutcome outcome = readAll(data);
    QCOMPARE(outcome.steps, steps);
    QCOMPARE(outcome.notices, notices);
    // The reader must have consumed every byte, trailing stray text included.
    QCOMPARE(outcome.position, data.size());
}

void TestVCard::largePhotoIsSkipped_data()
{
    QTest::addColumn<QByteArray>("photo");

    // 2 MiB of base64 text, large enough that the reader has to skip it rather than keep it.
    const QByteArray base64 = QByteArray(2 * 1024 * 1024, 'A');
    QByteArray folded = "PHOTO;ENCODING=b;TYPE=JPEG:";
    QByteArray unindented = "PHOTO;ENCODING=BASE64;TYPE=JPEG:\n";
    // 72 characters per piece: after "\r\n " in the folded form, and one per line in the 2.1 form,
    // with no indent.
    for (qsizetype i = 0; i < base64.size(); i += 72) {
        folded += (i ? "\r\n " : "") + base64.mid(i, 72);
        unindented += base64.mid(i, 72) + '\n';
    }
    QTest::newRow("folded (3.0)") << folded + "\r\n";
    QTest::newRow("one line") << "PHOTO;VALUE=uri:data:image/jpeg;base64," + base64 + "\n";
    // In 2.1 the base64 value ends at a blank line.
    QTest::newRow("2.1 lines without indent, then a blank line") << unindented + "\n";
}

void TestVCard::largePhotoIsSkipped()
{
    QFETCH(QByteArray, photo);

    // Ann's card, with the photo between N and TEL; card() then adds Bob's card, with CRLF.
    const ReadOutcome outcome = readAll("BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\n" + photo
                                        + "TEL;TYPE=CELL:555\nEND:VCARD\n" + card("N:Roe;Bob\n"));
    // Two steps, so the photo caused no problem.
    QCOMPARE(outcome.steps.size(), 2);
    QCOMPARE(outcome.steps.last(), QStringLiteral("Bob Roe @%1").arg(photo.count('\n') + 6));
    // The photo is not kept, and the TEL after it is still read.
    QCOMPARE(fieldsOf(outcome.records.constFirst()),
             (QStringList {"firstName=Ann", "lastName=Lee", "mobilePhone=555"}));
    QCOMPARE(outcome.notices, QStringList());
}

void TestVCard::hugeFileIsReadInFlatMemory_data()
{
    QTest::addColumn<bool>("folded");
    QTest::newRow("one line") << false;
    QTest::newRow("folded") << true;
}

void TestVCard::hugeFileIsReadInFlatMemory()
{
    QFETCH(bool, folded);

    // 100 MiB, far more than the 4 MiB allowed for growth below.
    const qint64 photoSize = 100 * 1024 * 1024;
    // Without the reset, an earlier, larger peak would hide this test's use.
    QVERIFY(resetPeakMemory());
    const qint64 peakBefore = peakMemory();
    VCardReader reader(std::make_unique<LargePhotoDevice>(photoSize, folded));
    ContactRecord record;
    ReadProblem problem;
    // The first call must cover the whole stream up to Ann's END and return her record.
    QCOMPARE(reader.next(record, problem), ContactReader::Result::Record);
    QCOMPARE(fieldsOf(record), (QStringList {"firstName=Ann", "lastName=Lee", "mobilePhone=555"}));
    QCOMPARE(reader.next(record, problem), ContactReader::Result::End);
    // The position has passed the photo, so the whole generated stream was consumed.
    QVERIFY(reader.position() > photoSize);
    // The reader holds a block and a line's start, never the photo.
    QVERIFY2(peakMemory() - peakBefore < 4 * 1024 * 1024, qPrintable(QString::number(peakMemory() - peakBefore)));
}

void TestVCard::dates_data()
{
    QTest::addColumn<QString>("text");
    // The year that stands for "no year" when given; 0 names none.
    QTest::addColumn<int>("omittedYear");
    QTest::addColumn<QString>("date"); // empty: no date

    QTest::newRow("basic") << "19900314" << 0 << "1990-03-14";
    QTest::newRow("extended") << "1990-03-14" << 0 << "1990-03-14";
    // A leading space and a time after the date are ignored.
    QTest::newRow("with a time") << " 1990-03-14T08:30:00Z" << 0 << "1990-03-14";
    QTest::newRow("no year, basic") << "--0314" << 0 << "--03-14";
    QTest::newRow("no year, extended") << "--03-14" << 0 << "--03-14";
    QTest::newRow("no year, 29 February") << "--0229" << 0 << "--02-29";
    // 1604 is read as "no year" even when it is not named.
    QTest::newRow("placeholder year") << "1604-03-14" << 0 << "--03-14";
    // 1900 means "no year" only because it is named here.
    QTest::newRow("year named as omitted") << "1900-03-14" << 1900 << "--03-14";
    QTest::newRow("29 February of a leap year") << "2024-02-29" << 0 << "2024-02-29";
    // 2023 is not a leap year, so the date is rejected.
    QTest::newRow("29 February of another year") << "2023-02-29" << 0 << "";
    QTest::newRow("month 13") << "--1340" << 0 << "";
    // The placeholder year does not make month 13 valid.
    QTest::newRow("month 13, placeholder year") << "1604-13-01" << 0 << "";
    QTest::newRow("a year alone") << "1604" << 0 << "";
    // A basic form and an extended form mixed in one date are rejected.
    QTest::newRow("mixed forms") << "1990-0314" << 0 << "";
    QTest::newRow("words") << "circa 1800" << 0 << "";
    QTest::newRow("empty") << "" << 0 << "";
}

void TestVCard::dates()
{
    QFETCH(QString, text);
    QFETCH(int, omittedYear);
    QFETCH(QString, date);

    const std::optional<PartialDate> parsed = parsePartialDate(text, omittedYear);
    // An empty string stands for a text that did not parse, as the table's date column expects.
    QCOMPARE(parsed ? partialDateText(*parsed) : QString(), date);
}

// Creates the QCoreApplication-based main that runs all the slots, with no GUI.
QTEST_GUILESS_MAIN(TestVCard)
#include "tst_vcard.moc"
