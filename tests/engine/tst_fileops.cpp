// The data base as a file: opening a missing, foreign or damaged file, who may hold it while
// it is compacted or repaired, two programs writing at once, and what compact and repair
// leave behind.

#include "core/engine/Clock.h"
#include "core/engine/FileCheck.h"
#include "core/engine/FileLock.h"
#include "core/engine/FileMaintenance.h"
#include "core/engine/SchemaCheck.h"
#include "core/schema/DeliveredSchema.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/SecondVersionQueries.h"
#include "tests/support/SqliteFiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include <fcntl.h>
#include <future>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace mv;
using namespace enginetest;

namespace {

// A connection of its own, outside the engine: another program, or a look at the raw file.
class RawDb {
public:
    // Opens a connection of its own with the given flags; without SQLITE_OPEN_CREATE a missing
    // path is not made. The 10-second busy timeout makes a statement that meets another
    // connection's lock retry instead of failing at once, which covers the 300 ms holds in the
    // threaded tests below.
    explicit RawDb(const QString &path, int flags = SQLITE_OPEN_READWRITE)
    {
        // A null VFS name gives SQLite's default VFS; the path goes in as the file system's 8-bit
        // form of the name.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        sqlite3_busy_timeout(m_db, 10000);
    }
    // sqlite3_close_v2 puts off the real close while statements are still open; rows() finalizes
    // each of its statements, so the handle closes here.
    ~RawDb() { sqlite3_close_v2(m_db); }
    // Runs statements; the error text, empty on success.
    QString exec(const QString &text)
    {
        // SQLite allocates the message on failure; it is freed below with sqlite3_free, which
        // accepts null when there was none.
        char *message = nullptr;
        // sqlite3_exec runs every statement in the text in order and stops at the first one that
        // fails, so a failing batch may leave its earlier statements done.
        const int rc = sqlite3_exec(m_db, text.toUtf8().constData(), nullptr, nullptr, &message);
        // The fallback text keeps a failure without a message from reading as an empty string,
        // which callers take to mean success.
        const QString error = rc == SQLITE_OK ? QString() : QString::fromUtf8(message ? message : "error");
        sqlite3_free(message);
        return error;
    }
    // The first column of every row; stops quietly at a damaged page, so `ok` tells.
    QStringList rows(const QString &text, bool *ok = nullptr)
    {
        // Only the first statement of the text is prepared; anything after it is ignored, so pass
        // one statement per call.
        QStringList out;
        sqlite3_stmt *st = nullptr;
        // If preparing fails, rc is not SQLITE_DONE, so `ok` comes back false and the list is
        // empty.
        int rc = sqlite3_prepare_v2(m_db, text.toUtf8().constData(), -1, &st, nullptr);
        // A step that meets a damaged page returns an error code, not SQLITE_ROW, so the loop ends
        // there and keeps the rows it read before that page.
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        // Finalizing a null statement does nothing, so this is also correct after a failed
        // prepare.
        sqlite3_finalize(st);
        // SQLITE_DONE means every row was read; any other final code means the reading stopped
        // early.
        if (ok)
            *ok = rc == SQLITE_DONE;
        return out;
    }

private:
    // Owned by this object: opened in the constructor and closed in the destructor.
    sqlite3 *m_db = nullptr;
};

// Sound means both that integrity_check returns the single line "ok" and that foreign_key_check
// returns no rows, since it returns one row for each broken reference.
bool integrityOk(const QString &path)
{
    // Read-only, so checking a file never changes it.
    RawDb db(path, SQLITE_OPEN_READONLY);
    bool ok = false;
    const QStringList lines = db.rows(QStringLiteral("PRAGMA integrity_check"), &ok);
    return ok && lines == QStringList(QStringLiteral("ok"))
        && db.rows(QStringLiteral("PRAGMA foreign_key_check")).isEmpty();
}

// Replaces the whole file. If opening fails, QVERIFY records the failure and returns from this
// helper only, and the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The bytes are different on every run, so a test using them must hold for any content that is not
// a data base.
QByteArray garbage(int size)
{
    // Left uninitialized because every byte is overwritten just below.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Overwrites one page of a data base file with junk, the way a failing disk leaves it.
void damagePage(const QString &path, int page)
{
    // The page size is read through SQLite first, because a page's byte offset depends on it.
    RawDb db(path, SQLITE_OPEN_READONLY);
    const int pageSize = db.rows(QStringLiteral("PRAGMA page_size")).value(0).toInt();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Pages are numbered from 1, so page n starts at (n-1)·pageSize; for example page 3 with
    // 4096-byte pages starts at byte 8192. A page of 0 gives a negative offset, which seek
    // refuses, failing the check.
    QVERIFY(f.seek(qint64(page - 1) * pageSize));
    // The whole page is filled with one fixed byte, written past SQLite, so a connection that is
    // already open sees the damage on its next read of that page.
    f.write(QByteArray(pageSize, char(0xA5)));
}

// A leaf page of a table or index, from the middle of its pages.
int leafPageOf(const QString &path, const QString &name)
{
    // Reads the dbstat virtual table, which lists every page of the file with its owner and type.
    RawDb db(path, SQLITE_OPEN_READONLY);
    // The leaf pages are sorted by number, so the choice is the same on every run for the same
    // file.
    const QStringList pages = db.rows(
        QStringLiteral("SELECT pageno FROM dbstat WHERE name = '%1' AND pagetype = 'leaf' ORDER BY pageno").arg(name));
    // Takes the middle one: with 7 leaf pages it is index 3, the fourth. Returns 0 when the name
    // has no leaf pages.
    return pages.isEmpty() ? 0 : pages[pages.size() / 2].toInt();
}

// People with long notes, so that they fill many pages; each tenth one has a birthday.
void addManyPeople(Database &db, int count, int notesLength = 300)
{
    // Built without QString::arg, which would take printf's %0 for its own.
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ")
                   + QString::number(count)
                   + QStringLiteral(") INSERT INTO TblNameAddress (FirstName, LastName, Notes) "
                                    "SELECT printf('First%03d', i), printf('Last%03d', i), printf('%0")
                   + QString::number(notesLength) + QStringLiteral("d', i) FROM n"),
               FailOnError);
    // Each tenth person gets a birthday on 1 May 1980; on a new file with ids 1 to 400 that is ids
    // 10, 20 … 400, forty rows.
    db.execute(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) "
                              "SELECT NameID, '1980-05-01', 'Birthday' FROM TblNameAddress WHERE NameID % 10 = 0"),
               FailOnError);
}

// Opens through the engine, so the file must be one the engine accepts. It adds the saved query
// names under "saved queries", a key no table has, so they are compared along with the tables.
QMap<QString, QStringList> dumpAll(const QString &path)
{
    // The engine's connection is closed when db leaves scope at the return.
    auto db = Database::open(path);
    QMap<QString, QStringList> tables;
    // Each table goes through the shared dump helper, so rows are in the form the other tests
    // compare.
    for (const QString &table : db->tableNames())
        tables.insert(table, dump(*db, table));
    // Only the names of the saved queries are compared, not their texts.
    tables.insert(QStringLiteral("saved queries"), db->queryDefNames());
    return tables;
}

// Every row of every table, read outside the engine, each row as its values in text.
QMap<QString, QStringList> rawRows(const QString &path)
{
    // Reads past the engine, so files the engine would refuse, or would upgrade on opening, can
    // still be compared.
    RawDb db(path, SQLITE_OPEN_READONLY);
    // Keyed by table name; QMap keeps the names sorted, so two maps compare equal regardless of
    // the order tables were created in.
    QMap<QString, QStringList> tables;
    // Takes every table, including sqlite_sequence, so the next-id counters are compared as well
    // as the rows.
    for (const QString &table : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
        // Each column is wrapped in quote(), so NULL, the text 'NULL', 1 and '1' all read
        // differently.
        QStringList values;
        for (const QString &c : db.rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)))
            values << QStringLiteral("quote([%1])").arg(c);
        // The next ids by table, whatever order they were written in.
        const QString order =
            table == QLatin1String("sqlite_sequence") ? QStringLiteral("name") : QStringLiteral("rowid");
        // A row becomes its quoted values joined by '|', for example 1|'Ann'|NULL.
        tables.insert(table,
                      db.rows(QStringLiteral("SELECT %1 FROM [%2] ORDER BY %3")
                                  .arg(values.join(QStringLiteral(" || '|' || ")), table, order)));
    }
    return tables;
}

// Only the permission bits are kept (mask 0777), so 0600 can be compared directly.
int modeOf(const QString &path)
{
    // Zero-initialized in case stat fails.
    struct stat st {};
    // Returns -1 when the file cannot be stat'ed, which never equals a real mode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

// The engine's file handling: opening failures, locking between programs, compact, repair, marks
// and upgrades. Each test makes its own program directory.
class TestFileOps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A fixed umask of 022 means a file created with default permissions would be 0644, so a mode
    // of 0600 can only come from the engine setting it itself. The old umask is kept so it can be
    // put back.
    void initTestCase() { m_umask = ::umask(022); }
    // Puts back the umask that was in force before the tests.
    void cleanupTestCase() { ::umask(m_umask); }

    // Qt Test runs the private slots in declaration order; a slot with a _data twin runs once for
    // each row the twin adds.
    void openingFailures_data();
    void openingFailures();
    void accountDigestIsStandardPbkdf2();
    void damagedFileOpensAfterRepair();
    void createdFilesAreOwnerOnly();

    void exclusiveWorkRefusedWhileOpen_data();
    void exclusiveWorkRefusedWhileOpen();
    void openingWaitsForBriefExclusiveWork();
    void twoConnectionsBothWrite();
    void writerWaitsForOpenTransaction_data();
    void writerWaitsForOpenTransaction();

    void compactKeepsEveryRowAndShrinks();
    void compactRefusesExistingDestination();

    void repairLeavesSoundFileAlone();
    void repairRebuildsDamagedIndex();
    void repairRebuildsDamagedTable();
    void repairNeverRunsTheFilesOwnStatements_data();
    void repairNeverRunsTheFilesOwnStatements();
    void everyConnectionIsDefensive();
    void repairReplacesGarbage_data();
    void repairReplacesGarbage();
    void filesCarryMemvorasMarks_data();
    void filesCarryMemvorasMarks();
    void theCheckForRestoreAndRepair_data();
    void theCheckForRestoreAndRepair();
    void olderFileIsUpgradedOnce_data();
    void olderFileIsUpgradedOnce();
    void laterFileIsRefused();
    void aDeletedRowsIdIsNeverGivenAgain();
    void keysUpgradeFromEveryEarlierVersion_data();
    void keysUpgradeFromEveryEarlierVersion();
    void secondVersionFileGetsTheOccasionIndex_data();
    void secondVersionFileGetsTheOccasionIndex();
    void wholeFileCheckedUnlessLeftByACleanClose_data();
    void wholeFileCheckedUnlessLeftByACleanClose();

private:
    // The process umask from before initTestCase, put back in cleanupTestCase.
    mode_t m_umask = 022;
};

// Each row gives what to damage, then the account to open with, then the error numbers accepted.
void TestFileOps::openingFailures_data()
{
    // The first word chooses the damage and the last word the file: "mdb" is the data base, "mdw"
    // the work group file. An empty string leaves both files alone.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // Accepts any of these; for example, halving a file may be reported either as damage or as an
    // unknown format.
    QTest::addColumn<QList<int>>("errors"); // any of these

    // The delivered account, so that in the file rows only the damage can cause the refusal.
    const QString user = QString::fromLatin1(DeliveredSchema::userName());
    const QString password = QString::fromLatin1(DeliveredSchema::password());
    // Sets the expected error for each kind of damaged or missing file.
    QTest::newRow("data base missing") << "rm mdb" << user << password << QList<int> {Err::FileNotFound};
    QTest::newRow("data base empty") << "empty mdb" << user << password << QList<int> {Err::UnrecognizedFormat};
    QTest::newRow("data base garbage") << "garbage mdb" << user << password << QList<int> {Err::UnrecognizedFormat};
    // Either error is accepted for a truncated file.
    QTest::newRow("data base truncated") << "truncate mdb" << user << password
                                         << QList<int> {Err::DataBaseCorrupt, Err::UnrecognizedFormat};
    QTest::newRow("data base with a damaged page")
        << "damage mdb" << user << password << QList<int> {Err::DataBaseCorrupt};
    QTest::newRow("work group missing") << "rm mdw" << user << password << QList<int> {Err::WorkgroupMissing};
    QTest::newRow("work group garbage") << "garbage mdw" << user << password << QList<int> {Err::WorkgroupCorrupt};
    QTest::newRow("work group empty") << "empty mdw" << user << password << QList<int> {Err::WorkgroupCorrupt};
    // The data base is a valid SQLite file, but it is not a work group file.
    QTest::newRow("data base as work group") << "mdb as mdw" << user << password << QList<int> {Err::WorkgroupCorrupt};
    // Hashing with these counts would hold every opening for hours; refused before hashing.
    QTest::newRow("work group with 2^31-1 iterations")
        << "iterations 2147483647 mdw" << user << password << QList<int> {Err::WorkgroupCorrupt};
    // 4294987296 is larger than any 32-bit value, so a count that was read as 32 bits would wrap
    // around.
    QTest::newRow("work group with more iterations than 32 bits hold")
        << "iterations 4294987296 mdw" << user << password << QList<int> {Err::WorkgroupCorrupt};
    // Rows with an empty damage string test the account alone.
    QTest::newRow("wrong password") << "" << user << "opensesame_now" << QList<int> {Err::BadAccount};
    QTest::newRow("empty password") << "" << user << "" << QList<int> {Err::BadAccount};
    QTest::newRow("unknown user") << ""
                                  << "Admin" << password << QList<int> {Err::BadAccount};
}

// Each damage is applied before a fresh opening through a workspace; then it checks that the error
// number is one of those accepted and that the refused opening left no lock behind.
void TestFileOps::openingFailures()
{
    QFETCH(QString, damage);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QList<int>, errors);
    TestProgramDir dir;
    // Truncating or damaging a page needs a file with many pages, which a new data base may not
    // have.
    if (damage.startsWith(QLatin1String("truncate")) || damage.startsWith(QLatin1String("damage"))) {
        auto db = openDb(dir);
        // The data base is closed at the end of this block, before it is damaged.
        addManyPeople(*db, 400);
    }
    // Hashed before any damage, so a refused work group can be shown to leave the data base
    // untouched.
    const QByteArray before = fileHash(dir.dataBase());
    // Chooses which file the damage targets.
    const QString target = damage.endsWith(QLatin1String("mdw")) ? dir.workgroup() : dir.dataBase();
    if (damage.startsWith(QLatin1String("rm")))
        QVERIFY(QFile::remove(target));
    else if (damage.startsWith(QLatin1String("empty")))
        writeFile(target, {});
    else if (damage.startsWith(QLatin1String("garbage")))
        writeFile(target, garbage(16384));
    else if (damage.startsWith(QLatin1String("truncate")))
        QVERIFY(QFile::resize(target, QFileInfo(target).size() / 2));
    else if (damage.startsWith(QLatin1String("damage")))
        damagePage(target, leafPageOf(target, QStringLiteral("TblNameAddress")));
    else if (damage == QLatin1String("mdb as mdw"))
        QVERIFY(QFile::remove(target) && QFile::copy(dir.dataBase(), target));
    else if (damage.startsWith(QLatin1String("iterations")))
        QCOMPARE(
            SqliteFiles::run(target, QStringLiteral("UPDATE MvAccounts SET Iterations = ") + damage.section(' ', 1, 1)),
            QString());

    // Stays 0 if nothing is thrown, and no row accepts 0, so an opening that succeeds fails the
    // test.
    int number = 0;
    try {
        // The work group must be set before the workspace is created, because creating the
        // workspace checks the account.
        Workspace::setSystemDatabase(dir.workgroup());
        // Creating the workspace checks the account, so the account rows fail here.
        Workspace ws = Workspace::create(QStringLiteral("App_Ws"), user, password);
        ws.openDatabase(dir.dataBase());
    } catch (const EngineError &error) {
        number = error.number();
        // Every refusal carries a text as well as a number.
        QVERIFY(!error.description().isEmpty());
    }
    // Shows the number that was actually thrown when it is not one of those accepted.
    QVERIFY2(errors.contains(number), qPrintable(QStringLiteral("error %1").arg(number)));

    // A refused opening holds nothing and changes nothing.
    if (QFileInfo::exists(dir.dataBase())) {
        // Taking the file exclusively succeeds (error 0) only if the refused opening holds no
        // shared lock; the probe releases its lock when it is destroyed at the end of the lambda.
        QCOMPARE(errorOf([&] { FileLock probe(dir.dataBase(), FileLock::Mode::Exclusive); }), 0);
        // Only when the work group was damaged does the data base stay byte for byte as it was;
        // the other rows changed the data base themselves.
        if (target == dir.workgroup())
            QCOMPARE(fileHash(dir.dataBase()), before);
    }
}

// The account's digest is PBKDF2-HMAC-SHA-256 as every earlier build wrote it: a record made
// elsewhere from a known salt and password (RFC 8018's function, 20,000 rounds) admits that
// password and no other.
void TestFileOps::accountDigestIsStandardPbkdf2()
{
    // Writes a fixed salt, a fixed digest and 20000 rounds straight into the account row, past the
    // engine.
    TestProgramDir dir;
    QCOMPARE(SqliteFiles::run(dir.workgroup(),
                              QStringLiteral("UPDATE MvAccounts SET Salt = X'4d656d766f72612d73616c742d313662', "
                                             "PasswordHash = "
                                             "X'd63159ea8e30ae3a573f7fc8b5ad98318793f72c20d05f6e7ea925efe89f5e7c', "
                                             "Iterations = 20000")),
             QString());
    // Accounts are read from this file from now on.
    Workspace::setSystemDatabase(dir.workgroup());
    const QString user = QString::fromLatin1(DeliveredSchema::userName());
    // The password the record was made from opens the account.
    QCOMPARE(errorOf([&] { Workspace::create(QStringLiteral("App_Ws"), user, QStringLiteral("OpenSesame_Now")); }), 0);
    // A password that differs only in the case of one letter is refused, so the whole digest is
    // compared.
    QCOMPARE(errorOf([&] { Workspace::create(QStringLiteral("App_Ws"), user, QStringLiteral("OpenSesame_now")); }),
             int(Err::BadAccount));
}

// Halves a data base so it cannot be opened, then checks that repair rebuilds it and that the
// rebuilt file opens and takes new rows.
void TestFileOps::damagedFileOpensAfterRepair()
{
    TestProgramDir dir;
    {
        auto db = openDb(dir);
        // 400 people with long notes, so the file has many pages to cut.
        addManyPeople(*db, 400);
    }
    // Cuts the file to half its length.
    QVERIFY(QFile::resize(dir.dataBase(), QFileInfo(dir.dataBase()).size() / 2));
    // The engine refuses the file before repair.
    const int refused = errorOf([&] { openDb(dir); });
    QVERIFY2(refused == Err::DataBaseCorrupt || refused == Err::UnrecognizedFormat,
             qPrintable(QString::number(refused)));

    // Repair is given the delivered schema script, from which the rebuilt file is made.
    const RepairReport report = FileMaintenance::repairDatabase(dir.dataBase(), DeliveredSchema::script());
    QVERIFY(report.wasDamaged);
    QVERIFY(report.rebuilt);
    // The damaged file is kept under another name.
    QVERIFY(QFileInfo::exists(report.keptOriginal));
    auto db = openDb(dir);
    QVERIFY(integrityOk(dir.dataBase()));
    // The rebuilt file has the delivered saved queries (8) and lookup rows (27).
    QCOMPARE(db->queryDefNames().size(), 8);
    QCOMPARE(db->openRecordset(QStringLiteral("TblLkpOccPreRel"))->recordCount(), 27);
    // The new person comes last in the table, so new ids follow after the rows that were kept.
    const QString person = QStringLiteral("Someone New");
    addPerson(*db, person);
    auto rs = db->openRecordset(QStringLiteral("TblNameAddress"), RecordsetType::Snapshot);
    rs->moveLast();
    // Reads the last row, which is the person just added.
    QCOMPARE(rs->value(QStringLiteral("FirstName")).toString(), person);
}

// Checks that every file the engine creates gets mode 0600 and that it leaves no temporary file.
void TestFileOps::createdFilesAreOwnerOnly()
{
    TestProgramDir dir;
    {
        // Closed at the end of the block, because compacting needs the file to itself.
        auto db = openDb(dir);
        addManyPeople(*db, 20);
    }
    const QString user = QString::fromLatin1(DeliveredSchema::userName());
    // Each call below makes one more file in the directory: a compacted copy, a backup, a second
    // work group file, and a repaired file.
    FileMaintenance::compactDatabase(dir.dataBase(), dir.file(QStringLiteral("MVCOMPACT_TEMP.tmp")));
    FileMaintenance::backupDatabase(dir.dataBase(), dir.file(QStringLiteral("MemvoraBak.mdb")));
    // A second work group file with its own account.
    Workspace::createSystemDatabase(dir.file(QStringLiteral("MVSystemBak.mdw")), user, QStringLiteral("x"));
    // A file of random bytes that repair will have to rebuild.
    writeFile(dir.file(QStringLiteral("Broken.mdb")), garbage(8192));
    // Written by the test under umask 022, so it would be 0644; it is set to 0600 so that only the
    // engine's own files are being judged.
    QFile::setPermissions(dir.file(QStringLiteral("Broken.mdb")), QFile::ReadOwner | QFile::WriteOwner);
    // Rebuilding keeps the garbage file under the name given in keptOriginal.
    const RepairReport report =
        FileMaintenance::repairDatabase(dir.file(QStringLiteral("Broken.mdb")), DeliveredSchema::script());
    // Repair must have rebuilt the file for the list below to be complete.
    QVERIFY(report.rebuilt);

    // Includes the lock file made beside each data base opened (.ldb) and the kept original, whose
    // name comes from the report.
    QStringList expected {QStringLiteral("Memvora.mdb"),
                          QStringLiteral("MVSYSTEM.MDW"),
                          QStringLiteral("Memvora.ldb"),
                          QStringLiteral("MVCOMPACT_TEMP.tmp"),
                          QStringLiteral("MemvoraBak.mdb"),
                          QStringLiteral("MVSystemBak.mdw"),
                          QStringLiteral("Broken.mdb"),
                          QStringLiteral("Broken.ldb"),
                          QFileInfo(report.keptOriginal).fileName()};
    // What the engine made, not the report templates the program directory holds beside it.
    QStringList present = QDir(dir.path()).entryList(QDir::Files);
    // Drops report templates and CSV files, which are part of the program directory and were not
    // made by the engine.
    present.removeIf([](const QString &name) {
        return name.endsWith(QLatin1String(".rpt")) || name.endsWith(QLatin1String(".csv"));
    });
    // entryList's order is not relied on, so both lists are sorted before comparing.
    expected.sort();
    present.sort();
    // Any extra file, such as a temporary one, or any missing file fails here.
    QCOMPARE(present, expected); // no temporary file left behind
    // The message prints the mode in octal, for example 644.
    for (const QString &name : present)
        QVERIFY2(modeOf(dir.file(name)) == 0600,
                 qPrintable(QStringLiteral("%1 has mode %2").arg(name).arg(modeOf(dir.file(name)), 0, 8)));
}

// Runs once with the file held by this program and once with it held by another program.
void TestFileOps::exclusiveWorkRefusedWhileOpen_data()
{
    QTest::addColumn<bool>("otherProgram");
    QTest::newRow("open in this program") << false;
    QTest::newRow("open in another program") << true;
}

// While the file is open, compact and repair are both refused and change nothing, but sharing the
// file still works; once the holder lets go, both succeed.
void TestFileOps::exclusiveWorkRefusedWhileOpen()
{
    QFETCH(bool, otherProgram);
    TestProgramDir dir;
    {
        // One person, so the second opening below can count one row.
        auto db = openDb(dir);
        addPerson(*db, QStringLiteral("Ann"));
    }
    // Hashed so the end can show that nothing was written while the work was refused.
    const QByteArray before = fileHash(dir.dataBase());
    // The compaction target; the refusal must not create it.
    const QString compacted = dir.file(QStringLiteral("MVCOMPACT_TEMP.tmp"));

    std::unique_ptr<Database> db;
    std::unique_ptr<OtherProgram> other;
    if (otherProgram) {
        other = std::make_unique<OtherProgram>(dir.dataBase());
        // Goes on only once the other program really holds the file, or the refusal below could
        // not be shown.
        QVERIFY(other->waitUntilHolding());
    } else {
        db = openDb(dir);
    }
    // Compaction is refused with ExclusiveUse and leaves no destination behind.
    QCOMPARE(errorOf([&] { FileMaintenance::compactDatabase(dir.dataBase(), compacted); }), Err::ExclusiveUse);
    QVERIFY(!QFileInfo::exists(compacted));
    // Repair is refused the same way.
    QCOMPARE(errorOf([&] { FileMaintenance::repairDatabase(dir.dataBase(), DeliveredSchema::script()); }),
             Err::ExclusiveUse);
    // Sharing is what the programs do all day.
    {
        // A second shared opening is allowed while the file is held.
        auto second = openDb(dir);
        QCOMPARE(second->openRecordset(QStringLiteral("TblNameAddress"))->recordCount(), 1);
    }
    // Opening and reading for sharing did not write to the data base.
    QCOMPARE(fileHash(dir.dataBase()), before);

    // Releases this program's hold, if there was one.
    db.reset();
    if (other)
        other->end();
    // Checks that no one holds the lock file before the exclusive work.
    QVERIFY(!lockedElsewhere(FileLock::lockFileFor(dir.dataBase())));
    // The destination does not exist, since the refusal did not create it, so compaction is not
    // refused for an existing file.
    FileMaintenance::compactDatabase(dir.dataBase(), compacted);
    // Repair of a sound file reports no damage.
    QVERIFY(!FileMaintenance::repairDatabase(dir.dataBase(), DeliveredSchema::script()).wasDamaged);
}

// Another program compacting holds the lock file exclusively for a moment; a program that
// starts then waits for it instead of failing.
void TestFileOps::openingWaitsForBriefExclusiveWork()
{
    // The lock file's path in the 8-bit form that open() and flock() take.
    TestProgramDir dir;
    // The same path the engine uses, so the thread's lock is the one an opening meets.
    const QByteArray lockFile = QFile::encodeName(FileLock::lockFileFor(dir.dataBase()));
    // Fulfilled only after the lock is taken, so the opening below cannot start before it.
    std::promise<void> locked;
    // Holds the lock file exclusively for 300 ms and then closes it; closing the descriptor
    // releases the lock.
    std::thread compacting([&] {
        // Creates the lock file if it does not exist yet, with mode 0600.
        const int fd = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ::flock(fd, LOCK_EX);
        // Tells the test thread that the lock is now held.
        locked.set_value();
        // How long the lock is held before being released.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::close(fd);
    });
    // Waits until the lock is held.
    locked.get_future().wait();
    // Shows the hold is visible from outside before the opening is tried.
    QVERIFY(lockedElsewhere(QString::fromLocal8Bit(lockFile)));
    // This opening must wait until the 300 ms hold ends, not fail.
    const int error = errorOf([&] { openDb(dir); });
    // The thread is joined after the opening, so the hold overlapped the opening's start.
    compacting.join();
    QCOMPARE(error, 0);
}

// Two connections to one file write rows of the same table and of another table, and each sees the
// other's writes.
void TestFileOps::twoConnectionsBothWrite()
{
    TestProgramDir dir;
    // Both are Database objects on the same file, each with its own connection.
    auto first = openDb(dir);
    auto second = openDb(dir);
    // Each connection adds its own person.
    const qlonglong ann = addPerson(*first, QStringLiteral("Ann"));
    const qlonglong bob = addPerson(*second, QStringLiteral("Bob"));

    // Each edits a row while the other has a row in edit too.
    auto a = first->openRecordset(QStringLiteral("TblNameAddress"));
    // Each connection has a recordset on the same table.
    auto b = second->openRecordset(QStringLiteral("TblNameAddress"));
    // Each moves to its own person.
    a->findFirst(QStringLiteral("[NameID] = %1").arg(ann));
    b->findFirst(QStringLiteral("[NameID] = %1").arg(bob));
    // Both rows are in edit at the same time, so entering edit must not lock out the other
    // connection.
    a->edit();
    b->edit();
    a->setValue(QStringLiteral("LastName"), QStringLiteral("Smith"));
    b->setValue(QStringLiteral("LastName"), QStringLiteral("Jones"));
    // The updates are made in the opposite order to the edits, so neither update can rely on being
    // first.
    b->update();
    a->update();
    // A write to a second table from the second connection.
    second->execute(QStringLiteral("INSERT INTO TblToDoList (Description) VALUES ('from the second')"), FailOnError);

    // Each connection must read both updates and the new to-do row.
    for (Database *db : {first.get(), second.get()}) {
        QCOMPARE(dump(*db, QStringLiteral("SELECT FirstName, LastName FROM TblNameAddress ORDER BY NameID")),
                 QStringList({QStringLiteral("Ann\tSmith"), QStringLiteral("Bob\tJones")}));
        QCOMPARE(dump(*db, QStringLiteral("SELECT Description FROM TblToDoList")),
                 QStringList(QStringLiteral("from the second")));
    }
}

// One row each for a statement, a new record and an edited record.
void TestFileOps::writerWaitsForOpenTransaction_data()
{
    // Selects which kind of write the test makes while another transaction is open.
    QTest::addColumn<QString>("write");
    QTest::newRow("execute") << "execute";
    QTest::newRow("add new") << "addNew";
    QTest::newRow("edit") << "edit";
}

// Each kind of write is made while another connection holds the write lock; it must wait for the
// commit and then succeed, with the rows in commit order.
void TestFileOps::writerWaitsForOpenTransaction()
{
    QFETCH(QString, write);
    TestProgramDir dir;
    auto db = openDb(dir);
    addPerson(*db, QStringLiteral("Ann"));
    // Opened before the other transaction begins; its current row is Ann, the only person, and
    // that row is the one edited.
    auto rs = db->openRecordset(QStringLiteral("TblNameAddress"));

    // Another program writes a person and a to-do entry, and takes a moment to commit.
    std::promise<void> begun;
    // BEGIN IMMEDIATE takes the write lock at once, and the lock is held through the 300 ms sleep
    // until the COMMIT.
    std::thread other([&] {
        RawDb raw(dir.dataBase());
        raw.exec(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO TblNameAddress (FirstName) VALUES ('Held');"
                                "INSERT INTO TblToDoList (Description) VALUES ('held')"));
        // Signalled after the insert statements run, so the write below meets a held lock.
        begun.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Committing releases the write lock.
        raw.exec(QStringLiteral("COMMIT"));
    });
    // Waits until the other connection holds the write lock.
    begun.get_future().wait();
    // Blocks until the other connection commits; a busy error would make the error number nonzero.
    const int error = errorOf([&] {
        if (write == QLatin1String("execute")) {
            db->execute(QStringLiteral("INSERT INTO TblToDoList (Description) VALUES ('waited')"), FailOnError);
        } else if (write == QLatin1String("addNew")) {
            rs->addNew();
            rs->setValue(QStringLiteral("FirstName"), QStringLiteral("Waited"));
            rs->update();
        } else {
            rs->edit();
            rs->setValue(QStringLiteral("LastName"), QStringLiteral("Waited"));
            rs->update();
        }
    });
    // The thread has committed by the time the write returns, and it is joined before the rows are
    // read.
    other.join();
    QCOMPARE(error, 0);

    // Each person row as NameID, FirstName and LastName, separated by tabs.
    const QStringList people =
        dump(*db, QStringLiteral("SELECT NameID, FirstName, LastName FROM TblNameAddress ORDER BY NameID"));
    // To-do descriptions in id order.
    const QStringList toDo = dump(*db, QStringLiteral("SELECT Description FROM TblToDoList ORDER BY ToDoID"));
    if (write == QLatin1String("execute")) {
        // The held row was committed first, so its id is lower than the waited one's.
        QCOMPARE(toDo, QStringList({QStringLiteral("held"), QStringLiteral("waited")}));
    } else if (write == QLatin1String("addNew")) {
        // Held committed first and got id 2, so the new record gets 3.
        QCOMPARE(people,
                 QStringList({QStringLiteral("1\tAnn\t<null>"), QStringLiteral("2\tHeld\t<null>"),
                              QStringLiteral("3\tWaited\t<null>")}));
    } else {
        // The edit reaches Ann's row and leaves Held's untouched.
        QCOMPARE(people, QStringList({QStringLiteral("1\tAnn\tWaited"), QStringLiteral("2\tHeld\t<null>")}));
    }
}

// Compacting leaves the source untouched and makes a copy with every row that is less than half
// the size.
void TestFileOps::compactKeepsEveryRowAndShrinks()
{
    TestProgramDir dir;
    {
        auto db = openDb(dir);
        // 600 people with 1500-character notes fill many pages.
        addManyPeople(*db, 600, 1500);
        // Deleting all but 40 people leaves most pages free, so a compacted copy can be much
        // smaller.
        db->execute(QStringLiteral("DELETE FROM TblNameAddress WHERE NameID > 40"), FailOnError);
        addToDo(*db, QStringLiteral("Dentist"), QDate(2026, 12, 25), true);
    }
    // Dumped through the engine before compaction.
    const QMap<QString, QStringList> before = dumpAll(dir.dataBase());
    // Used to prove that compaction only reads the source.
    const QByteArray sourceHash = fileHash(dir.dataBase());
    const QString compacted = dir.file(QStringLiteral("MVCOMPACT_TEMP.tmp"));

    // Compacts into a new file; the source stays where it is.
    FileMaintenance::compactDatabase(dir.dataBase(), compacted);
    QCOMPARE(fileHash(dir.dataBase()), sourceHash);
    // For example, a source of 4 MB must compact to under 2 MB.
    QVERIFY2(
        QFileInfo(compacted).size() < QFileInfo(dir.dataBase()).size() / 2,
        qPrintable(
            QStringLiteral("%1 of %2 bytes").arg(QFileInfo(compacted).size()).arg(QFileInfo(dir.dataBase()).size())));
    QVERIFY(integrityOk(compacted));
    // The copy keeps the source's schema version.
    QCOMPARE(FileMaintenance::schemaVersion(compacted), FileMaintenance::schemaVersion(dir.dataBase()));
    const QMap<QString, QStringList> after = dumpAll(compacted);
    // The same set of tables and the saved queries.
    QCOMPARE(after.keys(), before.keys());
    // And the same rows in every one of them.
    for (auto it = before.begin(); it != before.end(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
    // People 1 to 40 are kept.
    QCOMPARE(after.value(QStringLiteral("TblNameAddress")).size(), 40);
    // Birthdays exist only for ids divisible by 10, so 10, 20, 30 and 40 remain.
    QCOMPARE(after.value(QStringLiteral("TblSpecOccDetails")).size(), 4);
}

// Compaction refuses a destination that already exists and leaves both files as they were; a
// missing source is FileNotFound.
void TestFileOps::compactRefusesExistingDestination()
{
    TestProgramDir dir;
    const QString destination = dir.file(QStringLiteral("MVCOMPACT_TEMP.tmp"));
    // A destination that already exists and must survive.
    writeFile(destination, "keep me");
    const QByteArray sourceHash = fileHash(dir.dataBase());
    // Any error is accepted for the refusal.
    QVERIFY(errorOf([&] { FileMaintenance::compactDatabase(dir.dataBase(), destination); }) != 0);
    // Comparing to the SHA-256 of the written text shows the destination kept its bytes.
    QCOMPARE(fileHash(destination), QCryptographicHash::hash("keep me", QCryptographicHash::Sha256));
    // The source is unchanged too.
    QCOMPARE(fileHash(dir.dataBase()), sourceHash);
    // A missing source is reported as FileNotFound.
    QCOMPARE(errorOf([&] {
                 FileMaintenance::compactDatabase(dir.file(QStringLiteral("Nope.mdb")),
                                                  dir.file(QStringLiteral("x.tmp")));
             }),
             Err::FileNotFound);
}

// A sound file is neither rewritten nor copied, and the report says so.
void TestFileOps::repairLeavesSoundFileAlone()
{
    TestProgramDir dir;
    {
        auto db = openDb(dir);
        addManyPeople(*db, 50);
    }
    // Hashed, along with the directory listing, to show repair writes nothing.
    const QByteArray before = fileHash(dir.dataBase());
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    // Repair of the sound file.
    const RepairReport report = FileMaintenance::repairDatabase(dir.dataBase(), DeliveredSchema::script());
    // The report says no damage, no rebuild and no kept original.
    QVERIFY(!report.wasDamaged);
    QVERIFY(!report.rebuilt);
    QVERIFY(report.keptOriginal.isEmpty());
    // The file's bytes and the directory's files are unchanged.
    QCOMPARE(fileHash(dir.dataBase()), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);
}

// Damage to an index alone is mended in place: no rebuild, no kept original, the same rows and the
// same index definitions.
void TestFileOps::repairRebuildsDamagedIndex()
{
    TestProgramDir dir;
    {
        auto db = openDb(dir);
        addManyPeople(*db, 400);
    }
    const QMap<QString, QStringList> before = dumpAll(dir.dataBase());
    // Each index as its name and its stored SQL.
    const QString indexes =
        QStringLiteral("SELECT name || ': ' || sql FROM sqlite_master WHERE type = 'index' ORDER BY name");
    // The temporary RawDb is closed at the end of this statement.
    const QStringList indexesBefore = RawDb(dir.dataBase()).rows(indexes);
    // The delivered file has at least four indexes.
    QVERIFY(indexesBefore.size() >= 4);
    // A leaf page of the last-name index, so only the index is damaged, not the rows.
    const int page = leafPageOf(dir.dataBase(), QStringLiteral("IdxNameAddressLastName"));
    // Page 1 holds the file header and schema, and 0 means no leaf page was found.
    QVERIFY(page > 1);
    damagePage(dir.dataBase(), page);
    // The engine refuses the damaged file.
    QCOMPARE(errorOf([&] { openDb(dir); }), Err::DataBaseCorrupt);

    // Rebuilding the indexes is enough here, so the report shows no rebuild and no kept original.
    const RepairReport report = FileMaintenance::repairDatabase(dir.dataBase(), DeliveredSchema::script());
    QVERIFY(report.wasDamaged);
    QVERIFY(!report.rebuilt);
    QVERIFY(report.keptOriginal.isEmpty());
    QVERIFY(integrityOk(dir.dataBase()));
    // Every row and saved query is as it was.
    QCOMPARE(dumpAll(dir.dataBase()), before);
    // The indexes come back with the same names and definitions.
    QCOMPARE(RawDb(dir.dataBase()).rows(indexes), indexesBefore);
    auto db = openDb(dir);
    // A search by last name, the damaged index's column, finds the one row: printf('%03d', 123)
    // gives both Last123 and First123.
    auto rs = db->openRecordset(QStringLiteral("SELECT FirstName FROM TblNameAddress WHERE LastName = 'Last123'"),
                                RecordsetType::Snapshot);
    QCOMPARE(column(*rs, QStringLiteral("FirstName")), QStringList(QStringLiteral("First123")));
}

// An index whose stored definition goes on past the index (it writes a copy of the data base
// anywhere the user may write) is never run: a sound file with it is not Memvora's and stays as
// it is; a damaged one gets Memvora's own indexes, and the copy is never written.
void TestFileOps::repairNeverRunsTheFilesOwnStatements_data()
{
    // A sound file and a file with a damaged index page.
    QTest::addColumn<bool>("damaged");
    QTest::newRow("sound") << false;
    QTest::newRow("index page damaged") << true;
}

// Appends further statements to the stored text of one index, then checks that repair, whether it
// refuses the sound file or rebuilds the damaged one, never runs them.
void TestFileOps::repairNeverRunsTheFilesOwnStatements()
{
    QFETCH(bool, damaged);
    TestProgramDir dir;
    {
        auto db = openDb(dir);
        addManyPeople(*db, 400);
    }
    const QMap<QString, QStringList> before = dumpAll(dir.dataBase());
    const QString indexes =
        QStringLiteral("SELECT name || ': ' || sql FROM sqlite_master WHERE type = 'index' ORDER BY name");
    // The delivered index definitions, kept for comparison after repair.
    const QStringList ourIndexes = RawDb(dir.dataBase()).rows(indexes);
    // The file the appended statements would write.
    const QString written = dir.file(QStringLiteral("authorized_keys"));
    // writable_schema lets the stored SQL be edited directly. The doubled quotes put a quoted path
    // into the stored text, so the index's text now ends with COMMIT, VACUUM INTO that path, and
    // BEGIN.
    QCOMPARE(RawDb(dir.dataBase())
                 .exec(QStringLiteral("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = sql || '; COMMIT; "
                                      "VACUUM INTO ''%1''; BEGIN' WHERE name = 'IdxNameAddressLastName'; "
                                      "PRAGMA writable_schema=OFF;")
                           .arg(written)),
             QString());
    // Only the stored text changed, no page content, so the file still checks sound.
    QVERIFY(integrityOk(dir.dataBase())); // the file opens and checks clean: only its text differs
    // The damaged variant damages the edited index's page, so repair has to rebuild indexes.
    if (damaged)
        damagePage(dir.dataBase(), leafPageOf(dir.dataBase(), QStringLiteral("IdxNameAddressLastName")));
    // Taken after the setup, so the sound variant can show repair wrote nothing.
    const QByteArray bytesBefore = fileHash(dir.dataBase());

    // The sound file must be refused, not repaired.
    if (!damaged) {
        try {
            FileMaintenance::repairDatabase(dir.dataBase(), DeliveredSchema::script());
            // QFAIL ends the test if repair returns normally.
            QFAIL("a file whose index is not Memvora's was repaired");
        } catch (const EngineError &error) {
            // The file is refused as not the program's own, with a description naming the index.
            QCOMPARE(error.number(), int(Err::UnrecognizedFormat));
            QCOMPARE(error.description(),
                     QStringLiteral("'%1' is not a Memvora database: the index IdxNameAddressLastName is not made as "
                                    "Memvora makes it.")
                         .arg(dir.dataBase()));
        }
        // The refused file is left byte for byte as it was.
        QCOMPARE(fileHash(dir.dataBase()), bytesBefore);
    } else {
        // The damaged file is repaired.
        const RepairReport report = FileMaintenance::repairDatabase(dir.dataBase(), DeliveredSchema::script());
        QVERIFY(report.wasDamaged);
        QVERIFY(integrityOk(dir.dataBase()));
        // Every row and saved query is kept.
        QCOMPARE(dumpAll(dir.dataBase()), before);
        // The indexes come back as the delivered definitions, without the appended statements.
        QCOMPARE(RawDb(dir.dataBase()).rows(indexes), ourIndexes);
    }
    // In both cases the appended VACUUM INTO never ran, since its file does not exist.
    QVERIFY(!QFileInfo::exists(written));
}

// A file's schema cannot reach a function with side effects or write the schema table: every
// connection of the engine runs in defensive mode with untrusted schemas and no extensions.
void TestFileOps::everyConnectionIsDefensive()
{
    // Checks the settings of the engine's own connection, the one the application uses.
    TestProgramDir dir;
    auto db = openDb(dir);
    // Passing -1 to sqlite3_db_config reads the current setting without changing it and writes it
    // into value.
    const auto setting = [&db](int option) {
        int value = -1;
        sqlite3_db_config(db->handle(), option, -1, &value);
        return value;
    };
    // Defensive mode is on.
    QCOMPARE(setting(SQLITE_DBCONFIG_DEFENSIVE), 1);
    // The schema is not trusted.
    QCOMPARE(setting(SQLITE_DBCONFIG_TRUSTED_SCHEMA), 0);
    // Extensions cannot be loaded.
    QCOMPARE(setting(SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION), 0);
    sqlite3_exec(db->handle(), "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    // In defensive mode even an UPDATE of sqlite_master that matches no rows (WHERE 0) is refused.
    QVERIFY(sqlite3_exec(db->handle(), "UPDATE sqlite_master SET sql = sql WHERE 0", nullptr, nullptr, nullptr)
            != SQLITE_OK);
    // Memvora's own views still work: the one function they use is harmless and says so.
    auto rs = db->openRecordset(QStringLiteral("SELECT count(*) FROM MvOccurrences"), RecordsetType::Snapshot);
    // count(*) gives exactly one row, so the view ran.
    QVERIFY(rs->recordCount() == 1);
}

// Damages one leaf page of the people table; repair must rebuild the file with exactly the people
// still readable and their occasions, keep the damaged file beside it, and carry on with new ids
// above 400.
void TestFileOps::repairRebuildsDamagedTable()
{
    TestProgramDir dir;
    {
        auto db = openDb(dir);
        addManyPeople(*db, 400);
    }
    const QMap<QString, QStringList> before = dumpAll(dir.dataBase());
    // Damages a leaf page of the people table itself.
    damagePage(dir.dataBase(), leafPageOf(dir.dataBase(), QStringLiteral("TblNameAddress")));
    // The kept original must match this hash.
    const QByteArray damagedHash = fileHash(dir.dataBase());

    // Which people can still be read, one by one, from the damaged file.
    QSet<QString> readable;
    {
        // Reads past the engine, which would refuse the damaged file.
        RawDb raw(dir.dataBase(), SQLITE_OPEN_READONLY);
        // Each id is read alone by rowid, so a lookup touches only the pages on its path: rows on
        // the damaged page fail and the others still read.
        for (int id = 1; id <= 400; ++id) {
            bool ok = false;
            const QStringList row =
                raw.rows(QStringLiteral("SELECT NameID FROM TblNameAddress WHERE rowid = %1").arg(id), &ok);
            // `ok` is false when the lookup met the damaged page, so only rows read in full are
            // counted.
            if (ok && row.size() == 1)
                readable.insert(row[0]);
        }
    }
    // Some rows were lost, but most remain.
    QVERIFY2(readable.size() > 300 && readable.size() < 400, qPrintable(QString::number(readable.size())));
    // Filters the rows dumped before by the id in the given tab-separated column: 0 for people, 1
    // for occasions, whose second column is NameID.
    const auto keptRows = [&](const QString &table, int idColumn) {
        QStringList rows;
        for (const QString &row : before.value(table))
            if (readable.contains(row.section(QLatin1Char('\t'), idColumn, idColumn)))
                rows << row;
        return rows;
    };

    // The people table's pages are damaged, so the file is rebuilt.
    const RepairReport report = FileMaintenance::repairDatabase(dir.dataBase(), DeliveredSchema::script());
    QVERIFY(report.wasDamaged);
    QVERIFY(report.rebuilt);
    QVERIFY(QFileInfo::exists(report.keptOriginal));
    // The kept original lies in the same directory as the data base.
    QCOMPARE(QFileInfo(report.keptOriginal).absolutePath(), QFileInfo(dir.dataBase()).absolutePath());
    // The kept original is the damaged file unchanged.
    QCOMPARE(fileHash(report.keptOriginal), damagedHash);
    QVERIFY(integrityOk(dir.dataBase()));

    const QMap<QString, QStringList> after = dumpAll(dir.dataBase());
    // Exactly the people that were readable.
    QCOMPARE(after.value(QStringLiteral("TblNameAddress")), keptRows(QStringLiteral("TblNameAddress"), 0));
    // And only the occasions of those people.
    QCOMPARE(after.value(QStringLiteral("TblSpecOccDetails")), keptRows(QStringLiteral("TblSpecOccDetails"), 1));
    // Tables untouched by the damage, and the saved queries, are as they were.
    for (const QString &table :
         {QStringLiteral("TblLkpOccPreRel"), QStringLiteral("TblWebSites"), QStringLiteral("saved queries")})
        QCOMPARE(after.value(table), before.value(table));
    auto db = openDb(dir);
    // The new person's id is above 400, so ids of lost rows are not given again.
    QVERIFY(addPerson(*db, QStringLiteral("New")) > 400);
}

void TestFileOps::repairReplacesGarbage_data()
{
    QTest::addColumn<QByteArray>("content");
    // The random bytes are drawn when the row is added.
    QTest::newRow("garbage") << garbage(20000);
    QTest::newRow("empty") << QByteArray();
}

void TestFileOps::repairReplacesGarbage()
{
    // The content that replaces the data base.
    QFETCH(QByteArray, content);
    // A fresh delivered data base to compare with the rebuilt file.
    TestProgramDir delivered;
    const QMap<QString, QStringList> fresh = dumpAll(delivered.dataBase());
    TestProgramDir dir;
    // Overwrites the data base with the row's content.
    writeFile(dir.dataBase(), content);

    // Nothing of the old file is usable, so repair must build from the script.
    const RepairReport report = FileMaintenance::repairDatabase(dir.dataBase(), DeliveredSchema::script());
    QVERIFY(report.wasDamaged);
    QVERIFY(report.rebuilt);
    // The kept original holds exactly the bytes that were replaced, even when there are none.
    QCOMPARE(fileHash(report.keptOriginal), QCryptographicHash::hash(content, QCryptographicHash::Sha256));
    QVERIFY(integrityOk(dir.dataBase()));
    auto db = openDb(dir);
    // The rebuilt file matches a freshly delivered one.
    QCOMPARE(dumpAll(dir.dataBase()), fresh);
    // 27 lookup rows and 3 web sites, so the comparison above is not between two empty files.
    QCOMPARE(fresh.value(QStringLiteral("TblLkpOccPreRel")).size(), 27);
    QCOMPARE(fresh.value(QStringLiteral("TblWebSites")).size(), 3);
}

// Every file Memvora makes carries its mark, and so does every file made from one: the
// compacted copy, a backup, a repaired file.
void TestFileOps::filesCarryMemvorasMarks_data()
{
    // Which file to make and check: a new one, a copy, or one left by repair.
    QTest::addColumn<QString>("made");
    QTest::newRow("new data base") << "created";
    QTest::newRow("new work group file") << "work group";
    QTest::newRow("compacted") << "compacted";
    QTest::newRow("backup") << "backup";
    QTest::newRow("repaired, indexes rebuilt") << "reindexed";
    QTest::newRow("repaired, rows copied into a new file") << "rebuilt";
}

// Each kind of file made by the engine, or made from one of its files, carries the data base or
// work group mark and version and passes the file check.
void TestFileOps::filesCarryMemvorasMarks()
{
    QFETCH(QString, made);
    TestProgramDir dir;
    const SchemaScript schema = DeliveredSchema::script();
    // A data base carries the data base mark and the version of the delivered schema script.
    SqliteFiles::Marks expected {FileCheck::kDataBaseMark, schema.version};
    QString file = dir.dataBase();
    if (made == QLatin1String("work group")) {
        file = dir.workgroup();
        // A work group file carries the work group mark and version.
        expected = {FileCheck::kWorkgroupMark, FileCheck::kWorkgroupVersion};
    } else if (made == QLatin1String("compacted") || made == QLatin1String("backup")) {
        // The Database from openDb is destroyed at the end of this statement, so the file is
        // closed before the copy is made.
        addManyPeople(*openDb(dir), 50);
        // The copy is the file that is checked.
        file = dir.file(QStringLiteral("Copy.mdb"));
        if (made == QLatin1String("compacted"))
            FileMaintenance::compactDatabase(dir.dataBase(), file);
        else
            FileMaintenance::backupDatabase(dir.dataBase(), file);
    } else if (made == QLatin1String("reindexed")) {
        // Closed at the end of this statement, before the damage.
        addManyPeople(*openDb(dir), 400);
        // The rows are sound, only an index is not.
        damagePage(dir.dataBase(), leafPageOf(dir.dataBase(), QStringLiteral("IdxNameAddressLastName")));
        // Mended in place, so the data base's own marks are checked.
        const RepairReport report = FileMaintenance::repairDatabase(dir.dataBase(), schema);
        QVERIFY(report.wasDamaged);
        QVERIFY(!report.rebuilt);
    } else if (made == QLatin1String("rebuilt")) {
        // Garbage leaves nothing to mend, so repair rebuilds from the script.
        writeFile(dir.dataBase(), garbage(20000));
        QVERIFY(FileMaintenance::repairDatabase(dir.dataBase(), schema).rebuilt);
    }
    // Compares the mark and the version together.
    QCOMPARE(SqliteFiles::marks(file), expected);
    // The file check also accepts the file as the matching kind.
    QVERIFY(FileCheck::isMemvoraFile(
        file, made == QLatin1String("work group") ? FileCheck::Kind::Workgroup : FileCheck::Kind::DataBase));
}

// The one check that restore and repair rely on: Memvora's data base, marked or from an
// earlier build, and nothing else; it never changes the file it looks at.
void TestFileOps::theCheckForRestoreAndRepair_data()
{
    // What to put at the chosen path.
    QTest::addColumn<QString>("content");
    // Whether the check should accept it.
    QTest::addColumn<bool>("memvoras");
    QTest::newRow("delivered data base") << "delivered" << true;
    QTest::newRow("data base of an earlier build") << "earlier" << true;
    QTest::newRow("garbage") << "garbage" << false;
    QTest::newRow("empty file") << "empty" << false;
    QTest::newRow("another program's file") << "foreign" << false;
    QTest::newRow("another program's file with Memvora's tables") << "foreign tables" << false;
    QTest::newRow("the work group file") << "work group" << false;
    QTest::newRow("a folder") << "folder" << false;
    QTest::newRow("nothing") << "missing" << false;
}

// Puts each kind of content at one path and checks that only the program's data base, marked or
// from an earlier build, is accepted, and that checking changes nothing.
void TestFileOps::theCheckForRestoreAndRepair()
{
    QFETCH(QString, content);
    QFETCH(bool, memvoras);
    TestProgramDir dir;
    // A path outside the program's own file names.
    const QString path = dir.file(QStringLiteral("Chosen.mdb"));
    // Each branch below leaves one kind of content at the path.
    if (content == QLatin1String("garbage"))
        writeFile(path, garbage(16384));
    else if (content == QLatin1String("empty"))
        writeFile(path, QByteArray());
    else if (content == QLatin1String("foreign"))
        QVERIFY(SqliteFiles::run(path, QStringLiteral("PRAGMA application_id=7; CREATE TABLE T (x);")).isEmpty());
    else if (content == QLatin1String("work group"))
        QVERIFY(QFile::copy(dir.workgroup(), path));
    else if (content == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (content != QLatin1String("missing"))
        QVERIFY(QFile::copy(dir.dataBase(), path));
    // Removes the marks, as a file from before they existed would have none.
    if (content == QLatin1String("earlier"))
        QVERIFY(SqliteFiles::unmark(path).isEmpty());
    // Has the program's tables but an application id of 7, so the tables alone do not make it
    // accepted.
    if (content == QLatin1String("foreign tables"))
        QVERIFY(SqliteFiles::run(path, QStringLiteral("PRAGMA application_id=7;")).isEmpty());
    // Compared after the check to show it wrote nothing.
    const QByteArray before = SqliteFiles::bytes(path);

    // The check gives the expected answer for the content.
    QCOMPARE(FileCheck::isMemvoraFile(path), memvoras);
    // The check left the file as it was.
    QCOMPARE(SqliteFiles::bytes(path), before);
    // The check creates nothing: a missing path stays missing.
    QCOMPARE(QFileInfo::exists(path), content != QLatin1String("missing"));
}

// A file made by an earlier build is brought up to this build's schema version the first
// time it is opened, keeping every row, and only then: opened again, it is not written.
void TestFileOps::olderFileIsUpgradedOnce_data()
{
    // Statements that turn a current file into an older one.
    QTest::addColumn<QString>("older");
    // Version 1 had no MvQueryParameters table.
    QTest::newRow("first schema version, marked") << "DROP TABLE MvQueryParameters; PRAGMA user_version=1;";
    // Before the marks existed, both user_version and application_id were 0.
    QTest::newRow("from before the mark")
        << "DROP TABLE MvQueryParameters; PRAGMA user_version=0; PRAGMA application_id=0;";
}

// Turns a current file into an older one and checks that the first opening restores exactly the
// delivered file's rows and declarations, and that the next opening writes nothing.
void TestFileOps::olderFileIsUpgradedOnce()
{
    QFETCH(QString, older);
    TestProgramDir dir;
    const QString path = dir.dataBase();
    {
        // People, a to-do and a saved query of the user's own with a parameter, all of which the
        // upgrade must keep.
        auto db = openDb(dir);
        addManyPeople(*db, 60);
        addToDo(*db, QStringLiteral("Taxes"), QDate(2027, 4, 15));
        // A saved query with a parameter of its own, which the upgrade must keep.
        db->execute(QStringLiteral("INSERT INTO MvSavedQueries (Name, SqlText) VALUES ('QryMine', 'SELECT :Who')"));
    }
    // The rows of the current file, before it is made older.
    const QMap<QString, QStringList> delivered = rawRows(path);
    // The declarations table's stored SQL, which the upgrade must recreate word for word.
    const QString declarationsTable = RawDb(path, SQLITE_OPEN_READONLY)
                                          .rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = "
                                                               "'MvQueryParameters'"))
                                          .value(0);
    // The delivered file has that table.
    QVERIFY(!declarationsTable.isEmpty());
    // The delivered file has two declaration rows.
    QCOMPARE(delivered.value(QStringLiteral("MvQueryParameters")).size(), 2);
    // Makes the file older.
    QCOMPARE(SqliteFiles::run(path, older), QString());
    // The declarations table is gone.
    QVERIFY(!rawRows(path).contains(QStringLiteral("MvQueryParameters")));

    // This first opening upgrades the file.
    auto db = openDb(dir);
    // The upgrade writes the current mark and version.
    QCOMPARE(SqliteFiles::marks(path), (SqliteFiles::Marks {FileCheck::kDataBaseMark, FileCheck::kDataBaseVersion}));
    // Every row as it was, and the declarations a new file is delivered with.
    QCOMPARE(rawRows(path), delivered);
    // The table is recreated with the same stored SQL.
    QCOMPARE(RawDb(path, SQLITE_OPEN_READONLY)
                 .rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'MvQueryParameters'")),
             QStringList(declarationsTable));
    // The reminder query's parameter is declared again.
    QueryDef query = db->queryDef(QStringLiteral("QrySpecOccReminder"));
    // ReminderDays is declared as a number again, so text that is not a number is refused.
    QCOMPARE(errorOf([&] { query.setParameter(QStringLiteral("ReminderDays"), QStringLiteral("abc")); }),
             Err::ConversionError);
    // Closes the file after the upgrade.
    db.reset();

    // The file as the upgrade left it.
    const QByteArray upgraded = SqliteFiles::bytes(path);
    // The Database is destroyed at the end of this statement, so the second opening closes at
    // once.
    openDb(dir);
    // The second opening wrote nothing.
    QCOMPARE(SqliteFiles::bytes(path), upgraded);
}

// The keys the windows hold: another program deletes the highest id of each table and adds
// a row at once; the new row never gets the deleted one's id.
void TestFileOps::aDeletedRowsIdIsNeverGivenAgain()
{
    // While the engine has the file open, another connection deletes the highest id in each of
    // three tables and adds a row; the new row gets the next id, not the deleted one.
    TestProgramDir dir;
    auto db = openDb(dir);
    // At least one row per table, so each table has a highest id.
    const qlonglong eve = addPerson(*db, QStringLiteral("Eve"));
    addOccasion(*db, eve, QDate(1990, 5, 1), QStringLiteral("Birthday"));
    addToDo(*db, QStringLiteral("Water plants"), QDate(2026, 12, 20));
    // A second connection on the same file while the engine's is open.
    RawDb other(dir.dataBase());
    // For each table: its key column and an insert that adds one valid row.
    for (const auto &[table, key, insert] :
         {std::tuple {"TblSpecOccDetails", "SpecOccID",
                      "INSERT INTO TblSpecOccDetails (NameID, Occasion) SELECT min(NameID), 'Birthday' FROM "
                      "TblNameAddress"},
          std::tuple {"TblToDoList", "ToDoID", "INSERT INTO TblToDoList (Description) VALUES ('Sell house')"},
          std::tuple {"TblLkpOccPreRel", "LkpID", "INSERT INTO TblLkpOccPreRel (Id, [Desc]) VALUES ('O', 'Gotcha')"}}) {
        // The highest key before the delete.
        const QString highest =
            other.rows(QStringLiteral("SELECT max(%1) FROM %2").arg(QLatin1String(key), QLatin1String(table))).value(0);
        // The table has at least one row.
        QVERIFY(highest.toLongLong() > 0);
        // The delete and the insert run in one exec, one after the other.
        QCOMPARE(other.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = %3; %4")
                                .arg(QLatin1String(table), QLatin1String(key), highest, QLatin1String(insert))),
                 QString());
        // The new row's id is one above the deleted one: if 3 was deleted, the new row gets 4, not
        // 3 again.
        QCOMPARE(other.rows(QStringLiteral("SELECT max(%1) FROM %2").arg(QLatin1String(key), QLatin1String(table))),
                 QStringList(QString::number(highest.toLongLong() + 1)));
    }
}

// A book of every earlier schema version, with rows deleted, gets keys that are never given
// twice: every row and id kept, the tables, indexes and views exactly as a new file has them,
// and the next id past the highest.
void TestFileOps::keysUpgradeFromEveryEarlierVersion_data()
{
    // One row per earlier schema version.
    QTest::addColumn<int>("version");
    // Every version from the first up to, but not including, the current one.
    for (int version = FileCheck::kFirstVersion; version < FileCheck::kDataBaseVersion; ++version)
        QTest::newRow(qPrintable(QStringLiteral("version %1").arg(version))) << version;
}

// Makes an older file of the given version, with rows deleted, and checks that the upgrade keeps
// every row and id, matches the delivered schema exactly, and gives the next id past the highest.
void TestFileOps::keysUpgradeFromEveryEarlierVersion()
{
    QFETCH(int, version);
    TestProgramDir dir;
    const QString path = dir.dataBase();
    {
        auto db = openDb(dir);
        // 50 people with birthdays on ids 10 to 50, and to-dos with ids 1 to 6.
        addManyPeople(*db, 50);
        for (int i = 0; i < 6; ++i)
            addToDo(*db, QStringLiteral("Task %1").arg(i), QDate(2027, 1, 1 + i));
        // Leaves to-dos 1, 3, 4 and 5; the deleted ids cannot be kept anywhere but in
        // sqlite_sequence.
        db->execute(QStringLiteral("DELETE FROM TblToDoList WHERE ToDoID IN (2, 6)"), FailOnError);
        // Removes the highest occasion too.
        db->execute(QStringLiteral("DELETE FROM TblSpecOccDetails WHERE SpecOccID = (SELECT max(SpecOccID) FROM "
                                   "TblSpecOccDetails)"),
                    FailOnError);
    }
    // The file as the build of that version left it: keys SQLite may give again, and for the
    // earliest versions neither the declarations table nor the month and day index.
    QString older = QStringLiteral(
        "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = replace(sql, ' AUTOINCREMENT', '') WHERE name IN "
        "('TblSpecOccDetails', 'TblToDoList', 'TblLkpOccPreRel'); PRAGMA writable_schema=OFF; DELETE FROM "
        "sqlite_sequence WHERE name <> 'TblNameAddress';");
    // Version 3 added the month and day index.
    if (version < 3)
        older += QStringLiteral("DROP INDEX IdxSpecOccMonthDay;");
    // Version 2 added the declarations table.
    if (version < 2)
        older += QStringLiteral("DROP TABLE MvQueryParameters;");
    // Version 6 added the sync tables and their triggers.
    if (version < 6)
        older += QStringLiteral(
            "DROP TABLE MvSyncChanges; DROP TABLE MvSyncItems; DROP TABLE MvSyncSettings; DROP TABLE MvSyncConflicts; "
            "DROP TRIGGER MvSyncPersonAdded; DROP TRIGGER MvSyncPersonChanged; DROP TRIGGER MvSyncPersonDeleted; "
            "DROP TRIGGER MvSyncOccasionAdded; DROP TRIGGER MvSyncOccasionChanged; DROP TRIGGER MvSyncOccasionDeleted; "
            "DROP TRIGGER MvSyncToDoAdded; DROP TRIGGER MvSyncToDoChanged; DROP TRIGGER MvSyncToDoDeleted;");
    // Version 7 added these two tables.
    if (version < 7)
        older += QStringLiteral("DROP TABLE MvResidentSettings; DROP TABLE MvReminderNotices;");
    // The version the older file carries.
    older += QStringLiteral("PRAGMA user_version=%1;").arg(version);
    // Applies all the changes.
    QCOMPARE(SqliteFiles::run(path, older), QString());
    // The rows as the older file holds them, to compare after the upgrade.
    const QStringList toDos = RawDb(path).rows(QStringLiteral("SELECT ToDoID || ' ' || Description FROM TblToDoList"));
    const QStringList occasions =
        RawDb(path).rows(QStringLiteral("SELECT SpecOccID || ' ' || NameID || ' ' || DateToRemember FROM "
                                        "TblSpecOccDetails"));
    // The lookup rows, with their ids.
    const QStringList picks = RawDb(path).rows(QStringLiteral("SELECT LkpID || Id || [Desc] FROM TblLkpOccPreRel"));

    // This opening upgrades the file.
    auto db = openDb(dir);
    // The file now carries the current version.
    QCOMPARE(SqliteFiles::marks(path).version, qint64(FileCheck::kDataBaseVersion));
    // The to-dos keep their ids.
    QCOMPARE(RawDb(path).rows(QStringLiteral("SELECT ToDoID || ' ' || Description FROM TblToDoList")), toDos);
    // The occasions keep their ids.
    QCOMPARE(RawDb(path).rows(QStringLiteral("SELECT SpecOccID || ' ' || NameID || ' ' || DateToRemember FROM "
                                             "TblSpecOccDetails")),
             occasions);
    // The lookup rows keep their ids.
    QCOMPARE(RawDb(path).rows(QStringLiteral("SELECT LkpID || Id || [Desc] FROM TblLkpOccPreRel")), picks);
    {
        // A raw read-only connection for the schema comparison, separate from the engine's.
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        // Compares tables, indexes, views and the rest with the delivered script at the current
        // version.
        const QStringList differences =
            SchemaCheck::differences(raw, DeliveredSchema::script(), FileCheck::kDataBaseVersion);
        // The raw connection is closed before the comparison result is checked.
        sqlite3_close_v2(raw);
        // No difference at all.
        QCOMPARE(differences, QStringList());
    }
    // The next to-do entry follows the highest id there is; the occasions' views still work.
    db->execute(QStringLiteral("INSERT INTO TblToDoList (Description) VALUES ('After')"), FailOnError);
    // The new to-do's id.
    QCOMPARE(RawDb(path).rows(QStringLiteral("SELECT ToDoID FROM TblToDoList WHERE Description = 'After'")),
             QStringList(QStringLiteral("6")));
    // The reminder query still works after the upgrade.
    QueryDef reminders = db->queryDef(QStringLiteral("QrySpecOccReminder"));
    // A window of 400 days takes in every birthday.
    reminders.setParameter(QStringLiteral("ReminderDays"), 400);
    QVERIFY(reminders.openRecordset(RecordsetType::Snapshot)->recordCount() > 0);
}

// A file of a later build holds tables this build does not know: refused, and left untouched.
void TestFileOps::laterFileIsRefused()
{
    // A file that says it comes from a later version is refused and left as it was.
    TestProgramDir dir;
    const QString path = dir.dataBase();
    // Marks the file with a version one above the current one.
    QCOMPARE(SqliteFiles::run(path, QStringLiteral("PRAGMA user_version=%1").arg(FileCheck::kDataBaseVersion + 1)),
             QString());
    // Compared at the end to show the refusal wrote nothing.
    const QByteArray before = SqliteFiles::bytes(path);
    int number = 0;
    // The expected outcome is an exception.
    try {
        // The opening must throw.
        openDb(dir);
    } catch (const EngineError &error) {
        // The error number is kept for the check below.
        number = error.number();
        // The description names the file.
        QCOMPARE(error.description(), QStringLiteral("Unrecognized database format '%1'.").arg(path));
    }
    // If nothing was thrown, number is still 0 and fails here.
    QCOMPARE(number, Err::UnrecognizedFormat);
    // The file is unchanged.
    QCOMPARE(SqliteFiles::bytes(path), before);
    // And not held.
    QCOMPARE(errorOf([&] { FileLock probe(path, FileLock::Mode::Exclusive); }), 0);
}

// The index and the saved queries' texts of a file, as sqlite_master and MvSavedQueries hold them.
QStringList occasionDefinitions(const QString &path)
{
    // Read-only, so reading the definitions changes nothing.
    RawDb db(path, SQLITE_OPEN_READONLY);
    // The index's SQL (one line, or none when the index is missing) followed by the saved queries'
    // texts in name order, so a delivered file gives 1 + 8 lines.
    return db.rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'IdxSpecOccMonthDay'"))
        + db.rows(QStringLiteral("SELECT Name || ': ' || SqlText FROM MvSavedQueries ORDER BY Name"));
}

// A file of schema version 2 gets the index by month and day and the queries that read it, in
// one transaction: upgraded whole, or, when the upgrade cannot be done, left byte for byte as it
// was and opened as it is, its queries still giving the same rows.
void TestFileOps::secondVersionFileGetsTheOccasionIndex_data()
{
    // What, if anything, keeps the upgrade from finishing.
    QTest::addColumn<QString>("obstacle");
    // An empty obstacle lets the upgrade run.
    QTest::newRow("upgraded") << "";
    // A trigger on the saved queries refuses any update partway through.
    QTest::newRow("a step refused halfway") << "trigger";
    // Another connection holds the write lock.
    QTest::newRow("another program holds the write lock") << "lock";
}

// Makes a version 2 file, optionally with an obstacle to the upgrade; checks that the file is
// upgraded whole or left byte for byte as it was, and that the reminder query gives the same rows
// either way.
void TestFileOps::secondVersionFileGetsTheOccasionIndex()
{
    QFETCH(QString, obstacle);
    TestProgramDir dir;
    const QString path = dir.dataBase();
    {
        auto db = openDb(dir);
        // People with ids 1 to 60.
        addManyPeople(*db, 60);
        // Leap-day occasions go to the people whose ids are divisible by 7: 7, 14 … 56, eight
        // rows.
        db->execute(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) "
                                   "SELECT NameID, '2000-02-29', 'Leap day' FROM TblNameAddress WHERE NameID % 7 = 0"),
                    FailOnError);
    }
    // The current definitions, before the file is made older.
    const QStringList delivered = occasionDefinitions(path);
    // One index and 8 saved queries.
    QCOMPARE(delivered.size(), 1 + 8);
    // Turns the file into version 2.
    QCOMPARE(SqliteFiles::run(path, toSecondVersion()), QString());
    // Aborts any update of MvSavedQueries, so a step of the upgrade fails after others may have
    // run.
    if (obstacle == QLatin1String("trigger"))
        QCOMPARE(SqliteFiles::run(path,
                                  QStringLiteral("CREATE TRIGGER NoNewTexts BEFORE UPDATE ON MvSavedQueries "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;")),
                 QString());
    // The version 2 definitions.
    const QStringList secondVersion = occasionDefinitions(path);
    // The queries without the index.
    QCOMPARE(secondVersion.size(), 8);
    // Every row but the queries' texts stays as it was.
    const auto rowsBesideTheQueries = [&] {
        QMap<QString, QStringList> rows = rawRows(path);
        rows.remove(QStringLiteral("MvSavedQueries"));
        return rows;
    };
    // The rows before the opening.
    const QMap<QString, QStringList> rows = rowsBesideTheQueries();
    // The file's bytes before the opening, compared when the upgrade cannot be done.
    const QByteArray before = SqliteFiles::bytes(path);

    std::unique_ptr<RawDb> other;
    // A second connection holds the write lock while the engine opens the file.
    if (obstacle == QLatin1String("lock")) {
        other = std::make_unique<RawDb>(path);
        // Takes the write lock and keeps it until the rollback at the end.
        QCOMPARE(other->exec(QStringLiteral("BEGIN IMMEDIATE")), QString());
    }
    // Any obstacle must produce the warning; Qt Test fails the test if an ignored message never
    // arrives.
    if (!obstacle.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("upgrading .* failed, opened as it is")));
    // Fixes today's date so the two-day window below does not depend on when the test runs.
    Clock::pin(QDate(2027, 2, 27));
    auto db = openDb(dir);
    // Upgraded.
    if (obstacle.isEmpty()) {
        // Marked with the current version.
        QCOMPARE(SqliteFiles::marks(path).version, qint64(FileCheck::kDataBaseVersion));
        // Has the same index and query texts as a delivered file.
        QCOMPARE(occasionDefinitions(path), delivered);
        // And every other row is unchanged.
        QCOMPARE(rowsBesideTheQueries(), rows);
    } else {
        // Not upgraded: every byte as before, still version 2, with the old queries.
        QCOMPARE(SqliteFiles::bytes(path), before);
        QCOMPARE(SqliteFiles::marks(path).version, qint64(2));
        QCOMPARE(occasionDefinitions(path), secondVersion);
    }
    // The leap day falls on 28 February in 2027, two days ahead.
    QueryDef due = db->queryDef(QStringLiteral("QrySpecOccReminder"));
    // A window of two days ahead.
    due.setParameter(QStringLiteral("ReminderDays"), 2);
    // Opened with the window set.
    auto rs = due.openRecordset(RecordsetType::Snapshot);
    // The eight leap-day rows (ids 7 to 56) and no other occasion; the May birthdays are outside
    // the window.
    QCOMPARE(rs->recordCount(), 8);
    // The first row is a leap-day row.
    QCOMPARE(rs->value(QStringLiteral("Occasion")).toString(), QStringLiteral("Leap day"));
    // Unpins the date, since cleanup does not do it in this test class.
    Clock::unpin();
    // The recordset is closed before the database it came from.
    rs.reset();
    // The engine lets go of the file.
    db.reset();
    // The rollback releases the write lock only after the engine has closed.
    if (other)
        QCOMPARE(other->exec(QStringLiteral("ROLLBACK")), QString());
}

// Reading every page is what opening costs most; it is done unless the file is exactly as a
// program that closed it cleanly left it.
void TestFileOps::wholeFileCheckedUnlessLeftByACleanClose_data()
{
    // What happens to the file after a clean close.
    QTest::addColumn<QString>("since");
    // Whether the next opening must read every page.
    QTest::addColumn<bool>("checkedWhole");
    // Untouched after a clean close, so the next opening skips the full check.
    QTest::newRow("closed cleanly, untouched since") << "" << false;
    QTest::newRow("closed cleanly, then read") << "read" << false;
    // Everything from this row on must be checked in full.
    QTest::newRow("closed cleanly, then written by another program") << "written outside" << true;
    QTest::newRow("same bytes written back over it") << "rewritten" << true;
    QTest::newRow("a page written around SQLite while it was open") << "written around" << true;
    QTest::newRow("a program wrote and ended without closing it") << "unclean end" << true;
    QTest::newRow("no note of a close (lock file removed)") << "no note" << true;
    QTest::newRow("the note cut short") << "cut note" << true;
    QTest::newRow("a program met a damaged page") << "damage met" << true;
    QTest::newRow("damage met, then another program closed cleanly") << "damage met, other closed" << true;
}

// Sets up a file closed cleanly, does one thing to it, then checks whether the next opening reads
// every page, and that a full check passing leaves the note of a clean close again.
void TestFileOps::wholeFileCheckedUnlessLeftByACleanClose()
{
    QFETCH(QString, since);
    QFETCH(bool, checkedWhole);
    TestProgramDir dir;
    const QString path = dir.dataBase();
    // The lock file holds the note that the next opening reads.
    const QString lockFile = FileLock::lockFileFor(path);
    {
        // The first opening has no note yet.
        auto db = openDb(dir);
        // So it must check the whole file.
        QVERIFY(db->checkedWhole()); // the first opening: no note yet
        // 200 people give the file enough pages to check.
        addManyPeople(*db, 200);
    }
    {
        // After the clean close above, the note matches the file.
        auto db = openDb(dir);
        // So this opening skips the full check.
        QVERIFY(!db->checkedWhole());
    }
    // Each branch below does one thing to the file, or to its note, after the clean close.
    if (since == QLatin1String("read")) {
        // Reads without writing.
        auto db = openDb(dir);
        // Reads all 200 people.
        QCOMPARE(dump(*db, QStringLiteral("TblNameAddress")).size(), 200);
    } else if (since == QLatin1String("written outside")) {
        // A write past the engine, which leaves no note.
        QCOMPARE(SqliteFiles::run(path, QStringLiteral("UPDATE TblNameAddress SET City = 'Oslo'")), QString());
    } else if (since == QLatin1String("rewritten")) {
        // Writes back the same bytes the file already has.
        writeFile(path, SqliteFiles::bytes(path));
    } else if (since == QLatin1String("written around")) {
        // Another program writes 400 bytes into an index page, not through SQLite, while
        // Memvora has the file open; the bytes are the same, so only the close can tell.
        const int page = leafPageOf(path, QStringLiteral("IdxNameAddressLastName"));
        // The engine has the file open during the outside write.
        auto db = openDb(dir);
        // Reads through the engine first.
        QCOMPARE(dump(*db, QStringLiteral("TblNameAddress")).size(), 200);
        // Waits so that the file's time of change will differ.
        QTest::qWait(20); // a time of change that differs
        // Writes past SQLite.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // 100 bytes into the page.
        QVERIFY(file.seek(qint64(page - 1) * 4096 + 100));
        // Reads 400 bytes and writes the same bytes back.
        const QByteArray bytes = file.read(400);
        QVERIFY(file.seek(qint64(page - 1) * 4096 + 100));
        // Exactly 400 bytes written.
        QCOMPARE(file.write(bytes), qint64(400));
        file.close();
        // The warning comes when db leaves this branch and closes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("written by another program around")));
    } else if (since == QLatin1String("unclean end")) {
        // Saves the note from the clean close.
        const QByteArray note = SqliteFiles::bytes(lockFile);
        {
            // Opens the file.
            auto db = openDb(dir);
            // Writes a row and closes cleanly, so a new note is made.
            addPerson(*db, QStringLiteral("Written Last"));
        }
        // Puts back the older note, which no longer matches the file, as if the writer had ended
        // without writing its own.
        writeFile(lockFile, note);
    } else if (since == QLatin1String("no note")) {
        // Leaves no note at all.
        QVERIFY(QFile::remove(lockFile));
    } else if (since == QLatin1String("cut note")) {
        // Drops the last 5 bytes of the note.
        writeFile(lockFile, SqliteFiles::bytes(lockFile).chopped(5));
    } else if (since.startsWith(QLatin1String("damage met"))) {
        // The damage is met by one program while another has the file open too; the page is
        // mended afterwards, so only the note can tell.
        const int page = leafPageOf(path, QStringLiteral("TblNameAddress"));
        // The sound bytes, to write back after the damage is met.
        const QByteArray sound = SqliteFiles::bytes(path);
        // The second program, present only in the variant where it closes last.
        std::unique_ptr<Database> other;
        // In that variant, a second program opens the file before the damage.
        if (since.endsWith(QLatin1String("other closed")))
            other = openDb(dir);
        {
            // The program that meets the damage.
            auto db = openDb(dir);
            // Damages the page while the file is open.
            damagePage(path, page);
            // Reading the table meets the damaged page.
            QVERIFY(errorOf([&] { dump(*db, QStringLiteral("TblNameAddress")); }) == Err::DataBaseCorrupt);
            // Writes the sound bytes back while the file is still open, so only the note can
            // record the damage.
            writeFile(path, sound);
        }
        // The program that met the damage left a note starting with "damaged " when it closed.
        QVERIFY(SqliteFiles::bytes(lockFile).startsWith("damaged "));
        // The other program, if there is one, closes last and cleanly.
        other.reset();
        // A later clean close by another program does not remove the damaged note.
        QVERIFY(SqliteFiles::bytes(lockFile).startsWith("damaged "));
    }
    {
        // The opening whose full check is being judged.
        auto db = openDb(dir);
        // The full check runs only when the row expects it.
        QCOMPARE(db->checkedWhole(), checkedWhole);
    }
    // A full check that passes leaves the note of a clean close again.
    auto db = openDb(dir);
    // Whatever happened before, a full check that passes restores the clean-close note, so this
    // opening skips the check.
    QVERIFY(!db->checkedWhole());
}

// Builds a main() with a QCoreApplication only, no GUI, which runs every slot of the class.
QTEST_GUILESS_MAIN(TestFileOps)
#include "tst_fileops.moc"
