// Opening, repairing and compacting the data base through the program's connection, with
// the messages a user sees for each failure.

#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/Settings.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileCheck.h"
#include "core/engine/FileLock.h"
#include "core/engine/FileMaintenance.h"
#include "core/engine/Recordset.h"
#include "core/engine/Workspace.h"
#include "core/schema/DeliveredSchema.h"
#include "tests/support/SqliteFiles.h"
#include "tests/support/TestProgramDir.h"

#include <QDirIterator>
#include <QProcess>
#include <QtTest>

#include <functional>
#include <sqlite3.h>
#include <unistd.h>

using namespace mv;

using SettingWrite = std::function<void()>;
using SettingRead = std::function<QVariant()>;
// Registers the two callable types with Qt's meta-type system, so data-driven tests can hold them
// in QTest columns and read them back with QFETCH; addColumn<SettingWrite> and
// QFETCH(SettingWrite, ...) need this registration.
Q_DECLARE_METATYPE(SettingWrite)
Q_DECLARE_METATYPE(SettingRead)

namespace {

// Comes last in most expected message texts, after a carriage return or a space; the tests compare
// whole texts, so changing this string changes every such comparison.
const QString kPressF1 = QStringLiteral("Press F1 to get more information about this Message.");

// Counts a table's rows through a Database handle of its own, apart from the Connection singleton,
// so it sees what is stored in the file; the handle is released when db goes out of scope. The
// table name is pasted into the SQL unquoted.
int countRows(const QString &dataBase, const QString &table)
{
    auto db = Database::open(dataBase);
    // value(0) is the single column n of the snapshot's only row.
    return db->openRecordset(QStringLiteral("SELECT count(*) AS n FROM ") + table, RecordsetType::Snapshot)
        ->value(0)
        .toInt();
}

// Overwrites the page in the middle of the file with junk, as a failing disk leaves it.
void damageMiddlePage(const QString &dataBase)
{
    QFile f(dataBase);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The SQLite header stores the page size as a big-endian 16-bit number at offsets 16 and 17,
    // so the first 18 bytes are enough.
    const QByteArray header = f.read(18);
    // Worked example: header bytes 0x10 and 0x00 give (16 << 8) | 0 = 4096.
    const int pageSize = (quint8(header[16]) << 8) | quint8(header[17]);
    // Counts whole pages only; a partial page at the end is ignored.
    const qint64 pages = f.size() / pageSize;
    // Seeks to the page with zero-based index pages / 2. A file of 10 pages of 4096 bytes is
    // overwritten from offset 5 * 4096 = 20480, well away from the header page.
    QVERIFY(f.seek(pages / 2 * pageSize));
    // Writes exactly one page of a fixed byte value; the QFile closes on scope exit, which flushes
    // the write.
    f.write(QByteArray(pageSize, char(0xA5)));
}

// Appends count rows to TblNameAddress through a table recordset on a handle of its own, closed
// again on return.
void addPeople(const QString &dataBase, int count)
{
    auto db = Database::open(dataBase);
    auto rs = db->openRecordset(QStringLiteral("TblNameAddress"));
    for (int i = 0; i < count; ++i) {
        // Each row follows the same sequence: addNew, then the field values, then update to store
        // it. The apostrophe in the last name checks quoting, and the 200-character note gives
        // each row real size, so several hundred rows fill many pages.
        rs->addNew();
        rs->setValue(QStringLiteral("FirstName"), QStringLiteral("Person %1").arg(i));
        rs->setValue(QStringLiteral("LastName"), QStringLiteral("O'Brien"));
        rs->setValue(QStringLiteral("Notes"), QString(200, QLatin1Char('n')));
        rs->update();
    }
}

// SQLite files of other programs, each as the statements that make it.
QList<std::pair<const char *, QString>> foreignFiles()
{
    // Each entry pairs a data-row name with the statements foreignFile runs. An empty statement
    // string selects the delivered work group file. aForeignFileIsNotRepaired takes the first
    // entry, so the order matters.
    return {
        {"another program's file",
         QStringLiteral("PRAGMA application_id=1397571412; CREATE TABLE Recipes (Name TEXT); "
                        "INSERT INTO Recipes VALUES ('Bread');")},
        {"an unmarked file of other tables", QStringLiteral("CREATE TABLE Recipes (Name TEXT);")},
        {"an unmarked file without tables", QStringLiteral("PRAGMA user_version=3;")},
        {"another program's file with Memvora's tables", QStringLiteral("PRAGMA application_id=1397571412;")},
        {"the work group file", QString()},
    };
}

// The bytes of such a file: Memvora's tables come from a delivered data base, the work group
// file is the delivered one.
QByteArray foreignFile(const QString &statements)
{
    // A fresh program directory for each call, so every row starts from the delivered files and
    // nothing carries over between rows.
    TestProgramDir dir;
    // Empty statements mean the work group file itself, returned byte for byte to be written over
    // the data base.
    if (statements.isEmpty())
        return SqliteFiles::bytes(dir.workgroup());
    const QString path = statements.contains(QLatin1String("Recipes")) || statements.contains(QLatin1String("user_"))
        ? dir.file(QStringLiteral("Other.db"))
        : dir.dataBase();
    // run returns error text, and an empty result means success; if the statements fail, the row
    // receives empty bytes.
    if (!SqliteFiles::run(path, statements).isEmpty())
        return {};
    return SqliteFiles::bytes(path);
}

// The settings row as stored, read through a record set of its own.
QVariantMap settingsRow()
{
    // A separate snapshot through the connection's database, so the values come from the stored
    // row rather than the standing settings recordset. openDataBase must have succeeded first.
    auto rs =
        Connection::instance().database()->openRecordset(QStringLiteral("TblPersonalInfo"), RecordsetType::Snapshot);
    QVariantMap row;
    // Keys each value by its field name, so comparing two of these maps checks every column at
    // once; a setter that also touched another field shows up as a difference.
    for (int i = 0; i < rs->fieldCount(); ++i)
        row[rs->field(i).name] = rs->value(i);
    return row;
}

// Another program on the same data base file, outside the engine.
class OtherProgram {
public:
    // Opens the file read-write through the raw sqlite3 API: a second connection the engine knows
    // nothing about, standing for another program. The return code is not checked.
    explicit OtherProgram(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    // Closes the handle that the constructor opened.
    ~OtherProgram() { sqlite3_close_v2(m_db); }
    // Copying is deleted, so only one object owns the handle and the destructor closes it once.
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;
    // Runs statements; the error text, empty on success.
    QString exec(const char *statements)
    {
        // SQLite allocates the error message. It must be released with sqlite3_free, which also
        // accepts a null pointer.
        char *message = nullptr;
        const int rc = sqlite3_exec(m_db, statements, nullptr, nullptr, &message);
        // A failure without a message text still gives the non-empty "error", so a failure never
        // reads as the empty success result.
        const QString error = rc == SQLITE_OK ? QString() : QString::fromUtf8(message ? message : "error");
        sqlite3_free(message);
        return error;
    }

private:
    // The raw connection handle, owned by this object.
    sqlite3 *m_db = nullptr;
};

// Collects bare file names, not paths, from dir and every subdirectory, so a file moved into a
// nested trash folder can still be found by its name.
QStringList filesIn(const QString &dir)
{
    QStringList names;
    // QDir::Files leaves directories out of the listing.
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QFileInfo(it.next()).fileName();
    return names;
}

} // namespace

// Every test drives the Connection singleton. init and cleanup run around each test so that
// program choice, repair state, open files and the message log do not carry over.
class TestConnection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // In test mode, messages go into a log that the tests read back with log(), and each
        // answer to a question comes from queueAnswer.
        Messages::setTestMode(true);
        Messages::clearLog();
        // The program choice decides message texts and help topics. Some tests change it, so it is
        // reset to the default before each test.
        Connection::instance().setProgram(Connection::Program::Memvora);
        // The repair-failed flag lives on the singleton, so a failed repair in one test would show
        // in the next without this reset.
        Connection::instance().setRepairFailed(false);
    }
    // Runs after each test, even one that failed, so no handle stays open on a directory that the
    // next test no longer uses.
    void cleanup() { Connection::instance().closeDataBase(); }

    void opensAndCreatesDefaultSettings()
    {
        // Each test makes its own program directory and points the program at it before opening
        // anything.
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        Connection &c = Connection::instance();
        QVERIFY(c.openDataBase());
        c.openStandingRecordsets();
        // The delivered data base has no settings row. The standing settings recordset is at eof,
        // and reading a setting throws EngineError rather than returning a default.
        QVERIFY(c.settings()->eof());
        QVERIFY_THROWS_EXCEPTION(EngineError, Settings::reminderDays1());

        // The second call must neither add a row nor show a message; the empty log below and the
        // record count of 1 check both.
        QVERIFY(Settings::createDefaults());
        QVERIFY(Settings::createDefaults());
        QCOMPARE(Messages::log().size(), 0);
        auto rows = c.database()->openRecordset(QStringLiteral("TblPersonalInfo"), RecordsetType::Snapshot);
        QCOMPARE(rows->recordCount(), 1);
        // Whole numbers come back as 64-bit integers (LL) and yes/no fields as bool. QCOMPARE on
        // QVariant also compares types, so the literals must match those exactly.
        const QList<QPair<const char *, QVariant>> expected = {{"IDNo", 1LL},
                                                               {"VerNo", Settings::programVersion()},
                                                               {"ReminderDays1", 5LL},
                                                               {"ReminderDays2", 5LL},
                                                               {"AddressBookSortLastName", false},
                                                               {"ToDoListFormView", true},
                                                               {"ShowReminders", true},
                                                               {"ShowToolTips", true},
                                                               {"PlaySounds", true},
                                                               {"UseComPort", 1LL},
                                                               {"SendMailVia", QStringLiteral("WebDial")},
                                                               {"UseWin95Dialer", true},
                                                               {"PreLoadForms", false},
                                                               {"ShowTipWizard", true},
                                                               {"FirstName", QVariant()},
                                                               {"Country", QVariant()}};
        // Reads the stored row straight from the snapshot, apart from the getters checked next.
        for (const auto &[field, value] : expected)
            QCOMPARE(rows->value(QLatin1String(field)), value);
        // The same defaults through the accessors; a yes/no fallback is the opposite of the
        // default, so only a real read passes.
        QCOMPARE(Settings::idNo(), 1);
        QCOMPARE(Settings::verNo(), Settings::programVersion());
        QCOMPARE(Settings::reminderDays1(), 5);
        QCOMPARE(Settings::reminderDays2(), 5);
        QCOMPARE(Settings::addressBookSortLastName(), false);
        QCOMPARE(Settings::toDoListFormView(), true);
        QCOMPARE(Settings::showReminders(false), true);
        QCOMPARE(Settings::showToolTips(false), true);
        QCOMPARE(Settings::playSounds(false), true);
        QCOMPARE(Settings::useComPort(), 1);
        QCOMPARE(Settings::sendMailVia(), Settings::MailVia::WebDial);
        QCOMPARE(Settings::useWin95Dialer(), true);
        QCOMPARE(Settings::preLoadForms(true), false);
        QCOMPARE(Settings::showTipWizard(false), true);
        QCOMPARE(Settings::firstName(), QString());
        QCOMPARE(Settings::country(), QString());
        // The version must be three dot-separated runs of digits, for example "1.2.3"; "1.2" or
        // "1.2.3b" fails.
        QVERIFY(
            QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(Settings::programVersion()).hasMatch());

        // A single Changes object collects several fields for one write. The mail choice is stored
        // as the text "MAPI", which is checked below against the raw column.
        Settings::write(Settings::Changes().setReminderDays1(30).setSendMailVia(Settings::MailVia::Mapi));
        QCOMPARE(Settings::reminderDays1(), 30);
        QCOMPARE(c.database()
                     ->openRecordset(QStringLiteral("TblPersonalInfo"))
                     ->value(QStringLiteral("SendMailVia"))
                     .toString(),
                 QStringLiteral("MAPI"));
    }

    // Each setter writes its own field and nothing else, and its getter reads it back. A
    // yes/no getter is asked with the opposite as its fallback, so only a real read passes.
    void everySettingIsWrittenToItsOwnField_data()
    {
        // stored is the raw column value expected in settingsRow, and readBack is what the getter
        // returns; the two can differ in type.
        QTest::addColumn<QString>("field");
        QTest::addColumn<SettingWrite>("write");
        QTest::addColumn<SettingRead>("read");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("readBack");
        // The row name is also the field name, so each field can appear in only one row.
        const auto row = [](const char *field, SettingWrite write, SettingRead read, const QVariant &stored,
                            const QVariant &readBack) {
            QTest::newRow(field) << QString::fromLatin1(field) << write << read << stored << readBack;
        };
        // IDNo is stored as the 64-bit 7LL, but the getter returns an int, so readBack is a plain
        // 7.
        row(
            "IDNo", [] { Settings::setIdNo(7); }, [] { return QVariant(Settings::idNo()); }, 7LL, 7);
        row(
            "VerNo", [] { Settings::setVerNo(QStringLiteral("9.8.7")); }, [] { return QVariant(Settings::verNo()); },
            QStringLiteral("9.8.7"), QStringLiteral("9.8.7"));
        row(
            "ReminderDays1", [] { Settings::setReminderDays1(30); }, [] { return QVariant(Settings::reminderDays1()); },
            30LL, 30);
        // A zero is stored and read back as 0 here, unlike UseComPort, where 0 reads as 1 in the
        // next test.
        row(
            "ReminderDays2", [] { Settings::setReminderDays2(0); }, [] { return QVariant(Settings::reminderDays2()); },
            0LL, 0);
        row(
            "AddressBookSortLastName", [] { Settings::setAddressBookSortLastName(true); },
            [] { return QVariant(Settings::addressBookSortLastName()); }, true, true);
        row(
            "ToDoListFormView", [] { Settings::setToDoListFormView(false); },
            [] { return QVariant(Settings::toDoListFormView()); }, false, false);
        row(
            "ShowReminders", [] { Settings::setShowReminders(false); },
            [] { return QVariant(Settings::showReminders(true)); }, false, false);
        row(
            "ShowToolTips", [] { Settings::setShowToolTips(false); },
            [] { return QVariant(Settings::showToolTips(true)); }, false, false);
        row(
            "PlaySounds", [] { Settings::setPlaySounds(false); }, [] { return QVariant(Settings::playSounds(true)); },
            false, false);
        row(
            "UseComPort", [] { Settings::setUseComPort(3); }, [] { return QVariant(Settings::useComPort()); }, 3LL, 3);
        // The getter's enum result is reduced to a bool comparison for the readBack column.
        row(
            "SendMailVia", [] { Settings::setSendMailVia(Settings::MailVia::Mapi); },
            [] { return QVariant(Settings::sendMailVia() == Settings::MailVia::Mapi); }, QStringLiteral("MAPI"), true);
        row(
            "UseWin95Dialer", [] { Settings::setUseWin95Dialer(false); },
            [] { return QVariant(Settings::useWin95Dialer()); }, false, false);
        row(
            "PreLoadForms", [] { Settings::setPreLoadForms(true); },
            [] { return QVariant(Settings::preLoadForms(false)); }, true, true);
        row(
            "ShowTipWizard", [] { Settings::setShowTipWizard(false); },
            [] { return QVariant(Settings::showTipWizard(true)); }, false, false);
        row(
            "FirstName", [] { Settings::setFirstName(QStringLiteral("Anna")); },
            [] { return QVariant(Settings::firstName()); }, QStringLiteral("Anna"), QStringLiteral("Anna"));
        row(
            "LastName", [] { Settings::setLastName(QStringLiteral("O'Brien")); },
            [] { return QVariant(Settings::lastName()); }, QStringLiteral("O'Brien"), QStringLiteral("O'Brien"));
        row(
            "Address1", [] { Settings::setAddress1(QStringLiteral("1 Main Street")); },
            [] { return QVariant(Settings::address1()); }, QStringLiteral("1 Main Street"),
            QStringLiteral("1 Main Street"));
        row(
            "Address2", [] { Settings::setAddress2(QStringLiteral("Flat 2")); },
            [] { return QVariant(Settings::address2()); }, QStringLiteral("Flat 2"), QStringLiteral("Flat 2"));
        row(
            "City", [] { Settings::setCity(QStringLiteral("Springfield")); }, [] { return QVariant(Settings::city()); },
            QStringLiteral("Springfield"), QStringLiteral("Springfield"));
        // The column is State_Region, although the setter and getter names have no underscore.
        row(
            "State_Region", [] { Settings::setStateRegion(QStringLiteral("IL")); },
            [] { return QVariant(Settings::stateRegion()); }, QStringLiteral("IL"), QStringLiteral("IL"));
        row(
            "PostalCode", [] { Settings::setPostalCode(QStringLiteral("62701")); },
            [] { return QVariant(Settings::postalCode()); }, QStringLiteral("62701"), QStringLiteral("62701"));
        row(
            "Country", [] { Settings::setCountry(QStringLiteral("USA")); },
            [] { return QVariant(Settings::country()); }, QStringLiteral("USA"), QStringLiteral("USA"));
    }

    void everySettingIsWrittenToItsOwnField()
    {
        QFETCH(QString, field);
        QFETCH(SettingWrite, write);
        QFETCH(SettingRead, read);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, readBack);
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        Connection &c = Connection::instance();
        QVERIFY(c.openDataBase());
        c.openStandingRecordsets();
        QVERIFY(Settings::createDefaults());
        // The whole row before the write, used as the base of the expected row.
        const QVariantMap before = settingsRow();

        write();
        QCOMPARE(read(), readBack);
        // The expected row is the earlier one with only this field replaced; a setter that changed
        // any other column would fail the comparison.
        QVariantMap expected = before;
        expected[field] = stored;
        QCOMPARE(settingsRow(), expected);
    }

    // What a getter makes of a field the options window has never written.
    void emptyOrUnusualFieldsReadAsTheProgramTakesThem_data()
    {
        // A SQL assignment appended to an UPDATE, so it bypasses the setters and can store values
        // that the setters would not.
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<SettingRead>("read");
        QTest::addColumn<QVariant>("readBack");
        const auto row = [](const char *name, const char *assignment, SettingRead read, const QVariant &readBack) {
            QTest::newRow(name) << QString::fromLatin1(assignment) << read << readBack;
        };
        row(
            "empty occasion days", "ReminderDays1 = NULL", [] { return QVariant(Settings::reminderDays1()); }, 5);
        row(
            "empty appointment days", "ReminderDays2 = NULL", [] { return QVariant(Settings::reminderDays2()); }, 5);
        row(
            "empty port", "UseComPort = NULL", [] { return QVariant(Settings::useComPort()); }, 1);
        // A port of 0 reads as 1, the same as an empty port.
        row(
            "port 0", "UseComPort = 0", [] { return QVariant(Settings::useComPort()); }, 1);
        // The stored text is matched exactly: "webdial" in small letters is not taken as WebDial.
        row(
            "mail via webdial in small letters", "SendMailVia = 'webdial'",
            [] { return QVariant(Settings::sendMailVia() == Settings::MailVia::WebDial); }, false);
        // An empty yes/no field reads as false even with true as the fallback, so the fallback
        // does not apply to a null value.
        row(
            "empty yes/no", "PlaySounds = NULL", [] { return QVariant(Settings::playSounds(true)); }, false);
    }

    void emptyOrUnusualFieldsReadAsTheProgramTakesThem()
    {
        QFETCH(QString, assignment);
        QFETCH(SettingRead, read);
        QFETCH(QVariant, readBack);
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        Connection &c = Connection::instance();
        QVERIFY(c.openDataBase());
        c.openStandingRecordsets();
        QVERIFY(Settings::createDefaults());
        // FailOnError makes a failing statement throw, so a wrong assignment stops the test
        // instead of passing silently.
        c.database()->execute(QStringLiteral("UPDATE TblPersonalInfo SET ") + assignment, FailOnError);
        // Moves the standing settings recordset back to its row before the getter reads, after a
        // change it did not make itself.
        c.settings()->moveFirst();
        QCOMPARE(read(), readBack);
    }

    // A write of the settings row that fails leaves the row as stored: later reads do not
    // see the values that never reached the data base, and the next write goes through.
    void aFailedSettingsWriteLeavesTheRowAsStored_data()
    {
        QTest::addColumn<bool>("otherProgramWriting");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<int>("error");
        // One failure comes from a lock held by another connection, the other from a value longer
        // than its column.
        QTest::newRow("another program is writing") << true << QStringLiteral("Baker") << Err::RecordLocked;
        QTest::newRow("a last name longer than its field")
            << false << QString(36, QLatin1Char('B')) << Err::FieldTooSmall;
    }

    void aFailedSettingsWriteLeavesTheRowAsStored()
    {
        QFETCH(bool, otherProgramWriting);
        QFETCH(QString, lastName);
        QFETCH(int, error);
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        Connection &c = Connection::instance();
        QVERIFY(c.openDataBase());
        c.openStandingRecordsets();
        QVERIFY(Settings::createDefaults());
        // Known values first, so any part of the failing write that got through would show.
        Settings::write(Settings::Changes().setFirstName(QStringLiteral("Anna")).setReminderDays1(7));
        const QVariantMap stored = settingsRow();

        // Another program in the middle of a write holds the file's write lock; the engine
        // waits its busy time for it, shortened here from ten seconds.
        OtherProgram other(dir.dataBase());
        if (otherProgramWriting) {
            sqlite3_busy_timeout(c.database()->handle(), 200);
            // BEGIN IMMEDIATE takes the write lock at once, and the transaction stays open until
            // the ROLLBACK below. exec returns an empty string on success.
            QCOMPARE(other.exec("BEGIN IMMEDIATE; UPDATE TblWebSites SET WebAddress = WebAddress;"), QString());
        }
        // raised stays 0 if nothing is thrown, so a write that succeeds fails the comparison with
        // the expected error number.
        int raised = 0;
        try {
            // Three fields change in one write, and none of them may be kept: the first name and
            // days stay as before, and the last name still reads as empty.
            Settings::write(
                Settings::Changes().setFirstName(QStringLiteral("Ben")).setReminderDays1(30).setLastName(lastName));
        } catch (const EngineError &e) {
            raised = e.number();
        }
        QCOMPARE(raised, error);
        QCOMPARE(Settings::firstName(), QStringLiteral("Anna"));
        QCOMPARE(Settings::reminderDays1(), 7);
        QCOMPARE(Settings::lastName(), QString());
        // No edit is left pending on the standing recordset; a pending edit would otherwise be
        // carried into the next write.
        QCOMPARE(c.settings()->editMode(), EditMode::None);

        // Releases the other connection's lock before the row is compared and written again.
        if (otherProgramWriting)
            QCOMPARE(other.exec("ROLLBACK;"), QString());
        // The row on disk is exactly as it was before the failed write.
        QCOMPARE(settingsRow(), stored);
        // The next write through a setter goes through and changes PlaySounds alone.
        Settings::setPlaySounds(false);
        QCOMPARE(Settings::playSounds(true), false);
        QVariantMap expected = stored;
        expected[QStringLiteral("PlaySounds")] = false;
        QCOMPARE(settingsRow(), expected);
    }

    void openingFailures_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("text");
        // Message lines are separated by a carriage return; two in a row leave an empty line.
        const QString br = QStringLiteral("\r");
        QTest::newRow("work group file missing")
            << "mdw-missing"
            << QStringLiteral(
                   "Error: Could not open system database - MVSYSTEM.MDW; please make sure this file is present "
                   "in the application directory")
                + br + br + QStringLiteral("If required please restore this file from backups") + br + kPressF1;
        QTest::newRow("work group file garbage") << "mdw-garbage"
                                                 << QStringLiteral("Error: System database - MVSYSTEM.MDW is corrupt")
                + br + br + QStringLiteral("Please restore this file from backups") + br + kPressF1;
        QTest::newRow("work group of another password")
            << "mdw-password" << QStringLiteral("Error: 3029 - Not a valid account name or password.") + br + kPressF1;
        // %1 is filled in with the data base path when the test compares texts.
        QTest::newRow("data base missing")
            << "mdb-missing" << QStringLiteral("Error: 3024 - Could not find file '%1'.") + br + kPressF1;
        QTest::newRow("a folder named like the data base")
            << "mdb-folder" << QStringLiteral("Error: 3024 - Could not find file '%1'.") + br + kPressF1;
        // Only the work group file's application id is changed; its tables stay as delivered.
        QTest::newRow("work group file of another program")
            << "mdw-foreign"
            << QStringLiteral("Error: System database - MVSYSTEM.MDW is corrupt") + br + br
                + QStringLiteral("Please restore this file from backups") + br + kPressF1;
    }

    void openingFailures()
    {
        QFETCH(QString, damage);
        QFETCH(QString, text);
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        // Each damage value prepares exactly one fault; the other blocks are skipped.
        if (damage == QLatin1String("mdw-missing"))
            QFile::remove(dir.workgroup());
        if (damage == QLatin1String("mdw-garbage")) {
            QFile f(dir.workgroup());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Garbage of 5000 bytes in place of the work group file.
            f.write(QByteArray(5000, 'x'));
        }
        if (damage == QLatin1String("mdw-password")) {
            QFile::remove(dir.workgroup());
            // A new work group file with the same account name but another password.
            Workspace::createSystemDatabase(dir.workgroup(), QStringLiteral("MVUser"), QStringLiteral("another"));
        }
        if (damage == QLatin1String("mdb-missing"))
            QFile::remove(dir.dataBase());
        if (damage == QLatin1String("mdb-folder")) {
            QFile::remove(dir.dataBase());
            // A folder takes the data base's path, so a file of that name cannot be opened.
            QVERIFY(QDir().mkdir(dir.dataBase()));
        }
        if (damage == QLatin1String("mdw-foreign")) {
            // Another program's file with an accounts table of the same shape.
            QVERIFY(SqliteFiles::run(dir.workgroup(), QStringLiteral("PRAGMA application_id=1234;")).isEmpty());
        }

        // Opening fails, no file is open, and no repair is tried, so repairFailed stays false.
        QVERIFY(!Connection::instance().openDataBase());
        QVERIFY(!Connection::instance().isOpen());
        QVERIFY(!Connection::instance().repairFailed());
        // Each failure beeps once and shows one message.
        QCOMPARE(Messages::beeps(), 1);
        QCOMPARE(Messages::log().size(), 1); // no repair is offered
        const ShownMessage m = Messages::log().first();
        // Only the texts that contain %1 get the data base path filled in.
        QCOMPARE(m.text, text.contains(QLatin1String("%1")) ? text.arg(dir.dataBase()) : text);
        QCOMPARE(m.icon, Msg::Critical);
        QCOMPARE(m.title, QStringLiteral("Memvora"));
        QCOMPARE(m.helpTopic, 1011);
    }

    void damagedDataBaseAndCancel_data()
    {
        // The bytes written over the data base for each row.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("garbage") << QByteArray(20000, 'g');
        // SQLite files that are not Memvora's are refused as garbage is.
        for (const auto &[name, statements] : foreignFiles())
            QTest::newRow(name) << foreignFile(statements);
    }

    void damagedDataBaseAndCancel()
    {
        QFETCH(QByteArray, content);
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        QFile f(dir.dataBase());
        // Truncate, so an empty content leaves a file of zero bytes.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();

        // Cancel is queued as the answer to the repair question, so no repair runs.
        Messages::queueAnswer(Msg::Cancel);
        QVERIFY(!Connection::instance().openDataBase());
        QVERIFY(!Connection::instance().repairFailed());
        QCOMPARE(Messages::log().size(), 1);
        const ShownMessage m = Messages::log().first();
        QCOMPARE(m.text, QStringLiteral("Unable to open Database; it may be corrupt. Attempt to repair? ") + kPressF1);
        QCOMPARE(m.buttons, Msg::OkCancel);
        QCOMPARE(m.icon, Msg::Critical);
        QCOMPARE(m.title, QStringLiteral("Memvora"));
        QCOMPARE(m.helpTopic, 1009);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Cancelling leaves the file's bytes exactly as written.
        QCOMPARE(f.readAll(), content); // nothing was touched
    }

    // Repair leaves another program's file exactly as it is, and says so.
    void aForeignFileIsNotRepaired()
    {
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        // The first foreign file: another program's application id, with a table and row of its
        // own.
        const QByteArray content = foreignFile(foreignFiles().first().second);
        QFile f(dir.dataBase());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();

        // The repair question is answered with Ok, so a repair is tried.
        Messages::queueAnswer(Msg::Ok);
        QVERIFY(!Connection::instance().openDataBase());
        QVERIFY(Connection::instance().repairFailed());
        // Two messages: the repair question and then the error. The repair fails, so repairFailed
        // is set.
        QCOMPARE(Messages::log().size(), 2);
        const ShownMessage m = Messages::log().last();
        QCOMPARE(m.text,
                 QStringLiteral("Error: 3343 - Unrecognized database format '%1'.").arg(dir.dataBase())
                     + QStringLiteral("\rPlease restore from backup"));
        QCOMPARE(m.icon, Msg::Critical);
        QCOMPARE(m.title, QStringLiteral("Memvora"));
        // The repair left the foreign file's bytes untouched.
        QCOMPARE(SqliteFiles::bytes(dir.dataBase()), content);
        // No copy named like the kept "(damaged …)" file that a real repair leaves.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("Memvora (*")}), QStringList());
    }

    // A data base and a work group file made before the files were marked hold Memvora's
    // tables: they open as before and are marked the first time, once.
    void filesOfAnEarlierBuildAreMarkedOnce()
    {
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        addPeople(dir.dataBase(), 2);
        // unmark returns error text, empty on success; after it the data base's application id
        // reads 0.
        QVERIFY(SqliteFiles::unmark(dir.dataBase()).isEmpty());
        QVERIFY(SqliteFiles::unmark(dir.workgroup()).isEmpty());
        QCOMPARE(SqliteFiles::marks(dir.dataBase()).applicationId, 0);

        // An unmarked file with the program's tables opens without any message.
        QVERIFY(Connection::instance().openDataBase());
        QVERIFY(Messages::log().isEmpty());
        Connection::instance().closeDataBase();
        // The marks are checked after closing: the data base mark with the delivered schema
        // version, and the work group mark with its version.
        QCOMPARE(SqliteFiles::marks(dir.dataBase()),
                 (SqliteFiles::Marks {FileCheck::kDataBaseMark, DeliveredSchema::version}));
        QCOMPARE(SqliteFiles::marks(dir.workgroup()),
                 (SqliteFiles::Marks {FileCheck::kWorkgroupMark, FileCheck::kWorkgroupVersion}));
        // Marking keeps the rows that were already there.
        QCOMPARE(countRows(dir.dataBase(), QStringLiteral("TblNameAddress")), 2);

        // A second open and close leaves the marked file byte for byte as it was, so an
        // already-marked file is not rewritten.
        const QByteArray marked = SqliteFiles::bytes(dir.dataBase());
        QVERIFY(Connection::instance().openDataBase());
        Connection::instance().closeDataBase();
        QCOMPARE(SqliteFiles::bytes(dir.dataBase()), marked);
    }

    // A program that ended without closing the data base leaves no note of a clean close; a page
    // damaged while it ran is found by the next opening, which reads every page, and the user is
    // asked to repair.
    void damagedPageAfterAnUncleanEnd()
    {
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        // 600 large rows give the file enough pages to damage one in the middle, away from the
        // header.
        addPeople(dir.dataBase(), 600);
        const QString lockFile = FileLock::lockFileFor(dir.dataBase());
        const QByteArray noteBefore = SqliteFiles::bytes(lockFile);
        // addPeople closed its handle, and the lock file then holds a note beginning "clean ".
        QVERIFY(noteBefore.startsWith("clean "));
        {
            auto running = Database::open(dir.dataBase());
            // The note of a clean close lets this opening skip reading every page.
            QVERIFY(!running->checkedWhole());
            running->execute(QStringLiteral("UPDATE TblNameAddress SET City = 'Oslo' WHERE NameID = 1"));
            // The page is damaged while the handle is still open; the block's end then closes the
            // handle.
            damageMiddlePage(dir.dataBase());
        }
        // The program's end as if it had never closed the file: the note it left is taken back.
        QFile note(lockFile);
        // The note is put back byte for byte as it was before this run.
        QVERIFY(note.open(QIODevice::WriteOnly | QIODevice::Truncate));
        note.write(noteBefore);
        note.close();
        // The damaged bytes, kept to check below that cancelling changes nothing.
        const QByteArray damaged = SqliteFiles::bytes(dir.dataBase());

        Messages::queueAnswer(Msg::Cancel);
        QVERIFY(!Connection::instance().openDataBase());
        QCOMPARE(Messages::log().size(), 1);
        const ShownMessage m = Messages::log().first();
        QCOMPARE(m.text, QStringLiteral("Unable to open Database; it may be corrupt. Attempt to repair? ") + kPressF1);
        QCOMPARE(m.buttons, Msg::OkCancel);
        QCOMPARE(m.icon, Msg::Critical);
        QCOMPARE(m.helpTopic, 1009);
        QCOMPARE(SqliteFiles::bytes(dir.dataBase()), damaged);
    }

    void repairQuestionTopicPerProgram_data()
    {
        // The program is passed as an int because the column type is int; the test casts it back.
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("topic");
        QTest::newRow("Memvora") << int(Connection::Program::Memvora) << 1009;
        QTest::newRow("Reminder") << int(Connection::Program::Reminder) << 1011;
        QTest::newRow("Utilities") << int(Connection::Program::Utilities) << 1011;
    }

    void repairQuestionTopicPerProgram()
    {
        QFETCH(int, program);
        QFETCH(int, topic);
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        QFile f(dir.dataBase());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Plain text, not a data base, so opening always reaches the repair question.
        f.write("not a data base at all, just some words");
        f.close();
        Connection::instance().setProgram(Connection::Program(program));
        Messages::queueAnswer(Msg::Cancel);
        QVERIFY(!Connection::instance().openDataBase());
        // Only the help topic of the question differs between the programs.
        QCOMPARE(Messages::log().first().helpTopic, topic);
    }

    // A file cut short loses its tail; repair keeps every row it can still read, keeps the
    // damaged original beside it, and opening goes on.
    void truncatedDataBaseIsRepairedAndOpened()
    {
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        // 600 rows of 200-character notes give a file large enough to lose a third of it.
        addPeople(dir.dataBase(), 600);
        const qint64 size = QFileInfo(dir.dataBase()).size();
        // Cuts the file to two thirds: a 300000-byte file becomes 200000 bytes.
        QVERIFY(QFile::resize(dir.dataBase(), size * 2 / 3));

        // The repair question is answered with Ok; the repair then runs and opening goes on.
        Messages::queueAnswer(Msg::Ok);
        Connection &c = Connection::instance();
        QVERIFY(c.openDataBase());
        QVERIFY(!c.repairFailed());
        // Progress reaches 100 when the repair finishes.
        QCOMPARE(c.repairProgress(), 100);
        // Only the repair question is shown; a successful repair adds no message.
        QCOMPARE(Messages::log().size(), 1);
        c.openStandingRecordsets();
        auto people = c.database()->openRecordset(QStringLiteral("TblNameAddress"));
        // The rows before the cut are all there; those in the lost tail cannot be.
        QVERIFY2(people->recordCount() >= 250 && people->recordCount() < 600,
                 qPrintable(QString::number(people->recordCount())));
        // The delivered lookup rows for Id 'P' are still in the repaired file.
        QCOMPARE(c.database()
                         ->openRecordset(QStringLiteral("SELECT * FROM TblLkpOccPreRel WHERE [Id] = 'P'"),
                                         RecordsetType::Snapshot)
                         ->recordCount()
                     > 0,
                 true);
        // Exactly one damaged original is kept, at the size it had after the cut.
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("Memvora (damaged *).mdb")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(QFileInfo(dir.file(kept.first())).size(), size * 2 / 3);
        // The repair's temporary file is gone.
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("MVCOMPACT_TEMP.tmp"))));
    }

    void repairRefusedWhileHeld_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("text");
        QTest::newRow("Memvora") << int(Connection::Program::Memvora)
                                 << QStringLiteral(
                                        "Could not open database for exclusive use; Please make sure that you are "
                                        "not currently running the Utilities program Or the Reminder program");
        QTest::newRow("Utilities") << int(Connection::Program::Utilities)
                                   << QStringLiteral(
                                          "Could not open database for exclusive use; Please make sure that you "
                                          "are not currently running Memvora Or the Reminder program");
    }

    void repairRefusedWhileHeld()
    {
        QFETCH(int, program);
        QFETCH(QString, text);
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        Connection::instance().setProgram(Connection::Program(program));
        // Another program holds the file open: a shared lock from a separate process.
        QProcess holder;
        // flock -s takes a shared lock on the lock file and holds it while the shell sleeps.
        // "held" is printed only after the lock is taken.
        holder.start(QStringLiteral("flock"),
                     {QStringLiteral("-s"), dir.file(QStringLiteral("Memvora.ldb")), QStringLiteral("-c"),
                      QStringLiteral("echo held; sleep 10")});
        // Waiting for that output ensures the lock is held before the repair is tried.
        QVERIFY(holder.waitForReadyRead(5000));

        // The repair is refused while the lock is held, with one beep and one message.
        QVERIFY(!Connection::instance().repairDataBase());
        QCOMPARE(Messages::beeps(), 1);
        QCOMPARE(Messages::log().size(), 1);
        QCOMPARE(Messages::log().first().text, text);
        QCOMPARE(Messages::log().first().icon, Msg::Critical);
        QCOMPARE(Messages::log().first().title, QStringLiteral("Memvora"));
        // Killing the holder releases the lock before the directory goes away.
        holder.kill();
        holder.waitForFinished();
    }

    void compactKeepsRowsAndTrashesThePreviousFile()
    {
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        // 300 rows, then all but the first 10 are deleted, which leaves free pages inside the
        // file.
        addPeople(dir.dataBase(), 300);
        {
            auto db = Database::open(dir.dataBase());
            db->execute(QStringLiteral("DELETE FROM TblNameAddress WHERE NameID > 10"));
        }
        const qint64 before = QFileInfo(dir.dataBase()).size();
        // A leftover temporary file from an earlier run must neither stop the compaction nor
        // remain after it.
        QFile stale(dir.file(QStringLiteral("MVCOMPACT_TEMP.tmp")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("left over from an earlier run");
        stale.close();

        QVERIFY(Connection::instance().compactDataBase());
        QCOMPARE(Messages::log().size(), 0);
        // The compacted file is smaller and still holds the 10 rows that were kept.
        QVERIFY(QFileInfo(dir.dataBase()).size() < before);
        QCOMPARE(countRows(dir.dataBase(), QStringLiteral("TblNameAddress")), 10);
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("MVCOMPACT_TEMP.tmp"))));
        // The new file gives no read permission to group or others.
        QCOMPARE(QFileInfo(dir.dataBase()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // The previous file is moved into the trash under this name, and no copy of it stays in
        // the program directory.
        QVERIFY(filesIn(dir.trash()).contains(QStringLiteral("Memvora (before compacting).mdb")));
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("Memvora (before compacting).mdb"))));
    }

    void compactWithoutTrashDeletesThePreviousFile()
    {
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        // The trash refuses every move. The flag is reset before any check, so a failed check
        // cannot leave it on for later tests.
        FileCommands::setTrashRefusesForTest(true);
        const bool compacted = Connection::instance().compactDataBase();
        FileCommands::setTrashRefusesForTest(false);
        QVERIFY(compacted);
        QCOMPARE(Messages::log().size(), 0);
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("Memvora (before compacting).mdb"))));
        QVERIFY(filesIn(dir.trash()).isEmpty());
        // The new file still holds the 3 delivered web-site rows.
        QCOMPARE(countRows(dir.dataBase(), QStringLiteral("TblWebSites")), 3);
    }

    void compactRefusedWhileOpenLeavesTheFile()
    {
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        // A second handle stays open on the data base for the whole test.
        auto other = Database::open(dir.dataBase());
        const QByteArray before = [&] {
            QFile f(dir.dataBase());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // Compaction is refused while the file is open elsewhere.
        QVERIFY(!Connection::instance().compactDataBase());
        QCOMPARE(Messages::beeps(), 1);
        QCOMPARE(Messages::log().size(), 1);
        const ShownMessage m = Messages::log().first();
        // Only the error number prefix is compared; the rest of the text is not checked.
        QVERIFY2(m.text.startsWith(QStringLiteral("Error: 3356 - ")), qPrintable(m.text));
        // This message uses an exclamation icon and a title of its own, unlike the opening errors.
        QCOMPARE(m.icon, Msg::Exclamation);
        QCOMPARE(m.title, QStringLiteral("Compact Database Error"));
        QFile f(dir.dataBase());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is unchanged, and no temporary file is left.
        QCOMPARE(f.readAll(), before);
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("MVCOMPACT_TEMP.tmp"))));
    }

    // A program directory the user may not write to: opening says why, and nothing is lost.
    // Root may write anywhere, so as root the check runs the maintainers' tool as "nobody".
    void readOnlyProgramDirectory()
    {
        TestProgramDir dir;
        // The tool is given the directory with --dir below, so ProgramDirectory::set is not needed
        // here.
        addPeople(dir.dataBase(), 3);
        const QByteArray before = [&] {
            QFile f(dir.dataBase());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(dir.dataBase(), readable));
        QVERIFY(QFile::setPermissions(dir.workgroup(), readable));
        // The directory can be listed and entered but not written to, and both files are
        // read-only.
        QVERIFY(QFile::setPermissions(dir.path(), readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));

        // The tool is run as a separate process from the build's program directory.
        const QString mvdb = TestProgramDir::programBin() + QStringLiteral("/mvdb");
        QProcess tool;
        // With an effective user id of 0, setpriv runs the tool under user and group id 65534 with
        // no supplementary groups.
        if (::geteuid() == 0)
            tool.start(QStringLiteral("setpriv"),
                       {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                        QStringLiteral("--clear-groups"), mvdb, QStringLiteral("--dir"), dir.path(),
                        QStringLiteral("sql"), QStringLiteral("DELETE FROM TblNameAddress")});
        else
            tool.start(mvdb,
                       {QStringLiteral("--dir"), dir.path(), QStringLiteral("sql"),
                        QStringLiteral("DELETE FROM TblNameAddress")});
        // Gives the tool up to 20 seconds to finish.
        QVERIFY(tool.waitForFinished(20000));
        const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
        // The tool must fail, name error 3051, and mention permission. Its error output is printed
        // if a check fails.
        QVERIFY2(tool.exitCode() != 0, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Error 3051")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("permission")), qPrintable(err));

        // Gives the owner write permission again so the directory can be cleaned up.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile f(dir.dataBase());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The refused delete left the data base byte for byte as it was.
        QCOMPARE(f.readAll(), before);
    }

    void copyFileOfTheLiveDataBaseIsConsistent()
    {
        TestProgramDir dir;
        ProgramDirectory::set(dir.path());
        // The copy is made while the connection holds the data base open.
        QVERIFY(Connection::instance().openDataBase());
        // Rows added through a separate handle, which are committed before the copy.
        addPeople(dir.dataBase(), 20);
        const QString target = dir.file(QStringLiteral("MemvoraBak.mdb"));
        // An older file already sits at the target; the copy must replace it.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older backup");
        old.close();

        QVERIFY(FileCommands::copyFile(dir.dataBase(), target));
        QCOMPARE(countRows(target, QStringLiteral("TblNameAddress")), 20);
        // No file named like the target plus ".partial" is left behind.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".partial")));

        const QString mdwCopy = dir.file(QStringLiteral("MVSystemBak.mdw"));
        QVERIFY(FileCommands::copyFile(dir.workgroup(), mdwCopy));
        QFile a(dir.workgroup()), b(mdwCopy);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // The work group file is copied byte for byte.
        QCOMPARE(b.readAll(), a.readAll());

        // A missing source makes copyFile return false and leaves the earlier copy with its 20
        // rows.
        QVERIFY(!FileCommands::copyFile(dir.file(QStringLiteral("nothing-here.mdb")), target));
        QCOMPARE(countRows(target, QStringLiteral("TblNameAddress")), 20); // the target is untouched
    }
};

// Generates main, which runs every private slot as a test, calling init before and cleanup after
// each one.
QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
