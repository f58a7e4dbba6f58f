// The binding layer on a real copy of the delivered data base: a names window and an
// occasions window of the tests' own, driven as a user drives them, with the rows in the
// data base checked afterwards.

#include "core/engine/Clock.h"
#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "core/engine/YearlessDate.h"
#include "tests/support/CellTyping.h"
#include "tests/support/TestProgramDir.h"
#include "ui/binding/DataCombo.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGrid.h"
#include "ui/binding/DropDown.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace mv;

namespace {

// Drives the binding layer through two windows built here on a freshly seeded copy of the data
// base, then reads the stored rows back on a connection of their own to check what was written.
// NamesWindow binds tagged entry widgets and a prefix combo to one DataControl. OccasionsWindow
// shows one person's occasions in a DataGrid whose Occasion column uses a DropDown fed by a second
// DataControl. Before each test, init pins the clock, opens the data base and adds three people
// and two occasions of Ann; cleanup closes the data base before removing the directory. Tests act
// on the widgets or the data controls, then compare widget text, signals, edit modes and the rows
// read back.
const QString kOccasionKinds = QStringLiteral(R"(SELECT * FROM TblLkpOccPreRel WHERE [Id] = "O" ORDER BY [Desc])");
const QString kPrefixes = QStringLiteral(R"(SELECT * FROM TblLkpOccPreRel WHERE [Id] = "P" ORDER BY [Desc])");

// Creates a W owned by parent, names its field in the "tag" property and adds it to the parent's
// layout. The layout is dereferenced without a check, so both windows create their QVBoxLayout
// before the first call.
template<class W> W *tagged(QWidget *parent, const char *field)
{
    auto *w = new W(parent);
    w->setProperty("tag", QString::fromLatin1(field));
    parent->layout()->addWidget(w);
    return w;
}

// The person entry controls of a record window, bound by their tags.
class NamesWindow : public QWidget {
public:
    // Builds the prefix list first so the combo has items when it is attached, then binds the
    // names control after every tagged child exists. The refresh loads the first record, Ann, into
    // the controls. The validate handler is connected only after that load, so seen starts empty.
    explicit NamesWindow(Database *db)
    {
        // Owned by this widget through the constructor's parent; tagged() needs it in place before
        // any child is added.
        new QVBoxLayout(this);
        prefix = tagged<DataCombo>(this, "Prefix");
        first = tagged<QLineEdit>(this, "FirstName");
        last = tagged<QLineEdit>(this, "LastName");
        labels = tagged<QCheckBox>(this, "IncludeInLabelsReport");
        notes = tagged<QPlainTextEdit>(this, "Notes");
        // The lookup control reads the P rows sorted by Desc and is refreshed before the combo is
        // given it as its list source.
        prefixes.setDatabase(db);
        prefixes.setRecordSource(kPrefixes);
        prefixes.refresh();
        prefix->setListSource(&prefixes);
        names.setDatabase(db);
        names.setRecordSource(QStringLiteral("TblNameAddress"));
        // Binding happens by the children's tags, so a control added after this call is not bound;
        // boundControlsTakeNoMoreThanTheField binds such controls itself.
        names.bindChildren(this);
        names.refresh();
        // The pair is recorded as handed in, before answer runs, so seen shows the original action
        // and save flag even when answer changes them through the references.
        QObject::connect(&names, &DataControl::validate, this, [this](int &action, bool &save) {
            seen << qMakePair(action, save);
            if (answer)
                answer(action, save);
        });
    }

    // The data control for TblNameAddress; perform() and the tests call its move, add, save and
    // delete operations directly.
    DataControl names;
    DataControl prefixes;
    DataCombo *prefix;
    QLineEdit *first;
    QLineEdit *last;
    QCheckBox *labels;
    QPlainTextEdit *notes;
    // Every (action, save) pair the validate signal delivered, in order; tests clear it to count
    // only the operation under test.
    QList<QPair<int, bool>> seen;
    // Empty by default, in which case validate is only recorded; a test sets it to cancel the
    // action or clear the save flag.
    std::function<void(int &, bool &)> answer;
};

// The occasions of one person in a grid, with the occasion kinds as the drop-down of column 2.
class OccasionsWindow : public QWidget {
public:
    // Loads the kinds before the drop-down takes them as its list, defines the four grid columns,
    // and only then gives the grid its data control and refreshes it. NameID stays a hidden column
    // 0 so the beforeUpdate handler can fill it, and column 1 shows dates as month name and day.
    OccasionsWindow(Database *db, qint64 nameId)
    {
        new QVBoxLayout(this);
        kinds.setDatabase(db);
        kinds.setRecordSource(kOccasionKinds);
        kinds.refresh();
        kindList = new DropDown(this);
        kindList->setListSource(&kinds);
        grid = new DataGrid(this);
        layout()->addWidget(grid);
        grid->addColumn(QStringLiteral("NameID"), QStringLiteral("NameID"));
        grid->addColumn(QStringLiteral("Date to remember"), QStringLiteral("DateToRemember"));
        grid->addColumn(QStringLiteral("Occasion"), QStringLiteral("Occasion"));
        grid->addColumn(QStringLiteral("Notes / Plans"), QStringLiteral("Notes"));
        grid->column(0).setVisible(false);
        grid->column(1).setNumberFormat(QStringLiteral("MMMM d"));
        // The drop-down is attached in the columnInit handler, connected before the grid gets its
        // data control and before the refresh.
        QObject::connect(grid, &DataGrid::columnInit, this, [this] { grid->column(2).setDropDown(kindList); });
        // A new row belongs to the person shown, as in the editor.
        QObject::connect(grid, &DataGrid::beforeUpdate, this, [this, nameId](bool &cancel) {
            // Only a row whose NameID is still null, that is a new one, gets the person's key;
            // existing rows keep theirs. The refusal check comes after the fill, so a refused new
            // row already holds its key.
            if (grid->column(0).value().isNull())
                grid->column(0).setValue(nameId);
            if (refuseRows)
                cancel = true;
        });
        grid->setDataControl(&occasions);
        occasions.setDatabase(db);
        // The key is formatted into the query as a number, so only this person's occasions are
        // loaded.
        occasions.setRecordSource(QStringLiteral("SELECT * FROM TblSpecOccDetails WHERE NameID = %1").arg(nameId));
        occasions.refresh();
        resize(700, 300);
    }

    // An index into the grid's model; row indexes past the last record reach the add row.
    QModelIndex cell(int row, int column) const { return grid->model()->index(row, column); }
    // The add row's index, which equals the record count: with Ann's two occasions it is 2. A
    // snapshot grid reports -1 here.
    int addRow() const { return grid->recordsetModel()->addRow(); }

    // Opens the cell's editor and types into it as the user does.
    QWidget *type(int row, int column, const QString &text) { return CellTyping::type(grid, cell(row, column), text); }

    // Types into a cell and presses Enter; true once the cell's editor has closed.
    bool enter(int row, int column, const QString &text) { return CellTyping::enter(grid, cell(row, column), text); }

    // Clicks the centre of the row's Occasion cell, since column 0 is hidden. Tests that call this
    // show the window and wait for it to be exposed first, so the cell has an on-screen rectangle.
    void clickRow(int row)
    {
        const QRect rect = grid->visualRect(cell(row, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }

    DataControl occasions;
    DataControl kinds;
    DropDown *kindList;
    DataGrid *grid;
    // While true, every beforeUpdate is cancelled, so no row of this grid can be stored.
    bool refuseRows = false;
};

} // namespace

// Each test runs on a new TestProgramDir and data base made in init, so rows written by one test
// never reach another.
class TestBinding : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<Database> m_db;
    // Keys of the people added in init; Cid's key is not kept because the tests find him by name
    // or by position.
    qint64 m_ann = 0;
    qint64 m_bob = 0;

    // The key is read right after addNew and before update, so the test relies on NameID being
    // assigned as soon as a new record is started.
    qint64 addPerson(const QString &first, const QString &last, const QString &prefix)
    {
        auto rs = m_db->openRecordset(QStringLiteral("TblNameAddress"));
        rs->addNew();
        const qint64 id = rs->value(QStringLiteral("NameID")).toLongLong();
        rs->setValue(QStringLiteral("FirstName"), first);
        rs->setValue(QStringLiteral("LastName"), last);
        rs->setValue(QStringLiteral("Prefix"), prefix);
        rs->update();
        return id;
    }

    // Adds one occasion through its own record set on the shared connection; notes may be an empty
    // string.
    void addOccasion(qint64 nameId, const QDate &date, const QString &occasion, const QString &notes)
    {
        auto rs = m_db->openRecordset(QStringLiteral("TblSpecOccDetails"));
        rs->addNew();
        rs->setValue(QStringLiteral("NameID"), nameId);
        rs->setValue(QStringLiteral("DateToRemember"), date);
        rs->setValue(QStringLiteral("Occasion"), occasion);
        rs->setValue(QStringLiteral("Notes"), notes);
        rs->update();
    }

    // Rows as the data base holds them, read on a connection of their own.
    QList<QVariantList> rows(const QString &sql) const
    {
        // A new connection on every call, so the result shows only what has reached the data base,
        // not what a window holds. The record set is declared after db and is destroyed before it.
        auto db = Database::open(m_dir->dataBase());
        // A snapshot is enough here since the rows are only read; each bookmark's row is copied
        // out whole.
        auto rs = db->openRecordset(sql, RecordsetType::Snapshot);
        QList<QVariantList> result;
        for (const Bookmark b : rs->bookmarks()) {
            const QVector<QVariant> row = rs->rowAt(b);
            result << QVariantList(row.begin(), row.end());
        }
        return result;
    }

    // Returns a null QVariant when the key no longer exists, for example after the record was
    // deleted.
    QVariant firstNameInBase(qint64 nameId) const
    {
        const auto found = rows(QStringLiteral("SELECT FirstName FROM TblNameAddress WHERE NameID = %1").arg(nameId));
        return found.isEmpty() ? QVariant() : found.first().value(0);
    }

    // Reads the Desc values for one Id in Desc order, matching the order the windows' lookup
    // queries use, so lists can be compared item by item.
    QStringList descs(const QString &id) const
    {
        QStringList result;
        for (const QVariantList &row :
             rows(QStringLiteral("SELECT [Desc] FROM TblLkpOccPreRel WHERE Id = '%1' ORDER BY [Desc]").arg(id)))
            result << row.value(0).toString();
        return result;
    }

    // Runs one of the data control's operations by name, as a window's command would.
    static bool perform(NamesWindow &w, const QString &operation)
    {
        DataControl &dc = w.names;
        if (operation == QLatin1String("first"))
            return dc.moveFirst();
        if (operation == QLatin1String("previous"))
            return dc.movePrevious();
        if (operation == QLatin1String("next"))
            return dc.moveNext();
        if (operation == QLatin1String("last"))
            return dc.moveLast();
        if (operation == QLatin1String("add new"))
            return dc.addNew();
        if (operation == QLatin1String("update"))
            return dc.saveRecord();
        if (operation == QLatin1String("delete"))
            return dc.deleteRecord();
        if (operation == QLatin1String("find"))
            return dc.findFirst(QStringLiteral("[LastName] = 'Cooper'"));
        if (operation == QLatin1String("bookmark"))
            return dc.setBookmark(dc.recordset()->bookmarks().constLast());
        if (operation == QLatin1String("close"))
            return dc.close();
        if (operation == QLatin1String("unload"))
            return dc.unload();
        if (operation == QLatin1String("refresh"))
            return dc.refresh();
        // Aborts the test run on a misspelt operation name rather than returning a value.
        qFatal("unknown operation");
    }

private Q_SLOTS:
    // The clock is pinned before the data base opens and before anything is added. People are
    // added in the order Ann, Bob, Cid, which the tests use as record order; only Ann has
    // occasions, so Bob's occasion list is empty.
    void init()
    {
        m_dir = std::make_unique<TestProgramDir>();
        Clock::pin(QDate(2024, 6, 15));
        m_db = Database::open(m_dir->dataBase());
        m_ann = addPerson(QStringLiteral("Ann"), QStringLiteral("Archer"), QStringLiteral("Ms."));
        m_bob = addPerson(QStringLiteral("Bob"), QStringLiteral("Baker"), QStringLiteral("Dr."));
        addPerson(QStringLiteral("Cid"), QStringLiteral("Cooper"), QString());
        addOccasion(m_ann, QDate(1990, 12, 25), QStringLiteral("Birthday"), QStringLiteral("cake"));
        addOccasion(m_ann, QDate(2010, 6, 5), QStringLiteral("Anniversary"), QString());
    }

    // The data base is released first so its connection closes before the directory holding its
    // file is removed.
    void cleanup()
    {
        m_db.reset();
        m_dir.reset();
    }

    // ---- data control ------------------------------------------------------------------

    void everyActionReachesValidate_data()
    {
        // Each row starts on Bob, the middle record: action is the code validate must receive,
        // firstNameAfter the text of the first name box afterwards, and repositions how many
        // reposition signals follow.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("firstNameAfter"); // the person shown afterwards
        QTest::addColumn<int>("repositions");
        QTest::newRow("move first") << "first" << 1 << "Ann" << 1;
        QTest::newRow("move previous") << "previous" << 2 << "Ann" << 1;
        // Moving previous from Bob shows Ann, and moving next shows Cid; first and last reach the
        // same two people.
        QTest::newRow("move next") << "next" << 3 << "Cid" << 1;
        QTest::newRow("move last") << "last" << 4 << "Cid" << 1;
        QTest::newRow("add new") << "add new" << 5 << "" << 1;
        // Saving with nothing edited leaves Bob in place and raises no reposition.
        QTest::newRow("update") << "update" << 6 << "Bob" << 0;
        // Deleting Bob leaves two rows and shows the next record, Cid.
        QTest::newRow("delete") << "delete" << 7 << "Cid" << 1;
        QTest::newRow("find") << "find" << 8 << "Cid" << 1;
        QTest::newRow("bookmark") << "bookmark" << 9 << "Cid" << 1;
        // Close and unload leave the controls empty and raise no reposition.
        QTest::newRow("close") << "close" << 10 << "" << 0;
        QTest::newRow("unload") << "unload" << 11 << "" << 0;
        // A refresh reports the same action code as close and comes back on the first record, Ann.
        QTest::newRow("refresh") << "refresh" << 10 << "Ann" << 1;
    }

    // Nothing is edited, so every operation must raise validate once with the save flag false, and
    // afterwards nothing may count as changed. The edit mode is Add only after add new, and only
    // delete lowers the stored row count, from three to two.
    void everyActionReachesValidate()
    {
        QFETCH(QString, operation);
        QFETCH(int, action);
        QFETCH(QString, firstNameAfter);
        QFETCH(int, repositions);
        NamesWindow w(m_db.get());
        // The move itself raises validate, which is why seen is cleared after it.
        QVERIFY(w.names.moveNext()); // on Bob, the middle one
        QCOMPARE(w.first->text(), QStringLiteral("Bob"));
        w.seen.clear();
        // Created after the move to Bob, so only the reposition signals of the operation under
        // test are counted.
        QSignalSpy repositioned(&w.names, &DataControl::reposition);

        QVERIFY(perform(w, operation));
        QCOMPARE(w.seen, (QList<QPair<int, bool>> {{action, false}}));
        QCOMPARE(w.first->text(), firstNameAfter);
        QCOMPARE(repositioned.size(), repositions);
        QCOMPARE(w.names.editMode(), action == DataAction::AddNew ? EditMode::Add : EditMode::None);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM TblNameAddress")).size(), action == DataAction::Delete ? 2 : 3);
        QVERIFY(!w.names.dataChanged());
    }

    // One row per operation name that perform() knows, all twelve of them.
    void cancelledActionKeepsTheRecord_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *op : {"first", "previous", "next", "last", "add new", "update", "delete", "find", "bookmark",
                               "close", "unload", "refresh"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }

    // With Bob's first name edited and every action turned into Cancel by the handler, each
    // operation must fail and leave the window exactly as it was: same record, same typed text
    // still marked as changed, nothing written and nothing deleted.
    void cancelledActionKeepsTheRecord()
    {
        QFETCH(QString, operation);
        NamesWindow w(m_db.get());
        QVERIFY(w.names.moveNext());
        const Bookmark bob = w.names.bookmark();
        // Select-all then typing replaces Bob with Robert, giving a pending edit when the
        // operation runs.
        w.first->selectAll();
        QTest::keyClicks(w.first, QStringLiteral("Robert"));
        w.answer = [](int &action, bool &) { action = DataAction::Cancel; };

        QVERIFY(!perform(w, operation));
        // The save flag handed to validate is true because the edit was pending at that moment.
        QCOMPARE(w.seen.constLast().second, true);
        QVERIFY(w.names.recordset()); // still bound
        QCOMPARE(w.names.bookmark(), bob);
        QCOMPARE(w.first->text(), QStringLiteral("Robert"));
        QVERIFY(w.names.controlChanged(w.first));
        QCOMPARE(firstNameInBase(m_bob), QVariant(QStringLiteral("Bob")));
        QCOMPARE(rows(QStringLiteral("SELECT * FROM TblNameAddress")).size(), 3);
    }

    // Ann's first name and the labels box are edited, then the handler clears the save flag: the
    // move must still happen, but the edits are dropped and never written.
    void clearedSaveFlagSkipsTheWrite()
    {
        NamesWindow w(m_db.get());
        w.first->selectAll();
        QTest::keyClicks(w.first, QStringLiteral("Annie"));
        w.labels->click();
        w.answer = [](int &, bool &save) { save = false; };

        QVERIFY(w.names.moveNext());
        // seen records the pair before the handler clears save, so it shows true.
        QCOMPARE(w.seen, (QList<QPair<int, bool>> {{DataAction::MoveNext, true}}));
        QCOMPARE(w.first->text(), QStringLiteral("Bob"));
        QVERIFY(!w.names.dataChanged());
        QCOMPARE(rows(QStringLiteral("SELECT FirstName, IncludeInLabelsReport FROM TblNameAddress WHERE NameID = %1")
                          .arg(m_ann)),
                 (QList<QVariantList> {{QStringLiteral("Ann"), false}}));
        // Moving back proves the dropped edits are gone from the controls too: Ann and an
        // unchecked box come from the data base.
        QVERIFY(w.names.movePrevious());
        QCOMPARE(w.first->text(), QStringLiteral("Ann"));
        QVERIFY(!w.labels->isChecked());
    }

    // No handler changes the flags, so the pending edits are written. Reading the stored name from
    // inside validate and inside reposition shows when: still Ann during validate, already Annie
    // by reposition, so the write happens between the two signals.
    void setSaveFlagWritesBeforeMoving()
    {
        NamesWindow w(m_db.get());
        w.first->selectAll();
        QTest::keyClicks(w.first, QStringLiteral("Annie"));
        // Notes is a memo field; its typed text must be stored along with the first name.
        QTest::keyClicks(w.notes, QStringLiteral("likes tea"));
        QVariant inBaseAtValidate;
        QVariant inBaseAtReposition;
        w.answer = [&](int &, bool &) { inBaseAtValidate = firstNameInBase(m_ann); };
        // Connected after construction, so only the reposition of moveLast sets the captured
        // value.
        QObject::connect(&w.names, &DataControl::reposition, &w, [&] { inBaseAtReposition = firstNameInBase(m_ann); });

        QVERIFY(w.names.moveLast());
        QCOMPARE(w.seen, (QList<QPair<int, bool>> {{DataAction::MoveLast, true}}));
        QCOMPARE(inBaseAtValidate, QVariant(QStringLiteral("Ann")));
        QCOMPARE(inBaseAtReposition, QVariant(QStringLiteral("Annie")));
        QCOMPARE(w.first->text(), QStringLiteral("Cid"));
        QCOMPARE(
            rows(QStringLiteral("SELECT FirstName, LastName, Notes FROM TblNameAddress WHERE NameID = %1").arg(m_ann)),
            (QList<QVariantList> {{QStringLiteral("Annie"), QStringLiteral("Archer"), QStringLiteral("likes tea")}}));
    }

    // Each kind of bound control raises its own changed flag on a user's edit, and only then.
    void controlsReportTheirChanges_data()
    {
        // The two data combo rows differ in how the value changes: typed text versus a list item
        // picked with the Down key.
        QTest::addColumn<QString>("control");
        QTest::newRow("line edit") << "first";
        QTest::newRow("plain text") << "notes";
        QTest::newRow("check box") << "labels";
        QTest::newRow("data combo, typed") << "prefix typed";
        QTest::newRow("data combo, picked") << "prefix picked";
    }

    // Loads Bob, edits one control, and checks that only that control and the data control report
    // a change. updateControls must then clear the flags and put Bob's stored values back: Bob,
    // Dr., empty notes and an unchecked box.
    void controlsReportTheirChanges()
    {
        QFETCH(QString, control);
        NamesWindow w(m_db.get());
        // Both combo cases map to the prefix combo; the other three names pick their own widget.
        QWidget *widget = control == QLatin1String("first") ? static_cast<QWidget *>(w.first)
            : control == QLatin1String("notes")             ? static_cast<QWidget *>(w.notes)
            : control == QLatin1String("labels")            ? static_cast<QWidget *>(w.labels)
                                                            : static_cast<QWidget *>(w.prefix);
        QVERIFY(w.names.moveNext()); // loading is not a change
        QVERIFY(!w.names.dataChanged());
        QVERIFY(!w.names.controlChanged(widget));

        if (control == QLatin1String("first"))
            QTest::keyClicks(w.first, QStringLiteral("x"));
        else if (control == QLatin1String("notes"))
            QTest::keyClicks(w.notes, QStringLiteral("x"));
        else if (control == QLatin1String("labels"))
            w.labels->click();
        else if (control == QLatin1String("prefix typed"))
            QTest::keyClicks(w.prefix, QStringLiteral("x"));
        else
            QTest::keyClick(w.prefix, Qt::Key_Down);

        QVERIFY(w.names.controlChanged(widget));
        QCOMPARE(w.names.dataChanged(), true);
        const QList<QWidget *> others = {w.first, w.notes, w.labels, w.prefix};
        // Every bound control other than the edited one must still report no change; the tag names
        // the control that fails.
        for (QWidget *other : others)
            if (other != widget)
                QVERIFY2(!w.names.controlChanged(other), qPrintable(other->property("tag").toString()));
        // The combo keeps a changed flag of its own in addition to the data control's.
        if (widget == w.prefix)
            QVERIFY(w.prefix->dataChanged());

        w.names.updateControls();
        QVERIFY(!w.names.dataChanged());
        QCOMPARE(w.first->text(), QStringLiteral("Bob"));
        QCOMPARE(w.prefix->text(), QStringLiteral("Dr."));
        QCOMPARE(w.notes->toPlainText(), QString());
        QVERIFY(!w.labels->isChecked());
    }

    // A reload through updateControls drops the typed name and the ticked box without raising
    // validate. The following move therefore reports save false and writes nothing.
    void updateControlsDropsEdits()
    {
        NamesWindow w(m_db.get());
        w.first->selectAll();
        QTest::keyClicks(w.first, QStringLiteral("Annabel"));
        w.labels->click();
        QVERIFY(w.names.dataChanged());

        w.names.updateControls();
        QCOMPARE(w.first->text(), QStringLiteral("Ann"));
        QVERIFY(!w.labels->isChecked());
        QVERIFY(!w.names.dataChanged());
        QVERIFY(w.seen.isEmpty());
        // Nothing is left over to be written by the next move.
        QVERIFY(w.names.moveNext());
        QCOMPARE(w.seen, (QList<QPair<int, bool>> {{DataAction::MoveNext, false}}));
        QCOMPARE(firstNameInBase(m_ann), QVariant(QStringLiteral("Ann")));
    }

    // A record started with addNew and then cancelled is not stored, and the window returns to
    // Ann. A second new record is typed and stored with updateRecord, after which the window
    // leaves Add mode with nothing pending.
    void newRecordStoredOrCancelled()
    {
        NamesWindow w(m_db.get());
        QVERIFY(w.names.addNew());
        QCOMPARE(w.names.editMode(), EditMode::Add);
        QCOMPARE(w.first->text(), QString());
        // The key exists as soon as the record is started, before anything is typed or stored.
        const qint64 reserved = w.names.recordset()->value(QStringLiteral("NameID")).toLongLong();
        QTest::keyClicks(w.first, QStringLiteral("Dee"));
        w.names.cancelUpdate();
        QCOMPARE(w.names.editMode(), EditMode::None);
        QCOMPARE(w.first->text(), QStringLiteral("Ann"));
        QCOMPARE(rows(QStringLiteral("SELECT * FROM TblNameAddress")).size(), 3);

        QVERIFY(w.names.addNew());
        QTest::keyClicks(w.first, QStringLiteral("Eve"));
        // The prefix is typed in the combo's text, so a value not in the list is stored as text.
        QTest::keyClicks(w.prefix, QStringLiteral("Mrs."));
        QVERIFY(w.names.updateRecord());
        QCOMPARE(w.names.editMode(), EditMode::None);
        QVERIFY(!w.names.dataChanged());
        // The stored record is reached through lastModified before the box is checked for Eve.
        QVERIFY(w.names.setBookmark(w.names.recordset()->lastModified()));
        QCOMPARE(w.first->text(), QStringLiteral("Eve"));
        const auto eve =
            rows(QStringLiteral("SELECT NameID, Prefix, FirstName FROM TblNameAddress WHERE FirstName = 'Eve'"));
        QCOMPARE(eve.size(), 1);
        // Eve's key is greater than the one the cancelled record reserved, so the cancelled key is
        // not used again.
        QVERIFY(eve.first().value(0).toLongLong() > reserved); // a cancelled new record leaves a gap
        QCOMPARE(eve.first().value(1), QVariant(QStringLiteral("Mrs.")));
    }

    // A refresh with an unchanged record source re-reads the same Recordset object and sees Fay,
    // added through another record set, for a count of 4. A new record source makes refresh open a
    // different record set. A record set handed in with setRecordset is kept by refresh and is
    // left open by unload.
    void recordSourceChangeOpensAnewAndRefreshRequeries()
    {
        NamesWindow w(m_db.get());
        Recordset *table = w.names.recordset();
        addPerson(QStringLiteral("Fay"), QStringLiteral("Fisher"), QString());
        QVERIFY(w.names.refresh());
        QCOMPARE(w.names.recordset(), table); // re-read, same record set
        QCOMPARE(w.names.recordset()->recordCount(), 4);

        // Only Bob is a Baker, so the new record set has one record and shows him.
        w.names.setRecordSource(QStringLiteral("SELECT * FROM TblNameAddress WHERE LastName = 'Baker'"));
        QVERIFY(w.names.refresh());
        QVERIFY(w.names.recordset() != table);
        QCOMPARE(w.names.recordset()->recordCount(), 1);
        QCOMPARE(w.first->text(), QStringLiteral("Bob"));

        // A record set the window opened itself, as the sort routine does.
        auto sorted = m_db->openRecordset(QStringLiteral("SELECT * FROM [TblNameAddress] ORDER BY [FirstName] DESC;"));
        // The test keeps ownership through the unique pointer; the data control is only given the
        // raw pointer.
        QVERIFY(w.names.setRecordset(sorted.get()));
        QVERIFY(w.names.refresh());
        QCOMPARE(w.names.recordset(), sorted.get());
        // Sorted by first name descending, Fay comes first among Fay, Cid, Bob and Ann.
        QCOMPARE(w.first->text(), QStringLiteral("Fay"));
        QVERIFY(w.names.unload());
        QCOMPARE(w.names.recordset(), nullptr);
        // Still open after unload, so closing it remains with whoever opened it.
        QVERIFY(sorted->isOpen()); // the window's to close
    }

    // ---- data grid ---------------------------------------------------------------------

    void gridShowsDatesInTheColumnFormat_data()
    {
        // Each row applies one number format to column 1 and gives the text expected for Ann's
        // first occasion, 25 December 1990.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("month and day") << "MMMM d"
                                       << "December 25";
        QTest::newRow("short date") << "Short Date"
                                    << "12/25/90";
        QTest::newRow("long date") << "Long Date"
                                   << "Tuesday, December 25, 1990";
        // An empty format falls back to the short date form, the same text as Short Date.
        QTest::newRow("no format") << ""
                                   << "12/25/90";
    }

    // The formatted text appears both in the display role and through cellText. The edit role
    // stays the short date and cellValue returns the stored QDate, so only the display depends on
    // the format.
    void gridShowsDatesInTheColumnFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, shown);
        OccasionsWindow w(m_db.get(), m_ann);
        w.grid->column(1).setNumberFormat(format);
        QCOMPARE(w.grid->rowCount(), 2);
        QCOMPARE(w.cell(0, 1).data().toString(), shown);
        QCOMPARE(w.grid->cellText(w.grid->rowBookmark(0), 1), shown);
        // Edited as the short date, whatever the format shown.
        QCOMPARE(w.cell(0, 1).data(Qt::EditRole).toString(), QStringLiteral("12/25/90"));
        QCOMPARE(w.grid->cellValue(w.grid->rowBookmark(0), 1), QVariant(QDate(1990, 12, 25)));
        QCOMPARE(w.grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date to remember"));
        // With two records the add row is row 2, and its vertical header reads as an asterisk.
        QCOMPARE(w.grid->model()->headerData(w.addRow(), Qt::Vertical).toString(), QStringLiteral("*"));
    }

    // A date whose year nobody knows is stored with a placeholder year that no format shows; it is
    // edited as day and month only.
    void gridShowsADateWithoutAYearWithoutIt_data()
    {
        // Each row gives a stored date, the text shown under the format and the text the cell
        // editor gets. Yearless dates come from YearlessDate::make, with month first.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("edited");
        const QDate yearless = YearlessDate::make(3, 14);
        QTest::newRow("month and day") << "MMMM d" << yearless << "March 14"
                                       << "3/14";
        QTest::newRow("short date") << "Short Date" << yearless << "3/14"
                                    << "3/14";
        QTest::newRow("long date, no weekday either") << "Long Date" << yearless << "March 14"
                                                      << "3/14";
        QTest::newRow("no format") << "" << yearless << "3/14"
                                   << "3/14";
        // Even a pattern that asks for the year shows only day and month for a yearless date.
        QTest::newRow("a pattern with the year") << "d MMMM yyyy" << yearless << "14 March"
                                                 << "3/14";
        // A yearless 29 February must also come back unchanged from cellValue.
        QTest::newRow("29 February") << "MMM d, yyyy" << YearlessDate::make(2, 29) << "Feb 29"
                                     << "2/29";
        // A date with a real year is shown in full and edited as a two-digit-year short date.
        QTest::newRow("a known year") << "d MMMM yyyy" << QDate(2004, 3, 14) << "14 March 2004"
                                      << "3/14/04";
    }

    // The Birthday row's date is replaced by an SQL update, written as an ISO date, before the
    // window opens, so the grid loads the new value.
    void gridShowsADateWithoutAYearWithoutIt()
    {
        QFETCH(QString, format);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        QFETCH(QString, edited);
        m_db->execute(QStringLiteral("UPDATE TblSpecOccDetails SET DateToRemember = '%1' WHERE Occasion = 'Birthday'")
                          .arg(date.toString(Qt::ISODate)));
        OccasionsWindow w(m_db.get(), m_ann);
        w.grid->column(1).setNumberFormat(format);
        QCOMPARE(w.cell(0, 1).data().toString(), shown);
        QCOMPARE(w.grid->cellText(w.grid->rowBookmark(0), 1), shown);
        QCOMPARE(w.cell(0, 1).data(Qt::EditRole).toString(), edited);
        // Makes row 0 current so the column's text reads that row's cell.
        w.grid->setCurrentIndex(w.cell(0, 1));
        QCOMPARE(w.grid->column(1).text(), edited);
        QCOMPARE(w.grid->cellValue(w.grid->rowBookmark(0), 1), QVariant(date));
    }

    // Typing a date into the add row starts a new record in Add mode without writing it. Leaving
    // the row by clicking row 0 stores it with Ann's key and a fresh add row appears. A second new
    // row is then stored on demand with updateRow and becomes the current row.
    void addRowStoresANewRecord()
    {
        OccasionsWindow w(m_db.get(), m_ann);
        w.show();
        // Shown and exposed, because clickRow needs real cell rectangles.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy changes(w.grid, &DataGrid::change);
        // Ann's two occasions occupy rows 0 and 1, so the add row is 2.
        QCOMPARE(w.addRow(), 2);

        // The typed 3/14/2021 is parsed as a date and shown in the column format as March 14.
        QVERIFY(w.enter(2, 1, QStringLiteral("3/14/2021")));
        QCOMPARE(w.occasions.editMode(), EditMode::Add);
        QVERIFY(w.grid->dataChanged());
        QVERIFY(changes.size() >= 1);
        QVERIFY(w.enter(2, 2, QStringLiteral("Graduation")));
        QCOMPARE(w.cell(2, 1).data().toString(), QStringLiteral("March 14"));
        // Still only two stored rows: nothing is written while the new row is being typed.
        QCOMPARE(rows(QStringLiteral("SELECT * FROM TblSpecOccDetails")).size(), 2);

        w.clickRow(0); // leaving the row stores it
        QVERIFY(!w.grid->dataChanged());
        QCOMPARE(w.grid->rowCount(), 3);
        QCOMPARE(w.addRow(), 3);
        QCOMPARE(w.cell(2, 1).data().toString(), QStringLiteral("March 14"));
        QCOMPARE(w.cell(3, 1).data().toString(), QString());
        QCOMPARE(w.grid->currentIndex().row(), 0);
        QCOMPARE(
            rows(QStringLiteral(
                "SELECT NameID, DateToRemember, Occasion, Notes FROM TblSpecOccDetails WHERE Occasion = 'Graduation'")),
            (QList<QVariantList> {{m_ann, QDate(2021, 3, 14), QStringLiteral("Graduation"), QVariant()}}));

        // And stored on demand, the new record becoming the current row.
        QVERIFY(w.enter(3, 2, QStringLiteral("Memorial")));
        QVERIFY(w.grid->updateRow());
        QCOMPARE(w.grid->rowCount(), 4);
        // After updateRow the stored record is row 3, and a new add row follows it.
        QCOMPARE(w.grid->currentIndex().row(), 3);
        QCOMPARE(w.grid->column(2).value(), QVariant(QStringLiteral("Memorial")));
        QCOMPARE(rows(QStringLiteral("SELECT NameID FROM TblSpecOccDetails WHERE Occasion = 'Memorial'")),
                 (QList<QVariantList> {{m_ann}}));
    }

    // A value typed into the add row's Notes starts a new record. cancelUpdate discards it, so the
    // add row is empty again, and updateRow then succeeds with nothing to store.
    void addRowCancelled()
    {
        OccasionsWindow w(m_db.get(), m_ann);
        QVERIFY(w.enter(2, 3, QStringLiteral("bring flowers")));
        QVERIFY(w.grid->dataChanged());
        QCOMPARE(w.occasions.editMode(), EditMode::Add);

        w.grid->cancelUpdate();
        QVERIFY(!w.grid->dataChanged());
        QCOMPARE(w.occasions.editMode(), EditMode::None);
        QCOMPARE(w.cell(2, 3).data().toString(), QString());
        QVERIFY(w.grid->updateRow()); // nothing left to store
        QCOMPARE(w.grid->rowCount(), 2);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM TblSpecOccDetails")).size(), 2);
    }

    void refusedColumnValueIsPutBack_data()
    {
        // Each row gives the text typed into the Birthday date cell, whether the handler refuses
        // it, the cell text afterwards and the stored date. The 32nd does not parse, so the cell
        // shows December 25 again.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("not a date") << "the 32nd" << true << "December 25" << QVariant(QDate(1990, 12, 25));
        QTest::newRow("a date") << "1/2/2000" << false << "January 2" << QVariant(QDate(2000, 1, 2));
    }

    // The beforeColumnUpdate handler sees the column index, the value before the edit and the
    // column's current value, and cancels when the column text does not parse as a date. A refused
    // value leaves no change behind, so updateRow stores the original date.
    void refusedColumnValueIsPutBack()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        QFETCH(QVariant, stored);
        OccasionsWindow w(m_db.get(), m_ann);
        QList<QVariant> handed;
        QVariant oldValue;
        QObject::connect(w.grid, &DataGrid::beforeColumnUpdate, &w, [&](int column, const QVariant &old, bool &cancel) {
            QCOMPARE(column, 1);
            oldValue = old;
            handed << w.grid->column(column).value();
            // cancel is set on every call, false for a parsable date and true otherwise.
            cancel = !FieldTypes::parseDate(w.grid->column(column).text()).isValid();
        });

        QVERIFY(w.enter(0, 1, typed));
        // The value handed over is the typed string, not yet converted to a date.
        QCOMPARE(handed, (QList<QVariant> {typed})); // the typed text, as typed
        QCOMPARE(oldValue, QVariant(QDate(1990, 12, 25)));
        QCOMPARE(w.cell(0, 1).data().toString(), shown);
        // Only an accepted value leaves the grid with a pending change.
        QCOMPARE(w.grid->dataChanged(), !refused);
        QVERIFY(w.grid->updateRow());
        QCOMPARE(rows(QStringLiteral("SELECT DateToRemember FROM TblSpecOccDetails WHERE Occasion = 'Birthday'")),
                 (QList<QVariantList> {{stored}}));
    }

    // With every row update refused, updateRow fails and the edit stays pending. Clicking another
    // row cannot move off it, and the data control's record stays on row 0. Once refusal is
    // lifted, the same click stores the Notes and moves to row 1.
    void beforeUpdateCancelKeepsTheRowUnsaved()
    {
        OccasionsWindow w(m_db.get(), m_ann);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.refuseRows = true;
        // Row 0 is the Birthday occasion, whose stored Notes is cake.
        QVERIFY(w.enter(0, 3, QStringLiteral("party")));

        QVERIFY(!w.grid->updateRow());
        QVERIFY(w.grid->dataChanged());
        w.clickRow(1); // leaving is refused too
        QCOMPARE(w.grid->currentIndex().row(), 0);
        QCOMPARE(w.occasions.recordset()->bookmark(), w.grid->rowBookmark(0));
        QCOMPARE(w.cell(0, 3).data().toString(), QStringLiteral("party"));
        QCOMPARE(rows(QStringLiteral("SELECT Notes FROM TblSpecOccDetails WHERE Occasion = 'Birthday'")),
                 (QList<QVariantList> {{QStringLiteral("cake")}}));

        w.refuseRows = false;
        w.clickRow(1);
        QCOMPARE(w.grid->currentIndex().row(), 1);
        QCOMPARE(rows(QStringLiteral("SELECT Notes FROM TblSpecOccDetails WHERE Occasion = 'Birthday'")),
                 (QList<QVariantList> {{QStringLiteral("party")}}));
    }

    // An over-long value placed through the model is accepted into the cell, but the write on
    // leaving the row fails. The grid raises writeFailed with the engine's error code as its first
    // argument, keeps row 0 current and pending, and leaves both stored rows untouched.
    void engineRefusalKeepsTheRowPending()
    {
        OccasionsWindow w(m_db.get(), m_ann);
        QSignalSpy failures(w.grid, &DataGrid::writeFailed);
        // Occasion holds 50; a cell editor takes no more, so the value comes as code puts it.
        QVERIFY(w.grid->model()->setData(w.cell(0, 2), QString(51, QLatin1Char('x'))));
        // Moving to row 1 is what attempts the store.
        w.grid->setCurrentIndex(w.cell(1, 2));
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().value(0).toInt(), int(Err::FieldTooSmall));
        QCOMPARE(w.grid->currentIndex().row(), 0);
        QVERIFY(w.grid->dataChanged());
        // An existing row being edited does not put the data control into Add mode, even with a
        // failed write.
        QCOMPARE(w.occasions.editMode(), EditMode::None);
        QCOMPARE(rows(QStringLiteral("SELECT Occasion FROM TblSpecOccDetails ORDER BY SpecOccID")),
                 (QList<QVariantList> {{QStringLiteral("Birthday")}, {QStringLiteral("Anniversary")}}));
    }

    // What a cell takes is bounded by its field, as an entry box is.
    void cellEditorsTakeNoMoreThanTheField_data()
    {
        // Each row gives the column, how many characters are typed and how many the editor must
        // keep. The date column has no text limit, so all 12 are kept.
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("kept");
        QTest::newRow("drop-down of a text of 50") << 2 << 60 << 50;
        QTest::newRow("text of 255") << 3 << 300 << 255;
        QTest::newRow("date, not a text") << 1 << 12 << 12;
    }

    // type() opens the cell's editor and returns it. For the drop-down column that editor is a
    // combo, whose line edit holds the text.
    void cellEditorsTakeNoMoreThanTheField()
    {
        QFETCH(int, column);
        QFETCH(int, typed);
        QFETCH(int, kept);
        OccasionsWindow w(m_db.get(), m_ann);
        QWidget *editor = w.type(0, column, QString(typed, QLatin1Char('7')));
        QVERIFY(editor);
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            edit = combo->lineEdit();
        QCOMPARE(edit->text().size(), kept);
    }

    // So is what an entry box takes, whatever its kind; a smaller limit of the box's own stays.
    void boundControlsTakeNoMoreThanTheField_data()
    {
        // ownLimit 0 means the line edit gets no limit of its own. The LastName row sets 10, below
        // the field's size, and that smaller limit must remain. A memo field gets no limit, so all
        // 400 characters stay.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("ownLimit"); // 0: none
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("kept");
        QTest::newRow("line edit, text of 35") << "line"
                                               << "FirstName" << 0 << 40 << 35;
        QTest::newRow("line edit with a smaller limit") << "line"
                                                        << "LastName" << 10 << 20 << 10;
        QTest::newRow("several lines, text of 250") << "lines"
                                                    << "HobbiesDetails" << 0 << 260 << 250;
        QTest::newRow("several lines, memo") << "lines"
                                             << "Notes" << 0 << 400 << 400;
        QTest::newRow("data combo, text of 50") << "combo"
                                                << "Prefix" << 0 << 60 << 50;
    }

    // Adds a new control for the given field after construction, binds it, reloads the controls
    // and types into it. The prefix row uses the combo the window already has.
    void boundControlsTakeNoMoreThanTheField()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(int, ownLimit);
        QFETCH(int, typed);
        QFETCH(int, kept);
        NamesWindow w(m_db.get());
        QWidget *control = nullptr;
        std::function<QString()> text;
        if (kind == QLatin1String("line")) {
            auto *edit = tagged<QLineEdit>(&w, field.toLatin1().constData());
            if (ownLimit > 0)
                edit->setMaxLength(ownLimit);
            control = edit;
            text = [edit] { return edit->text(); };
        } else if (kind == QLatin1String("lines")) {
            auto *edit = tagged<QPlainTextEdit>(&w, field.toLatin1().constData());
            control = edit;
            text = [edit] { return edit->toPlainText(); };
        } else {
            control = w.prefix;
            text = [&w] { return w.prefix->text(); };
        }
        // The prefix combo was bound by bindChildren in the constructor; controls added here came
        // later and need an explicit bind.
        if (control != w.prefix)
            w.names.bind(control);
        // Reloads the bound controls before any typing happens.
        w.names.updateControls();
        QTest::keyClicks(control, QString(typed, QLatin1Char('k')));
        QCOMPARE(text().size(), kept);
    }

    // A cell still being typed in is taken on demand, with its column event, before the row
    // it belongs to is checked.
    void commitCellEditTakesTheCellBeingTyped()
    {
        OccasionsWindow w(m_db.get(), m_ann);
        QList<QVariant> handed;
        QObject::connect(w.grid, &DataGrid::beforeColumnUpdate, &w,
                         [&](int column, const QVariant &, bool &) { handed << w.grid->column(column).value(); });
        QVERIFY(w.type(0, 3, QStringLiteral("party")));
        QVERIFY(w.grid->dataChanged());
        QCOMPARE(w.grid->column(3).value(), QVariant(QStringLiteral("cake"))); // not taken yet

        w.grid->commitCellEdit();
        QCOMPARE(handed, (QList<QVariant> {QStringLiteral("party")}));
        QCOMPARE(w.grid->column(3).value(), QVariant(QStringLiteral("party")));
        // No widget is left on the cell once the edit is taken.
        QVERIFY(w.grid->indexWidget(w.cell(0, 3)) == nullptr);
        w.grid->commitCellEdit(); // nothing open: nothing happens
        QCOMPARE(handed.size(), 1);
    }

    // A window's change handler runs while a reload puts the stored values in; by then the
    // dropped edits must no longer count, or the window would take the reload for typing.
    void reloadIsNoChangeToTheWindowsHandlers()
    {
        NamesWindow w(m_db.get());
        QList<bool> seenWhileLoading;
        QObject::connect(w.first, &QLineEdit::textChanged, &w,
                         [&] { seenWhileLoading << w.names.controlChanged(w.first); });
        QObject::connect(w.prefix, &QComboBox::editTextChanged, &w,
                         [&] { seenWhileLoading << w.prefix->dataChanged(); });
        // Typing appends to Ann, giving Annie; the prefix text is selected first so X replaces Ms.
        QTest::keyClicks(w.first, QStringLiteral("ie"));
        w.prefix->lineEdit()->selectAll();
        QTest::keyClicks(w.prefix, QStringLiteral("X"));
        QVERIFY(w.names.dataChanged());
        // Cleared so that only the signals raised by the reload are judged.
        seenWhileLoading.clear();

        w.names.updateControls();
        QCOMPARE(w.first->text(), QStringLiteral("Ann"));
        QCOMPARE(w.prefix->text(), QStringLiteral("Ms."));
        QVERIFY(!seenWhileLoading.isEmpty());
        QVERIFY(!seenWhileLoading.contains(true));
    }

    // A grid and entry controls on one data control show one current record.
    void gridAndControlsShareTheCurrentRecord()
    {
        NamesWindow w(m_db.get());
        auto *grid = new DataGrid(&w);
        w.layout()->addWidget(grid);
        grid->addColumn(QStringLiteral("First"), QStringLiteral("FirstName"));
        grid->addColumn(QStringLiteral("Last"), QStringLiteral("LastName"));
        grid->setDataControl(&w.names);
        QCOMPARE(grid->currentIndex().row(), 0);

        QVERIFY(w.names.moveLast());
        // After moveLast, Cid, the third record, is the grid's row 2.
        QCOMPARE(grid->currentIndex().row(), 2);
        grid->setCurrentIndex(grid->model()->index(1, 0));
        // Clicking a grid row reaches the data control as a bookmark action with nothing to save;
        // the cast makes the pair's type match seen.
        QCOMPARE(w.seen.constLast(), qMakePair(int(DataAction::Bookmark), false));
        QCOMPARE(w.first->text(), QStringLiteral("Bob"));

        // A cell typed in the grid is part of the save flag and of the write.
        QVERIFY(grid->model()->setData(grid->model()->index(1, 1), QStringLiteral("Brown")));
        QVERIFY(w.names.dataChanged());
        QVERIFY(w.names.moveFirst());
        QCOMPARE(w.seen.constLast(), qMakePair(int(DataAction::MoveFirst), true));
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(rows(QStringLiteral("SELECT LastName FROM TblNameAddress WHERE NameID = %1").arg(m_bob)),
                 (QList<QVariantList> {{QStringLiteral("Brown")}}));

        // A new record started by the data control is the grid's add row.
        QVERIFY(w.names.addNew());
        QCOMPARE(grid->currentIndex().row(), grid->recordsetModel()->addRow());
        w.names.cancelUpdate();
        // Ann was current before addNew, so cancelling returns the grid to row 0.
        QCOMPARE(grid->currentIndex().row(), 0);
    }

    // A right click with Shift on the Occasion cell of row 1 raises mouseUp once. Its arguments
    // are compared with 2 and 1 for button and shift, then the click's x and y, converted from
    // viewport to grid coordinates with mapTo.
    void mouseUpReportsButtonShiftAndPosition()
    {
        OccasionsWindow w(m_db.get(), m_ann);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy ups(w.grid, &DataGrid::mouseUp);
        const QPoint at = w.grid->visualRect(w.cell(1, 2)).center();
        QTest::mouseClick(w.grid->viewport(), Qt::RightButton, Qt::ShiftModifier, at);
        QCOMPARE(ups.size(), 1);
        const QPoint inGrid = w.grid->viewport()->mapTo(w.grid, at);
        QCOMPARE(ups.first(), (QList<QVariant> {2, 1, inGrid.x(), inGrid.y()}));
    }

    // The hidden NameID column cannot become the current column, so setCurrentColumn(0) leaves
    // column 1 current. A width set while the column is hidden is kept once it is shown. A caption
    // alignment is reported through the header's alignment role.
    void columnsKeepTheirWidthWhileHidden()
    {
        OccasionsWindow w(m_db.get(), m_ann);
        // Obtained once as a value; the later calls on it still change the grid, as the
        // columnWidth(0) check shows.
        DataGridColumn nameId = w.grid->column(0);
        QVERIFY(!nameId.isVisible());
        // The hidden key is never the current column: the first column shown is.
        QCOMPARE(w.grid->currentColumn(), 1);
        w.grid->setCurrentColumn(0);
        QCOMPARE(w.grid->currentColumn(), 1);
        nameId.setWidth(80);
        QCOMPARE(nameId.width(), 80);
        nameId.setVisible(true);
        QCOMPARE(w.grid->columnWidth(0), 80);
        w.grid->column(3).setWidth(150);
        QCOMPARE(w.grid->column(3).width(), 150);
        w.grid->column(1).setCaptionAlignment(Qt::AlignRight);
        QCOMPARE(w.grid->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    }

    // ---- drop-down and data combo ------------------------------------------------------

    void listsComeFromTheLookupTable()
    {
        OccasionsWindow occasions(m_db.get(), m_ann);
        NamesWindow names(m_db.get());
        QCOMPARE(occasions.kindList->list().items(), descs(QStringLiteral("O")));
        QCOMPARE(names.prefix->list().items(), descs(QStringLiteral("P")));
        QStringList inCombo;
        for (int i = 0; i < names.prefix->count(); ++i)
            inCombo << names.prefix->itemText(i);
        QCOMPARE(inCombo, descs(QStringLiteral("P")));
        QCOMPARE(names.prefix->text(), QStringLiteral("Ms.")); // Ann's

        // Any text will do here; typing only has to open the editor and mark the drop-down
        // changed.
        auto *editor = qobject_cast<QComboBox *>(occasions.type(0, 2, QStringLiteral("Ann")));
        QVERIFY(editor);
        QStringList inEditor;
        for (int i = 0; i < editor->count(); ++i)
            inEditor << editor->itemText(i);
        QCOMPARE(inEditor, descs(QStringLiteral("O")));
        QVERIFY(occasions.kindList->dataChanged());
        QCOMPARE(occasions.kindList->text(), editor->currentText());
        // Selecting the first three characters of Ann makes selectedText return them.
        editor->lineEdit()->setSelection(0, 3);
        QCOMPARE(occasions.kindList->selectedText(), QStringLiteral("Ann"));
    }

    void dropDownNotInList_data()
    {
        // Each row gives the typed text, whether the handler accepts a value not in the list, the
        // values notInList is raised with and the cell text afterwards. A refused value puts
        // Birthday back.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("raised");
        QTest::addColumn<QString>("cell");
        QTest::newRow("new kind accepted") << "Housewarming" << true << QStringList {"Housewarming"} << "Housewarming";
        QTest::newRow("new kind refused") << "Housewarming" << false << QStringList {"Housewarming"} << "Birthday";
        // graduation matches the listed Graduation apart from case, so no event is raised and the
        // cell takes the list's spelling.
        QTest::newRow("listed kind, other case") << "graduation" << true << QStringList {} << "Graduation";
        // A value holding an apostrophe must be stored in the lookup table and in the occasion
        // unchanged.
        QTest::newRow("apostrophe") << "Valentine's Day" << true << QStringList {"Valentine's Day"}
                                    << "Valentine's Day";
    }

    // The handler records the value, answers with accept, and when accepting adds an O row with
    // that Desc to the kinds' record set and re-reads the list. The cell text is then stored with
    // updateRow and compared with Ann's first occasion, ordered by SpecOccID.
    void dropDownNotInList()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(QStringList, raised);
        QFETCH(QString, cell);
        OccasionsWindow w(m_db.get(), m_ann);
        QStringList seen;
        QObject::connect(w.kindList, &DropDown::notInList, &w, [&](const QString &value, bool &accepted) {
            seen << value;
            accepted = accept;
            if (!accept)
                return;
            // The lookup addition: a new kind goes into the table and the list is re-read.
            Recordset *kinds = w.kinds.recordset();
            kinds->addNew();
            kinds->setValue(QStringLiteral("Id"), QStringLiteral("O"));
            kinds->setValue(QStringLiteral("Desc"), value);
            kinds->update();
            w.kinds.refresh();
        });

        // Row 0 is the Birthday occasion, so its Occasion cell receives the typed kind.
        QVERIFY(w.enter(0, 2, typed));
        QCOMPARE(seen, raised);
        QCOMPARE(w.cell(0, 2).data().toString(), cell);
        QVERIFY(w.grid->updateRow());
        QCOMPARE(rows(QStringLiteral("SELECT Occasion FROM TblSpecOccDetails WHERE NameID = %1 ORDER BY SpecOccID")
                          .arg(m_ann))
                     .first(),
                 (QVariantList {cell}));
        QCOMPARE(w.kindList->list().contains(cell), true);
        // Only an accepted, raised value reaches the lookup table. For graduation nothing was
        // raised, so only Graduation is stored, and the check expects false.
        QCOMPARE(descs(QStringLiteral("O")).contains(typed), accept && !raised.isEmpty());
    }

    void dataComboNotInList_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }

    // The data combo checks its text against the list when focus leaves it. An accepted Capt.
    // stays, adds a lookup row and is written by the next move. A refused one puts Ms. back with
    // no change pending. Leaving the combo again without typing raises no second event.
    void dataComboNotInList()
    {
        QFETCH(bool, accept);
        NamesWindow w(m_db.get());
        QStringList seen;
        QObject::connect(w.prefix, &DataCombo::notInList, &w, [&](const QString &value, bool &accepted) {
            seen << value;
            accepted = accept;
            if (!accept)
                return;
            Recordset *prefixes = w.prefixes.recordset();
            prefixes->addNew();
            prefixes->setValue(QStringLiteral("Id"), QStringLiteral("P"));
            prefixes->setValue(QStringLiteral("Desc"), value);
            prefixes->update();
            w.prefixes.refresh();
        });
        w.show();
        // The window must be active for the focus moves below to take effect.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.prefix->setFocus();
        w.prefix->lineEdit()->selectAll();
        QTest::keyClicks(w.prefix, QStringLiteral("Capt."));
        QVERIFY(w.prefix->dataChanged());
        w.first->setFocus(); // leaving the combo
        // QTRY_COMPARE keeps processing events until the handler has run or the timeout passes.
        QTRY_COMPARE(seen, QStringList {QStringLiteral("Capt.")});

        QCOMPARE(w.prefix->text(), accept ? QStringLiteral("Capt.") : QStringLiteral("Ms."));
        QCOMPARE(w.prefix->dataChanged(), accept);
        QCOMPARE(w.prefix->findText(QStringLiteral("Capt.")) >= 0, accept);
        QCOMPARE(descs(QStringLiteral("P")).contains(QStringLiteral("Capt.")), accept);
        // The move writes Ann's record, so the stored prefix shows whether the accepted text was
        // kept.
        QVERIFY(w.names.moveNext());
        QCOMPARE(rows(QStringLiteral("SELECT Prefix FROM TblNameAddress WHERE NameID = %1").arg(m_ann)),
                 (QList<QVariantList> {{accept ? QStringLiteral("Capt.") : QStringLiteral("Ms.")}}));
        // Leaving again without typing raises nothing more.
        w.prefix->setFocus();
        w.first->setFocus();
        QCOMPARE(seen.size(), 1);
    }

    // ---- the model ---------------------------------------------------------------------

    void modelPassesTheModelTester()
    {
        // The model tester watches every change the model reports: a row stored from the add row,
        // a deletion, the add row switched off and on, and a new record source. grid->rowCount
        // counts records, while the model's count includes the add row when it is allowed, 2
        // against 3 here.
        OccasionsWindow w(m_db.get(), m_ann);
        QAbstractItemModelTester tester(w.grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(w.enter(2, 2, QStringLiteral("Engagement")));
        QVERIFY(w.grid->updateRow());
        QCOMPARE(w.grid->rowCount(), 3);
        // Row 0 is Birthday, so deleting it leaves Anniversary first and, in the data base, only
        // Anniversary and the new Engagement.
        QVERIFY(w.occasions.setBookmark(w.grid->rowBookmark(0)));
        QVERIFY(w.occasions.deleteRecord());
        QCOMPARE(w.grid->rowCount(), 2);
        QCOMPARE(w.cell(0, 2).data().toString(), QStringLiteral("Anniversary"));
        w.grid->setAllowAddNew(false);
        QCOMPARE(w.grid->model()->rowCount(), 2);
        w.grid->setAllowAddNew(true);
        QCOMPARE(w.grid->model()->rowCount(), 3);
        // Bob has no occasions, so after the refresh the grid has no record rows.
        w.occasions.setRecordSource(QStringLiteral("SELECT * FROM TblSpecOccDetails WHERE NameID = %1").arg(m_bob));
        QVERIFY(w.occasions.refresh());
        QCOMPARE(w.grid->rowCount(), 0);
        w.grid->refresh();
        QCOMPARE(rows(QStringLiteral("SELECT Occasion FROM TblSpecOccDetails ORDER BY SpecOccID")),
                 (QList<QVariantList> {{QStringLiteral("Anniversary")}, {QStringLiteral("Engagement")}}));
    }

    // A reminder list's snapshot is shown, never edited: no add row, no editable cell.
    void snapshotsAreShownReadOnly()
    {
        // A data control with no data base of its own, given an already opened snapshot. The
        // grid's model has its two rows and no add row. No cell is editable and setData fails,
        // while cellText and cellValue still give formatted and raw values.
        DataControl reminders;
        auto occasions = m_db->openRecordset(QStringLiteral("TblSpecOccDetails"), RecordsetType::Snapshot);
        DataGrid grid;
        grid.addColumn(QStringLiteral("Date to remember"), QStringLiteral("DateToRemember"));
        grid.addColumn(QStringLiteral("Occasion"), QStringLiteral("Occasion"));
        grid.column(0).setNumberFormat(QStringLiteral("MMMM d"));
        // The grid is attached before the record set is given to the data control, and it shows
        // the snapshot's rows once the record set is set.
        grid.setDataControl(&reminders);
        QVERIFY(reminders.setRecordset(occasions.get()));
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(grid.recordsetModel()->addRow(), -1);
        const QModelIndex cell = grid.model()->index(1, 1);
        QVERIFY(!(grid.model()->flags(cell) & Qt::ItemIsEditable));
        QVERIFY(!grid.model()->setData(cell, QStringLiteral("Wedding")));
        // Row 1 holds Ann's second occasion, stored as 5 June 2010, shown as June 5 under MMMM d.
        QCOMPARE(grid.cellText(grid.rowBookmark(1), 0), QStringLiteral("June 5"));
        QCOMPARE(grid.cellValue(grid.rowBookmark(1), 1), QVariant(QStringLiteral("Anniversary")));
    }

    // Rows are read by bookmark without moving the record set, so showing them leaves a new
    // record being added (and the counter it holds) alone.
    void showingRowsLeavesTheCurrentRecordAlone()
    {
        // With no columns added, the grid shows every field. Reading every cell while a new record
        // is being added must leave the data control in Add mode with the same reserved key, since
        // rows are read by bookmark.
        NamesWindow w(m_db.get());
        auto *grid = new DataGrid(&w);
        w.layout()->addWidget(grid);
        grid->setDataControl(&w.names);
        QVERIFY(grid->columnCount() > 20); // every field, when no columns were given
        QVERIFY(w.names.addNew());
        const QVariant reserved = w.names.recordset()->value(QStringLiteral("NameID"));
        // Requests the display data of every cell, the same reads a view makes when painting.
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                grid->model()->index(row, column).data();
        QCOMPARE(w.names.editMode(), EditMode::Add);
        QCOMPARE(w.names.recordset()->value(QStringLiteral("NameID")), reserved);
        // Column 2 of row 2 holds Cid, so reading by bookmark still returns stored values during
        // the add.
        QCOMPARE(grid->cellValue(grid->rowBookmark(2), 2), QVariant(QStringLiteral("Cid")));
    }
};

// Creates the application object the widget tests need and runs every private slot as a test, with
// init and cleanup around each one.
QTEST_MAIN(TestBinding)
#include "tst_binding.moc"
