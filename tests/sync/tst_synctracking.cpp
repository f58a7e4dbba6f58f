// The change log the sync reads is filled by the data base itself: every way of changing a
// person, an occasion or a to-do entry notes it, a deletion leaves a tombstone, and a file of
// the version before gets the log with every row already there noted.

#include "core/engine/Database.h"
#include "core/engine/FileCheck.h"
#include "core/engine/SchemaCheck.h"
#include "core/schema/DeliveredSchema.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/SqliteFiles.h"

#include <QtTest>

using namespace mv;
using namespace enginetest;

namespace {

QStringList changes(const QString &path)
{
    QStringList rows;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    // Deleted is written as 0 or 1, which is how the expected lists tell a tombstone from a plain
    // change.
    sqlite3_prepare_v2(db, "SELECT Kind || ' ' || ItemID || ' ' || Deleted FROM MvSyncChanges ORDER BY Seq", -1, &st,
                       nullptr);
    // Steps until SQLite has no more rows. An empty log gives an empty list, which is what the
    // lookup-table row expects.
    while (sqlite3_step(st) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    // The statement is finalized before the connection is closed, so close_v2 has nothing left
    // open on it.
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return rows;
}

} // namespace

// The first test writes straight to the file with SQL, as any program could, so it checks the
// triggers alone. The other two go through the engine and through opening an older file.
class TestSyncTracking : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyChangeIsNoted_data();
    void everyChangeIsNoted();
    void changeThroughTheEngineIsNoted();
    void upgradeNotesEveryRow();
};

// Each statement runs on a book holding person 1 (with occasion 1) and to-do entry 1, with
// the log emptied, as SQLite runs it for any program: the log afterwards, in order.
void TestSyncTracking::everyChangeIsNoted_data()
{
    // Each row is one or more statements separated by semicolons, plus the exact log they must
    // leave, in Seq order.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("noted");
    // The book already holds person 1, so the new row gets NameID 2, and the log names that one.
    QTest::newRow("person added") << "INSERT INTO TblNameAddress (FirstName) VALUES ('Ola')"
                                  << QStringList {"person 2 0"};
    QTest::newRow("person changed") << "UPDATE TblNameAddress SET City = 'Lund' WHERE NameID = 1"
                                    << QStringList {"person 1 0"};
    // The person has an occasion, yet a single tombstone for the person is all the log may hold.
    // The occasion that goes with it adds no row of its own.
    QTest::newRow("person deleted, with occasion")
        << "DELETE FROM TblNameAddress WHERE NameID = 1" << QStringList {"person 1 1"};
    // An occasion is no item of its own: every change to one is noted as a change to its person,
    // of kind person, with Deleted 0.
    QTest::newRow("occasion added") << "INSERT INTO TblSpecOccDetails (NameID, Occasion) VALUES (1, 'Party')"
                                    << QStringList {"person 1 0"};
    QTest::newRow("occasion changed") << "UPDATE TblSpecOccDetails SET Notes = 'cake' WHERE SpecOccID = 1"
                                      << QStringList {"person 1 0"};
    QTest::newRow("occasion deleted") << "DELETE FROM TblSpecOccDetails WHERE SpecOccID = 1"
                                      << QStringList {"person 1 0"};
    // Moving occasion 1 from person 1 to the new person 2 notes both people, the one it left
    // first.
    QTest::newRow("occasion moved to another person")
        << "INSERT INTO TblNameAddress (FirstName) VALUES ('Ola'); UPDATE TblSpecOccDetails SET NameID = 2"
        << QStringList {"person 1 0", "person 2 0"};
    // A deletion followed by a new row under the same NameID leaves one row with Deleted 0. The
    // tombstone is replaced, not joined by a second row.
    QTest::newRow("changed again after deletion noted")
        << "DELETE FROM TblNameAddress WHERE NameID = 1; INSERT INTO TblNameAddress (NameID, FirstName) VALUES (1, "
           "'Ann')"
        << QStringList {"person 1 0"};
    QTest::newRow("to-do added") << "INSERT INTO TblToDoList (Description) VALUES ('Call')" << QStringList {"todo 2 0"};
    QTest::newRow("to-do changed") << "UPDATE TblToDoList SET Completed = 1" << QStringList {"todo 1 0"};
    QTest::newRow("to-do deleted") << "DELETE FROM TblToDoList" << QStringList {"todo 1 1"};
    // Rows in a lookup table are no item the sync carries, so the log stays empty.
    QTest::newRow("lookup table is no item")
        << "INSERT INTO TblLkpOccPreRel (Id, [Desc]) VALUES ('O', 'Fest')" << QStringList {};
}

// Every row starts from a new program directory, so no earlier row's log or IDs carry over.
void TestSyncTracking::everyChangeIsNoted()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, noted);
    TestProgramDir dir;
    const QString path = dir.dataBase();
    // Builds person 1 with occasion 1 and to-do 1. It then empties the log those inserts filled,
    // so only the statement under test is seen. SqliteFiles::run gives an empty string when
    // everything ran.
    QCOMPARE(SqliteFiles::run(path,
                              QStringLiteral("PRAGMA foreign_keys=ON; "
                                             "INSERT INTO TblNameAddress (FirstName) VALUES ('Ann'); "
                                             "INSERT INTO TblSpecOccDetails (NameID, Occasion) VALUES (1, 'Birthday'); "
                                             "INSERT INTO TblToDoList (Description) VALUES ('Write'); "
                                             "DELETE FROM MvSyncChanges;")),
             QString());
    // SQLite keeps foreign_keys per connection, not in the file, so it is set again in front of
    // the statement.
    QCOMPARE(SqliteFiles::run(path, QStringLiteral("PRAGMA foreign_keys=ON; ") + statement), QString());
    QCOMPARE(changes(path), noted);
}

// A change through the engine, as the windows make it, and its sequence growing.
void TestSyncTracking::changeThroughTheEngineIsNoted()
{
    // The person and the occasion go in through the engine's own calls, as the windows make them.
    TestProgramDir dir;
    auto db = openDb(dir);
    const qlonglong ann = addPerson(*db, QStringLiteral("Ann"), QStringLiteral("Berg"));
    // Seq of the single row after the person was added, kept to compare with after the occasion.
    const QString first = SqliteFiles::value(dir.dataBase(), QStringLiteral("SELECT Seq FROM MvSyncChanges"));
    addOccasion(*db, ann, QDate(1980, 5, 1), QStringLiteral("Birthday"));
    // Adding the occasion leaves one row, still naming the person, rather than adding a second
    // one.
    QCOMPARE(changes(dir.dataBase()), QStringList {QStringLiteral("person %1 0").arg(ann)});
    QVERIFY(SqliteFiles::value(dir.dataBase(), QStringLiteral("SELECT Seq FROM MvSyncChanges")).toLongLong()
            > first.toLongLong());
}

// Fills a current file, takes it back to version 5 by dropping every sync table and trigger, then
// opens it again.
void TestSyncTracking::upgradeNotesEveryRow()
{
    TestProgramDir dir;
    const QString path = dir.dataBase();
    {
        // The engine's connection lives only in this block, so it is closed before the file is
        // changed underneath it.
        auto db = openDb(dir);
        addPerson(*db, QStringLiteral("Ann"));
        addPerson(*db, QStringLiteral("Bo"));
        addToDo(*db, QStringLiteral("Write"), QDate(2027, 1, 1));
    }
    // The file as the build before the sync left it.
    QCOMPARE(SqliteFiles::run(path,
                              QStringLiteral("DROP TABLE MvSyncChanges; DROP TABLE MvSyncItems; DROP TABLE "
                                             "MvSyncSettings; DROP TABLE MvSyncConflicts; "
                                             "DROP TRIGGER MvSyncPersonAdded; DROP TRIGGER MvSyncPersonChanged; "
                                             "DROP TRIGGER MvSyncPersonDeleted; DROP TRIGGER MvSyncOccasionAdded; "
                                             "DROP TRIGGER MvSyncOccasionChanged; DROP TRIGGER MvSyncOccasionDeleted; "
                                             "DROP TRIGGER MvSyncToDoAdded; DROP TRIGGER MvSyncToDoChanged; "
                                             "DROP TRIGGER MvSyncToDoDeleted; DROP TABLE MvResidentSettings; "
                                             "DROP TABLE MvReminderNotices; PRAGMA user_version=5;")),
             QString());
    {
        // The dropped file must match the delivered script at version 5 exactly, or the upgrade
        // below would start from a file no version 5 build made.
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        // What a version 5 file must be, and is.
        QCOMPARE(SchemaCheck::differences(raw, DeliveredSchema::script(), 5), QStringList());
        sqlite3_close_v2(raw);
    }
    // Opening through the engine brings the file up to the current version.
    auto db = openDb(dir);
    QCOMPARE(SqliteFiles::marks(path).version, qint64(FileCheck::kDataBaseVersion));
    // The rows already there when the file was upgraded are each noted as changed: persons 1 and 2
    // and to-do 1, none as deleted.
    QCOMPARE(changes(path), (QStringList {"person 1 0", "person 2 0", "todo 1 0"}));
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // After the upgrade the file must match the delivered script at the current version, with no
    // difference left.
    QCOMPARE(SchemaCheck::differences(raw, DeliveredSchema::script(), FileCheck::kDataBaseVersion), QStringList());
    sqlite3_close_v2(raw);
}

// No window is shown in these tests, so the main loop runs without a GUI.
QTEST_GUILESS_MAIN(TestSyncTracking)
#include "tst_synctracking.moc"
