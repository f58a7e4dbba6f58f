// Record sets as the windows use them: moving, bookmarks, adding, editing and deleting rows,
// field types, values the fields refuse, read-only sources, sort keys and action statements.

#include "core/engine/Clock.h"
#include "tests/engine/EngineTestSupport.h"

#include <QtTest>

using namespace mv;
using namespace enginetest;

// Qt Test runs each private slot as one case, with initTestCase before all of them and
// cleanupTestCase after them. A slot ending in _data only declares columns and rows, and the slot
// of the same name without the suffix then runs once for each row, reading the row's values with
// QFETCH.
class TestRecordset : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase()
    {
        // The data base is released before the directory object it was opened from, the reverse of
        // the order initTestCase made them in.
        m_db.reset();
        m_dir.reset();
    }

    void emptyDynasetHasNoCurrentRecord();
    void addNewNumbersTheRowAtOnceAndAppendsIt();
    void editUpdateAndCancelUpdate();
    void deletedRowIsSkipped();
    void bookmarksAndMovesAtTheEnds();
    void fieldNamesIgnoreCase();
    // fieldTypes and refusedValues open their record sets on the shared m_db rather than on a
    // directory of their own, because they only read field information or add rows they find again
    // through lastModified.
    void fieldTypes_data();
    void fieldTypes();
    void refusedValues_data();
    void refusedValues();
    void snapshotRefusesWrites_data();
    void snapshotRefusesWrites();
    void savedQueryOverOneTableIsUpdatable();
    void joinedSourcesAreReadOnly_data();
    void joinedSourcesAreReadOnly();
    void windowSourcesAreUpdatable_data();
    void windowSourcesAreUpdatable();
    void likePatternsInStatements_data();
    void likePatternsInStatements();
    void blankValuesStoreNothing();
    void deletingPersonDeletesOccasions();
    void otherConnectionsChangesAreSeen();
    void editOfAFieldAnotherProgramChanged_data();
    void editOfAFieldAnotherProgramChanged();
    void findFirstSeesAnotherProgramsChange();
    void memoFieldIsNoSortKey_data();
    void memoFieldIsNoSortKey();
    void textFieldSortKeyOrders();
    void dynasetKeepsTheStatementsOrder_data();
    void dynasetKeepsTheStatementsOrder();
    void dynasetOrderedOnTwoKeys();
    void executeDeletesCompletedOnly();
    void executeDeleteStar();
    void failingStatementLeavesDataUntouched_data();
    void failingStatementLeavesDataUntouched();

private:
    // A data base shared by the cases that only read fields or add rows of their own.
    std::unique_ptr<TestProgramDir> m_dir;
    // This is shared by every row of fieldTypes and refusedValues. refusedValues adds one row per
    // data row, so rows pile up across the run, and each check has to find its own row by bookmark
    // instead of by position.
    std::unique_ptr<Database> m_db;
};

// Runs once before any case. TblScratch is created here because it is the only source
// fieldTypes_data names for the currency, single and double rows.
void TestRecordset::initTestCase()
{
    m_dir = std::make_unique<TestProgramDir>();
    m_db = openDb(*m_dir);
    m_db->execute(QStringLiteral("CREATE TABLE TblScratch (Amount CURRENCY, Ratio SINGLE, Measure DOUBLE)"));
}

void TestRecordset::emptyDynasetHasNoCurrentRecord()
{
    // Each case that writes opens a fresh directory and data base, so rows added by other cases
    // never reach the table it reads.
    TestProgramDir dir;
    auto db = openDb(dir);
    auto rs = db->openRecordset(QStringLiteral("TblNameAddress"));
    // bof and eof are both true at once only when the set holds no rows at all.
    QVERIFY(rs->bof());
    QVERIFY(rs->eof());
    QCOMPARE(rs->recordCount(), 0);
    QCOMPARE(rs->editMode(), EditMode::None);
    // Every move, including movePrevious at what would be the start, reports NoCurrentRecord
    // instead of quietly leaving the position where it is.
    QCOMPARE(errorOf([&] { rs->moveFirst(); }), Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { rs->moveLast(); }), Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { rs->moveNext(); }), Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { rs->movePrevious(); }), Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { rs->value(QStringLiteral("FirstName")); }), Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { rs->edit(); }), Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { rs->deleteRecord(); }), Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { rs->bookmark(); }), Err::NoCurrentRecord);
}

void TestRecordset::addNewNumbersTheRowAtOnceAndAppendsIt()
{
    TestProgramDir dir;
    auto db = openDb(dir);
    addPerson(*db, QStringLiteral("Ann"));
    addPerson(*db, QStringLiteral("Bob"));

    auto rs = db->openRecordset(QStringLiteral("TblNameAddress"));
    rs->moveFirst(); // Ann stays current while a row is added
    rs->addNew();
    QCOMPARE(int(rs->editMode()), 2);
    // The counter can be read straight after addNew, before update has stored anything. That is
    // the number the window shows while the row is being typed in.
    const qlonglong id = rs->value(QStringLiteral("NameID")).toLongLong();
    QVERIFY(id > 0);
    // A second program adding a person at the same moment gets a number of its own.
    auto other = Database::open(dir.dataBase());
    const qlonglong otherId = addPerson(*other, QStringLiteral("Eve"));
    QVERIFY(otherId != id);

    rs->setValue(QStringLiteral("FirstName"), QStringLiteral("Cleo"));
    // Setting another field on the new row does not hand out a new number.
    QCOMPARE(rs->value(QStringLiteral("NameID")).toLongLong(), id);
    rs->update();
    // After update the set is back on the row that was current before addNew. The new row is
    // reached only through lastModified.
    QCOMPARE(int(rs->editMode()), 0);
    QCOMPARE(rs->value(QStringLiteral("FirstName")).toString(), QStringLiteral("Ann"));

    rs->setBookmark(rs->lastModified());
    QCOMPARE(rs->value(QStringLiteral("FirstName")).toString(), QStringLiteral("Cleo"));
    QCOMPARE(rs->value(QStringLiteral("NameID")).toLongLong(), id);
    // The stored row is appended after the existing rows of the open dynaset, not sorted in among
    // them. The row added through the other connection does not show here.
    QCOMPARE(column(*rs, QStringLiteral("FirstName")),
             QStringList({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cleo")}));
    rs->moveLast();
    QCOMPARE(rs->bookmark(), rs->lastModified());

    // The stored row carries the number shown while it was being added.
    auto check = db->openRecordset(QStringLiteral("SELECT FirstName FROM TblNameAddress WHERE NameID = %1").arg(id),
                                   RecordsetType::Snapshot);
    // value(0) is read without a move first, so a freshly opened non-empty set must already stand
    // on its first row.
    QCOMPARE(check->value(0).toString(), QStringLiteral("Cleo"));

    // A cancelled new row is not stored and its number is not handed out again.
    rs->addNew();
    const qlonglong cancelled = rs->value(QStringLiteral("NameID")).toLongLong();
    rs->cancelUpdate();
    QCOMPARE(int(rs->editMode()), 0);
    // The count is still 3 even though the other connection stored a fourth person. Rows added
    // elsewhere join a dynaset only after requery, and the cancelled row never counted.
    QCOMPARE(rs->recordCount(), 3);
    const qlonglong next = addPerson(*db, QStringLiteral("Dan"));
    // The cancelled number is passed over, so the next person stored gets a larger one.
    QVERIFY(next > cancelled);
    // Read again, the table's rows keep the order they were added in, in both kinds.
    const QStringList added {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cleo"),
                             QStringLiteral("Eve"), QStringLiteral("Dan")};
    // Cleo comes before Eve although Cleo was stored later. Cleo's number was handed out at
    // addNew, before the other connection added Eve, so the order follows the numbers and not the
    // moment a row was stored.
    rs->requery();
    QCOMPARE(column(*rs, QStringLiteral("FirstName")), added);
    QCOMPARE(column(*db->openRecordset(QStringLiteral("TblNameAddress"), RecordsetType::Snapshot),
                    QStringLiteral("FirstName")),
             added);
}

void TestRecordset::editUpdateAndCancelUpdate()
{
    TestProgramDir dir;
    auto db = openDb(dir);
    addPerson(*db, QStringLiteral("Ann"), QStringLiteral("Smith"));
    addPerson(*db, QStringLiteral("Bob"), QStringLiteral("Jones"));
    // The stored values are read through a separate statement on each call, so the checks see what
    // is in the file and not what the record set is holding.
    const auto storedLastNames = [&] {
        return dump(*db, QStringLiteral("SELECT LastName FROM TblNameAddress ORDER BY NameID"));
    };

    auto rs = db->openRecordset(QStringLiteral("TblNameAddress"));
    // Without a pending edit or addition, both setValue and update fail with UpdateWithoutEdit.
    QCOMPARE(errorOf([&] { rs->setValue(QStringLiteral("LastName"), QStringLiteral("X")); }), Err::UpdateWithoutEdit);
    QCOMPARE(errorOf([&] { rs->update(); }), Err::UpdateWithoutEdit);

    rs->edit();
    QCOMPARE(int(rs->editMode()), 1);
    rs->setValue(QStringLiteral("LastName"), QStringLiteral("Brown"));
    // value() returns the pending value before update, so the window shows what was typed.
    QCOMPARE(rs->value(QStringLiteral("LastName")).toString(), QStringLiteral("Brown"));
    rs->cancelUpdate();
    QCOMPARE(int(rs->editMode()), 0);
    // cancelUpdate restores the value read from the row, and the file never saw the pending value.
    QCOMPARE(rs->value(QStringLiteral("LastName")).toString(), QStringLiteral("Smith"));
    QCOMPARE(storedLastNames(), QStringList({QStringLiteral("Smith"), QStringLiteral("Jones")}));

    // Moving away from a pending edit drops it.
    rs->edit();
    rs->setValue(QStringLiteral("LastName"), QStringLiteral("Brown"));
    // The move discards the pending edit without an error and without storing it. The set is then
    // on the second row, which is the one the next edit changes.
    rs->moveNext();
    QCOMPARE(int(rs->editMode()), 0);
    QCOMPARE(storedLastNames(), QStringList({QStringLiteral("Smith"), QStringLiteral("Jones")}));

    rs->edit();
    // The apostrophe must be stored exactly as given, so values must not be pasted into statement
    // text unquoted.
    rs->setValue(QStringLiteral("LastName"), QStringLiteral("O'Brien"));
    rs->update();
    QCOMPARE(int(rs->editMode()), 0);
    // After update, lastModified names the row just stored, and the set stays on that same row.
    QCOMPARE(rs->lastModified(), rs->bookmark());
    QCOMPARE(rs->value(QStringLiteral("LastName")).toString(), QStringLiteral("O'Brien"));
    QCOMPARE(storedLastNames(), QStringList({QStringLiteral("Smith"), QStringLiteral("O'Brien")}));
    // Once update has closed the edit there is nothing left to cancel.
    QCOMPARE(errorOf([&] { rs->cancelUpdate(); }), Err::UpdateWithoutEdit);
}

void TestRecordset::deletedRowIsSkipped()
{
    TestProgramDir dir;
    auto db = openDb(dir);
    for (const char *name : {"Ann", "Bob", "Cleo"})
        addPerson(*db, QString::fromLatin1(name));

    auto rs = db->openRecordset(QStringLiteral("TblNameAddress"));
    // This moves to the second of the three rows, which is the one deleted below.
    rs->moveNext();
    const Bookmark bob = rs->bookmark();
    rs->deleteRecord();
    // The set stays on the deleted row. Reading, editing or deleting it again fails with
    // RecordDeleted instead of moving on by itself.
    QCOMPARE(errorOf([&] { rs->value(QStringLiteral("FirstName")); }), Err::RecordDeleted);
    QCOMPARE(errorOf([&] { rs->edit(); }), Err::RecordDeleted);
    QCOMPARE(errorOf([&] { rs->deleteRecord(); }), Err::RecordDeleted);
    // recordCount drops at once, without a requery.
    QCOMPARE(rs->recordCount(), 2);
    rs->moveNext();
    QCOMPARE(rs->value(QStringLiteral("FirstName")).toString(), QStringLiteral("Cleo"));
    // From the third row, movePrevious skips the deleted row and lands on the first.
    rs->movePrevious();
    QCOMPARE(rs->value(QStringLiteral("FirstName")).toString(), QStringLiteral("Ann"));
    // A bookmark taken before the delete is refused rather than moving to a neighbouring row.
    QCOMPARE(errorOf([&] { rs->setBookmark(bob); }), Err::RecordDeleted);
    QCOMPARE(column(*rs, QStringLiteral("FirstName")), QStringList({QStringLiteral("Ann"), QStringLiteral("Cleo")}));
    QCOMPARE(dump(*db, QStringLiteral("SELECT FirstName FROM TblNameAddress")),
             QStringList({QStringLiteral("Ann"), QStringLiteral("Cleo")}));

    // Deleting the last rows one by one leaves an empty set.
    rs->moveFirst();
    // The first row goes, and moveNext then steps past it to the last remaining row, which is
    // deleted in turn. Every move here happens while the set still holds a row it can land on.
    rs->deleteRecord();
    rs->moveNext();
    rs->deleteRecord();
    rs->moveNext();
    // With every row deleted, the move after the last delete runs off the end. The set then
    // reports eof, a count of 0, and NoCurrentRecord for moveFirst, like a set that was opened
    // empty.
    QVERIFY(rs->eof());
    QCOMPARE(rs->recordCount(), 0);
    QCOMPARE(errorOf([&] { rs->moveFirst(); }), Err::NoCurrentRecord);
}

void TestRecordset::bookmarksAndMovesAtTheEnds()
{
    TestProgramDir dir;
    auto db = openDb(dir);
    const QStringList names {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cleo"),
                             QStringLiteral("Dan"), QStringLiteral("Eve")};
    for (const QString &name : names)
        addPerson(*db, name);

    auto rs = db->openRecordset(QStringLiteral("TblNameAddress"));
    QVector<Bookmark> marks;
    // The loop keeps one bookmark per row in order and ends with the set at eof, past the last
    // row.
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        marks << rs->bookmark();
    QCOMPARE(marks.size(), names.size());
    // At eof, moveNext and value both fail. movePrevious, however, steps back onto the last row.
    QCOMPARE(errorOf([&] { rs->moveNext(); }), Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { rs->value(0); }), Err::NoCurrentRecord);
    rs->movePrevious();
    QCOMPARE(rs->value(QStringLiteral("FirstName")).toString(), QStringLiteral("Eve"));

    // Visiting the marks in any order lands on their own rows, also after an edit and an addition.
    rs->setBookmark(marks[2]);
    rs->edit();
    rs->setValue(QStringLiteral("LastName"), QStringLiteral("Marked"));
    rs->update();
    addPerson(*db, QStringLiteral("Fay"));
    // The visiting order is shuffled on purpose, so a mark cannot be matched by counting steps
    // from the current row. Each mark must lead to its own row and give back the same bookmark.
    for (int i : {4, 0, 2, 3, 1}) {
        rs->setBookmark(marks[i]);
        QCOMPARE(rs->value(QStringLiteral("FirstName")).toString(), names[i]);
        QCOMPARE(rs->bookmark(), marks[i]);
    }
    rs->setBookmark(marks[2]);
    // The edited value is found again through the old mark, so an update does not change a row's
    // bookmark.
    QCOMPARE(rs->value(QStringLiteral("LastName")).toString(), QStringLiteral("Marked"));

    rs->moveFirst();
    // movePrevious from the first row moves to bof without an error, but a second one then fails.
    // Only one step off either end is allowed.
    rs->movePrevious();
    QVERIFY(rs->bof());
    QVERIFY(!rs->eof());
    QCOMPARE(errorOf([&] { rs->movePrevious(); }), Err::NoCurrentRecord);
    // moveNext from bof lands on the first row again.
    rs->moveNext();
    QCOMPARE(rs->value(QStringLiteral("FirstName")).toString(), QStringLiteral("Ann"));
}

void TestRecordset::fieldNamesIgnoreCase()
{
    TestProgramDir dir;
    auto db = openDb(dir);
    addPerson(*db, QStringLiteral("Ann"));
    auto rs = db->openRecordset(QStringLiteral("TblNameAddress"));
    rs->edit();
    // The names passed here differ in case from the table's own. Matching ignores case both when
    // setting and when reading.
    rs->setValue(QStringLiteral("EMailAddress"), QStringLiteral("ann@example.org"));
    rs->setValue(QStringLiteral("RelationShip"), QStringLiteral("Friend"));
    rs->setValue(QStringLiteral("firstname"), QStringLiteral("Anne"));
    rs->update();
    QCOMPARE(rs->value(QStringLiteral("EmailAddress")).toString(), QStringLiteral("ann@example.org"));
    QCOMPARE(rs->value(QStringLiteral("emailaddress")).toString(), QStringLiteral("ann@example.org"));
    QCOMPARE(rs->value(QStringLiteral("Relationship")).toString(), QStringLiteral("Friend"));
    QCOMPARE(rs->value(QStringLiteral("FIRSTNAME")).toString(), QStringLiteral("Anne"));
    // field() reports the name as the table declares it, not as it was asked for.
    QCOMPARE(rs->field(QStringLiteral("EMailAddress")).name, QStringLiteral("EmailAddress"));
    QCOMPARE(rs->fieldIndex(QStringLiteral("RELATIONSHIP")), rs->fieldIndex(QStringLiteral("RelationShip")));
    // A name that differs by more than case is not matched: ItemNotFound.
    QCOMPARE(errorOf([&] { rs->value(QStringLiteral("E-MailAddress")); }), Err::ItemNotFound);
}

void TestRecordset::fieldTypes_data()
{
    // Each row names a source, one of its fields, and the type number and size the engine must
    // report for that field in both kinds of record set. type and size are compared as plain
    // integers.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");

    const QString names = QStringLiteral("TblNameAddress");
    QTest::newRow("counter") << names << "NameID" << 4 << 4;
    QTest::newRow("first name") << names << "FirstName" << 10 << 35;
    QTest::newRow("nick name") << names << "NickName" << 10 << 15;
    QTest::newRow("children") << names << "ChildrenNames" << 10 << 75;
    QTest::newRow("e-mail") << names << "EmailAddress" << 10 << 50;
    QTest::newRow("address line") << names << "Address2" << 10 << 30;
    QTest::newRow("postal code") << names << "PostalCode" << 10 << 20;
    QTest::newRow("phone") << names << "CarPhone" << 10 << 25;
    QTest::newRow("hobbies") << names << "HobbiesDetails" << 10 << 250;
    QTest::newRow("notes memo") << names << "Notes" << 12 << 0;
    QTest::newRow("labels yes/no") << names << "IncludeInLabelsReport" << 1 << 1;
    QTest::newRow("occasion person") << "TblSpecOccDetails"
                                     << "NameID" << 4 << 4;
    QTest::newRow("occasion date") << "TblSpecOccDetails"
                                   << "DateToRemember" << 8 << 8;
    QTest::newRow("to-do date") << "TblToDoList"
                                << "FollowUpDate" << 8 << 8;
    QTest::newRow("to-do notes memo") << "TblToDoList"
                                      << "AdditionalNotes" << 12 << 0;
    QTest::newRow("to-do completed") << "TblToDoList"
                                     << "Completed" << 1 << 1;
    QTest::newRow("pick list id") << "TblLkpOccPreRel"
                                  << "Id" << 10 << 1;
    QTest::newRow("settings number") << "TblPersonalInfo"
                                     << "IDNo" << 4 << 4;
    QTest::newRow("settings integer") << "TblPersonalInfo"
                                      << "ReminderDays1" << 3 << 2;
    QTest::newRow("settings port") << "TblPersonalInfo"
                                   << "UseComPort" << 3 << 2;
    QTest::newRow("settings yes/no") << "TblPersonalInfo"
                                     << "ShowReminders" << 1 << 1;
    QTest::newRow("settings postal code") << "TblPersonalInfo"
                                          << "PostalCode" << 10 << 20;
    QTest::newRow("window left") << "TblFormOptions"
                                 << "Left" << 4 << 4;
    QTest::newRow("grid column") << "TblSSgridOptions"
                                 << "Col6" << 3 << 2;
    QTest::newRow("site address") << "TblWebSites"
                                  << "WebAddress" << 10 << 255;
    // Kinds the delivered tables do not use, declared as the engine reads them.
    QTest::newRow("currency") << "TblScratch"
                              << "Amount" << 5 << 8;
    QTest::newRow("single") << "TblScratch"
                            << "Ratio" << 6 << 4;
    QTest::newRow("double") << "TblScratch"
                            << "Measure" << 7 << 8;
    // A saved query reports the kinds of the fields behind its columns.
    QTest::newRow("query date") << "QrySpecOccCurrMonth"
                                << "Date to remember" << 8 << 8;
    QTest::newRow("query text") << "QrySpecOccCurrMonth"
                                << "HomePhone" << 10 << 25;
    QTest::newRow("query yes/no") << "QryToDoListCurrMonth"
                                  << "Completed" << 1 << 1;
    QTest::newRow("query memo") << "QryToDoListCurrMonth"
                                << "AdditionalNotes" << 12 << 0;
}

void TestRecordset::fieldTypes()
{
    QFETCH(QString, source);
    QFETCH(QString, field);
    QFETCH(int, type);
    QFETCH(int, size);
    // The same field must report the same type and size whether it is read through a dynaset or a
    // snapshot.
    for (RecordsetType kind : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        auto rs = m_db->openRecordset(source, kind);
        QCOMPARE(int(rs->field(field).type), type);
        QCOMPARE(rs->field(field).size, size);
    }
}

void TestRecordset::refusedValues_data()
{
    // error is 0 where the value is accepted, and otherwise the number errorOf is expected to
    // return. stored is compared with the field after the row has been saved either way.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("error");
    QTest::addColumn<QVariant>("stored"); // what the row holds after update

    const QString names = QStringLiteral("TblNameAddress"), toDo = QStringLiteral("TblToDoList");
    // fieldTypes_data gives FirstName a size of 35. So 35 characters are stored in full, while 36
    // fail with FieldTooSmall and leave the field empty. PostalCode, of size 20, likewise refuses
    // 21 characters.
    QTest::newRow("first name at its limit") << names << "FirstName" << QVariant(QString(35, QLatin1Char('a'))) << 0
                                             << QVariant(QString(35, QLatin1Char('a')));
    QTest::newRow("first name too long") << names << "FirstName" << QVariant(QString(36, QLatin1Char('a')))
                                         << Err::FieldTooSmall << QVariant();
    QTest::newRow("postal code too long")
        << names << "PostalCode" << QVariant(QString(21, QLatin1Char('9'))) << Err::FieldTooSmall << QVariant();
    // The memo field has no such limit: 70000 characters are stored unchanged.
    QTest::newRow("memo takes any length") << names << "Notes" << QVariant(QString(70000, QLatin1Char('n'))) << 0
                                           << QVariant(QString(70000, QLatin1Char('n')));
    // A date typed month first and an ISO date are both stored as a QDate. A leap day is accepted
    // only in a leap year, which is why the next row, one year later, is refused.
    QTest::newRow("date typed month/day/year")
        << toDo << "FollowUpDate" << QVariant(QStringLiteral("2/29/2028")) << 0 << QVariant(QDate(2028, 2, 29));
    QTest::newRow("date as ISO") << toDo << "FollowUpDate" << QVariant(QStringLiteral("2026-12-25")) << 0
                                 << QVariant(QDate(2026, 12, 25));
    QTest::newRow("29 February of a common year")
        << toDo << "FollowUpDate" << QVariant(QStringLiteral("2/29/2027")) << Err::ConversionError << QVariant();
    QTest::newRow("30 February") << toDo << "FollowUpDate" << QVariant(QStringLiteral("2026-02-30"))
                                 << Err::ConversionError << QVariant();
    // 13/45 is not a valid date in either order of month and day, so it is refused instead of
    // rolling over into a later month.
    QTest::newRow("month 13") << toDo << "FollowUpDate" << QVariant(QStringLiteral("13/45/2026"))
                              << Err::ConversionError << QVariant();
    QTest::newRow("words for a date") << toDo << "FollowUpDate" << QVariant(QStringLiteral("next Tuesday"))
                                      << Err::ConversionError << QVariant();
    // A refused yes/no value leaves the new row's false, not a null. Every other refused value
    // here leaves no value at all.
    QTest::newRow("yes/no from words") << toDo << "Completed" << QVariant(QStringLiteral("maybe"))
                                       << Err::ConversionError << QVariant(false);
    QTest::newRow("integer from words") << "TblPersonalInfo"
                                        << "ReminderDays1" << QVariant(QStringLiteral("five")) << Err::ConversionError
                                        << QVariant();
}

// Each row adds a row to the shared data base, tries one value, and saves the row whether or not
// the value was taken.
void TestRecordset::refusedValues()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, error);
    QFETCH(QVariant, stored);
    auto rs = m_db->openRecordset(table);
    rs->addNew();
    QCOMPARE(errorOf([&] { rs->setValue(field, value); }), error);
    // update runs with no error check, so a refused setValue has to leave a row that can still be
    // stored.
    rs->update();
    // A refused value leaves the field as a new row has it.
    rs->setBookmark(rs->lastModified());
    QCOMPARE(rs->value(field), stored);
}

void TestRecordset::snapshotRefusesWrites_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("add new") << "addNew";
    QTest::newRow("edit") << "edit";
    QTest::newRow("delete") << "delete";
    QTest::newRow("update") << "update";
}

void TestRecordset::snapshotRefusesWrites()
{
    QFETCH(QString, operation);
    TestProgramDir dir;
    auto db = openDb(dir);
    addPerson(*db, QStringLiteral("Ann"), QStringLiteral("Smith"));
    auto rs = db->openRecordset(QStringLiteral("TblNameAddress"), RecordsetType::Snapshot);
    // isUpdatable is false before any write is tried.
    QVERIFY(!rs->isUpdatable());
    const int error = errorOf([&] {
        if (operation == QLatin1String("addNew"))
            rs->addNew();
        else if (operation == QLatin1String("edit"))
            rs->edit();
        else if (operation == QLatin1String("delete"))
            rs->deleteRecord();
        else
            rs->update();
    });
    // update with nothing pending also gives ReadOnly, not UpdateWithoutEdit. The read-only check
    // comes first for all four operations.
    QCOMPARE(error, Err::ReadOnly);
    QCOMPARE(rs->value(QStringLiteral("FirstName")).toString(), QStringLiteral("Ann"));
    // dump joins a row's columns with a tab. After the refused write, the one stored row is
    // unchanged.
    QCOMPARE(dump(*db, QStringLiteral("SELECT FirstName, LastName FROM TblNameAddress")),
             QStringList(QStringLiteral("Ann\tSmith")));
}

void TestRecordset::savedQueryOverOneTableIsUpdatable()
{
    TestProgramDir dir;
    // Pinning the clock fixes "today" for the reminder query. The first two to-dos fall one and
    // three days after the pinned day, and the third falls months later.
    Clock::pin(QDate(2026, 12, 20));
    auto db = openDb(dir);
    addToDo(*db, QStringLiteral("Call Ann"), QDate(2026, 12, 21));
    addToDo(*db, QStringLiteral("Buy a card"), QDate(2026, 12, 23));
    addToDo(*db, QStringLiteral("Taxes"), QDate(2027, 4, 15));

    QueryDef query = db->queryDef(QStringLiteral("QryToDoListReminder"));
    // With 5 reminder days, only the two to-dos within five days of the pinned day are in the set,
    // as the next comparison expects.
    query.setParameter(QStringLiteral("ReminderDays"), 5);
    auto rs = query.openRecordset(RecordsetType::Dynaset);
    QVERIFY(rs->isUpdatable());
    QCOMPARE(column(*rs, QStringLiteral("Description")),
             QStringList({QStringLiteral("Call Ann"), QStringLiteral("Buy a card")}));
    // findFirst takes a criteria string with bracketed field names. noMatch is false once it has
    // moved to the matching row.
    rs->findFirst(QStringLiteral("[Description] = 'Buy a card'"));
    QVERIFY(!rs->noMatch());
    rs->edit();
    // The write goes through the saved query's dynaset, but it lands in TblToDoList. Only the
    // found row turns true, and the row outside the query's range is untouched.
    rs->setValue(QStringLiteral("Completed"), true);
    rs->update();
    QCOMPARE(rs->value(QStringLiteral("Completed")), QVariant(true));
    QCOMPARE(dump(*db, QStringLiteral("SELECT Description, Completed FROM TblToDoList ORDER BY ToDoID")),
             QStringList({QStringLiteral("Call Ann\tfalse"), QStringLiteral("Buy a card\ttrue"),
                          QStringLiteral("Taxes\tfalse")}));
}

void TestRecordset::joinedSourcesAreReadOnly_data()
{
    QTest::addColumn<QString>("source");
    // A value of 0 or more is passed as the query's ReminderDays. -1 opens the source by name or
    // statement, with no parameter.
    QTest::addColumn<int>("reminderDays"); // -1: the source has no parameter

    QTest::newRow("occasions of the month") << "QrySpecOccCurrMonth" << -1;
    QTest::newRow("occasions due") << "QrySpecOccReminder" << 30;
    QTest::newRow("occasions for printing") << "QrySpecOccReminderRpt" << -1;
    QTest::newRow("join of both tables")
        << "SELECT n.FirstName, o.Occasion FROM TblNameAddress n INNER JOIN TblSpecOccDetails o ON n.NameID = o.NameID"
        << -1;
    QTest::newRow("join reading one table")
        << "SELECT o.* FROM TblSpecOccDetails o INNER JOIN TblNameAddress n ON n.NameID = o.NameID" << -1;
    // A join written as a comma-separated FROM with the condition in WHERE has to be recognised as
    // a join just as INNER JOIN is.
    QTest::newRow("join written with a comma") << "SELECT TblSpecOccDetails.* FROM TblSpecOccDetails, TblNameAddress "
                                                  "WHERE TblNameAddress.NameID = TblSpecOccDetails.NameID"
                                               << -1;
}

void TestRecordset::joinedSourcesAreReadOnly()
{
    QFETCH(QString, source);
    QFETCH(int, reminderDays);
    TestProgramDir dir;
    Clock::pin(QDate(2026, 12, 20));
    auto db = openDb(dir);
    // There is one person with one occasion, four days after the pinned day: inside the same month
    // and within the 30 reminder days. So every source in the data yields exactly one row.
    addOccasion(*db, addPerson(*db, QStringLiteral("Ann")), QDate(1980, 12, 24), QStringLiteral("Birthday"));
    // dump also takes a bare table name. The table's rows are kept here to show that the refused
    // writes left them as they were.
    const QStringList before = dump(*db, QStringLiteral("TblSpecOccDetails"));

    std::unique_ptr<Recordset> rs;
    if (reminderDays >= 0) {
        QueryDef query = db->queryDef(source);
        query.setParameter(QStringLiteral("ReminderDays"), reminderDays);
        rs = query.openRecordset(RecordsetType::Dynaset);
    } else {
        rs = db->openRecordset(source, RecordsetType::Dynaset);
    }
    QCOMPARE(rs->recordCount(), 1);
    QVERIFY(!rs->isUpdatable());
    // Each write fails with ReadOnly, even when the statement selects only one table's columns.
    QCOMPARE(errorOf([&] { rs->edit(); }), Err::ReadOnly);
    QCOMPARE(errorOf([&] { rs->addNew(); }), Err::ReadOnly);
    QCOMPARE(errorOf([&] { rs->deleteRecord(); }), Err::ReadOnly);
    QCOMPARE(dump(*db, QStringLiteral("TblSpecOccDetails")), before);
}

void TestRecordset::windowSourcesAreUpdatable_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("table");

    // All of these read a single table. A WHERE clause, an ORDER BY, a double-quoted letter, a
    // subquery over another table or a subset of columns does not stop the set from writing back.
    QTest::newRow("a person's occasions") << "SELECT * FROM TblSpecOccDetails WHERE NameID = 1"
                                          << "Notes"
                                          << "TblSpecOccDetails";
    QTest::newRow("to-do list in order") << "SELECT * FROM [TblToDoList] ORDER BY [FollowUpDate]"
                                         << "Description"
                                         << "TblToDoList";
    QTest::newRow("pick list with a quoted letter")
        << "SELECT * FROM TblLkpOccPreRel WHERE [Id] = \"O\" ORDER BY [Desc]"
        << "Desc"
        << "TblLkpOccPreRel";
    // The subquery reads TblNameAddress, yet baseTable must still name TblSpecOccDetails as the
    // table that writes go to.
    QTest::newRow("condition with a subquery")
        << "SELECT * FROM TblSpecOccDetails WHERE NameID IN (SELECT NameID FROM TblNameAddress WHERE FirstName = 'Ann')"
        << "Occasion"
        << "TblSpecOccDetails";
    QTest::newRow("some columns") << "SELECT FirstName, LastName FROM TblNameAddress"
                                  << "LastName"
                                  << "TblNameAddress";
}

// The record sources of the windows: a dynaset over one table writes to it.
void TestRecordset::windowSourcesAreUpdatable()
{
    QFETCH(QString, source);
    QFETCH(QString, field);
    QFETCH(QString, table);
    TestProgramDir dir;
    auto db = openDb(dir);
    addOccasion(*db, addPerson(*db, QStringLiteral("Ann")), QDate(1980, 12, 24), QStringLiteral("Birthday"));
    addToDo(*db, QStringLiteral("Taxes"), QDate(2027, 4, 15));

    auto rs = db->openRecordset(source, RecordsetType::Dynaset);
    QVERIFY(rs->isUpdatable());
    // baseTable names the table that updates are written to, as listed in the row's table column.
    QCOMPARE(rs->baseTable(), table);
    rs->moveFirst();
    const QString before = rs->value(field).toString();
    rs->edit();
    rs->setValue(field, QStringLiteral("changed"));
    rs->update();
    // The field is read straight from the table, and the whole column is checked. So the written
    // value has to be stored and the value it replaced has to be gone.
    const QStringList stored = dump(*db, QStringLiteral("SELECT [%1] FROM %2").arg(field, table));
    QVERIFY(stored.contains(QStringLiteral("changed")));
    QVERIFY(!stored.contains(before));
}

void TestRecordset::likePatternsInStatements_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("expected");
    // 'B*' also matches "brown", so Like ignores case here. "Abbot" does not match, because the
    // pattern is anchored at the start.
    QTest::newRow("star") << "SELECT * FROM TblNameAddress WHERE [LastName] Like 'B*' ORDER BY [LastName]"
                          << QStringList {"Baker", "brown"};
    // ? stands for exactly one character, so "Baker" matches and "brown" does not.
    QTest::newRow("question mark") << "SELECT * FROM TblNameAddress WHERE [LastName] Like 'B?ker'"
                                   << QStringList {"Baker"};
    QTest::newRow("double-quoted pattern")
        << "SELECT * FROM TblNameAddress WHERE [LastName] LIKE \"*own\"" << QStringList {"brown"};
    // % is matched only literally. '100%' finds "100%" and not "1000", as it would if % were a
    // wildcard.
    QTest::newRow("percent is a plain character")
        << "SELECT * FROM TblNameAddress WHERE [LastName] Like '100%'" << QStringList {"100%"};
    // _ is a plain character too. "a_c" matches, while "abc" does not.
    QTest::newRow("underscore is a plain character")
        << "SELECT * FROM TblNameAddress WHERE [LastName] Like 'a_c'" << QStringList {"a_c"};
}

// The windows' statements write Like patterns with * and ?, as the find dialog does.
void TestRecordset::likePatternsInStatements()
{
    QFETCH(QString, source);
    QFETCH(QStringList, expected);
    TestProgramDir dir;
    auto db = openDb(dir);
    for (const char *last : {"Baker", "brown", "Abbot", "100%", "1000", "a_c", "abc"})
        addPerson(*db, QStringLiteral("P"), QLatin1String(last));
    // A snapshot is enough here, because only the filtering is under test.
    auto rs = db->openRecordset(source, RecordsetType::Snapshot);
    QCOMPARE(column(*rs, QStringLiteral("LastName")), expected);
}

// An emptied box, a blank date and an invalid date store nothing rather than a value or an error.
void TestRecordset::blankValuesStoreNothing()
{
    TestProgramDir dir;
    auto db = openDb(dir);
    auto rs = db->openRecordset(QStringLiteral("TblToDoList"));
    rs->addNew();
    // A null string, an invalid QDate and a string of blanks for a date field must each be stored
    // as a null.
    rs->setValue(QStringLiteral("Description"), QString());
    rs->setValue(QStringLiteral("FollowUpDate"), QDate());
    rs->setValue(QStringLiteral("EntryDate"), QStringLiteral("   "));
    rs->update();
    // The table starts empty in the fresh data base, so moveFirst reaches the row just added.
    rs->moveFirst();
    QVERIFY(rs->value(QStringLiteral("Description")).isNull());
    QVERIFY(rs->value(QStringLiteral("FollowUpDate")).isNull());
    QVERIFY(rs->value(QStringLiteral("EntryDate")).isNull());
    // The statement checks that the file holds nulls and not empty strings. Reading the values
    // back only shows that the set reports them as null.
    QCOMPARE(
        dump(*db,
             QStringLiteral("SELECT count(*) FROM TblToDoList WHERE Description IS NULL AND FollowUpDate IS NULL")),
        QStringList {"1"});
}

void TestRecordset::deletingPersonDeletesOccasions()
{
    TestProgramDir dir;
    auto db = openDb(dir);
    const qlonglong ann = addPerson(*db, QStringLiteral("Ann"));
    const qlonglong bob = addPerson(*db, QStringLiteral("Bob"));
    addOccasion(*db, ann, QDate(1980, 5, 1), QStringLiteral("Birthday"));
    addOccasion(*db, ann, QDate(2005, 6, 2), QStringLiteral("Wedding anniversary"));
    addOccasion(*db, bob, QDate(1977, 7, 3), QStringLiteral("Birthday"));

    auto rs = db->openRecordset(QStringLiteral("TblNameAddress"));
    // The person is found by number through a criteria string and not by position.
    rs->findFirst(QStringLiteral("[NameID] = %1").arg(ann));
    QVERIFY(!rs->noMatch());
    // Deleting the person also removes both of that person's occasions. Only the other person's
    // single occasion is left.
    rs->deleteRecord();
    QCOMPARE(dump(*db, QStringLiteral("SELECT NameID, Occasion FROM TblSpecOccDetails")),
             QStringList(QStringLiteral("%1\tBirthday").arg(bob)));

    // An occasion needs its person.
    auto occasions = db->openRecordset(QStringLiteral("TblSpecOccDetails"));
    occasions->addNew();
    // The deleted person's number no longer belongs to anyone. Storing an occasion for it fails at
    // update, not at setValue, and adds nothing.
    occasions->setValue(QStringLiteral("NameID"), ann);
    occasions->setValue(QStringLiteral("Occasion"), QStringLiteral("Birthday"));
    QCOMPARE(errorOf([&] { occasions->update(); }), Err::RelatedRecordRequired);
    QCOMPARE(dump(*db, QStringLiteral("SELECT NameID FROM TblSpecOccDetails")), QStringList(QString::number(bob)));
}

void TestRecordset::otherConnectionsChangesAreSeen()
{
    TestProgramDir dir;
    auto db = openDb(dir);
    auto other = Database::open(dir.dataBase());
    addPerson(*db, QStringLiteral("Ann"), QStringLiteral("Smith"));
    addPerson(*db, QStringLiteral("Bob"), QStringLiteral("Jones"));

    auto dynaset = db->openRecordset(QStringLiteral("TblNameAddress"));
    auto snapshot = db->openRecordset(QStringLiteral("TblNameAddress"), RecordsetType::Snapshot);
    // These three changes are made through the other connection after both sets were opened.
    other->execute(QStringLiteral("UPDATE TblNameAddress SET LastName = 'Brown' WHERE FirstName = 'Ann'"));
    other->execute(QStringLiteral("DELETE FROM TblNameAddress WHERE FirstName = 'Bob'"));
    addPerson(*other, QStringLiteral("Cleo"), QStringLiteral("White"));

    // A dynaset reads a row when it becomes current: the edit shows, the deleted row is passed over.
    dynaset->moveFirst();
    QCOMPARE(dynaset->value(QStringLiteral("LastName")).toString(), QStringLiteral("Brown"));
    dynaset->moveNext();
    // After the first row comes eof. The row deleted elsewhere is passed over, and the row added
    // elsewhere is not in the set until requery.
    QVERIFY(dynaset->eof());
    // A snapshot keeps what it read.
    QCOMPARE(column(*snapshot, QStringLiteral("LastName")),
             QStringList({QStringLiteral("Smith"), QStringLiteral("Jones")}));

    // After requery both kinds show the current rows: the changed name and the row added
    // elsewhere.
    dynaset->requery();
    snapshot->requery();
    const QStringList now {QStringLiteral("Brown"), QStringLiteral("White")};
    QCOMPARE(column(*dynaset, QStringLiteral("LastName")), now);
    QCOMPARE(column(*snapshot, QStringLiteral("LastName")), now);

    // An edit of a row that another program deletes before it is stored is not taken as
    // stored: the update says the record is gone and the edit stays open.
    dynaset->moveFirst();
    dynaset->edit();
    dynaset->setValue(QStringLiteral("LastName"), QStringLiteral("Green"));
    other->execute(QStringLiteral("DELETE FROM TblNameAddress WHERE FirstName = 'Ann'"));
    QCOMPARE(errorOf([&] { dynaset->update(); }), Err::RecordDeleted);
    // The edit stays in progress, so the caller can still cancel it. The file shows neither the
    // pending value nor the row deleted elsewhere.
    QCOMPARE(dynaset->editMode(), EditMode::InProgress);
    QCOMPARE(dump(*db, QStringLiteral("SELECT LastName FROM TblNameAddress")), QStringList {QStringLiteral("White")});
}

// A search kept for a run of FindNext must not hide what another program saved meanwhile.
void TestRecordset::editOfAFieldAnotherProgramChanged_data()
{
    QTest::addColumn<QString>("theirs"); // the other program's UPDATE of Ann's row
    QTest::addColumn<QStringList>("conflicts"); // field: read -> theirs / mine
    QTest::addColumn<QString>("afterKeepMine"); // HomePhone|LastName|Notes once settled
    QTest::addColumn<QString>("afterTakeTheirs");
    // In this row the other program changed only Notes, while this set writes HomePhone. Both
    // changes stand with no conflict, whichever way the case is settled.
    QTest::newRow("another field: merged") << "Notes = 'moved'" << QStringList() << "555-2222|Able|moved"
                                           << "555-2222|Able|moved";
    QTest::newRow("the same field") << "HomePhone = '555-3333'"
                                    << QStringList {"HomePhone: 555-1111 -> 555-3333 / 555-2222"} << "555-2222|Able|"
                                    << "555-3333|Able|";
    // Here the other program wrote the same value that is pending, so there is nothing to settle.
    QTest::newRow("to the same value") << "HomePhone = '555-2222'" << QStringList() << "555-2222|Able|"
                                       << "555-2222|Able|";
    // A change of case counts as a conflict. Here this set also changes LastName, so the field's
    // read, theirs and mine values are all different.
    QTest::newRow("only its case") << "LastName = 'ABLE'" << QStringList {"LastName: Able -> ABLE / Able-Smith"}
                                   << "555-2222|Able-Smith|"
                                   << "555-2222|ABLE|";
    // A value emptied by the other program shows as an empty theirs. Taking theirs stores the
    // null.
    QTest::newRow("emptied") << "HomePhone = NULL" << QStringList {"HomePhone: 555-1111 ->  / 555-2222"}
                             << "555-2222|Able|"
                             << "|Able|";
}

// Two connections to one file: an update checks only the fields it writes, and writes nothing
// while another program's change to one of them stands unsettled.
void TestRecordset::editOfAFieldAnotherProgramChanged()
{
    QFETCH(QString, theirs);
    QFETCH(QStringList, conflicts);
    // The whole scenario runs twice in fresh directories: once settling with keepMine and once
    // with takeTheirs.
    for (const bool keepMine : {true, false}) {
        TestProgramDir dir;
        auto db = openDb(dir);
        db->execute(QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, HomePhone) "
                                   "VALUES ('Ann', 'Able', '555-1111')"),
                    FailOnError);
        auto rs = db->openRecordset(QStringLiteral("TblNameAddress"));
        // The row is read before the other connection changes it. That first read is what update
        // compares the file against.
        rs->moveFirst();
        // For the LastName row this set also writes LastName, so the other program's change to it
        // falls among the fields this update writes.
        const bool lastName = theirs.startsWith(QLatin1String("LastName"));
        auto other = Database::open(dir.dataBase());
        other->execute(QStringLiteral("UPDATE TblNameAddress SET %1").arg(theirs), FailOnError);

        rs->edit();
        rs->setValue(QStringLiteral("HomePhone"), QStringLiteral("555-2222"));
        if (lastName)
            rs->setValue(QStringLiteral("LastName"), QStringLiteral("Able-Smith"));
        // Each call opens a fresh snapshot on the other connection, so it shows the file as it
        // stands now.
        const auto stored = [&] {
            auto row = other->openRecordset(QStringLiteral("SELECT HomePhone, LastName, Notes FROM TblNameAddress"),
                                            RecordsetType::Snapshot);
            return QStringList {row->value(0).toString(), row->value(1).toString(), row->value(2).toString()}.join(
                QLatin1Char('|'));
        };
        const QString before = stored();
        if (conflicts.isEmpty()) {
            rs->update();
        } else {
            // The update refuses with WriteConflict and writes nothing, not even the fields that
            // are not in conflict, and the edit stays open.
            QCOMPARE(errorOf([&] { rs->update(); }), Err::WriteConflict);
            QCOMPARE(stored(), before);
            QCOMPARE(rs->editMode(), EditMode::InProgress);
            QStringList found;
            // Each conflict reads as field, value first read, the other program's value and the
            // pending value, joined as in the conflicts column.
            for (const EditConflict &c : rs->conflicts())
                found << QStringLiteral("%1: %2 -> %3 / %4")
                             .arg(c.field, c.read.toString(), c.theirs.toString(), c.mine.toString());
            QCOMPARE(found, conflicts);
            // Once the choice is made, a second update has to go through.
            keepMine ? rs->keepMine() : rs->takeTheirs();
            rs->update();
        }
        QFETCH(QString, afterKeepMine);
        QFETCH(QString, afterTakeTheirs);
        QCOMPARE(stored(), keepMine ? afterKeepMine : afterTakeTheirs);
        // Once settled, the set's own HomePhone matches the stored one. So after takeTheirs the
        // set shows the other program's value.
        QCOMPARE(rs->value(QStringLiteral("HomePhone")).toString(), stored().section(QLatin1Char('|'), 0, 0));
    }
}

void TestRecordset::findFirstSeesAnotherProgramsChange()
{
    TestProgramDir dir;
    auto mine = openDb(dir);
    auto other = openDb(dir);
    addPerson(*mine, QStringLiteral("Ann"), QStringLiteral("Smith"));
    auto rs = mine->openRecordset(QStringLiteral("TblNameAddress"));
    // The first search finds nothing.
    rs->findFirst(QStringLiteral("[LastName] Like 'Zed*'"));
    QVERIFY(rs->noMatch());

    other->execute(QStringLiteral("UPDATE TblNameAddress SET LastName = 'Zedd'"));
    // The second search repeats the first, and it has to find the row the other connection changed
    // in the meantime. So findFirst reads the rows again instead of reusing what the first search
    // saw.
    rs->findFirst(QStringLiteral("[LastName] Like 'Zed*'"));
    QVERIFY(!rs->noMatch());
    QCOMPARE(rs->value(QStringLiteral("LastName")).toString(), QStringLiteral("Zedd"));
}

void TestRecordset::memoFieldIsNoSortKey_data()
{
    QTest::addColumn<QString>("statement");
    // The memo field is named in several ways: bracketed with a trailing semicolon, as a second
    // key with DESC, qualified by its table, and in another table.
    QTest::newRow("notes ascending") << "SELECT * FROM [TblNameAddress] ORDER BY [Notes] ASC;";
    QTest::newRow("notes after a text key") << "SELECT * FROM TblNameAddress ORDER BY LastName, Notes DESC";
    QTest::newRow("qualified notes") << "SELECT * FROM [TblNameAddress] ORDER BY [TblNameAddress].[Notes]";
    QTest::newRow("to-do notes") << "SELECT * FROM [TblToDoList] ORDER BY [AdditionalNotes]";
}

void TestRecordset::memoFieldIsNoSortKey()
{
    QFETCH(QString, statement);
    TestProgramDir dir;
    auto db = openDb(dir);
    addPerson(*db, QStringLiteral("Ann"));
    for (RecordsetType kind : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        // number stays 0 if the open does not throw, so the comparison below then fails.
        int number = 0;
        QString description;
        try {
            db->openRecordset(statement, kind);
        } catch (const EngineError &error) {
            number = error.number();
            description = error.description();
        }
        QCOMPARE(number, Err::MemoSortKey);
        // The description has to name the field. For the to-do row, "AdditionalNotes" contains
        // "Notes".
        QVERIFY2(description.contains(QLatin1String("Notes")), qPrintable(description));
    }
}

void TestRecordset::textFieldSortKeyOrders()
{
    TestProgramDir dir;
    auto db = openDb(dir);
    // The Notes values are set so that none of the orders can be mistaken for another. Insertion
    // order is Smith, Adams, Miller, order by Notes would give Adams, Smith, Miller, and order by
    // LastName gives Adams, Miller, Smith.
    addPerson(*db, QStringLiteral("Ann"), QStringLiteral("Smith"), {{QStringLiteral("Notes"), QStringLiteral("b")}});
    addPerson(*db, QStringLiteral("Bob"), QStringLiteral("Adams"), {{QStringLiteral("Notes"), QStringLiteral("a")}});
    addPerson(*db, QStringLiteral("Cleo"), QStringLiteral("Miller"), {{QStringLiteral("Notes"), QStringLiteral("c")}});

    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM [TblNameAddress] ORDER BY [LastName] ASC;"));
    // Sorting on a text field keeps the dynaset updatable.
    QVERIFY(rs->isUpdatable());
    QCOMPARE(column(*rs, QStringLiteral("LastName")),
             QStringList({QStringLiteral("Adams"), QStringLiteral("Miller"), QStringLiteral("Smith")}));
    rs = db->openRecordset(QStringLiteral("SELECT * FROM [TblNameAddress] ORDER BY [FirstName] DESC"),
                           RecordsetType::Snapshot);
    QCOMPARE(column(*rs, QStringLiteral("FirstName")),
             QStringList({QStringLiteral("Cleo"), QStringLiteral("Bob"), QStringLiteral("Ann")}));
    // The occasion's notes are a text field, unlike a person's.
    rs = db->openRecordset(QStringLiteral("SELECT * FROM TblSpecOccDetails ORDER BY Notes"));
    // Ordering on the occasion's Notes opens without MemoSortKey. The table holds no occasions in
    // this case, so the count is 0.
    QCOMPARE(rs->recordCount(), 0);
}

void TestRecordset::dynasetKeepsTheStatementsOrder_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("indexed field") << "SELECT * FROM [TblToDoList] ORDER BY [FollowUpDate]";
    QTest::newRow("indexed field, descending") << "SELECT * FROM [TblToDoList] ORDER BY [FollowUpDate] DESC;";
    QTest::newRow("two keys") << "SELECT * FROM TblToDoList ORDER BY ContactPerson, Description DESC";
    // A number in ORDER BY picks a column by its position in the statement, not a value.
    QTest::newRow("a column by number") << "SELECT * FROM TblToDoList ORDER BY 3";
    QTest::newRow("a column by number, then a name") << "SELECT * FROM TblToDoList ORDER BY 7 DESC, FollowUpDate";
    QTest::newRow("a condition") << "SELECT * FROM TblToDoList WHERE Description <> 'Taxes' ORDER BY FollowUpDate";
    QTest::newRow("some columns") << "SELECT Description, ToDoID FROM TblToDoList ORDER BY 1";
}

// A dynaset opens by the row ids alone where it can; its rows come in the statement's order
// all the same, as a snapshot of the same statement reads them.
void TestRecordset::dynasetKeepsTheStatementsOrder()
{
    QFETCH(QString, source);
    TestProgramDir dir;
    auto db = openDb(dir);
    // Two to-dos share a follow-up date. A dynaset opened by row ids must order those tied rows
    // exactly as the snapshot does.
    addToDo(*db, QStringLiteral("Taxes"), QDate(2027, 4, 15));
    addToDo(*db, QStringLiteral("Dentist"), QDate(2026, 12, 13));
    addToDo(*db, QStringLiteral("Rent"), QDate(2026, 12, 1));
    addToDo(*db, QStringLiteral("Books"), QDate(2026, 12, 13));

    auto dynaset = db->openRecordset(source, RecordsetType::Dynaset);
    QVERIFY(dynaset->isUpdatable());
    auto snapshot = db->openRecordset(source, RecordsetType::Snapshot);
    // The snapshot runs the statement itself, so its order is the one the dynaset is checked
    // against.
    QCOMPARE(column(*dynaset, QStringLiteral("Description")), column(*snapshot, QStringLiteral("Description")));
}

// The address book's tree reads the people by last and first name: the dynaset holds them in
// that order, with a WHERE clause as well, and writes back to the table.
void TestRecordset::dynasetOrderedOnTwoKeys()
{
    TestProgramDir dir;
    auto db = openDb(dir);
    addPerson(*db, QStringLiteral("Ann"), QStringLiteral("Smith"));
    addPerson(*db, QStringLiteral("Cleo"), QStringLiteral("Adams"));
    // This person shares the last name of the one added before, with a first name that sorts
    // earlier. The second key has to put this person first among the tied rows.
    addPerson(*db, QStringLiteral("Bob"), QStringLiteral("Adams"));

    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM [TblNameAddress] ORDER BY [LastName], [FirstName]"));
    QVERIFY(rs->isUpdatable());
    QCOMPARE(column(*rs, QStringLiteral("FirstName")),
             QStringList({QStringLiteral("Bob"), QStringLiteral("Cleo"), QStringLiteral("Ann")}));
    // The first row in this order is not the first one stored, so the edit shows that a write goes
    // to the row shown and not to one found by position in the table.
    rs->moveFirst();
    rs->edit();
    rs->setValue(QStringLiteral("City"), QStringLiteral("Leeds"));
    rs->update();
    QCOMPARE(dump(*db, QStringLiteral("SELECT FirstName FROM TblNameAddress WHERE City = 'Leeds'")),
             QStringList {QStringLiteral("Bob")});

    // Lower-case keywords and extra spaces still give an updatable set that is ordered by the
    // statement.
    rs = db->openRecordset(
        QStringLiteral("select   *  from TblNameAddress WHERE LastName = 'Adams' ORDER BY FirstName DESC"));
    QVERIFY(rs->isUpdatable());
    QCOMPARE(column(*rs, QStringLiteral("FirstName")), QStringList({QStringLiteral("Cleo"), QStringLiteral("Bob")}));
}

void TestRecordset::executeDeletesCompletedOnly()
{
    TestProgramDir dir;
    auto db = openDb(dir);
    addToDo(*db, QStringLiteral("Dentist"), QDate(2026, 12, 1), true);
    addToDo(*db, QStringLiteral("Taxes"), QDate(2026, 12, 2), false);
    addToDo(*db, QStringLiteral("Card"), QDate(2026, 12, 3), true);
    addToDo(*db, QStringLiteral("Garage"), QDate(2026, 12, 4), false);
    // The condition compares with True. Exactly the two completed to-dos go, which recordsAffected
    // counts.
    db->execute(QStringLiteral("DELETE FROM TblToDoList WHERE [Completed] = True"), FailOnError);
    QCOMPARE(db->recordsAffected(), 2);
    QCOMPARE(dump(*db, QStringLiteral("SELECT Description, Completed FROM TblToDoList ORDER BY ToDoID")),
             QStringList({QStringLiteral("Taxes\tfalse"), QStringLiteral("Garage\tfalse")}));
}

void TestRecordset::executeDeleteStar()
{
    TestProgramDir dir;
    auto db = openDb(dir);
    addRow(*db, QStringLiteral("TblPersonalInfo"), {{QStringLiteral("IDNo"), 1}, {QStringLiteral("ReminderDays1"), 5}});
    addRow(*db, QStringLiteral("TblPersonalInfo"), {{QStringLiteral("IDNo"), 2}});
    // DELETE * FROM is accepted as DELETE FROM, and both rows are counted in recordsAffected.
    db->execute(QStringLiteral("DELETE * FROM TblPersonalInfo"), FailOnError);
    QCOMPARE(db->recordsAffected(), 2);
    QCOMPARE(db->openRecordset(QStringLiteral("TblPersonalInfo"))->recordCount(), 0);
}

void TestRecordset::failingStatementLeavesDataUntouched_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("table");

    // The UPDATE gives every row the same Id. Setting it on one row alone would be fine, so the
    // duplicate only shows at the second row.
    QTest::newRow("duplicate site on the second row")
        << "UPDATE TblWebSites SET Id = 'Kodak'" << Err::DuplicateValue << "TblWebSites";
    // The rows are copied with a changed description, and the description becomes null for only
    // one source row. That copy fails part way through, after other rows would already have been
    // inserted.
    QTest::newRow("blank entry half way") << "INSERT INTO TblLkpOccPreRel (Id, [Desc]) SELECT Id, CASE WHEN [Desc] "
                                             "= 'Sir' THEN NULL ELSE [Desc] || '2' "
                                             "END FROM TblLkpOccPreRel"
                                          << Err::RequiredField << "TblLkpOccPreRel";
    // Moving the anniversary to a person number that does not exist must fail, and the occasion
    // must keep its person.
    QTest::newRow("occasion of nobody")
        << "UPDATE TblSpecOccDetails SET NameID = NameID + 1000 WHERE Occasion = 'Wedding anniversary'"
        << Err::RelatedRecordRequired << "TblSpecOccDetails";
    // A second statement after the semicolon makes the whole text fail with TextAfterStatement, so
    // the first DELETE must not run either.
    QTest::newRow("second statement") << "DELETE FROM TblToDoList; DELETE FROM TblNameAddress"
                                      << Err::TextAfterStatement << "TblToDoList";
}

void TestRecordset::failingStatementLeavesDataUntouched()
{
    QFETCH(QString, statement);
    QFETCH(int, error);
    QFETCH(QString, table);
    TestProgramDir dir;
    auto db = openDb(dir);
    const qlonglong ann = addPerson(*db, QStringLiteral("Ann"));
    addOccasion(*db, ann, QDate(1980, 5, 1), QStringLiteral("Birthday"));
    addOccasion(*db, ann, QDate(2005, 6, 2), QStringLiteral("Wedding anniversary"));
    addToDo(*db, QStringLiteral("Taxes"), QDate(2026, 12, 2));
    // The row's own table is checked along with both tables that the multi-statement row could
    // empty. When the row's table is one of those, it is simply checked twice.
    const QStringList tables {table, QStringLiteral("TblNameAddress"), QStringLiteral("TblToDoList")};
    QList<QStringList> before;
    for (const QString &t : tables)
        before << dump(*db, t);

    // execute is called with FailOnError, so the failure arrives as the expected error number
    // rather than being passed over.
    QCOMPARE(errorOf([&] { db->execute(statement, FailOnError); }), error);
    // Every table has to match its earlier dump exactly. A statement that fails leaves none of its
    // changes behind, not even on the rows handled before the failing one.
    for (int i = 0; i < tables.size(); ++i)
        QCOMPARE(dump(*db, tables[i]), before[i]);
}

// QTEST_GUILESS_MAIN supplies main without a GUI application object. Including the moc file is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRecordset)
#include "tst_recordset.moc"
