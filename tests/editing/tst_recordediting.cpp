// Sorting a window's records and the Edit menu's cut, copy and paste, on a real copy of the
// delivered data base: a record window of the tests' own with every kind of control the
// services know, driven through the focus as the Edit menu drives them.

#include "core/Messages.h"
#include "core/WaitCursor.h"
#include "core/engine/Clock.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/TestProgramDir.h"
#include "ui/RecordEditing.h"
#include "ui/binding/DataCombo.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace mv;

namespace {

// A names window with one control of each kind: bound text boxes, a memo, a box without a
// tag, a plain combo, a data combo, a check box and an occasions grid.
class RecordWindow : public QWidget {
public:
    RecordWindow(Database *db, qint64 gridPerson)
    {
        // The layout is set first because add() reaches it through layout(); the controls stack in
        // the order they are added.
        auto *layout = new QVBoxLayout(this);
        first = add<QLineEdit>("FirstName");
        // pastedTextIsStored pastes into this box, and its "Roberta" stays well within the limit
        // set here.
        first->setMaxLength(35);
        last = add<QLineEdit>("LastName");
        memo = add<QPlainTextEdit>("Notes");
        prefix = add<DataCombo>("Prefix");
        labels = add<QCheckBox>("IncludeInLabelsReport");
        // This box and the plain combo below get an empty tag and are never bound, so they stand
        // for controls tied to no field. The paste test gives the box a tag of its own for each
        // data row.
        box = add<QLineEdit>("");
        plain = add<QComboBox>("");
        // The combo is made editable so that it has edit text the Edit menu can cut, copy and
        // select.
        plain->setEditable(true);
        plain->addItems({QStringLiteral("Up"), QStringLiteral("Down"), QStringLiteral("All")});
        // The grid is built by hand rather than through add() because its columns must be added
        // after it. It gets the same "tag" property that add() sets.
        grid = new DataGrid(this);
        grid->setProperty("tag", QStringLiteral("SpecOccDetails"));
        layout->addWidget(grid);
        // columnOf() finds these columns by their data field (the second argument), not by the
        // caption. NameID is column 0.
        grid->addColumn(QStringLiteral("NameID"), QStringLiteral("NameID"));
        grid->addColumn(QStringLiteral("Date to remember"), QStringLiteral("DateToRemember"));
        grid->addColumn(QStringLiteral("Occasion"), QStringLiteral("Occasion"));
        grid->addColumn(QStringLiteral("Notes / Plans"), QStringLiteral("Notes"));

        // The lookup control is given its database, query and first load before it becomes the
        // data combo's list source.
        prefixes.setDatabase(db);
        prefixes.setRecordSource(QStringLiteral(R"(SELECT * FROM TblLkpOccPreRel WHERE [Id] = "P" ORDER BY [Desc])"));
        prefixes.refresh();
        prefix->setListSource(&prefixes);
        names.setDatabase(db);
        names.setRecordSource(QStringLiteral("TblNameAddress"));
        // Only these five tagged controls are bound. The box, the plain combo and the grid stay
        // outside this control.
        for (QWidget *bound : std::initializer_list<QWidget *> {first, last, memo, prefix, labels})
            names.bind(bound);
        // This refresh opens the record set that order() reads. Before any sort it holds the three
        // people in the order init() added them: Bob, Cid, Ann.
        names.refresh();
        // action is passed by reference. Every action asked about is recorded in seen, and while
        // keepRecord is set it is overwritten with Cancel so that the control keeps its record.
        // The bool argument is ignored.
        QObject::connect(&names, &DataControl::validate, this, [this](int &action, bool &) {
            seen << action;
            if (keepRecord)
                action = DataAction::Cancel;
        });
        occasions.setDatabase(db);
        // The grid's rows are limited to one person. init() passes Ann's id, so the grid holds
        // just the Birthday row that init() inserted.
        occasions.setRecordSource(QStringLiteral("SELECT * FROM TblSpecOccDetails WHERE NameID = %1").arg(gridPerson));
        grid->setDataControl(&occasions);
        occasions.refresh();
        resize(600, 600);
    }

    // Creates a W owned by the window and tags it with a field name (an empty string gives an
    // empty tag). It appends W to the layout set in the constructor, so it must not be called
    // before that layout exists.
    template<class W> W *add(const char *tag)
    {
        auto *w = new W(this);
        w->setProperty("tag", QString::fromLatin1(tag));
        layout()->addWidget(w);
        return w;
    }

    // Bound to TblNameAddress: the record the window shows and edits, and the one the sort tests
    // reorder.
    DataControl names;
    // The lookup list behind the data combo: the "P" rows of TblLkpOccPreRel, ordered by [Desc].
    DataControl prefixes;
    // Feeds the grid with the occasions of the person given to the constructor.
    DataControl occasions;
    QLineEdit *first;
    QLineEdit *last;
    QPlainTextEdit *memo;
    DataCombo *prefix;
    QCheckBox *labels;
    QLineEdit *box;
    QComboBox *plain;
    DataGrid *grid;
    // Each action the names control passed to validate, in order.
    // sortKeepsOrderWhenTheWindowKeepsItsRecord looks for Close among them.
    QList<int> seen;
    // When true, the validate handler cancels every action, so the window refuses to leave its
    // record.
    bool keepRecord = false;
};

// Linear search over the grid's columns by data field. It returns the first match, or -1 when no
// column has that field.
int columnOf(const DataGrid *grid, const QString &field)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        if (const_cast<DataGrid *>(grid)->column(i).dataField() == field)
            return i;
    return -1;
}

} // namespace

// Each test, and each data row of a data-driven test, runs against a fresh program directory, data
// base and window. These are built in init() and torn down in cleanup().
class TestRecordEditing : public QObject {
    Q_OBJECT

private:
    // A fresh copy of the program directory for each test. Its data base file is what m_db opens.
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<RecordWindow> m_window;
    // NameID of Ann, who is added last. She sorts first by last name but comes third by NameID.
    qint64 m_ann = 0;

    // Adds one person through a table record set and returns the new NameID. The id is read right
    // after addNew(), before update() stores the row. Every person gets the prefix "Dr.".
    qint64 addPerson(const QString &first, const QString &last, const QString &notes)
    {
        auto rs = m_db->openRecordset(QStringLiteral("TblNameAddress"));
        rs->addNew();
        const qint64 id = rs->value(QStringLiteral("NameID")).toLongLong();
        rs->setValue(QStringLiteral("FirstName"), first);
        rs->setValue(QStringLiteral("LastName"), last);
        rs->setValue(QStringLiteral("Prefix"), QStringLiteral("Dr."));
        rs->setValue(QStringLiteral("Notes"), notes);
        rs->update();
        return id;
    }

    // First names in the order the control's record set holds them, read without moving.
    static QStringList order(const DataControl &control)
    {
        const Recordset *rs = control.recordset();
        // The field index is looked up once, and each row is read by that index.
        const int field = rs->fieldIndex(QStringLiteral("FirstName"));
        QStringList names;
        // Rows are read through rowAt() by bookmark, so the control's current record, and with it
        // the text in the bound boxes, is the same after the call as before.
        for (const Bookmark b : rs->bookmarks())
            names << rs->rowAt(b).value(field).toString();
        return names;
    }

    // Gives a control of the window the focus, as clicking into it would.
    static bool focus(QWidget *widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        // qWaitFor keeps processing events until the focus has arrived or its default timeout
        // passes. A false result lets callers fail through QVERIFY instead of testing a control
        // that lacks focus.
        return QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; });
    }

    // Maps a data row's control name to its widget. "box" and "read-only box" are the same widget;
    // prepare() sets the read-only flag from the name. An unknown name aborts the run through
    // qFatal.
    QWidget *control(const QString &name) const
    {
        RecordWindow &w = *m_window;
        if (name == QLatin1String("box") || name == QLatin1String("read-only box"))
            return w.box;
        if (name == QLatin1String("memo"))
            return w.memo;
        if (name == QLatin1String("plain combo"))
            return w.plain;
        if (name == QLatin1String("data combo"))
            return w.prefix;
        if (name == QLatin1String("grid"))
            return w.grid;
        if (name == QLatin1String("check box"))
            return w.labels;
        qFatal("no such control");
    }

    // What the control shows, as a user reads it.
    QString shown(const QString &name) const
    {
        RecordWindow &w = *m_window;
        if (name == QLatin1String("memo"))
            return w.memo->toPlainText();
        if (name == QLatin1String("plain combo"))
            return w.plain->currentText();
        if (name == QLatin1String("data combo"))
            return w.prefix->currentText();
        // For the grid, the text of the current column's cell.
        if (name == QLatin1String("grid"))
            return w.grid->column(w.grid->currentColumn()).text();
        // Every other name falls through to the box, including both box names.
        return w.box->text();
    }

    // Fills the control, focuses it and selects all of its text (or none).
    bool prepare(const QString &name, const QString &text, bool selectAll,
                 const QString &gridField = QStringLiteral("Occasion"))
    {
        // For the grid, text is ignored and gridField picks the column. Row 0 is the person's only
        // occasion row.
        RecordWindow &w = *m_window;
        QWidget *widget = control(name);
        if (name == QLatin1String("grid")) {
            const int column = columnOf(w.grid, gridField);
            w.grid->setCurrentIndex(w.grid->model()->index(0, column));
        } else if (name == QLatin1String("memo")) {
            w.memo->setPlainText(text);
        } else if (name == QLatin1String("plain combo")) {
            w.plain->setEditText(text);
        } else if (name == QLatin1String("data combo")) {
            w.prefix->setEditText(text);
        } else if (name == QLatin1String("box") || name == QLatin1String("read-only box")) {
            w.box->setText(text);
            // The read-only flag follows the name each time, since both box names share one
            // widget.
            w.box->setReadOnly(name == QLatin1String("read-only box"));
        }
        // Selection is set only after focus has arrived, so the control the Edit menu finds
        // focused is the one whose selection was just set.
        if (!focus(widget))
            return false;
        // This catches the box. The plain combo is no QLineEdit and gets no selection step, which
        // the "nothing selected" row relies on. The grid and the check box get none either.
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            selectAll ? edit->selectAll() : edit->deselect();
        } else if (name == QLatin1String("memo")) {
            selectAll ? w.memo->selectAll() : w.memo->moveCursor(QTextCursor::End);
        } else if (name == QLatin1String("data combo")) {
            // The data combo's selection is made on its line edit.
            selectAll ? w.prefix->lineEdit()->selectAll() : w.prefix->lineEdit()->deselect();
        }
        return true;
    }

private Q_SLOTS:
    // Set once for the whole run. The tests then read raised messages from Messages::log() and
    // count them with Messages::beeps().
    void initTestCase() { Messages::setTestMode(true); }

    void init()
    {
        m_dir = std::make_unique<TestProgramDir>();
        // The clock is pinned to a fixed day for each test.
        Clock::pin(QDate(2024, 6, 15));
        m_db = Database::open(m_dir->dataBase());
        // People are added in the order Bob, Cid, Ann. By NameID that order is Bob, Cid, Ann,
        // while by last name (Archer, Baker, Cooper) it is Ann, Bob, Cid, so a sort can be told
        // apart from the unsorted order.
        addPerson(QStringLiteral("Bob"), QStringLiteral("Baker"), QStringLiteral("plays chess"));
        addPerson(QStringLiteral("Cid"), QStringLiteral("Cooper"), QStringLiteral("allergic to nuts"));
        m_ann = addPerson(QStringLiteral("Ann"), QStringLiteral("Archer"), QStringLiteral("likes tea"));
        // Ann's one occasion. Its date shows in the grid as "12/25/90", which the paste rows
        // expect to see after a refused paste.
        m_db->execute(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) "
                                     "VALUES (%1, '1990-12-25', 'Birthday')")
                          .arg(m_ann),
                      FailOnError);
        // The window is built only after the rows are written, so its controls' first refresh
        // loads them.
        m_window = std::make_unique<RecordWindow>(m_db.get(), m_ann);
        m_window->show();
        m_window->activateWindow();
        // Focus can only move inside an active window, and focus() depends on that.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The clipboard and the message log start empty, so each test sees only what it causes
        // itself.
        QGuiApplication::clipboard()->clear();
        Messages::clearLog();
    }

    void cleanup()
    {
        // Torn down in reverse order of creation. The window's data controls use record sets of
        // m_db, and m_db's file lies in m_dir.
        m_window.reset();
        m_db.reset();
        m_dir.reset();
    }

    // ---- sorting ---------------------------------------------------------------------

    void sortOrdersTheRecords_data()
    {
        // Each row sorts by field and direction and lists the first names expected, in order.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("last name ascending") << "LastName"
                                             << "ASC" << QStringList {"Ann", "Bob", "Cid"};
        QTest::newRow("last name descending") << "LastName"
                                              << "DESC" << QStringList {"Cid", "Bob", "Ann"};
        // Sorting by NameID ascending gives back the order of insertion.
        QTest::newRow("back to the counter") << "NameID"
                                             << "ASC" << QStringList {"Bob", "Cid", "Ann"};
    }

    void sortOrdersTheRecords()
    {
        QFETCH(QString, field);
        QFETCH(QString, direction);
        QFETCH(QStringList, expected);
        RecordWindow &w = *m_window;
        // A sort before: the second one replaces the first one's record set.
        QVERIFY(RecordEditing::sortRecords(w.names, QStringLiteral("TblNameAddress"), QStringLiteral("FirstName"),
                                           QStringLiteral("DESC")));
        // The wait cursor depth is captured while the control moves to its new record set. It must
        // be above zero then and back to zero after the call, so the busy cursor is held only for
        // the sort.
        int busyWhileMoving = 0;
        connect(&w.names, &DataControl::reposition, this, [&] { busyWhileMoving = WaitCursor::depth(); });

        QVERIFY(RecordEditing::sortRecords(w.names, QStringLiteral("TblNameAddress"), field, direction));

        QCOMPARE(order(w.names), expected);
        QCOMPARE(w.first->text(), expected.first()); // the window shows the first record of the new order
        // The control's record source stays the plain table name after the sort.
        QCOMPARE(w.names.recordSource(), QStringLiteral("TblNameAddress"));
        QVERIFY(busyWhileMoving > 0);
        QCOMPARE(WaitCursor::depth(), 0);
        QVERIFY(Messages::log().isEmpty());
        // The ordered records are the window's to edit: a change is stored in the data base.
        w.first->setText(QStringLiteral("Abe"));
        QVERIFY(w.names.saveRecord());
        const auto rs = m_db->openRecordset(
            QStringLiteral("SELECT FirstName FROM TblNameAddress WHERE FirstName = 'Abe'"), RecordsetType::Snapshot);
        QCOMPARE(rs->recordCount(), 1);
    }

    // A window may give its data control children of its own (a timer, a helper); the sort
    // keeps its ordered record set apart from them, through a second sort and the events after.
    void sortBesideOtherChildrenOfTheControl()
    {
        RecordWindow &w = *m_window;
        // QPointer becomes null if the timer is deleted, so the check below shows whether it
        // survived both sorts.
        QPointer<QTimer> helper = new QTimer(&w.names);
        helper->setObjectName(QStringLiteral("tmrHelper"));

        QVERIFY(RecordEditing::sortRecords(w.names, QStringLiteral("TblNameAddress"), QStringLiteral("LastName"),
                                           QStringLiteral("DESC")));
        QVERIFY(RecordEditing::sortRecords(w.names, QStringLiteral("TblNameAddress"), QStringLiteral("LastName"),
                                           QStringLiteral("ASC")));
        // Posted events, and then any deferred deletions, are run so that a deleteLater() aimed at
        // the control's children would have taken effect before the check.
        QCoreApplication::processEvents(); // the control's change of record set has gone round
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(helper);
        QCOMPARE(helper->objectName(), QStringLiteral("tmrHelper"));
        QCOMPARE(order(w.names), (QStringList {"Ann", "Bob", "Cid"}));
        // In ascending order Bob is second, so moveNext() lands on him. His edit must reach the
        // Baker row.
        QVERIFY(w.names.moveNext());
        QCOMPARE(w.first->text(), QStringLiteral("Bob"));
        w.first->setText(QStringLiteral("Rob"));
        QVERIFY(w.names.saveRecord());
        const auto rs = m_db->openRecordset(
            QStringLiteral("SELECT FirstName FROM TblNameAddress WHERE LastName = 'Baker'"), RecordsetType::Snapshot);
        QCOMPARE(rs->value(0).toString(), QStringLiteral("Rob"));
        QVERIFY(Messages::log().isEmpty());
    }

    void sortOnNotesIsRefused()
    {
        RecordWindow &w = *m_window;
        // A sort first, then a move to Bob, so that the refusal can be checked against a set order
        // (Cid, Bob, Ann) and a current record that is not the first.
        QVERIFY(RecordEditing::sortRecords(w.names, QStringLiteral("TblNameAddress"), QStringLiteral("LastName"),
                                           QStringLiteral("DESC")));
        QVERIFY(w.names.moveNext());
        Recordset *before = w.names.recordset();
        // The log is cleared and the beep count taken after that first sort, so only the refused
        // sort's message is counted.
        Messages::clearLog();
        const int beeps = Messages::beeps();

        QVERIFY(!RecordEditing::sortRecords(w.names, QStringLiteral("TblNameAddress"), QStringLiteral("Notes"),
                                            QStringLiteral("ASC")));

        QCOMPARE(Messages::beeps(), beeps + 1);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(
            Messages::log().first(),
            QStringLiteral("Cannot sort on selected (Notes) field; Please try sorting on a different field"),
            Msg::OkOnly, Msg::Information, QStringLiteral("Sort error"));
        // The same record set object, the same order and the same current record: the refused sort
        // changes nothing.
        QCOMPARE(w.names.recordset(), before);
        QCOMPARE(order(w.names), (QStringList {"Cid", "Bob", "Ann"}));
        QCOMPARE(w.first->text(), QStringLiteral("Bob"));
        QCOMPARE(WaitCursor::depth(), 0);
    }

    void sortFailureIsReported()
    {
        RecordWindow &w = *m_window;
        const int beeps = Messages::beeps();
        // An unknown column makes the query fail. The database's error text is reported with code
        // 3075 under the "Sort records error" title, and the unsorted order Bob, Cid, Ann stays.
        QVERIFY(!RecordEditing::sortRecords(w.names, QStringLiteral("TblNameAddress"), QStringLiteral("NoSuchField"),
                                            QStringLiteral("ASC")));
        QCOMPARE(Messages::beeps(), beeps + 1);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), QStringLiteral("Error: 3075 - no such column: NoSuchField"),
                              Msg::OkOnly, Msg::Information, QStringLiteral("Sort records error"));
        QCOMPARE(order(w.names), (QStringList {"Bob", "Cid", "Ann"}));
    }

    void sortKeepsOrderWhenTheWindowKeepsItsRecord()
    {
        RecordWindow &w = *m_window;
        Recordset *before = w.names.recordset();
        // With the window refusing to leave its record, the sort must return false. It must have
        // asked with Close, leave the record set and order as they were, and raise no message.
        w.keepRecord = true;
        QVERIFY(!RecordEditing::sortRecords(w.names, QStringLiteral("TblNameAddress"), QStringLiteral("LastName"),
                                            QStringLiteral("ASC")));
        QVERIFY(w.seen.contains(DataAction::Close));
        QCOMPARE(w.names.recordset(), before);
        QCOMPARE(order(w.names), (QStringList {"Bob", "Cid", "Ann"}));
        QVERIFY(Messages::log().isEmpty());
    }

    // ---- the Edit menu ---------------------------------------------------------------

    void editMenu_data()
    {
        // The last three columns are the enabled states expected for Cut, Copy and Paste. The
        // read-only box allows Copy only. The check box allows nothing, even with text on the
        // clipboard. For the plain combo, text alone enables Cut and Copy. For the grid, the text
        // column is the current column's field: Occasion holds "Birthday", while Notes is empty.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("paste");
        QTest::newRow("text box, selection") << "box"
                                             << "Ann" << true << "x" << true << true << true;
        QTest::newRow("text box, no selection") << "box"
                                                << "Ann" << false << "x" << false << false << true;
        QTest::newRow("text box, clipboard empty") << "box"
                                                   << "Ann" << true << "" << true << true << false;
        QTest::newRow("read-only text box") << "read-only box"
                                            << "Ann" << true << "x" << false << true << false;
        QTest::newRow("memo, selection") << "memo"
                                         << "likes tea" << true << "x" << true << true << true;
        QTest::newRow("plain combo with text, nothing selected") << "plain combo"
                                                                 << "Down" << false << "x" << true << true << true;
        QTest::newRow("plain combo empty") << "plain combo"
                                           << "" << false << "x" << false << false << true;
        QTest::newRow("data combo, selection") << "data combo"
                                               << "Dr." << true << "x" << true << true << true;
        QTest::newRow("data combo, no selection") << "data combo"
                                                  << "Dr." << false << "" << false << false << false;
        QTest::newRow("grid cell with text") << "grid"
                                             << "Occasion" << false << "x" << true << true << true;
        QTest::newRow("grid cell empty") << "grid"
                                         << "Notes" << false << "x" << false << false << true;
        QTest::newRow("check box") << "check box"
                                   << "" << false << "x" << false << false << false;
    }

    void editMenu()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(bool, selectAll);
        QFETCH(QString, clipboard);
        QFETCH(bool, cut);
        QFETCH(bool, copy);
        QFETCH(bool, paste);
        // For the grid the text column names the current column.
        QVERIFY(control == QLatin1String("grid") ? prepare(control, {}, false, text)
                                                 : prepare(control, text, selectAll));
        // An empty clipboard column means the clipboard is cleared, not set to an empty string.
        if (clipboard.isEmpty())
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setText(clipboard);
        QAction mnuEditCut, mnuEditCopy, mnuEditPaste;
        // The opposite of what is expected, so that every action has to be set.
        mnuEditCut.setEnabled(!cut);
        mnuEditCopy.setEnabled(!copy);
        mnuEditPaste.setEnabled(!paste);

        RecordEditing::updateEditMenu(&mnuEditCut, &mnuEditCopy, &mnuEditPaste);

        QCOMPARE(mnuEditCut.isEnabled(), cut);
        QCOMPARE(mnuEditCopy.isEnabled(), copy);
        QCOMPARE(mnuEditPaste.isEnabled(), paste);
    }

    // ---- copy and cut ----------------------------------------------------------------

    void copyAndCut_data()
    {
        // taken is what the clipboard must hold after the operation, and left is what the control
        // must show. For the grid, prepare() ignores the text and the cell already holds
        // "Birthday".
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("left");
        QTest::newRow("copy from a text box") << "copy"
                                              << "box"
                                              << "Archer"
                                              << "Ann Archer";
        QTest::newRow("cut from a text box") << "cut"
                                             << "box"
                                             << "Archer"
                                             << "Ann ";
        QTest::newRow("cut from a memo") << "cut"
                                         << "memo"
                                         << "line one\nline two"
                                         << "";
        QTest::newRow("copy from a plain combo") << "copy"
                                                 << "plain combo"
                                                 << "Down"
                                                 << "Down";
        QTest::newRow("cut from a plain combo") << "cut"
                                                << "plain combo"
                                                << "Down"
                                                << "";
        QTest::newRow("cut from a data combo") << "cut"
                                               << "data combo"
                                               << "Dr."
                                               << "";
        QTest::newRow("copy from a grid cell") << "copy"
                                               << "grid"
                                               << "Birthday"
                                               << "Birthday";
        QTest::newRow("cut from a grid cell") << "cut"
                                              << "grid"
                                              << "Birthday"
                                              << "";
    }

    void copyAndCut()
    {
        QFETCH(QString, operation);
        QFETCH(QString, control);
        QFETCH(QString, taken);
        QFETCH(QString, left);
        RecordWindow &w = *m_window;
        // The box rows work on part of the text. "Ann Archer" is selected from index 4 for 6
        // characters, which gives "Archer", so a cut leaves "Ann ". Every other control is filled
        // with taken and fully selected, so a cut leaves it empty.
        const bool partOfBox = control == QLatin1String("box");
        QVERIFY(prepare(control, partOfBox ? QStringLiteral("Ann Archer") : taken, true));
        if (partOfBox)
            w.box->setSelection(4, 6);
        // The spy is set up before the operation, so it counts only the changes the operation
        // causes.
        QSignalSpy gridChanges(w.grid, &DataGrid::change);

        operation == QLatin1String("cut") ? RecordEditing::cut() : RecordEditing::copy();

        QCOMPARE(QGuiApplication::clipboard()->text(), taken);
        QCOMPARE(shown(control), left);
        QVERIFY(Messages::log().isEmpty());
        // A cell emptied by Cut is an edit of the row, which the window hears of.
        if (control == QLatin1String("grid"))
            QCOMPARE(gridChanges.size() > 0, operation == QLatin1String("cut"));
    }

    void nothingSelectedLeavesTheClipboard()
    {
        // With text but no selection, neither Copy nor Cut may touch the clipboard or the box.
        QVERIFY(prepare(QStringLiteral("box"), QStringLiteral("Ann Archer"), false));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        RecordEditing::copy();
        RecordEditing::cut();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(m_window->box->text(), QStringLiteral("Ann Archer"));
    }

    void checkBoxIsNoTextControl()
    {
        QVERIFY(focus(m_window->labels));
        QGuiApplication::clipboard()->setText(QStringLiteral("1"));
        const bool checked = m_window->labels->isChecked();
        // Paste and Cut on a focused check box leave both its state and the clipboard as they
        // were, and raise no message.
        RecordEditing::paste(m_window->names.recordset());
        RecordEditing::cut();
        QCOMPARE(m_window->labels->isChecked(), checked);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1"));
        QVERIFY(Messages::log().isEmpty());
    }

    // ---- paste -----------------------------------------------------------------------

    void paste_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("field"); // the box's tag, or the grid's current column
        QTest::addColumn<QString>("table"); // the record set paste checks against
        // The box's own maximum length. 0 means the box keeps 32767, Qt's default, so only the
        // field limits the paste.
        QTest::addColumn<int>("boxLimit");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("after");
        const QString x40(40, QLatin1Char('x')), x35(35, QLatin1Char('x')), x30(30, QLatin1Char('x'));
        const QString tooLarge = QStringLiteral("Clipboard Text too large for this field");
        const QString noDate = QStringLiteral("Clipboard text is not a valid date");
        const QString noNumber = QStringLiteral("Clipboard text is not a valid number");
        const QString names = QStringLiteral("TblNameAddress"), toDo = QStringLiteral("TblToDoList");
        // The box rows check against the field named by the tag, in the table given. Here 35
        // characters fit and 40 are refused.
        QTest::newRow("40 characters into a field of 35")
            << "box"
            << "FirstName" << names << 0 << "" << false << x40 << tooLarge << "";
        QTest::newRow("35 characters fit") << "box"
                                           << "FirstName" << names << 0 << "" << false << x35 << "" << x35;
        // Text that is kept counts. With nothing selected, 9 + 30 = 39 characters would be too
        // many. With everything selected the 30 replace "Annabelle" and fit.
        QTest::newRow("too large beside the text kept")
            << "box"
            << "FirstName" << names << 0 << "Annabelle" << false << x30 << tooLarge << "Annabelle";
        QTest::newRow("replacing the selection fits")
            << "box"
            << "FirstName" << names << 0 << "Annabelle" << true << x30 << "" << x30;
        // The box's own limit of 10 refuses 30 characters even though the field would take them.
        QTest::newRow("the box's own smaller limit")
            << "box"
            << "FirstName" << names << 10 << "" << false << x30 << tooLarge << "";
        // EntryDate lies in TblToDoList, so these rows check against a record set of that table,
        // not the window's.
        QTest::newRow("abc into a date") << "box"
                                         << "EntryDate" << toDo << 0 << "" << false << "abc" << noDate << "";
        QTest::newRow("a date into a date") << "box"
                                            << "EntryDate" << toDo << 0 << "" << false << "12/25/2024"
                                            << ""
                                            << "12/25/2024";
        QTest::newRow("abc into a number") << "box"
                                           << "NameID" << names << 0 << "7" << true << "abc" << noNumber << "7";
        // A thousands separator and a decimal part are both accepted as a number, and the text is
        // pasted as it stands.
        QTest::newRow("a number into a number") << "box"
                                                << "NameID" << names << 0 << "" << false << "1,250.5"
                                                << ""
                                                << "1,250.5";
        QTest::newRow("a memo takes any length")
            << "memo"
            << "Notes" << names << 0 << "" << true << QString(5000, QLatin1Char('m')) << ""
            << QString(5000, QLatin1Char('m'));
        QTest::newRow("abc into a memo") << "memo"
                                         << "Notes" << names << 0 << "" << true << "abc"
                                         << ""
                                         << "abc";
        // A box with an empty tag is checked against no field, so 40 characters go in at once.
        QTest::newRow("empty tag pastes at once") << "box"
                                                  << "" << names << 0 << "" << false << x40 << "" << x40;
        // A refused grid paste leaves the cell's stored value: "Birthday", or the date shown as
        // "12/25/90".
        QTest::newRow("grid cell too large")
            << "grid"
            << "Occasion" << names << 0 << "" << false << QString(60, QLatin1Char('o')) << tooLarge << "Birthday";
        QTest::newRow("grid date cell") << "grid"
                                        << "DateToRemember" << names << 0 << "" << false << "abc" << noDate
                                        << "12/25/90";
        QTest::newRow("grid cell takes it") << "grid"
                                            << "Occasion" << names << 0 << "" << false << "Anniversary"
                                            << ""
                                            << "Anniversary";
    }

    void paste()
    {
        QFETCH(QString, control);
        QFETCH(QString, field);
        QFETCH(QString, table);
        QFETCH(int, boxLimit);
        QFETCH(QString, before);
        QFETCH(bool, selectAll);
        QFETCH(QString, clipboard);
        QFETCH(QString, refusal);
        QFETCH(QString, after);
        RecordWindow &w = *m_window;
        std::unique_ptr<Recordset> own;
        // The memo and data combo check against the window's own record set. The box gets a record
        // set of the row's table, held in own for the length of the test. The grid checks against
        // its occasions.
        Recordset *checkedAgainst = w.names.recordset();
        if (control == QLatin1String("box")) {
            w.box->setProperty("tag", field);
            // The limit is set for every box row, so a row with no limit of its own gets Qt's
            // default back.
            w.box->setMaxLength(boxLimit > 0 ? boxLimit : 32767);
            own = m_db->openRecordset(table);
            checkedAgainst = own.get();
        } else if (control == QLatin1String("grid")) {
            checkedAgainst = w.occasions.recordset();
        }
        // field is passed as gridField. prepare() uses it only for the grid.
        QVERIFY(prepare(control, before, selectAll, field));
        QGuiApplication::clipboard()->setText(clipboard);
        // The beep baseline is taken after preparing, so only beeps caused by the paste are
        // counted.
        const int beeps = Messages::beeps();

        RecordEditing::paste(checkedAgainst);

        // A refused paste must leave the control as it was, raise exactly one Exclamation message
        // titled "Paste error", and beep once. An accepted paste does neither.
        QCOMPARE(shown(control), after);
        if (refusal.isEmpty()) {
            QVERIFY(Messages::log().isEmpty());
            QCOMPARE(Messages::beeps(), beeps);
        } else {
            QCOMPARE(Messages::beeps(), beeps + 1);
            QCOMPARE(Messages::log().size(), 1);
            MessageChecks::verify(Messages::log().first(), refusal, Msg::OkOnly, Msg::Exclamation,
                                  QStringLiteral("Paste error"));
        }
    }

    void pastedTextIsStored()
    {
        RecordWindow &w = *m_window;
        QVERIFY(focus(w.first));
        w.first->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("Roberta"));
        // The window's first record is Bob, the lowest NameID, so the paste replaces his first
        // name.
        RecordEditing::paste(w.names.recordset());
        QCOMPARE(w.first->text(), QStringLiteral("Roberta"));
        QVERIFY(w.names.controlChanged(w.first)); // the window counts a paste as an edit
        QVERIFY(w.names.saveRecord());
        // The check goes through a second connection to the same file, so the name must have been
        // written to the file and not only to the window's record set.
        auto check = Database::open(m_dir->dataBase());
        const auto rs = check->openRecordset(QStringLiteral("SELECT FirstName FROM TblNameAddress ORDER BY NameID"),
                                             RecordsetType::Snapshot);
        QCOMPARE(rs->value(0).toString(), QStringLiteral("Roberta"));
    }

    void pasteIntoTheGridIsAnEditOfTheRow()
    {
        RecordWindow &w = *m_window;
        QVERIFY(prepare(QStringLiteral("grid"), {}, false, QStringLiteral("Occasion")));
        QGuiApplication::clipboard()->setText(QStringLiteral("Name day"));
        RecordEditing::paste(w.occasions.recordset());
        // The paste must mark the grid's row as changed. updateRow() then writes it, and the
        // table's only occasion row must hold the pasted text.
        QVERIFY(w.grid->dataChanged());
        QVERIFY(w.grid->updateRow());
        const auto rs =
            m_db->openRecordset(QStringLiteral("SELECT Occasion FROM TblSpecOccDetails"), RecordsetType::Snapshot);
        QCOMPARE(rs->value(0).toString(), QStringLiteral("Name day"));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test.
// Because the class is declared in this .cpp file, its moc output is included right after.
QTEST_MAIN(TestRecordEditing)
#include "tst_recordediting.moc"
