// The appointments and to-do list on a real copy of the delivered data base: both views over
// one record set, the switch between them remembered in the settings row, the follow-up date
// every entry needs (on Save, on leaving an entry, in a grid cell), the entry date filled in,
// new, save, undo and delete with the rows in the data base afterwards, the command states of
// each mode, quick sort, find, refresh, an empty table, and the main menu's option 2.

#include "core/Connection.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "mainmenu/FrmMainMenu.h"
#include "tests/support/CellTyping.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/UserHands.h"
#include "todolist/FrmToDoList.h"
#include "ui/Help.h"
#include "ui/WindowCatalog.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGrid.h"
#include "ui/records/FrmFind.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace mv;

namespace {

// The date the fixture is prepared with in init. Every "today" the tests expect is this date:
// 12/11/26 as shown, 2026-12-11 as stored, and the Friday in the date label.
const QDate kToday(2026, 12, 11);

// The entries in the order of their follow-up dates; ToDoID says the order they were made in.
const char *const kSeed = "INSERT INTO TblToDoList (ToDoID, EntryDate, Description, FollowUpDate, AppointmentTime, "
                          "ContactPhoneNo, ContactPerson, AdditionalNotes) VALUES "
                          "(1, '2026-12-01', 'Dentist', '2026-12-13', '10:30', '555-0101', 'Dr. Hill', 'bring card'),"
                          "(2, '2026-11-20', 'Pay rent', '2026-12-01', NULL, NULL, NULL, NULL),"
                          "(3, '2026-12-05', 'Call Ann', '2027-01-05', '18:00', '555-0303', 'Ann', 'about the party')";

// Rows as ToDoID order lists them, before anything was changed.
const QString kSeedRows = QStringLiteral("2026-12-01|Dentist|2026-12-13|10:30|555-0101|Dr. Hill|bring card\n"
                                         "2026-11-20|Pay rent|2026-12-01||||\n"
                                         "2026-12-05|Call Ann|2027-01-05|18:00|555-0303|Ann|about the party");

// The form asked for is the locale's short date, today as the example.
const QString kInvalidFollowUp =
    QStringLiteral("Invalid Appointment/followup date; Cannot save current record (a date such as 12/11/26)");
// The question a move, a find or a close asks when it would leave an entry whose follow-up date
// cannot be saved. Because it is built from kInvalidFollowUp, changing that text changes both
// expectations together.
const QString kLeaveQuestion = kInvalidFollowUp + QStringLiteral(". Discard all changes?");

using MessageChecks::texts;
using UserHands::typeInto;
using UserHands::whenModalOpens;

} // namespace

// init gives each test slot a fresh program and cleanup closes it. m_w is a QPointer, so it turns
// null when the window deletes itself, and the close tests rely on that. The helpers find widgets
// and actions by object name. A missing name only prints a warning and returns null, so the
// failure shows as a crash right after that warning.
class TestToDoList : public ProgramFixture {
    Q_OBJECT

    QPointer<FrmToDoList> m_w;

    // ---- the data base -------------------------------------------------------------------

    static void seed() { sql(QLatin1String(kSeed)); }

    QString entries() const
    {
        return table(QStringLiteral("SELECT EntryDate, Description, FollowUpDate, AppointmentTime, ContactPhoneNo, "
                                    "ContactPerson, AdditionalNotes FROM TblToDoList ORDER BY ToDoID"));
    }
    // Only the descriptions, in creation order, one per line. For example, after the dentist entry
    // is deleted this reads "Pay rent\nCall Ann".
    QString descriptions() const
    {
        return table(QStringLiteral("SELECT Description FROM TblToDoList ORDER BY ToDoID"));
    }
    // ---- the window ----------------------------------------------------------------------

    FrmToDoList *open(bool formView = true)
    {
        // The view is stored before the window is built, because the tests expect a newly built
        // window to open in the stored view.
        Settings::setToDoListFormView(formView);
        // The window is shown and activated because focus matters in these tests: entering the
        // entry date box fills it, and quick sort and find act on the focused field.
        m_w = new FrmToDoList;
        m_w->show();
        m_w->activateWindow();
        // A window that never becomes active only prints a warning. The test goes on and fails
        // later on focus.
        if (!QTest::qWaitForWindowActive(m_w))
            qWarning("the to-do list did not become active");
        return m_w;
    }

    // W defaults to QWidget. findChild searches all descendants, and a miss returns null after the
    // warning.
    template<class W = QWidget> W *child(const QString &name) const
    {
        // The search starts at the window, so it also finds the menus and actions it owns.
        W *w = m_w->findChild<W *>(name);
        if (!w)
            qWarning("no child %s", qPrintable(name));
        return w;
    }
    // The form's boxes are TxtFields_0 to TxtFields_6: 0 entry date, 1 description, 2 follow-up
    // date, 3 notes, 4 time, 5 phone, 6 contact person. The grid orders its columns differently.
    QWidget *box(int index) const { return child(QStringLiteral("TxtFields_%1").arg(index)); }
    // Reads what a box shows, whichever of the two editor kinds it is.
    QString text(int index) const
    {
        QWidget *b = box(index);
        if (auto *edit = qobject_cast<QLineEdit *>(b))
            return edit->text();
        // A box that is not a QLineEdit is taken to be a QPlainTextEdit. Any other widget type
        // would make this cast null.
        return qobject_cast<QPlainTextEdit *>(b)->toPlainText();
    }
    QString description() const { return text(1); }
    QAction *action(const QString &name) const { return child<QAction>(name); }
    // The grid's columns are 0 entry date, 1 follow-up date, 2 time, 3 description, 4 phone, 5
    // contact person, 6 notes, as windowAndGrid checks.
    DataGrid *grid() const { return child<DataGrid>(QStringLiteral("SSGridToDoList")); }
    QModelIndex cell(int row, int column) const { return grid()->model()->index(row, column); }
    QString cellText(int row, int column) const { return cell(row, column).data().toString(); }
    // Appends a row through the grid's recordset model and returns its index. After the three
    // seeded entries that is row 3, which the new-entry tests then type into.
    int addRow() const { return grid()->recordsetModel()->addRow(); }
    // Column 3 (description) of every row, top to bottom, which is the order the grid shows.
    QStringList gridDescriptions() const
    {
        QStringList list;
        for (int row = 0; row < grid()->rowCount(); ++row)
            list << cellText(row, 3);
        return list;
    }

    // Types into a cell and presses Enter; true once the cell's editor has closed. An empty
    // text empties the cell.
    bool enterCell(int row, int column, const QString &text)
    {
        // The grid takes the focus first, so the key presses that follow reach it and not a box on
        // the hidden form.
        grid()->setFocus();
        if (!text.isEmpty())
            return CellTyping::enter(grid(), cell(row, column), text);
        // An empty text cannot be typed. The editor is opened with nothing typed, then Backspace
        // empties it and Return commits it.
        QWidget *editor = CellTyping::type(grid(), cell(row, column), text);
        if (!editor)
            return false;
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Return);
        // Reports success once the cell has no index widget left, meaning the editor closed. A
        // timeout returns false.
        return QTest::qWaitFor([&] { return grid()->indexWidget(cell(row, column)) == nullptr; });
    }

    // Clicks a cell, as the user moving to another row does.
    void clickCell(int row, int column)
    {
        // A real mouse click at the cell's centre, so the grid's own row-change handling runs,
        // unlike setCurrentIndex.
        const QRect r = grid()->visualRect(cell(row, column));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Reads the stored view straight from TblPersonalInfo through a snapshot rather than through
    // Settings. This proves the choice was written to the data base.
    static bool settingFormView()
    {
        auto rs = Connection::instance().database()->openRecordset(QStringLiteral("TblPersonalInfo"),
                                                                   RecordsetType::Snapshot);
        return rs->value(QStringLiteral("ToDoListFormView")).toBool();
    }

    // Checks four groups of actions against the expected states, a fifth group that must always be
    // enabled, and Replace, which must always be disabled. Each action's name is the failure text.
    // Example: a new entry passes (true, true, false, true), because Delete stays off until the
    // entry is stored.
    void verifyCommands(bool undo, bool save, bool del, bool print)
    {
        const QList<QPair<QStringList, bool>> groups = {
            {{"mnuEditUndo", "Undo", "PopUp_Undo"}, undo},
            {{"mnuFileSave", "Save", "PopUp_Save"}, save},
            {{"mnuEditDelete", "Delete", "PopUp_Delete"}, del},
            {{"Print", "mnuFilePrint", "mnuPrintPreview"}, print},
            // never disabled by the window
            {{"New", "mnuRecordsNew", "PopUp_New", "Find", "mnuEditFind", "First", "Next", "PopUp_Last",
              "mnuQuickSortAsc", "Cut", "Copy", "Paste", "Close", "Help", "mnuViewForm", "mnuViewTabular"},
             true},
        };
        // Each pair splits into its names and the state they must all share.
        for (const auto &[actions, enabled] : groups)
            for (const QString &name : actions)
                QVERIFY2(action(name)->isEnabled() == enabled, qPrintable(name));
        // Replace is checked apart from the groups because every mode leaves it disabled.
        QVERIFY(!action(QStringLiteral("mnuEditReplace"))->isEnabled());
    }

private Q_SLOTS:
    // Each test starts from a fresh program prepared with kToday.
    void init()
    {
        prepareProgram(kToday);
        // deleteAsksFirst expects the delete sound to be this file, so it is copied into the test
        // directory. The result of the copy is not checked.
        QFile::copy(TestProgramDir::programBin() + QStringLiteral("/rusure.wav"),
                    m_dir->file(QStringLiteral("rusure.wav")));
    }

    // m_w is already null if the window deleted itself, and deleting null does nothing.
    void cleanup()
    {
        delete m_w;
        closeProgram();
    }

    // ---- what the window shows -------------------------------------------------------------

    void formViewBoxes_data()
    {
        // Each row gives a box index, its tag (the field it is bound to), its caption, and what it
        // shows for the first entry by follow-up date. That entry is Pay rent, which has only an
        // entry date, a description and a follow-up date.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        // The stored entry date 2026-11-20 shows in short form as 11/20/26.
        QTest::newRow("0") << 0 << "EntryDate"
                           << "Entry Date"
                           << "11/20/26";
        QTest::newRow("1") << 1 << "Description"
                           << "Description"
                           << "Pay rent";
        QTest::newRow("2") << 2 << "FollowUpDate"
                           << "Appointment/Followup Date"
                           << "12/1/26";
        QTest::newRow("3") << 3 << "AdditionalNotes"
                           << "Additional Notes"
                           << "";
        QTest::newRow("4") << 4 << "AppointmentTime"
                           << "Appointment time"
                           << "";
        QTest::newRow("5") << 5 << "ContactPhoneNo"
                           << "Contact Phone #"
                           << "";
        QTest::newRow("6") << 6 << "ContactPerson"
                           << "Contact Person"
                           << "";
    }

    // Checks one box per data row: its field tag, that it sits on the form frame, its caption and
    // buddy, what it shows, and that it is enabled.
    void formViewBoxes()
    {
        QFETCH(int, index);
        QFETCH(QString, tag);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        seed();
        open();
        QCOMPARE(box(index)->property("tag").toString(), tag);
        // Every box sits directly on the form frame, not inside another container.
        QCOMPARE(box(index)->parentWidget()->objectName(), QStringLiteral("FrameSingleRecord"));
        auto *caption = child<QLabel>(QStringLiteral("LblFields_%1").arg(index));
        QCOMPARE(caption->text(), label);
        // The caption's buddy is the box, so the caption's mnemonic moves the focus into it.
        QCOMPARE(caption->buddy(), box(index));
        QCOMPARE(text(index), shown); // the first entry by follow-up date
        QVERIFY(box(index)->isEnabled());
    }

    // Checks the window's name, title, help topic, date label and data control, then every grid
    // column and the grid's first view of the seeded rows.
    void windowAndGrid()
    {
        seed();
        open();
        QCOMPARE(m_w->objectName(), QStringLiteral("FrmToDoList"));
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Appointments/To Do List"));
        // The help topic is compared as the number it is.
        QCOMPARE(Help::topic(m_w), 1004);
        // The date label uses the long form of kToday.
        QCOMPARE(child<QLabel>(QStringLiteral("lblTodaysDate"))->text(),
                 QStringLiteral("Today's date: Friday, December 11, 2026"));
        QVERIFY(m_w->findChild<DataControl *>(QStringLiteral("dctlToDoList")));

        QCOMPARE(grid()->parentWidget()->objectName(), QStringLiteral("FrameDatasheetView"));
        // The grid must carry a tag; what the tag holds is not checked.
        QVERIFY(!grid()->property("tag").toString().isEmpty());
        // Each column gives its caption, its data field and its number format. Only the two date
        // columns use "Short Date".
        const QList<QStringList> columns = {
            {"Entry Date", "EntryDate", "Short Date"},   {"Appointment / FollowUp Date", "FollowUpDate", "Short Date"},
            {"Appointment Time", "AppointmentTime", ""}, {"Description", "Description", ""},
            {"Contact Phone #", "ContactPhoneNo", ""},   {"Contact Person", "ContactPerson", ""},
            {"Additional Notes", "AdditionalNotes", ""},
        };
        QCOMPARE(grid()->columnCount(), columns.size());
        for (int c = 0; c < columns.size(); ++c) {
            QCOMPARE(grid()->column(c).caption(), columns[c][0]);
            QCOMPARE(grid()->column(c).dataField(), columns[c][1]);
            QCOMPARE(grid()->column(c).numberFormat(), columns[c][2]);
            // The header the model reports must equal the column's caption.
            QCOMPARE(grid()->model()->headerData(c, Qt::Horizontal).toString(), columns[c][0]);
        }
        // Ordered by follow-up date, dates shown short.
        QCOMPARE(gridDescriptions(), (QStringList {"Pay rent", "Dentist", "Call Ann"}));
        // Row 2 is Call Ann. Its entry date 2026-12-05 shows as 12/5/26 and its follow-up date
        // 2027-01-05 as 1/5/27: short dates drop leading zeros and the century.
        QCOMPARE(cellText(2, 0), QStringLiteral("12/5/26"));
        QCOMPARE(cellText(2, 1), QStringLiteral("1/5/27"));
        QCOMPARE(cellText(2, 6), QStringLiteral("about the party"));
    }

    // Checks the toolbar's buttons and tooltips in order, then every menu and pop-up item's
    // caption.
    void toolbarAndMenus()
    {
        seed();
        open();
        auto *toolbar = child<QToolBar>(QStringLiteral("tbToDoList"));
        QStringList keys, tips;
        // Separators are skipped, so only the order of the real buttons counts.
        for (QAction *a : toolbar->actions())
            if (!a->isSeparator()) {
                keys << a->objectName();
                tips << a->toolTip();
            }
        QCOMPARE(keys,
                 (QStringList {"New", "Save", "Print", "Delete", "Cut", "Copy", "Paste", "Undo", "Find", "First",
                               "Previous", "Next", "Last", "Close", "Help"}));
        QCOMPARE(
            tips,
            (QStringList {"New entry", "Save record", "Print", "Delete record", "Cut", "Copy", "Paste", "Undo record",
                          "Find", "First record", "Previous record", "Next record", "Last record", "Close", "Help"}));

        // Object name paired with caption; & marks the mnemonic letter.
        const QList<QPair<const char *, const char *>> items = {
            {"mnuFile", "&File"},
            {"mnuPrintPreview", "Print Pre&view"},
            {"mnuFilePrint", "&Print..."},
            {"mnuFileSave", "&Save record"},
            {"mnuFileClose", "&Close"},
            {"mnuFileExit", "E&xit"},
            {"mnuEdit", "&Edit"},
            {"mnuEditUndo", "&Undo record"},
            {"mnuEditCut", "Cu&t"},
            {"mnuEditCopy", "&Copy"},
            {"mnuEditPaste", "&Paste"},
            {"mnuEditDelete", "&Delete"},
            {"mnuEditFind", "&Find..."},
            {"mnuEditReplace", "R&eplace..."},
            {"mnuRecordsNew", "&New"},
            {"mnuRecordsGoTo", "Go To"},
            {"mnuGoToFirst", "&First"},
            {"mnuGoToLast", "&Last"},
            {"mnuGoToNext", "N&ext"},
            {"mnuGoToPrevious", "&Previous"},
            {"mnuQuickSort", "Quick Sort"},
            {"mnuQuickSortAsc", "&Ascending"},
            {"mnuQuickSortDesc", "&Descending"},
            {"mnuRecordsRefresh", "Refresh"},
            {"mnuViewForm", "&Form view"},
            {"mnuViewTabular", "&Tabular view"},
            {"mnuHelpContents", "&Contents"},
            {"mnuHelpSearch", "&Search for Help On..."},
            {"mnuHelpTechSup", "&Technical Support..."},
            {"mnuHelpAbout", "About Memvora..."},
            {"PopUp_Undo", "&Undo record"},
            {"PopUp_Save", "&Save record"},
            {"PopUp_New", "&New record"},
            {"PopUp_Delete", "&Delete record"},
            {"PopUp_First", "&First record"},
            {"PopUp_Last", "&Last record"},
            {"PopUp_Next", "N&ext record"},
            {"PopUp_Previous", "&Previous record"},
        };
        for (const auto &[name, caption] : items) {
            QAction *a = action(QLatin1String(name));
            // Checked before use, so a missing action fails with its name instead of crashing.
            QVERIFY2(a, name);
            QCOMPARE(a->text(), QLatin1String(caption));
        }
        // Replace stands in the Edit menu, greyed: nothing is behind it.
        auto *edit = child<QMenu>(QStringLiteral("mnuEdit"));
        QVERIFY(edit->actions().contains(action(QStringLiteral("mnuEditReplace"))));
        // The menu's refresh runs on aboutToShow, so the signal is emitted by hand. Replace must
        // stay disabled even after that.
        Q_EMIT edit->aboutToShow();
        QVERIFY(!action(QStringLiteral("mnuEditReplace"))->isEnabled());
        // The pop-up menu is reached only by a right-click, never from the menu bar, and it holds
        // ten actions in all.
        auto *popup = child<QMenu>(QStringLiteral("FormPopupMenu"));
        QVERIFY(!m_w->menuBar()->actions().contains(popup->menuAction()));
        QCOMPARE(popup->actions().size(), 10);
    }

    // ---- the two views -----------------------------------------------------------------

    void bothViewsShowTheSameEntry()
    {
        // The form view is the default in open(), so both view actions and frames start in that
        // state.
        seed();
        open();
        QVERIFY(action(QStringLiteral("mnuViewForm"))->isChecked());
        QVERIFY(!action(QStringLiteral("mnuViewTabular"))->isChecked());
        QVERIFY(child(QStringLiteral("FrameSingleRecord"))->isVisible());
        QVERIFY(!child(QStringLiteral("FrameDatasheetView"))->isVisible());
        // Next moves from Pay rent to Dentist, row 1 in follow-up order.
        action(QStringLiteral("Next"))->trigger();
        QCOMPARE(description(), QStringLiteral("Dentist"));

        action(QStringLiteral("mnuViewTabular"))->trigger();
        QVERIFY(!action(QStringLiteral("mnuViewForm"))->isChecked());
        QVERIFY(action(QStringLiteral("mnuViewTabular"))->isChecked());
        QVERIFY(!child(QStringLiteral("FrameSingleRecord"))->isVisible());
        QVERIFY(grid()->isVisible());
        // Switching views keeps the current entry: the grid lands on the row the form showed.
        QCOMPARE(grid()->currentIndex().row(), 1);

        // Clicking row 2 moves both views to Call Ann, and the form then shows that entry's phone
        // number in box 5.
        clickCell(2, 3);
        QCOMPARE(grid()->currentIndex().row(), 2);
        action(QStringLiteral("mnuViewForm"))->trigger();
        QCOMPARE(description(), QStringLiteral("Call Ann"));
        QCOMPARE(text(5), QStringLiteral("555-0303"));
        QVERIFY(Messages::log().isEmpty());
        // An empty mode means browsing with nothing changed.
        QCOMPARE(m_w->mode(), QString());
    }

    // Each row gives the view the window opens in and the view it is left in when it closes.
    void theViewChosenLastOpensNextTime_data()
    {
        QTest::addColumn<bool>("openInForm");
        QTest::addColumn<bool>("closeInForm");
        QTest::newRow("form, switched to tabular") << true << false;
        QTest::newRow("tabular, switched to form") << false << true;
        QTest::newRow("tabular, left so") << false << false;
    }

    // Opens in one view, closes in the other (or the same), and checks that a newly built window
    // opens in the view it was left in.
    void theViewChosenLastOpensNextTime()
    {
        QFETCH(bool, openInForm);
        QFETCH(bool, closeInForm);
        seed();
        open(openInForm);
        QCOMPARE(m_w->isFormView(), openInForm);
        QCOMPARE(grid()->isVisible(), !openInForm);
        // Picks the view the window is left in before Close.
        action(closeInForm ? QStringLiteral("mnuViewForm") : QStringLiteral("mnuViewTabular"))->trigger();
        action(QStringLiteral("Close"))->trigger();
        // The window is deleted later through the event loop, so deferred deletes are run before
        // the QPointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_w.isNull()); // unloaded, never only hidden
        // The view in use when the window closed has been written to the settings row.
        QCOMPARE(settingFormView(), closeInForm);

        // The window is built without open(), so the view it shows comes only from what the close
        // stored.
        m_w = new FrmToDoList;
        m_w->show();
        QCOMPARE(m_w->isFormView(), closeInForm);
        QCOMPARE(action(QStringLiteral("mnuViewForm"))->isChecked(), closeInForm);
        QCOMPARE(child(QStringLiteral("FrameDatasheetView"))->isVisible(), !closeInForm);
    }

    // Closing unloads the window even when the address book windows are loaded in advance.
    void closingWithPreloadedWindowsStillUnloads()
    {
        seed();
        // Preloading is switched on before the window opens, so the close below runs with it set.
        Settings::setPreLoadForms(true);
        open(true);
        action(QStringLiteral("mnuViewTabular"))->trigger();
        // Closes with the tabular view chosen, which the stored setting must then show.
        QVERIFY(m_w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_w.isNull());
        QVERIFY(!settingFormView());
    }

    // Edits made in one view show in the other while still unsaved, and a single Save stores the
    // edits from both views.
    void whatWasTypedGoesAlongToTheOtherView()
    {
        seed();
        open();
        // Typing into the description box starts EditMode.
        typeInto(box(1), QStringLiteral("Pay the rent"));
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        action(QStringLiteral("mnuViewTabular"))->trigger();
        // Pay rent is grid row 0, and the unsaved text already shows there.
        QCOMPARE(cellText(0, 3), QStringLiteral("Pay the rent"));
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        // Column 2 is the time.
        QVERIFY(enterCell(0, 2, QStringLiteral("09:00")));
        action(QStringLiteral("mnuViewForm"))->trigger();
        QCOMPARE(description(), QStringLiteral("Pay the rent"));
        QCOMPARE(text(4), QStringLiteral("09:00"));
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        action(QStringLiteral("Save"))->trigger();
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(m_w->mode(), QString());
        QCOMPARE(descriptions(), QStringLiteral("Dentist\nPay the rent\nCall Ann"));
        QCOMPARE(table(QStringLiteral("SELECT AppointmentTime FROM TblToDoList WHERE ToDoID = 2")),
                 QStringLiteral("09:00"));
        // Back in the grid, the stored entry shows.
        action(QStringLiteral("mnuViewTabular"))->trigger();
        QCOMPARE(cellText(0, 3), QStringLiteral("Pay the rent"));
        QCOMPARE(cellText(0, 2), QStringLiteral("09:00"));
    }

    // ---- the entry date ----------------------------------------------------------------

    void entryDateFilledOnEntering_data()
    {
        // The stored value is put into the SQL as it stands, so NULL goes unquoted and a date goes
        // in quotes.
        QTest::addColumn<QString>("stored"); // the entry date of the only entry, as SQL
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("mode");
        // On entering the box, an empty entry date becomes today, and that fill counts as an edit.
        QTest::newRow("empty: today") << "NULL"
                                      << "12/11/26"
                                      << "EditMode";
        // A stored entry date is kept and the entry stays unedited.
        QTest::newRow("a date: kept") << "'2026-10-02'"
                                      << "10/2/26"
                                      << "";
    }

    // Moves to the second entry by follow-up date, enters its entry date box, and checks what the
    // box then shows selected and which mode the fill leaves.
    void entryDateFilledOnEntering()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, mode);
        // First follows up earlier, so it shows first and Next moves to Call.
        sql(QStringLiteral("INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate) VALUES "
                           "('2026-12-01', 'First', '2026-12-02'), (%1, 'Call', '2026-12-20')")
                .arg(stored));
        open();
        // The focus is put in the description box first, so the later setFocus on the entry date
        // box is an entry into it on the new entry.
        box(1)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), box(1));
        action(QStringLiteral("Next"))->trigger();
        QCOMPARE(description(), QStringLiteral("Call"));
        QCOMPARE(m_w->mode(), QString());
        box(0)->setFocus();
        // QTRY is used in case the fill follows the focus event. The whole text is selected, so
        // typing replaces it.
        QTRY_COMPARE(qobject_cast<QLineEdit *>(box(0))->selectedText(), shown); // typing replaces it
        QCOMPARE(m_w->mode(), mode);
    }

    // New starts AddMode with today in the entry date and the focus there. Tab then leads through
    // description and follow-up date, and Ctrl+S saves.
    void newEntryGetsTodayAndTheFocus()
    {
        seed();
        open();
        action(QStringLiteral("New"))->trigger();
        QCOMPARE(m_w->mode(), QStringLiteral("AddMode"));
        QTRY_COMPARE(QApplication::focusWidget(), box(0));
        QCOMPARE(text(0), QStringLiteral("12/11/26"));
        // Tab moves from the entry date to the description, then to the follow-up date, so each
        // key stroke goes to QApplication::focusWidget().
        QTest::keyClick(box(0), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Buy a present"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12/20/2026"));
        QCOMPARE(description(), QStringLiteral("Buy a present"));
        QCOMPARE(m_w->mode(), QStringLiteral("AddMode"));
        // Ctrl+S is the shortcut for Save.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(m_w->mode(), QString());
        QCOMPARE(description(), QStringLiteral("Buy a present")); // Save shows the entry it stored
        QCOMPARE(table(QStringLiteral("SELECT EntryDate, Description, FollowUpDate, Completed FROM TblToDoList "
                                      "WHERE ToDoID = 4")),
                 QStringLiteral("2026-12-11|Buy a present|2026-12-20|false"));
    }

    // An entry date that is empty or no date is stored as today's, in either view.
    void saveStoresTodayForAnEntryDateThatIsNone_data()
    {
        QTest::addColumn<bool>("formView");
        QTest::addColumn<QString>("typed");
        QTest::newRow("form, emptied") << true << "";
        QTest::newRow("form, abc") << true << "abc";
        QTest::newRow("tabular, abc") << false << "abc";
    }

    // An entry date left empty or not a date reaches Save, which stores today in its place with no
    // message.
    void saveStoresTodayForAnEntryDateThatIsNone()
    {
        QFETCH(bool, formView);
        QFETCH(QString, typed);
        seed();
        open(formView);
        if (formView) {
            typeInto(box(0), typed);
            // Leaving the box empty means nothing refills it, so Save alone must supply today.
            box(1)->setFocus(); // the entry date box filled again only on entering it
        } else {
            QVERIFY(enterCell(0, 0, typed));
        }
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        action(QStringLiteral("Save"))->trigger();
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(m_w->mode(), QString());
        // Stored as kToday.
        QCOMPARE(table(QStringLiteral("SELECT EntryDate FROM TblToDoList WHERE ToDoID = 2")),
                 QStringLiteral("2026-12-11"));
    }

    // ---- the follow-up date --------------------------------------------------------------

    void saveRefusesAFollowUpDateThatIsNone_data()
    {
        // Each typed follow-up date is empty or no date when read month first: 31/02 has no month
        // 31, and 2/30/2026 has no February 30.
        QTest::addColumn<bool>("formView");
        QTest::addColumn<bool>("newEntry");
        QTest::addColumn<QString>("typed");
        QTest::newRow("form, changed, empty") << true << false << "";
        QTest::newRow("form, changed, 31/02") << true << false << "31/02";
        QTest::newRow("form, changed, abc") << true << false << "abc";
        QTest::newRow("form, changed, 2/30/2026") << true << false << "2/30/2026";
        // A new entry with nothing typed leaves the follow-up box as New left it.
        QTest::newRow("form, new, none typed") << true << true << "";
        QTest::newRow("form, new, abc") << true << true << "abc";
        QTest::newRow("tabular, new, none typed") << false << true << "";
    }

    // Save is refused with one message for each follow-up date that is none. The edits, the mode
    // and the data base stay as they were.
    void saveRefusesAFollowUpDateThatIsNone()
    {
        QFETCH(bool, formView);
        QFETCH(bool, newEntry);
        QFETCH(QString, typed);
        seed();
        open(formView);
        if (newEntry)
            action(QStringLiteral("New"))->trigger();
        if (formView) {
            typeInto(box(1), QStringLiteral("Something"));
            // For a changed entry an empty text empties the box. For a new entry it leaves the box
            // alone.
            if (!newEntry || !typed.isEmpty())
                typeInto(box(2), typed);
        } else {
            // The grid's follow-up cell refuses bad dates itself, so the tabular case only covers
            // a new row that has a description and no date.
            QVERIFY(enterCell(addRow(), 3, QStringLiteral("Something")));
        }
        const QString mode = newEntry ? QStringLiteral("AddMode") : QStringLiteral("EditMode");
        QCOMPARE(m_w->mode(), mode);

        action(QStringLiteral("Save"))->trigger();
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), kInvalidFollowUp, Msg::OkOnly, Msg::Exclamation,
                              QStringLiteral("Save record"));
        // After the refusal the edits and the mode remain.
        QCOMPARE(m_w->mode(), mode); // the edits stay, and so does the entry
        if (formView) {
            QCOMPARE(description(), QStringLiteral("Something"));
            QCOMPARE(text(2), typed);
        }
        // Nothing was written.
        QCOMPARE(entries(), kSeedRows);
        // Delete stays disabled only for an entry never stored.
        verifyCommands(true, true, !newEntry, true);
    }

    // A time that is no time of day is refused on save, in both views, with the form asked for;
    // the times people write are stored as typed.
    void saveRefusesATimeThatIsNoTimeOfDay_data()
    {
        // Refused times must not be stored. Accepted ones are stored exactly as typed, for example
        // "7pm" or "7".
        QTest::addColumn<bool>("formView");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("form, 25:99") << true << "25:99" << true;
        QTest::newRow("form, 7:60") << true << "7:60" << true;
        QTest::newRow("form, 13pm") << true << "13pm" << true;
        QTest::newRow("form, soon") << true << "soon" << true;
        QTest::newRow("form, 7pm") << true << "7pm" << false;
        QTest::newRow("form, 7:30 PM") << true << "7:30 PM" << false;
        QTest::newRow("tabular, 25:99") << false << "25:99" << true;
        QTest::newRow("tabular, 7") << false << "7" << false;
        QTest::newRow("tabular, 19:30") << false << "19:30" << false;
    }

    // Enters a new entry with a valid follow-up date and the given time, then saves it. A refused
    // time leaves one message, AddMode and an unchanged data base; an accepted one is stored as
    // typed.
    void saveRefusesATimeThatIsNoTimeOfDay()
    {
        QFETCH(bool, formView);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        seed();
        open(formView);
        if (formView) {
            action(QStringLiteral("New"))->trigger();
            typeInto(box(1), QStringLiteral("Dentist again"));
            typeInto(box(2), QStringLiteral("12/20/2026"));
            typeInto(box(4), typed);
        } else {
            // Row 3 is the added row. Column 1 is its follow-up date and column 2 its time.
            QVERIFY(enterCell(addRow(), 3, QStringLiteral("Dentist again")));
            QVERIFY(enterCell(3, 1, QStringLiteral("12/20/2026")));
            QVERIFY(enterCell(3, 2, typed));
        }
        action(QStringLiteral("Save"))->trigger();
        if (!refused) {
            QVERIFY(Messages::log().isEmpty());
            QCOMPARE(table(QStringLiteral("SELECT AppointmentTime FROM TblToDoList WHERE ToDoID = 4")), typed);
            return;
        }
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(),
                              QStringLiteral("Invalid appointment time; Cannot save current record (a time of day "
                                             "such as 7:30 PM or 19:30)"),
                              Msg::OkOnly, Msg::Exclamation, QStringLiteral("Save record"));
        // A refused time keeps the new entry in AddMode.
        QCOMPARE(m_w->mode(), QStringLiteral("AddMode"));
        QCOMPARE(entries(), kSeedRows);
    }

    // The answer is kept as an int, so it can go into a test column and into queueAnswer.
    void leavingAnEntryWithoutAFollowUpDate_data()
    {
        QTest::addColumn<bool>("formView");
        QTest::addColumn<bool>("newEntry");
        QTest::addColumn<QString>("typed"); // the follow-up date typed in the form view
        QTest::addColumn<int>("answer");
        QTest::newRow("form, changed, abc, Yes") << true << false << "abc" << int(Msg::Yes);
        QTest::newRow("form, changed, abc, No") << true << false << "abc" << int(Msg::No);
        QTest::newRow("form, changed, abc, Cancel") << true << false << "abc" << int(Msg::Cancel);
        QTest::newRow("form, changed, 31/02, No") << true << false << "31/02" << int(Msg::No);
        QTest::newRow("form, changed, emptied, Cancel") << true << false << "" << int(Msg::Cancel);
        QTest::newRow("form, new, abc, Yes") << true << true << "abc" << int(Msg::Yes);
        QTest::newRow("form, new, none, No") << true << true << "" << int(Msg::No);
        // The grid refuses a bad follow-up date in its cell, so its changed-entry cases need a row
        // already stored without one.
        QTest::newRow("tabular, stored without one, Yes") << false << false << "" << int(Msg::Yes);
        QTest::newRow("tabular, stored without one, Cancel") << false << false << "" << int(Msg::Cancel);
        QTest::newRow("tabular, new, No") << false << true << "" << int(Msg::No);
    }

    // Leaving asks whether to discard; No and Cancel keep the user on the entry with the edits.
    void leavingAnEntryWithoutAFollowUpDate()
    {
        QFETCH(bool, formView);
        QFETCH(bool, newEntry);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        seed();
        // The grid's cell refuses a follow-up date that is no date, so in the tabular view an
        // entry lacks one when it was stored so (by an older program) or is new.
        if (!formView && !newEntry)
            sql(QStringLiteral("UPDATE TblToDoList SET FollowUpDate = NULL WHERE ToDoID = 2"));
        // The descriptions are saved before any edit. Whatever the answer, they must read the same
        // at the end.
        const QString before = descriptions();
        open(formView);
        if (formView) {
            if (newEntry)
                action(QStringLiteral("New"))->trigger();
            typeInto(box(1), QStringLiteral("Nothing fixed"));
            if (!newEntry || !typed.isEmpty())
                typeInto(box(2), typed);
        } else {
            // Edits the new row or row 0 (Pay rent).
            QVERIFY(enterCell(newEntry ? addRow() : 0, 3, QStringLiteral("Nothing fixed")));
        }
        const QString mode = newEntry ? QStringLiteral("AddMode") : QStringLiteral("EditMode");
        QCOMPARE(m_w->mode(), mode);
        QVERIFY(Messages::log().isEmpty());

        // The question is modal, so its answer is queued before the move that asks it.
        Messages::queueAnswer(answer);
        // In the form the move is Last. In the grid it is a click on row 2.
        if (formView)
            action(QStringLiteral("mnuGoToLast"))->trigger();
        else
            clickCell(2, 3);
        // The move asks exactly one question.
        QCOMPARE(texts(Messages::log()), QStringList {kLeaveQuestion});
        // The question comes with Yes, No and Cancel, and No is the default button.
        MessageChecks::verify(Messages::log().first(), kLeaveQuestion, Msg::YesNoCancel, Msg::Exclamation,
                              QStringLiteral("Memvora"), Msg::DefaultButton2);
        // Yes discards the edits and lets the move finish on Call Ann, the last entry.
        if (answer == Msg::Yes) {
            QCOMPARE(m_w->mode(), QString());
            if (formView)
                QCOMPARE(description(), QStringLiteral("Call Ann")); // the move went ahead
            else
                QCOMPARE(grid()->currentIndex().row(), 2);
        } else {
            // No and Cancel both keep the user on the entry, with the edits and the mode.
            QCOMPARE(m_w->mode(), mode);
            if (formView) {
                QCOMPARE(description(), QStringLiteral("Nothing fixed"));
                QCOMPARE(text(2), typed);
            } else {
                // The grid stays on the row being edited.
                QCOMPARE(grid()->currentIndex().row(), newEntry ? addRow() : 0);
                QCOMPARE(grid()->column(3).value().toString(), QStringLiteral("Nothing fixed"));
            }
            QVERIFY(action(QStringLiteral("Save"))->isEnabled());
        }
        // Even Yes stores nothing: it discards.
        QCOMPARE(descriptions(), before);
    }

    // Moving on from an entry that can be stored stores it, without a word.
    void movingOnStoresTheEntry_data()
    {
        QTest::addColumn<bool>("formView");
        QTest::newRow("form") << true;
        QTest::newRow("tabular") << false;
    }

    // Edits the contact person of the first entry, then moves on: Next in the form, a click on row
    // 1 in the grid. The move must store the edit silently and end the edit mode.
    void movingOnStoresTheEntry()
    {
        QFETCH(bool, formView);
        seed();
        open(formView);
        if (formView) {
            typeInto(box(6), QStringLiteral("Landlord"));
            action(QStringLiteral("Next"))->trigger();
            QCOMPARE(description(), QStringLiteral("Dentist"));
        } else {
            QVERIFY(enterCell(0, 5, QStringLiteral("Landlord")));
            QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
            // A click on another row is the move that stores.
            clickCell(1, 5);
            QCOMPARE(grid()->currentIndex().row(), 1);
        }
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(m_w->mode(), QString());
        QCOMPARE(table(QStringLiteral("SELECT ContactPerson FROM TblToDoList WHERE ToDoID = 2")),
                 QStringLiteral("Landlord"));
    }

    // A refused follow-up cell keeps showing the stored 12/1/26. An accepted one shows in short
    // form, so 12/24/2026 becomes 12/24/26.
    void gridFollowUpDateCell_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::newRow("follow-up, abc") << 1 << "abc" << true << "12/1/26";
        QTest::newRow("follow-up, 31/02") << 1 << "31/02" << true << "12/1/26";
        QTest::newRow("follow-up, emptied") << 1 << "" << true << "12/1/26";
        QTest::newRow("follow-up, a date") << 1 << "12/24/2026" << false << "12/24/26";
        // The entry date column takes abc without a word and shows it.
        QTest::newRow("entry date, abc: not checked here") << 0 << "abc" << false << "abc";
    }

    // Types into a cell of the first row and checks the date message, the beep, what the cell
    // shows, and that nothing was stored.
    void gridFollowUpDateCell()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        seed();
        open(false);
        QVERIFY(enterCell(0, column, typed));
        if (refused) {
            QCOMPARE(Messages::log().size(), 1);
            // The refusal is an information message titled "Date entry error", with a beep.
            MessageChecks::verify(Messages::log().first(),
                                  QStringLiteral("Invalid date entered (a date such as 12/11/26)"), Msg::OkOnly,
                                  Msg::Information, QStringLiteral("Date entry error"));
            QCOMPARE(Messages::beeps(), 1);
        } else {
            QVERIFY(Messages::log().isEmpty());
        }
        QCOMPARE(cellText(0, column), shown);
        // No case stores anything, because neither a save nor a move followed.
        QCOMPARE(entries(), kSeedRows);
    }

    // ---- new, save, undo, delete -------------------------------------------------------

    void newEntryInTheGrid()
    {
        seed();
        open(false);
        // Typing into the added row starts AddMode.
        QVERIFY(enterCell(addRow(), 3, QStringLiteral("Renew passport")));
        QCOMPARE(m_w->mode(), QStringLiteral("AddMode"));
        QVERIFY(enterCell(3, 1, QStringLiteral("1/15/2027")));
        // Delete stays off until the new row is stored.
        verifyCommands(true, true, false, true);
        action(QStringLiteral("Save"))->trigger();
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(m_w->mode(), QString());
        // The entry date, never typed, is stored as today.
        QCOMPARE(table(QStringLiteral("SELECT EntryDate, Description, FollowUpDate FROM TblToDoList WHERE ToDoID = 4")),
                 QStringLiteral("2026-12-11|Renew passport|2027-01-15"));
        // The grid keeps the new row, now stored, as its current row.
        QCOMPARE(grid()->rowCount(), 4);
        QCOMPARE(grid()->currentIndex().row(), 3);
    }

    void undo_data()
    {
        QTest::addColumn<bool>("formView");
        QTest::addColumn<bool>("newEntry");
        QTest::newRow("form, changed") << true << false;
        QTest::newRow("form, new") << true << true;
        QTest::newRow("tabular, changed") << false << false;
        QTest::newRow("tabular, new") << false << true;
    }

    // Undo clears the edits or drops the new entry, in either view, and returns to browsing.
    void undo()
    {
        QFETCH(bool, formView);
        QFETCH(bool, newEntry);
        seed();
        open(formView);
        if (newEntry)
            action(QStringLiteral("New"))->trigger();
        if (formView)
            typeInto(box(1), QStringLiteral("Forget it"));
        else
            QVERIFY(enterCell(newEntry ? addRow() : 0, 3, QStringLiteral("Forget it")));
        // Undo is taken from the pop-up menu.
        action(QStringLiteral("PopUp_Undo"))->trigger();
        QCOMPARE(m_w->mode(), QString());
        // Undo puts back the stored description. In the grid, a new row is gone.
        if (formView)
            QCOMPARE(description(), QStringLiteral("Pay rent"));
        else
            QCOMPARE(gridDescriptions(), (QStringList {"Pay rent", "Dentist", "Call Ann"}));
        // After undo, nothing is left to undo or save.
        verifyCommands(false, false, true, true);
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(entries(), kSeedRows);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("formView");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("sounds");
        QTest::newRow("form, No") << true << int(Msg::No) << true;
        QTest::newRow("form, Yes") << true << int(Msg::Yes) << true;
        QTest::newRow("tabular, Yes, no sounds") << false << int(Msg::Yes) << false;
    }

    // Delete asks first. Only Yes removes the entry, and the sound plays only when sounds are on.
    void deleteAsksFirst()
    {
        QFETCH(bool, formView);
        QFETCH(int, answer);
        QFETCH(bool, sounds);
        seed();
        // The setting is stored before the window opens.
        Settings::setPlaySounds(sounds);
        open(formView);
        action(QStringLiteral("Next"))->trigger(); // on the dentist
        // The question is modal, so its answer is queued first.
        Messages::queueAnswer(answer);
        action(QStringLiteral("Delete"))->trigger();
        QCOMPARE(Messages::log().size(), 1);
        // No is the default button.
        MessageChecks::verify(Messages::log().first(), QStringLiteral("Are you sure you want to delete this record?"),
                              Msg::YesNo, Msg::Question, QStringLiteral("Delete record"), Msg::DefaultButton2);
        // The sound is the file copied in init. Its flags are compared as the number given.
        QCOMPARE(Sound::played().size(), sounds ? 1 : 0);
        if (sounds) {
            QCOMPARE(QFileInfo(Sound::played().first().file).fileName(), QStringLiteral("rusure.wav"));
            QCOMPARE(Sound::played().first().flags, 19);
        }
        if (answer == Msg::Yes) {
            QCOMPARE(descriptions(), QStringLiteral("Pay rent\nCall Ann"));
            // The list is read again and its first entry shows.
            if (formView)
                QCOMPARE(description(), QStringLiteral("Pay rent"));
            else
                QCOMPARE(gridDescriptions(), (QStringList {"Pay rent", "Call Ann"}));
        } else {
            // No is tested only in the form view, so the description box holds the entry still
            // shown.
            QCOMPARE(descriptions(), QStringLiteral("Dentist\nPay rent\nCall Ann"));
            QCOMPARE(description(), QStringLiteral("Dentist"));
        }
        QCOMPARE(m_w->mode(), QString());
    }

    void deletingTheLastEntryLeavesNoRecord_data()
    {
        QTest::addColumn<bool>("formView");
        QTest::newRow("form") << true;
        QTest::newRow("tabular") << false;
    }

    // One entry, deleted with Yes, leaves the table empty, every box and the grid disabled, and
    // every mode-bound command off.
    void deletingTheLastEntryLeavesNoRecord()
    {
        QFETCH(bool, formView);
        sql(QStringLiteral("INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate) VALUES ('2026-12-01', "
                           "'Only one', '2026-12-02')"));
        open(formView);
        Messages::queueAnswer(Msg::Yes);
        action(QStringLiteral("Delete"))->trigger();
        QCOMPARE(entries(), QString());
        // With no rows the mode reads "No Record".
        QCOMPARE(m_w->mode(), QStringLiteral("No Record"));
        for (int i = 0; i < 7; ++i)
            QVERIFY(!box(i)->isEnabled());
        QVERIFY(!grid()->isEnabled());
        verifyCommands(false, false, false, false);
    }

    void commandStatesFollowTheMode_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("del");
        QTest::addColumn<bool>("print");
        QTest::newRow("browsing") << "browse"
                                  << "" << false << false << true << true;
        QTest::newRow("a box changed") << "edit box"
                                       << "EditMode" << true << true << true << true;
        QTest::newRow("the notes changed") << "edit notes"
                                           << "EditMode" << true << true << true << true;
        QTest::newRow("a cell changed") << "edit grid"
                                        << "EditMode" << true << true << true << true;
        QTest::newRow("new entry") << "add"
                                   << "AddMode" << true << true << false << true;
        QTest::newRow("empty table") << "none"
                                     << "No Record" << false << false << false << false;
    }

    // Puts the window in each state, checks the command states, then checks that opening a menu
    // refreshes them to the same.
    void commandStatesFollowTheMode()
    {
        QFETCH(QString, state);
        QFETCH(QString, mode);
        QFETCH(bool, undo);
        QFETCH(bool, save);
        QFETCH(bool, del);
        QFETCH(bool, print);
        // The empty-table state skips the seed.
        if (state != QLatin1String("none"))
            seed();
        // Only the grid state needs the tabular view.
        open(state != QLatin1String("edit grid"));
        if (state == QLatin1String("edit box"))
            typeInto(box(4), QStringLiteral("8:15"));
        else if (state == QLatin1String("edit notes"))
            typeInto(box(3), QStringLiteral("and the key"));
        else if (state == QLatin1String("edit grid"))
            QVERIFY(enterCell(1, 4, QStringLiteral("555-9999")));
        else if (state == QLatin1String("add"))
            action(QStringLiteral("mnuRecordsNew"))->trigger();
        QCOMPARE(m_w->mode(), mode);
        verifyCommands(undo, save, del, print);
        // Opening a menu or the pop-up menu refreshes them to the same.
        Q_EMIT child<QMenu>(QStringLiteral("mnuFile"))->aboutToShow();
        verifyCommands(undo, save, del, print);
    }

    // Opens on an empty table with tips shown, then checks the tip, the disabled window, silence
    // on every move, and a first entry made and saved.
    void emptyTable()
    {
        // The tip dialog opens during the window's load on an empty table, so both the setting and
        // the handler are set before open().
        Settings::setShowTipWizard(true);
        QString tip;
        int tipTopic = 0;
        whenModalOpens([&](QWidget *modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("frmTipWizard"));
            tip = modal->findChild<QLabel *>(QStringLiteral("lblTip"))->text();
            tipTopic = Help::topic(modal);
            // OK closes the tip, so the load can finish.
            modal->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        open(true);
        QCOMPARE(tip,
                 QStringLiteral("Did You Know ...\n\nTo add a new entry; Click the New Entry button on the toolbar "
                                "or Select New from the Records Menu"));
        // The tip uses the window's own help topic.
        QCOMPARE(tipTopic, 1004);
        QCOMPARE(m_w->mode(), QStringLiteral("No Record"));
        for (int i = 0; i < 7; ++i)
            QVERIFY(!box(i)->isEnabled());
        QVERIFY(!grid()->isEnabled());
        QCOMPARE(grid()->rowCount(), 0);
        verifyCommands(false, false, false, false);

        // Moving about, sorting and switching views in an empty list say nothing.
        for (const char *name : {"First", "Next", "Previous", "Last", "mnuViewTabular", "mnuViewForm", "Refresh"})
            action(QLatin1String(name))->trigger();
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(m_w->mode(), QStringLiteral("No Record"));

        // New enables the boxes and the grid again.
        action(QStringLiteral("PopUp_New"))->trigger();
        QCOMPARE(m_w->mode(), QStringLiteral("AddMode"));
        for (int i = 0; i < 7; ++i)
            QVERIFY(box(i)->isEnabled());
        QVERIFY(grid()->isEnabled());
        // QTRY is used in case the entry date is filled after New returns.
        QTRY_COMPARE(text(0), QStringLiteral("12/11/26"));
        typeInto(box(1), QStringLiteral("First of all"));
        typeInto(box(2), QStringLiteral("12/12/26"));
        action(QStringLiteral("Save"))->trigger();
        // The two-digit year 26 is stored as 2026. Empty columns read as empty fields.
        QCOMPARE(entries(), QStringLiteral("2026-12-11|First of all|2026-12-12||||"));
        // After the first save, Delete and Print come on.
        verifyCommands(false, false, true, true);
    }

    // ---- moves, refresh, sort, find --------------------------------------------------------

    void movesBeepAtTheEnds_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        // At either end a move beeps once and stays. In the middle it moves silently. Toolbar,
        // menu and pop-up commands are mixed in.
        QTest::newRow("Next on the last") << "Last"
                                          << "Next"
                                          << "Call Ann" << 1;
        QTest::newRow("Previous on the first") << "First"
                                               << "Previous"
                                               << "Pay rent" << 1;
        QTest::newRow("Next in the middle") << "First"
                                            << "PopUp_Next"
                                            << "Dentist" << 0;
        QTest::newRow("Previous from the last") << "Last"
                                                << "mnuGoToPrevious"
                                                << "Dentist" << 0;
    }

    // Goes to the start entry, runs the move command, and checks the entry shown, the beeps and
    // that no message came.
    void movesBeepAtTheEnds()
    {
        QFETCH(QString, start);
        QFETCH(QString, command);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        seed();
        open();
        action(start)->trigger();
        // The log is cleared after the start move, so only the command under test is judged.
        Messages::clearLog();
        action(command)->trigger();
        QCOMPARE(description(), shown);
        QCOMPARE(Messages::beeps(), beeps);
        QVERIFY(Messages::log().isEmpty());
    }

    // Quick sorts the grid on two columns in turn, then inserts a row behind the window's back and
    // checks that Refresh shows it in follow-up order with no message.
    void refreshShowsWhatOthersWroteInFollowUpOrder()
    {
        seed();
        open(false);
        // The click makes the description column current.
        clickCell(0, 3);
        box(1)->setFocus(); // the focus stays where it is on the hidden form
        grid()->setFocus();
        // Descending by description gives P, D, C, which here is also the follow-up order.
        action(QStringLiteral("mnuQuickSortDesc"))->trigger();
        QCOMPARE(gridDescriptions(), (QStringList {"Pay rent", "Dentist", "Call Ann"}));
        // The follow-up column becomes current, so descending puts Call Ann first.
        grid()->setCurrentIndex(cell(0, 1));
        action(QStringLiteral("mnuQuickSortDesc"))->trigger();
        QCOMPARE(gridDescriptions(), (QStringList {"Call Ann", "Dentist", "Pay rent"}));
        // The row is written behind the window's back, with no entry date.
        sql(QStringLiteral("INSERT INTO TblToDoList (Description, FollowUpDate) VALUES ('Tomorrow', '2026-12-12')"));
        action(QStringLiteral("mnuRecordsRefresh"))->trigger();
        // Refresh drops the quick sort and returns to follow-up order. Tomorrow's follow-up falls
        // between Pay rent's and Dentist's.
        QCOMPARE(gridDescriptions(), (QStringList {"Pay rent", "Tomorrow", "Dentist", "Call Ann"}));
        QVERIFY(Messages::log().isEmpty());
    }

    void quickSort_data()
    {
        // Each row gives the field that has the focus, the sort command, the order the grid must
        // show after it, and the message and title a refused sort gives ("" for none).
        QTest::addColumn<QString>("focus"); // a box, "grid:N" for a column of the grid, or "" for none
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("description ascending")
            << "TxtFields_1"
            << "mnuQuickSortAsc" << QStringList {"Call Ann", "Dentist", "Pay rent"} << ""
            << "";
        // By entry date the order is Pay rent, Dentist, Call Ann, so descending reverses it.
        QTest::newRow("entry date descending")
            << "TxtFields_0"
            << "mnuQuickSortDesc" << QStringList {"Call Ann", "Dentist", "Pay rent"} << ""
            << "";
        // Ann sorts below Dr. Hill, so descending puts Dentist first. Pay rent, with no contact,
        // comes last.
        QTest::newRow("grid: contact person descending")
            << "grid:5"
            << "mnuQuickSortDesc" << QStringList {"Dentist", "Call Ann", "Pay rent"} << ""
            << "";
        // The notes field cannot be sorted on, and the order stays by follow-up.
        QTest::newRow("notes: memo") << "TxtFields_3"
                                     << "mnuQuickSortAsc" << QStringList {"Pay rent", "Dentist", "Call Ann"}
                                     << "Cannot sort on selected (Notes) field; Please try sorting on a different field"
                                     << "Sort error";
        QTest::newRow("no field") << ""
                                  << "mnuQuickSortAsc" << QStringList {"Pay rent", "Dentist", "Call Ann"}
                                  << "First select a valid field to sort on"
                                  << "Sort";
    }

    // Gives the focus to the field named, runs the sort command, checks any refusal message and
    // beep, then reads the order shown in the grid.
    void quickSort()
    {
        QFETCH(QString, focus);
        QFETCH(QString, command);
        QFETCH(QStringList, order);
        QFETCH(QString, message);
        QFETCH(QString, title);
        seed();
        // "grid:N" names column N of the grid.
        const bool inGrid = focus.startsWith(QLatin1String("grid:"));
        open(!inGrid);
        if (inGrid) {
            grid()->setFocus();
            // mid(5) skips "grid:" and leaves the column number.
            grid()->setCurrentIndex(cell(0, focus.mid(5).toInt()));
        } else if (!focus.isEmpty()) {
            child(focus)->setFocus();
        } else {
            // Nothing with a field has the focus: the window itself has it.
            m_w->setFocus();
        }
        Messages::clearLog();
        action(command)->trigger();
        QCOMPARE(texts(Messages::log()), message.isEmpty() ? QStringList() : QStringList {message});
        if (!message.isEmpty()) {
            // A refusal is an information message with one beep.
            MessageChecks::verify(Messages::log().first(), message, Msg::OkOnly, Msg::Information, title);
            QCOMPARE(Messages::beeps(), 1);
        }
        // Both views share one record set, so a sort made in the form shows in the grid.
        action(QStringLiteral("mnuViewTabular"))->trigger();
        QCOMPARE(gridDescriptions(), order);
        // Sorting leaves the window browsing.
        QCOMPARE(m_w->mode(), QString());
    }

    void findOnThisWindowsEntries_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("found");
        QTest::newRow("description, any part") << "TxtFields_1"
                                               << "rent"
                                               << "Find in Field: 'Description'"
                                               << "Pay rent";
        QTest::newRow("contact person in the grid") << "grid:5"
                                                    << "Ann"
                                                    << "Find in Field: 'ContactPerson'"
                                                    << "Call Ann";
        // A name with an apostrophe must give only "Match not found" and leave the current entry
        // alone.
        QTest::newRow("an apostrophe") << "TxtFields_6"
                                       << "O'Hara"
                                       << "Find in Field: 'ContactPerson'"
                                       << "";
    }

    // Starts from the dentist, opens Find with a field focused, searches any part of that field,
    // and checks the dialog caption and where the search leaves the current entry.
    void findOnThisWindowsEntries()
    {
        QFETCH(QString, focus);
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        QFETCH(QString, found);
        seed();
        const bool inGrid = focus.startsWith(QLatin1String("grid:"));
        open(!inGrid);
        // Starting from the dentist, a successful find shows as a move.
        action(QStringLiteral("Next"))->trigger(); // start from the dentist
        if (inGrid) {
            grid()->setFocus();
            grid()->setCurrentIndex(cell(1, focus.mid(5).toInt()));
        } else {
            child(focus)->setFocus();
        }
        QString shownCaption;
        // The handler runs while the find dialog is modal. It fills the search, picks the match
        // kind, finds the first match and closes the dialog.
        whenModalOpens([&](QWidget *dialog) {
            shownCaption = dialog->windowTitle();
            auto *what = dialog->findChild<QLineEdit *>(QStringLiteral("txtFindWhat"));
            what->clear();
            QTest::keyClicks(what, typed);
            auto *match = dialog->findChild<QComboBox *>(QStringLiteral("cmbMatch"));
            // The match kind is chosen by its text, not by its position.
            match->setCurrentIndex(match->findText(QStringLiteral("Any Part of Field")));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdFindFirst")), Qt::LeftButton);
            qobject_cast<QDialog *>(dialog)->reject();
        });
        action(QStringLiteral("Find"))->trigger();
        // The caption names the field that had the focus.
        QCOMPARE(shownCaption, caption);
        // In the grid, the description is read from the current row.
        const QString shown = inGrid ? cellText(grid()->currentIndex().row(), 3) : description();
        if (found.isEmpty()) {
            QCOMPARE(texts(Messages::log()), QStringList {"Match not found"});
            QCOMPARE(shown, QStringLiteral("Dentist"));
        } else {
            QVERIFY(Messages::log().isEmpty());
            QCOMPARE(shown, found);
        }
        // The shared find state must not keep the record set once the dialog is gone.
        QVERIFY(FindState::instance().recordset == nullptr); // lent only while the dialog showed
    }

    void findNeedsAField()
    {
        seed();
        open();
        // The window has the focus, so no field does.
        m_w->setFocus();
        action(QStringLiteral("mnuEditFind"))->trigger();
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), QStringLiteral("First select a valid field to search"),
                              Msg::OkOnly, Msg::Information, QStringLiteral("Find"));
        QCOMPARE(Messages::beeps(), 1);
    }

    // A find that would leave an entry that cannot be stored asks first, like any move.
    void findLeavingAnInvalidEntryAsks()
    {
        // Empties the follow-up date, runs a find that would move to another entry, and answers
        // Cancel to the question it asks. The entry, its edits and the data base must stay as they
        // were.
        seed();
        open();
        typeInto(box(2), QString());
        // Find needs a focused field (see findNeedsAField), so the focus moves to the description
        // and leaves box 2 empty.
        box(1)->setFocus();
        // Cancel is queued for the question the find's move will ask.
        Messages::queueAnswer(Msg::Cancel);
        whenModalOpens([&](QWidget *dialog) {
            auto *what = dialog->findChild<QLineEdit *>(QStringLiteral("txtFindWhat"));
            what->clear();
            QTest::keyClicks(what, QStringLiteral("Call Ann"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdFindFirst")), Qt::LeftButton);
            qobject_cast<QDialog *>(dialog)->reject();
        });
        action(QStringLiteral("Find"))->trigger();
        QCOMPARE(texts(Messages::log()), QStringList {kLeaveQuestion});
        // Cancel keeps Pay rent and its edits.
        QCOMPARE(description(), QStringLiteral("Pay rent"));
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        QCOMPARE(entries(), kSeedRows);
    }

    // Each of the three print commands runs without a message and leaves the window browsing.
    void printWaitsForThePrintouts()
    {
        seed();
        open();
        for (const char *name : {"Print", "mnuFilePrint", "mnuPrintPreview"})
            action(QLatin1String(name))->trigger();
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(m_w->mode(), QString());
    }

    // ---- closing -----------------------------------------------------------------------

    void closingWithAnEntryThatCannotBeStored_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes: the edits go, the window closes") << int(Msg::Yes);
        QTest::newRow("No: the window stays with the edits") << int(Msg::No);
        QTest::newRow("Cancel: the same") << int(Msg::Cancel);
    }

    // Closes with a follow-up date that is not a date. Only Yes lets the window close, No and
    // Cancel keep it with the edits, and nothing is stored in any case.
    void closingWithAnEntryThatCannotBeStored()
    {
        QFETCH(int, answer);
        seed();
        open();
        typeInto(box(1), QStringLiteral("Rent, later"));
        // 31/02 is no date when read month first.
        typeInto(box(2), QStringLiteral("31/02"));
        Messages::queueAnswer(answer);
        // close() returns false when the question keeps the window open.
        const bool closed = m_w->close();
        QCOMPARE(texts(Messages::log()), QStringList {kLeaveQuestion});
        QCOMPARE(closed, answer == Msg::Yes);
        if (!closed) {
            QCOMPARE(description(), QStringLiteral("Rent, later"));
            QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        }
        // Even the Yes that closes stores nothing.
        QCOMPARE(entries(), kSeedRows);
    }

    void closingStoresAnEntryThatCan()
    {
        seed();
        open(false);
        QVERIFY(enterCell(2, 3, QStringLiteral("Call Ann back")));
        // A storable edit is saved silently on close.
        QVERIFY(m_w->close());
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(descriptions(), QStringLiteral("Dentist\nPay rent\nCall Ann back"));
    }

    // ---- layout, pop-up menu, load failures -------------------------------------------------

    // Either view stands in the middle of the window and below the date; the grid's frame takes
    // 95 per cent of the width, and the grid 95 per cent of the frame's.
    void viewsStayCentredBelowTheDate_data()
    {
        QTest::addColumn<bool>("formView");
        QTest::newRow("form") << true;
        QTest::newRow("tabular") << false;
    }

    // Resizes the window to three sizes and checks that the shown view stays centred below the
    // date. For the grid it also checks the 95 per cent widths.
    void viewsStayCentredBelowTheDate()
    {
        QFETCH(bool, formView);
        seed();
        open(formView);
        // showNormal lets resize() take effect on a window that might otherwise be maximised.
        m_w->showNormal();
        QWidget *area = m_w->centralWidget();
        QWidget *frame = child(formView ? QStringLiteral("FrameSingleRecord") : QStringLiteral("FrameDatasheetView"));
        // The date label's bottom edge is measured once, before any resize.
        const int dateBottom = child(QStringLiteral("lblTodaysDate"))->geometry().bottom();
        for (const QSize size : {QSize(1200, 900), QSize(900, 500), QSize(700, 400)}) {
            m_w->resize(size);
            // A size below the minimum is grown to it, so the wait ends once the size has settled
            // at the requested size or the grown one.
            QTRY_COMPARE(m_w->size(), m_w->size().expandedTo(m_w->minimumSizeHint()));
            QCoreApplication::processEvents();
            // Centring allows 1 pixel for integer division.
            QVERIFY(qAbs(frame->x() - (area->width() - frame->width()) / 2) <= 1);
            QVERIFY(frame->y() > dateBottom);
            QVERIFY(frame->geometry().bottom() <= area->height());
            if (!formView) {
                // The tolerance of 1 pixel absorbs the truncation of 95 per cent.
                QVERIFY(qAbs(frame->width() - int(area->width() * 0.95)) <= 1);
                QVERIFY(qAbs(grid()->width() - int(frame->contentsRect().width() * 0.95)) <= 1);
            }
        }
        // The form never shrinks below its boxes: the window keeps room for it.
        QVERIFY(area->minimumWidth() >= child(QStringLiteral("FrameSingleRecord"))->width());
    }

    void popupMenuOnTheViews_data()
    {
        QTest::addColumn<bool>("formView");
        QTest::addColumn<QString>("target");
        QTest::newRow("form frame") << true << "FrameSingleRecord";
        QTest::newRow("grid") << false << "SSGridToDoList";
        QTest::newRow("window") << true << "ToDoListArea";
    }

    // Right-clicks the form frame, the grid or the window's area, checks the pop-up and its
    // browsing states, then uses its Last command.
    void popupMenuOnTheViews()
    {
        QFETCH(bool, formView);
        QFETCH(QString, target);
        seed();
        open(formView);
        auto *popup = child<QMenu>(QStringLiteral("FormPopupMenu"));
        QWidget *widget = child(target);
        // The grid takes mouse events on its viewport.
        if (auto *g = qobject_cast<DataGrid *>(widget))
            widget = g->viewport();
        // The click lands 4 pixels inside the widget's bottom-right corner.
        QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(widget->width() - 4, widget->height() - 4));
        QTRY_VERIFY(popup->isVisible());
        // While browsing, Undo is off and Delete is on.
        QVERIFY(!action(QStringLiteral("PopUp_Undo"))->isEnabled()); // browsing: nothing to undo
        QVERIFY(action(QStringLiteral("PopUp_Delete"))->isEnabled());
        popup->hide();
        action(QStringLiteral("PopUp_Last"))->trigger();
        // Call Ann is the last entry in follow-up order.
        QCOMPARE(formView ? description() : cellText(grid()->currentIndex().row(), 3), QStringLiteral("Call Ann"));
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::newRow("no data base") << "closed"
                                      << "Error: 3420 - Object invalid or no longer set." << int(Msg::Information)
                                      << "Form To Do List Load Error";
        QTest::newRow("damaged data base")
            << "damaged"
            << "Error: Database is corrupt; Please run Utilities" << int(Msg::Critical) << "Memvora";
    }

    // Breaks the data base before the window is built, then checks the one message shown, whether
    // the program was ended and whether the window reports a failed load.
    void loadFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(QString, title);
        if (failure == QLatin1String("closed")) {
            // The connection's data base is closed before the window is built.
            Connection::instance().closeDataBase();
        } else {
            QFile file(m_dir->dataBase());
            // ReadWrite without truncation overwrites the first 4096 bytes in place.
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(4096, 'z'));
            file.close();
        }
        // A damaged data base ends the program at once; the test's host only notes it.
        EndingHost host;
        // The host is installed before the window is built, because the end comes during the load.
        // The guard removes it even when a check returns early.
        ProgramHost::set(&host);
        auto restoreHost = qScopeGuard([] { ProgramHost::set(nullptr); });
        // The window is only built, never shown.
        m_w = new FrmToDoList;
        // ended is compared with 1 after a damaged load and with -1 otherwise, as the host records
        // it.
        QCOMPARE(host.ended, failure == QLatin1String("damaged") ? 1 : -1);
        QCOMPARE(m_w->loadFailed(), failure == QLatin1String("damaged"));
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), text, Msg::OkOnly, icon, title);
    }

    // ---- from the main menu, and on to the reminders ----------------------------------------

    void mainMenuOptionTwoOpensTheList_data()
    {
        QTest::addColumn<bool>("formView");
        QTest::newRow("form view: the focus in the entry date") << true;
        QTest::newRow("tabular view") << false;
    }

    // Runs main menu option 2 and checks that it opens the list, visible and active, in the stored
    // view. The focus goes to the entry date box in the form or to the grid.
    void mainMenuOptionTwoOpensTheList()
    {
        QFETCH(bool, formView);
        seed();
        Settings::setToDoListFormView(formView);
        // The catalog builds this window on request. The guard registers a factory that returns
        // null, so the window is no longer built from the catalog after this test.
        WindowCatalog::registerWindow(QStringLiteral("FrmToDoList"), [] { return new FrmToDoList; });
        auto unregister = qScopeGuard([] {
            WindowCatalog::registerWindow(QStringLiteral("FrmToDoList"),
                                          [] { return static_cast<QWidget *>(nullptr); });
        });
        FrmMainMenu menu;
        menu.show();
        // Option 2 is expected to show the list through the catalog.
        menu.runOption(2);
        // The window is taken from the catalog, so cleanup deletes it.
        m_w = qobject_cast<FrmToDoList *>(WindowCatalog::loaded(QStringLiteral("FrmToDoList")));
        QVERIFY(m_w && m_w->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        QCOMPARE(m_w->isFormView(), formView);
        if (formView) {
            QTRY_COMPARE(QApplication::focusWidget(), box(0));
            // The entry date box is entered with Pay rent's stored date selected, so no today fill
            // takes place.
            QTRY_COMPARE(qobject_cast<QLineEdit *>(box(0))->selectedText(), QStringLiteral("11/20/26"));
        } else {
            QTRY_COMPARE(QApplication::focusWidget(), grid());
        }
        QCOMPARE(m_w->mode(), QString());
    }

    // An appointment entered three days ahead is among the reminders of the next five days.
    void anAppointmentThreeDaysAheadIsReminded()
    {
        // Starts from an empty table, saves one appointment three days after kToday, and reads it
        // back through the reminder query with a five-day window.
        open();
        action(QStringLiteral("New"))->trigger();
        typeInto(box(1), QStringLiteral("Meet the accountant"));
        // Three days after kToday.
        typeInto(box(2), QStringLiteral("12/14/2026"));
        typeInto(box(4), QStringLiteral("14:00"));
        action(QStringLiteral("Save"))->trigger();
        QVERIFY(Messages::log().isEmpty());

        // The reminder query is given 5 days and opened as a snapshot. The saved entry is the
        // table's only row, so exactly one row must come back.
        QueryDef reminders = Connection::instance().database()->queryDef(QStringLiteral("QryToDoListReminder"));
        reminders.setParameter(QStringLiteral("ReminderDays"), 5);
        auto rs = reminders.openRecordset(RecordsetType::Snapshot);
        QCOMPARE(rs->recordCount(), 1);
        QCOMPARE(rs->value(QStringLiteral("Description")).toString(), QStringLiteral("Meet the accountant"));
        QCOMPARE(rs->value(QStringLiteral("FollowUpDate")).toDate(), QDate(2026, 12, 14));
        QCOMPARE(rs->value(QStringLiteral("AppointmentTime")).toString(), QStringLiteral("14:00"));
    }
};

// QTEST_MAIN builds the application and runs every private slot as a test, with init and cleanup
// around each. The moc include is needed because this .cpp file declares a Q_OBJECT class.
QTEST_MAIN(TestToDoList)
#include "tst_todolist.moc"
