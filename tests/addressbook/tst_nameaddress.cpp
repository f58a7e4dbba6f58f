// The name and address editor with its occasions grid, on a real copy of the delivered data
// base, driven as a user drives it: keys, clicks, menu items and tools. What the user sees
// (texts, titles, icons of the messages) and the rows in the data base afterwards are checked.

#include "addressbook/FrmNameAddress.h"
#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramHost.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/engine/Clock.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "core/engine/YearlessDate.h"
#include "mainmenu/FrmMainMenu.h"
#include "tests/addressbook/EditorTestBase.h"
#include "tests/support/CellTyping.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/StubCompanion.h"
#include "tests/support/TestProgramDir.h"
#include "tests/support/UserHands.h"
#include "ui/CommonDialogs.h"
#include "ui/DialerWindow.h"
#include "ui/Help.h"
#include "ui/WindowCatalog.h"
#include "ui/WindowLayout.h"
#include "ui/binding/DataCombo.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGrid.h"
#include "ui/records/FrmFind.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

using namespace mv;

namespace {

// The fixed "today" that init passes to prepareProgram, so date-dependent results such as the
// reminder query come out the same on any day. Its month and day fall three days before Ann's
// seeded birthday and before Dan's birthday in friendWithABirthday, which puts both inside the
// five-day reminder window used there.
const QDate kToday(2026, 12, 11);

using MessageChecks::texts;
using UserHands::whenModalOpens;

} // namespace

// Every test works on the editor window m_w and the helpers of EditorTestBase: child lookup, box,
// grid, cell, typing, actions, and the sql, rows and count queries. Each test seeds its people
// with the fixed NameIDs 1 to 3, so each must start from a book that does not already hold those
// rows.
class TestNameAddress : public EditorTestBase {
    Q_OBJECT

    // ---- the data base -------------------------------------------------------------------

    // Ann (two occasions), Bob (one) and Cid (none), in this order of NameID.
    static void seedPeople()
    {
        // NameIDs are given explicitly so that tests can select by 1, 2 and 3, and so that Next
        // walks Ann, Bob, Cid in this order. Ann has a home phone, an e-mail address and notes.
        // Bob has only a work phone and a relationship. The mail, dial, sort and find tests depend
        // on this spread of data.
        sql(QStringLiteral(
            "INSERT INTO TblNameAddress (NameID, Prefix, FirstName, LastName, HomePhone, EmailAddress, Notes) "
            "VALUES (1, 'Ms.', 'Ann', 'Archer', '555-0101', 'ann@example.org', 'likes tea')"));
        sql(QStringLiteral("INSERT INTO TblNameAddress (NameID, Prefix, FirstName, LastName, WorkPhone, RelationShip) "
                           "VALUES (2, 'Dr.', 'Bob', 'Baker', '555-0202', 'Friend')"));
        // Cid has only his names: no phone, no e-mail and no occasions. He is the person with an
        // empty grid and an empty dialer list.
        sql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName, LastName) VALUES (3, 'Cid', 'Cooper')"));
        // Only Ann's birthday has non-null Notes ('cake'). Undo counts non-null notes, and
        // lookupAddition finds the birthday row by that note. The birthday's month and day are
        // also what the reminder query picks up for Ann.
        sql(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion, Notes) VALUES "
                           "(1, '1980-12-14', 'Birthday', 'cake'), (1, '2009-06-20', 'Wedding anniversary', NULL), "
                           "(2, '1975-03-02', 'Graduation', NULL)"));
    }

    // ---- the window ----------------------------------------------------------------------

    FrmNameAddress *open(bool seeded = true)
    {
        // Passing false leaves the book as the test prepared it by hand (empty, or cut down)
        // before the window is shown.
        if (seeded)
            seedPeople();
        return showEditor();
    }

    // This is the data control that binds the person's fields. entryControls asks it whether a
    // control is bound, and other tests ask whether it still holds unsaved changes.
    DataControl *names() const { return child<DataControl>(QStringLiteral("dctlNameAddress")); }

    // Opens a cell's editor and types into it.
    QWidget *typeCell(int row, int column, const QString &text)
    {
        // The grid takes the focus first, as a user's click would give it, before the cell's
        // editor is opened and typed into.
        grid()->setFocus();
        return CellTyping::type(grid(), cell(row, column), text);
    }

    // A companion program is written into the test program directory. argumentsOf later reads back
    // the arguments it was started with; the mail test uses the webdial one.
    void writeStub(const QString &program) { QVERIFY(StubCompanion::write(m_dir->path(), program)); }
    QStringList argumentsOf(const QString &program) { return StubCompanion::argumentsOf(m_dir->path(), program); }

private Q_SLOTS:
    // QtTest runs init before every test function and before every data row.
    void init()
    {
        // The fixed today is handed to the program, so date-dependent queries such as the reminder
        // give the same result on every run.
        prepareProgram(kToday);
        // The delete confirmation plays this sound file from the program directory.
        // deleteAsksFirst checks, by file name, that it was the file played.
        QFile::copy(TestProgramDir::programBin() + QStringLiteral("/rusure.wav"),
                    m_dir->file(QStringLiteral("rusure.wav")));
    }

    // QtTest runs cleanup after every test, a failed one included, so a window left open by one
    // test does not carry into the next.
    void cleanup() { closeProgram(); }

    // ---- what the window shows ---------------------------------------------------------

    void entryControls_data()
    {
        // Each row describes one bound control: its object name, the field named in its "tag"
        // property, the number N of its lblLabels_N caption (or -1 when it has none of its own),
        // the caption text, where it sits, and its length limit.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("label");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("place"); // the frame, or the tab the control is on
        QTest::addColumn<int>("limit"); // longest text; 0 for a box of several lines
        // A place starting with "Frame" is a frame found by object name. Any other place is the
        // text of a tab of TabInformation.
        const QString name = QStringLiteral("FrameName");
        const QString personal = QStringLiteral("Personal Information");
        const QString home = QStringLiteral("Home Address");
        const QString business = QStringLiteral("Business Information");
        const QString notes = QStringLiteral("Notes");
        QTest::newRow("CmbPrefix") << "CmbPrefix"
                                   << "Prefix" << 0 << "Title" << name << 50;
        QTest::newRow("txtFields_0") << "txtFields_0"
                                     << "FirstName" << 1 << "First Name" << name << 35;
        QTest::newRow("txtFields_1") << "txtFields_1"
                                     << "MiddleInitial" << 2 << "M. Initial" << name << 255;
        QTest::newRow("txtFields_2") << "txtFields_2"
                                     << "LastName" << 3 << "Last Name" << name << 255;
        QTest::newRow("txtFields_3") << "txtFields_3"
                                     << "NickName" << 4 << "Nick Name" << personal << 15;
        QTest::newRow("txtFields_4") << "txtFields_4"
                                     << "SpouseName" << 5 << "Spouse name" << personal << 35;
        QTest::newRow("txtFields_5") << "txtFields_5"
                                     << "ChildrenNames" << 6 << "Children names" << personal << 75;
        QTest::newRow("txtFields_6") << "txtFields_6"
                                     << "EmailAddress" << 7 << "E-mail address" << personal << 50;
        QTest::newRow("CmbRelationship") << "CmbRelationship"
                                         << "Relationship" << 8 << "Relationship" << personal << 50;
        QTest::newRow("txtFields_7") << "txtFields_7"
                                     << "Address1" << 9 << "Address" << home << 30;
        // The second box of a pair, such as Address2 under Address1, has label -1. It shares the
        // caption of the box before it, so no label is checked for it.
        QTest::newRow("txtFields_8") << "txtFields_8"
                                     << "Address2" << -1 << "" << home << 30;
        QTest::newRow("txtFields_9") << "txtFields_9"
                                     << "City" << 10 << "City / State" << home << 35;
        QTest::newRow("txtFields_10") << "txtFields_10"
                                      << "State_Region" << -1 << "" << home << 35;
        QTest::newRow("txtFields_11") << "txtFields_11"
                                      << "PostalCode" << 11 << "Zip / Country" << home << 20;
        QTest::newRow("txtFields_12") << "txtFields_12"
                                      << "Country" << -1 << "" << home << 35;
        QTest::newRow("txtFields_13") << "txtFields_13"
                                      << "HomePhone" << 12 << "Phone/Fax" << home << 25;
        QTest::newRow("txtFields_14") << "txtFields_14"
                                      << "FaxNumberHome" << -1 << "" << home << 25;
        QTest::newRow("txtFields_15") << "txtFields_15"
                                      << "MobilePhone" << 14 << "Mobile Phone/Car Phone" << home << 25;
        QTest::newRow("txtFields_22") << "txtFields_22"
                                      << "CarPhone" << -1 << "" << home << 25;
        QTest::newRow("txtFields_16") << "txtFields_16"
                                      << "CompanyName" << 15 << "Company name / Title" << business << 35;
        QTest::newRow("txtFields_17") << "txtFields_17"
                                      << "Title" << -1 << "" << business << 35;
        QTest::newRow("txtFields_18") << "txtFields_18"
                                      << "WorkPhone" << 16 << "Phone / Fax" << business << 25;
        QTest::newRow("txtFields_19") << "txtFields_19"
                                      << "FaxNumberWork" << -1 << "" << business << 25;
        // Multi-line boxes have limit 0. For them the check below asks for an always-on vertical
        // scroll bar instead of a maxLength. typingStopsAtTheBoxLimit shows that the hobbies box
        // still keeps only 250 characters.
        QTest::newRow("txtFields_20") << "txtFields_20"
                                      << "HobbiesDetails" << 17 << "Hobbies / Interests" << notes << 0;
        QTest::newRow("txtFields_21") << "txtFields_21"
                                      << "Notes" << 18 << "Notes" << notes << 0;
        // The check box is bound and sits on the personal tab, but it takes no text. Neither a
        // limit nor a label applies to it.
        QTest::newRow("chkIncludeInLabelsReport") << "chkIncludeInLabelsReport"
                                                  << "IncludeInLabelsReport" << -1 << "" << personal << 0;
    }

    void entryControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, tag);
        QFETCH(int, label);
        QFETCH(QString, caption);
        QFETCH(QString, place);
        QFETCH(int, limit);
        // open seeds the three people, so the controls are checked while they show Ann's record.
        open();
        QWidget *control = child(name);
        QVERIFY(control);
        // The tag holds the name of the field that the data control binds this control to.
        QCOMPARE(control->property("tag").toString(), tag);
        QVERIFY(names()->isBound(control));
        // Limits are checked by widget kind: a line edit's own maxLength, a combo's inner line
        // edit, or a plain text edit's scroll bar policy. The check box matches none of the three
        // kinds and gets no check here.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            QCOMPARE(edit->maxLength(), limit);
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            QCOMPARE(combo->lineEdit()->maxLength(), limit);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
            QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // A label of -1 skips this block, since the control has no caption of its own.
        if (label >= 0) {
            auto *l = child<QLabel>(QStringLiteral("lblLabels_%1").arg(label));
            QVERIFY(l);
            QCOMPARE(l->text(), caption);
            // The buddy ties the label to the control, so the label's & mnemonic moves the focus
            // into this control.
            QCOMPARE(l->buddy(), control);
        }
        if (place.startsWith(QLatin1String("Frame"))) {
            QVERIFY(child(place)->isAncestorOf(control));
        } else {
            auto *tabs = child<QTabWidget>(QStringLiteral("TabInformation"));
            // Every control held on a tab must also lie inside FrameDetails, the frame around the
            // tab control.
            QVERIFY(child(QStringLiteral("FrameDetails"))->isAncestorOf(control));
            // The loop keeps the index of the page holding the control. A value still -1 after it
            // means no page does, and the check fails.
            int page = -1;
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(control))
                    page = i;
            QVERIFY(page >= 0);
            QCOMPARE(tabs->tabText(page), place);
        }
    }

    void showsTheFirstPersonWithItsOccasions()
    {
        open();
        // The title and the help topic number are compared as they stand.
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Enter Name/Address details"));
        QCOMPARE(Help::topic(m_w), 1002);
        // closeHidesOrUnloads shows that a saved size replaces this maximized first showing.
        QVERIFY(m_w->isMaximized()); // no saved geometry yet
        // An empty mode word is browsing: nothing changed and nothing new.
        QCOMPARE(m_w->mode(), QString());
        QCOMPARE(child<QComboBox>(QStringLiteral("CmbPrefix"))->currentText(), QStringLiteral("Ms."));
        QCOMPARE(firstName(), QStringLiteral("Ann"));
        QCOMPARE(box(2)->text(), QStringLiteral("Archer"));
        QCOMPARE(child<QPlainTextEdit>(QStringLiteral("txtFields_21"))->toPlainText(), QStringLiteral("likes tea"));
        // The hidden NameID box carries the key of the person shown. friendWithABirthday reads a
        // new person's key from it.
        auto *nameId = child<QLineEdit>(QStringLiteral("txtNameID"));
        QVERIFY(nameId->isHidden());
        QCOMPARE(nameId->text(), QStringLiteral("1"));

        auto *tabs = child<QTabWidget>(QStringLiteral("TabInformation"));
        QCOMPARE(tabs->count(), 4);
        QCOMPARE((QStringList {tabs->tabText(0), tabs->tabText(1), tabs->tabText(2), tabs->tabText(3)}),
                 (QStringList {"Personal Information", "Home Address", "Business Information", "Notes"}));
        QCOMPARE(child<QGroupBox>(QStringLiteral("FrameSSGrid"))->title(),
                 QStringLiteral("Special occasion/Event details"));
        QCOMPARE(child<QCheckBox>(QStringLiteral("chkIncludeInLabelsReport"))->text(),
                 QStringLiteral("Include when printing mailing labels"));

        // The occasions grid: four columns, the first hidden, dates as month and day.
        DataGrid *g = grid();
        QStringList captions;
        for (int i = 0; i < g->columnCount(); ++i)
            captions << g->model()->headerData(i, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList {"NameID", "Date to remember", "Occasion", "Notes / Plans"}));
        // Column 0 holds the NameID that ties each occasion to its person, and the user never sees
        // it.
        QVERIFY(!g->column(0).isVisible());
        // The "MMMM d" format turns the stored date 1980-12-14 into "December 14". It drops the
        // year from the display only, as the cellValue check below shows.
        QCOMPARE(g->column(1).numberFormat(), QStringLiteral("MMMM d"));
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(cell(0, 1).data().toString(), QStringLiteral("December 14"));
        QCOMPARE(cell(0, 2).data().toString(), QStringLiteral("Birthday"));
        QCOMPARE(cell(1, 2).data().toString(), QStringLiteral("Wedding anniversary"));
        QCOMPARE(g->cellValue(g->rowBookmark(0), 1), QVariant(QDate(1980, 12, 14))); // the year is kept
        // With no width saved yet, the date column has the layout's default. closeHidesOrUnloads
        // saves a width of 140 and sees it restored.
        QCOMPARE(g->columnWidth(1), WindowLayout::kDefaultColumnWidth);

        // The lookup lists, sorted by their text.
        QStringList prefixes;
        // The expected prefixes are read straight from the lookup table (rows with Id 'P'), in the
        // same order by [Desc] that the combo must show.
        for (const QVariantList &row :
             rows(QStringLiteral("SELECT [Desc] FROM TblLkpOccPreRel WHERE Id = 'P' ORDER BY [Desc]")))
            prefixes << row.first().toString();
        auto *prefix = child<DataCombo>(QStringLiteral("CmbPrefix"));
        QCOMPARE(prefix->list().items(), prefixes);
        QCOMPARE(prefix->count(), prefixes.size());

        // The occasions follow the person shown.
        action(QStringLiteral("Next"))->trigger();
        // Moving to Bob reloads both the person's fields and the grid, which now holds only his
        // one occasion, shown as month and day.
        QCOMPARE(firstName(), QStringLiteral("Bob"));
        QCOMPARE(child<QComboBox>(QStringLiteral("CmbRelationship"))->currentText(), QStringLiteral("Friend"));
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(cell(0, 1).data().toString(), QStringLiteral("March 2"));
        // Cid has no occasions, so the grid is empty and a row added now becomes row 0.
        action(QStringLiteral("Next"))->trigger();
        QCOMPARE(g->rowCount(), 0);
        QCOMPARE(addRow(), 0);
        // Loading the window and moving between people show no message at all.
        QVERIFY(Messages::log().isEmpty());
    }

    void toolbarAndMenus()
    {
        open();
        auto *toolbar = child<QToolBar>(QStringLiteral("tbNameAddress"));
        QVERIFY(toolbar);
        QStringList keys, tips;
        QList<int> groupStarts;
        int index = 0;
        // Separators are not counted in index. Each entry of groupStarts is therefore the
        // position, among the real tools, of the first tool after a separator. For example, 4
        // means Cut follows the group New, Save, Print, Delete.
        for (QAction *a : toolbar->actions()) {
            if (a->isSeparator()) {
                groupStarts << index;
                continue;
            }
            keys << a->objectName();
            tips << a->toolTip();
            // Every tool needs an icon. The failure message names the tool that lacks one.
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
            ++index;
        }
        QCOMPARE(
            keys,
            (QStringList {"New", "Save", "Print", "Delete", "Cut", "Copy", "Paste", "Undo", "Find", "First", "Previous",
                          "Next", "Last", "SortAscending", "SortDescending", "SendMail", "CallUp", "Close", "Help"}));
        QCOMPARE(tips,
                 (QStringList {"New entry", "Save record", "Print", "Delete record", "Cut", "Copy", "Paste", "Undo",
                               "Find", "First record", "Previous record", "Next record", "Last record",
                               "Sort ascending on current field", "Sort descending on current field", "Send Mail",
                               "Dial", "Close", "Help"}));
        // Seven separators give these groups: New to Delete, Cut to Undo, Find, First to Last, the
        // two sorts, mail and dial, Close, and Help.
        QCOMPARE(groupStarts, (QList<int> {4, 8, 9, 13, 15, 17, 18}));

        // Each item is found by object name and checked for its caption (& marks the mnemonic
        // letter) and its shortcut. An empty QKeySequence means the item has no shortcut.
        const QList<std::tuple<const char *, const char *, QKeySequence>> items = {
            {"mnuFile", "&File", {}},
            {"mnuPrintPreview", "Print Pre&view", {}},
            {"mnuFilePrint", "&Print...", QKeySequence(QStringLiteral("Ctrl+P"))},
            {"mnuFileSave", "&Save record", QKeySequence(QStringLiteral("Ctrl+S"))},
            {"mnuFileSendMail", "Send &mail...", {}},
            {"mnuFileCallUp", "&Dial...", {}},
            {"mnuFileClose", "&Close", {}},
            {"mnuFileExit", "E&xit", {}},
            {"mnuEdit", "&Edit", {}},
            {"mnuEditUndo", "&Undo Record", QKeySequence(QStringLiteral("Ctrl+Z"))},
            {"mnuEditCut", "Cu&t", QKeySequence(QStringLiteral("Ctrl+X"))},
            {"mnuEditCopy", "&Copy", QKeySequence(QStringLiteral("Ctrl+C"))},
            {"mnuEditPaste", "&Paste", QKeySequence(QStringLiteral("Ctrl+V"))},
            {"mnuEditDelete", "&Delete record", {}},
            {"mnuEditFind", "&Find...", QKeySequence(QStringLiteral("Ctrl+F"))},
            {"mnuRecordsNew", "&New", {}},
            {"mnuRecordsGoTo", "Go To", {}},
            {"mnuGoToFirst", "&First", {}},
            {"mnuGoToLast", "&Last", {}},
            {"mnuGoToNext", "N&ext", {}},
            {"mnuGoToPrevious", "&Previous", {}},
            {"mnuQuickSort", "Quick Sort", {}},
            {"mnuQuickSortAsc", "&Ascending", {}},
            {"mnuQuickSortDesc", "&Descending", {}},
            {"mnuRecordsRefresh", "Refresh", {}},
            {"mnuHelpContents", "&Contents", {}},
            {"mnuHelpSearch", "&Search for Help On...", {}},
            {"mnuHelpTechSup", "&Technical Support...", {}},
            {"mnuHelpAbout", "About Memvora...", {}},
            {"PopUp_Undo", "&Undo record", {}},
            {"PopUp_Save", "&Save record", {}},
            {"PopUp_New", "&New record", {}},
            {"PopUp_Delete", "&Delete record", {}},
            {"PopUp_First", "&First record", {}},
            {"PopUp_Last", "&Last record", {}},
            {"PopUp_Next", "N&ext record", {}},
            {"PopUp_Previous", "&Previous record", {}},
        };
        // QVERIFY2 names the missing item, so a lookup that finds nothing fails here instead of
        // crashing on the compare.
        for (const auto &[name, caption, shortcut] : items) {
            QAction *a = action(QLatin1String(name));
            QVERIFY2(a, name);
            QCOMPARE(a->text(), QLatin1String(caption));
            QCOMPARE(a->shortcut(), shortcut);
        }
        // The pop-up menu is no item of the menu bar.
        auto *popup = child<QMenu>(QStringLiteral("FormPopupMenu"));
        // The form's pop-up menu shares the window's commands but must not be an entry of the menu
        // bar. It opens on a right click, as popupMenuOnTheFramesAndTheGrid shows.
        QVERIFY(!m_w->menuBar()->actions().contains(popup->menuAction()));
        // This is counted as QMenu::actions() reports it, where a separator is an action too.
        QCOMPARE(popup->actions().size(), 10);
    }

    void commandStatesFollowTheMode_data()
    {
        // Each row names a way to reach a mode, the mode word the window must then report, and
        // whether the undo, save, delete and print commands are enabled.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("del");
        QTest::addColumn<bool>("print");
        // While browsing there is nothing to undo or save, but the person shown can be deleted or
        // printed.
        QTest::newRow("browsing") << "browse"
                                  << "" << false << false << true << true;
        QTest::newRow("a box changed") << "edit box"
                                       << "EditMode" << true << true << true << true;
        QTest::newRow("the check box clicked") << "edit check"
                                               << "EditMode" << true << true << true << true;
        QTest::newRow("a prefix picked") << "edit combo"
                                         << "EditMode" << true << true << true << true;
        QTest::newRow("an occasion changed") << "edit grid"
                                             << "EditMode" << true << true << true << true;
        // A new person can be undone and saved but not deleted.
        QTest::newRow("new person") << "add"
                                    << "AddMode" << true << true << false << true;
        // An empty book reports "No Record" and has all four commands disabled.
        QTest::newRow("empty book") << "none"
                                    << "No Record" << false << false << false << false;
    }

    void commandStatesFollowTheMode()
    {
        QFETCH(QString, state);
        QFETCH(QString, mode);
        QFETCH(bool, undo);
        QFETCH(bool, save);
        QFETCH(bool, del);
        QFETCH(bool, print);
        // Only the "none" row opens without seeding, which gives the empty book.
        open(state != QLatin1String("none"));
        // Each state is reached as a user reaches it: typing a last name, clicking the check box,
        // stepping the prefix combo, typing a note in the grid, or choosing New from the Records
        // menu.
        if (state == QLatin1String("edit box"))
            typeInto(box(2), QStringLiteral("Arch"));
        else if (state == QLatin1String("edit check")) {
            auto *check = child<QCheckBox>(QStringLiteral("chkIncludeInLabelsReport"));
            // The click lands 8 pixels from the left edge at mid height, on the box itself rather
            // than past the end of its text, so it toggles the bound value.
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
        } else if (state == QLatin1String("edit combo")) {
            child(QStringLiteral("CmbPrefix"))->setFocus();
            // The Down key in the combo picks the next prefix of its list, which changes the bound
            // value and starts an edit.
            press(Qt::Key_Down);
        } else if (state == QLatin1String("edit grid"))
            QVERIFY(typeCell(0, 3, QStringLiteral("chocolate cake")));
        else if (state == QLatin1String("add"))
            action(QStringLiteral("mnuRecordsNew"))->trigger();
        QCOMPARE(m_w->mode(), mode);

        // The menu item, the tool and the pop-up item of one command are checked together, so all
        // three must follow the mode in the same way.
        const QList<QPair<QStringList, bool>> groups = {
            {{"mnuEditUndo", "Undo", "PopUp_Undo"}, undo},
            {{"mnuFileSave", "Save", "PopUp_Save"}, save},
            {{"mnuEditDelete", "Delete", "PopUp_Delete"}, del},
            {{"Print", "mnuFilePrint", "mnuPrintPreview"}, print},
            // never disabled by the window
            {{"New", "mnuRecordsNew", "PopUp_New", "Find", "mnuEditFind", "First", "Next", "PopUp_Last",
              "SortAscending", "Cut", "Copy", "Paste", "SendMail", "CallUp", "Close", "Help"},
             true},
        };
        // Each failure names the action whose enabled state is wrong.
        for (const auto &[actions, enabled] : groups)
            for (const QString &name : actions)
                QVERIFY2(action(name)->isEnabled() == enabled, qPrintable(name));
    }

    // ---- the request from end to end ---------------------------------------------------

    void friendWithABirthday_data()
    {
        // These are the three ways the new person and its occasion get written: the save shortcut,
        // the grid storing its own row, and moving on to another person.
        QTest::addColumn<QString>("store");
        QTest::newRow("saved with Ctrl+S") << "save";
        QTest::newRow("row stored by the grid") << "grid";
        QTest::newRow("moving on to the next person") << "next";
    }

    // A new friend with a birthday three days ahead is today's reminder.
    void friendWithABirthday()
    {
        QFETCH(QString, store);
        open();
        action(QStringLiteral("New"))->trigger();
        QCOMPARE(m_w->mode(), QStringLiteral("AddMode"));
        // New puts the focus in the prefix box, so the keys clicked next go straight into it.
        QCOMPARE(m_w->focusWidget(), child(QStringLiteral("CmbPrefix")));
        const qint64 newId = child<QLineEdit>(QStringLiteral("txtNameID"))->text().toLongLong();
        // The seeded people hold 1 to 3, so any newly assigned key must be higher.
        QVERIFY(newId > 3); // the data base assigned it at once
        QCOMPARE(grid()->rowCount(), 0);

        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Mr."));
        typeInto(box(0), QStringLiteral("Dan"));
        typeInto(box(2), QStringLiteral("O'Brien"));
        // addRow gives the index of the new grid row. The date is typed with its year, then the
        // occasion kind.
        const int row = addRow();
        QVERIFY(enterCell(row, 1, QStringLiteral("12/14/1990")));
        QVERIFY(enterCell(row, 2, QStringLiteral("Birthday")));
        QCOMPARE(m_w->mode(), QStringLiteral("AddMode"));
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblNameAddress")), 3); // nothing written yet

        if (store == QLatin1String("save")) {
            // Ctrl+S writes the person and the occasion together, and the new person stays shown.
            press(Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(firstName(), QStringLiteral("Dan"));
        } else if (store == QLatin1String("grid")) {
            // updateRow stores the grid row. As rowForANewPersonWithoutAFirstNameIsNotStored
            // shows, this writes the new person first when it has a first name.
            QVERIFY(grid()->updateRow());
            QCOMPARE(firstName(), QStringLiteral("Dan"));
        } else {
            // Next leaves the new person, which stores it on the way out.
            action(QStringLiteral("Next"))->trigger();
        }
        // After any of the three ways, the window is back in browse mode and neither the person
        // nor the grid holds unsaved changes.
        QCOMPARE(m_w->mode(), QString());
        QVERIFY(!names()->dataChanged());
        QVERIFY(!grid()->dataChanged());
        QVERIFY(Messages::log().isEmpty());
        // The row written carries the NameID that the hidden box showed while the person was being
        // added.
        QCOMPARE(
            rows(QStringLiteral("SELECT NameID, Prefix, FirstName, LastName FROM TblNameAddress WHERE NameID = %1")
                     .arg(newId)),
            (QList<QVariantList> {{newId, QStringLiteral("Mr."), QStringLiteral("Dan"), QStringLiteral("O'Brien")}}));
        // The occasion row carries the new person's NameID and keeps the typed year.
        QCOMPARE(rows(QStringLiteral(
                     "SELECT NameID, DateToRemember, Occasion FROM TblSpecOccDetails WHERE Occasion = 'Birthday' "
                     "AND DateToRemember = '1990-12-14'")),
                 (QList<QVariantList> {{newId, QDate(1990, 12, 14), QStringLiteral("Birthday")}}));

        // Three days before the birthday, five days ahead: today's reminders name the friend.
        QueryDef query = Connection::instance().database()->queryDef(QStringLiteral("QrySpecOccReminder"));
        // Five reminder days from the fixed today cover the three days to both birthdays, so Ann's
        // seeded birthday and Dan's new one are both due. Bob's date in March is not.
        query.setParameter(QStringLiteral("ReminderDays"), 5);
        auto due = query.openRecordset(RecordsetType::Snapshot);
        QStringList dueNames;
        // The Name field of every row of the snapshot is read in the query's own order. The
        // expected list has Ann before Dan.
        for (const Bookmark b : due->bookmarks())
            dueNames << due->rowAt(b).value(due->fieldIndex(QStringLiteral("Name"))).toString();
        QCOMPARE(dueNames, (QStringList {"Ann Archer", "Dan O'Brien"}));
    }

    // ---- the empty book ----------------------------------------------------------------

    void emptyBook_data()
    {
        // preloading chooses whether the editor is opened from the main menu or was loaded
        // beforehand. Both paths must show the same tip.
        QTest::addColumn<bool>("preloading");
        QTest::newRow("opened from the main menu") << false;
        QTest::newRow("loaded in advance") << true;
    }

    void emptyBook()
    {
        QFETCH(bool, preloading);
        // The base helper opens the editor on an empty book and checks the tip text and the help
        // topic given here.
        showEmptyCheckingTheTip(
            preloading,
            QStringLiteral("To add a new entry; Click the New Entry button on the toolbar or Select "
                           "New from the Records Menu"),
            1002);
        QCOMPARE(m_w->mode(), QStringLiteral("No Record"));
        // The entry controls and the grid are disabled while there is no record, so nothing can be
        // typed into an empty book.
        for (const char *name : {"CmbPrefix", "txtFields_0", "txtFields_21", "CmbRelationship", "SSgrdSpecOccDetails"})
            QVERIFY2(!child(QLatin1String(name))->isEnabled(), name);
        QVERIFY(child(QStringLiteral("chkIncludeInLabelsReport"))->isEnabled()); // not an entry the enabling touches
        QCOMPARE(grid()->model()->rowCount(), 0);
        for (const char *name : {"Undo", "Save", "Delete", "Print", "mnuFilePrint", "mnuPrintPreview"})
            QVERIFY2(!action(QLatin1String(name))->isEnabled(), name);
        QVERIFY(Messages::log().isEmpty());

        // Moving about an empty book says nothing.
        for (const char *name : {"First", "Next", "Previous", "Last"})
            action(QLatin1String(name))->trigger();
        // Triggering the four moves on an empty book leaves the message log empty.
        QVERIFY(Messages::log().isEmpty());

        // The pop-up menu's New works like the tool: it sets AddMode and enables the entry
        // controls and the grid again.
        action(QStringLiteral("PopUp_New"))->trigger();
        QCOMPARE(m_w->mode(), QStringLiteral("AddMode"));
        for (const char *name : {"CmbPrefix", "txtFields_0", "txtFields_21", "CmbRelationship", "SSgrdSpecOccDetails"})
            QVERIFY2(child(QLatin1String(name))->isEnabled(), name);
        // A new person's grid is empty, so its first row is row 0.
        QCOMPARE(addRow(), 0);
        QVERIFY(action(QStringLiteral("Save"))->isEnabled());
        // As in commandStatesFollowTheMode, a new person can be saved but not deleted.
        QVERIFY(!action(QStringLiteral("Delete"))->isEnabled());
    }

    // ---- the leave-record check --------------------------------------------------------

    void leavingWithABlankFirstName_data()
    {
        // newPerson chooses between a new, untouched person and Ann with her first name cleared.
        // answer is queued for the question the window asks. Only the changed person gets a Cancel
        // row.
        QTest::addColumn<bool>("newPerson");
        QTest::addColumn<int>("answer");
        QTest::newRow("changed person, Yes") << false << int(Msg::Yes);
        QTest::newRow("changed person, No") << false << int(Msg::No);
        QTest::newRow("changed person, Cancel") << false << int(Msg::Cancel);
        QTest::newRow("new person, Yes") << true << int(Msg::Yes);
        QTest::newRow("new person, No") << true << int(Msg::No);
    }

    void leavingWithABlankFirstName()
    {
        QFETCH(bool, newPerson);
        QFETCH(int, answer);
        open();
        // A new person's first name is already blank. For Ann it is cleared by typing an empty
        // text.
        if (newPerson)
            action(QStringLiteral("New"))->trigger();
        else
            typeInto(box(0), QString());
        // A last name is typed in both cases, so there is a change the check must deal with.
        typeInto(box(2), QStringLiteral("Nobody"));
        const QString mode = m_w->mode();
        QCOMPARE(mode, newPerson ? QStringLiteral("AddMode") : QStringLiteral("EditMode"));

        // The answer is queued before the move, so the question is answered as soon as it is
        // asked.
        Messages::queueAnswer(answer);
        action(QStringLiteral("mnuGoToNext"))->trigger();
        QCOMPARE(Messages::log().size(), 1);
        // The question offers Yes, No and Cancel, shows the exclamation icon and has the second
        // button, No, as its default.
        MessageChecks::verify(
            Messages::log().first(),
            QStringLiteral("First name field cannot be blank; Cannot save current record. Discard all changes?"),
            Msg::YesNoCancel, Msg::Exclamation, QStringLiteral("Memvora"), Msg::DefaultButton2);
        // Yes discards the changes and lets the move to Bob go on, with his one occasion.
        if (answer == Msg::Yes) {
            QCOMPARE(firstName(), QStringLiteral("Bob")); // the move went ahead
            QCOMPARE(m_w->mode(), QString());
            QCOMPARE(grid()->rowCount(), 1);
        } else {
            // No and Cancel both keep the blank first name and the typed last name on screen. The
            // window stays in the same mode with Save enabled.
            QCOMPARE(firstName(), QString());
            QCOMPARE(box(2)->text(), QStringLiteral("Nobody"));
            QCOMPARE(m_w->mode(), mode);
            QVERIFY(action(QStringLiteral("Save"))->isEnabled());
        }
        // Whatever the answer, the data base still holds the three seeded names unchanged: the
        // blank first name was never written.
        QCOMPARE(rows(QStringLiteral("SELECT FirstName, LastName FROM TblNameAddress ORDER BY NameID")),
                 (QList<QVariantList> {{QStringLiteral("Ann"), QStringLiteral("Archer")},
                                       {QStringLiteral("Bob"), QStringLiteral("Baker")},
                                       {QStringLiteral("Cid"), QStringLiteral("Cooper")}}));
    }

    void leavingWithAnIncompleteOccasion_data()
    {
        // column is 1 for the date or 2 for the occasion kind; the other cell is left empty, and
        // the question names what is missing.
        QTest::addColumn<int>("column"); // the only cell typed in the new row
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        const QString noOccasion =
            QStringLiteral("Special Occasion cannot be blank - Cannot save changes. Discard all changes?");
        const QString noDate =
            QStringLiteral("Date to Remember is Invalid - Cannot save changes. Discard all changes?");
        // A date alone lacks the occasion kind, and a kind alone lacks a valid date.
        QTest::newRow("no occasion, Yes") << 1 << "1/5/2001" << int(Msg::Yes) << noOccasion;
        QTest::newRow("no occasion, No") << 1 << "1/5/2001" << int(Msg::No) << noOccasion;
        QTest::newRow("no date, Yes") << 2 << "Graduation" << int(Msg::Yes) << noDate;
        QTest::newRow("no date, Cancel") << 2 << "Graduation" << int(Msg::Cancel) << noDate;
    }

    void leavingWithAnIncompleteOccasion()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, question);
        open();
        // The new row is added below Ann's two occasions, which puts the window in EditMode.
        QVERIFY(enterCell(addRow(), column, typed));
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        Messages::queueAnswer(answer);
        // Next runs the leave check on the incomplete grid row before moving.
        action(QStringLiteral("Next"))->trigger();
        QCOMPARE(texts(Messages::log()), QStringList {question});
        MessageChecks::verify(Messages::log().first(), question, Msg::YesNoCancel, Msg::Exclamation,
                              QStringLiteral("Memvora"), Msg::DefaultButton2);
        // Yes drops the row and moves on to Bob.
        if (answer == Msg::Yes) {
            QCOMPARE(firstName(), QStringLiteral("Bob"));
            QCOMPARE(m_w->mode(), QString());
        } else {
            // No and Cancel keep Ann shown, with the unsaved row still pending in the grid.
            QCOMPARE(firstName(), QStringLiteral("Ann"));
            QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
            QVERIFY(grid()->dataChanged());
        }
        // Ann keeps exactly her two seeded occasions, whatever was answered.
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblSpecOccDetails WHERE NameID = 1")), 2);
    }

    // A changed person and a changed occasion are both written when the user moves on.
    void movingOnStoresThePersonAndTheOccasion()
    {
        open();
        typeInto(box(2), QStringLiteral("Archer-Smith"));
        QVERIFY(enterCell(0, 3, QStringLiteral("chocolate cake")));
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        // Last moves past Bob to Cid. Both the last name and the note are written on leaving Ann,
        // without any question.
        action(QStringLiteral("Last"))->trigger();
        QCOMPARE(firstName(), QStringLiteral("Cid"));
        QCOMPARE(m_w->mode(), QString());
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(rows(QStringLiteral("SELECT LastName FROM TblNameAddress WHERE NameID = 1")),
                 (QList<QVariantList> {{QStringLiteral("Archer-Smith")}}));
        // Only one row is a Birthday, so this reads back the note typed into row 0.
        QCOMPARE(rows(QStringLiteral("SELECT Notes FROM TblSpecOccDetails WHERE Occasion = 'Birthday'")),
                 (QList<QVariantList> {{QStringLiteral("chocolate cake")}}));
    }

    // ---- save ---------------------------------------------------------------------------

    void saveRefusals_data()
    {
        // Each row makes one change that the save must refuse, with the text of the message shown
        // for it.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("text");
        QTest::newRow("blank first name") << "first name"
                                          << "First name field cannot be blank; Could not save current record";
        // A first name made only of blanks counts as blank.
        QTest::newRow("first name of blanks only") << "blanks"
                                                   << "First name field cannot be blank; Could not save current record";
        QTest::newRow("occasion row without a kind") << "no occasion"
                                                     << "Special Occasion cannot be blank - Cannot save changes";
        QTest::newRow("occasion row without a date") << "no date"
                                                     << "Date to Remember is Invalid - Cannot save changes";
    }

    void saveRefusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, text);
        open();
        // A last name change comes first, so the window is in EditMode and there is something to
        // save.
        typeInto(box(2), QStringLiteral("Zed"));
        if (change == QLatin1String("first name"))
            typeInto(box(0), QString());
        else if (change == QLatin1String("blanks"))
            typeInto(box(0), QStringLiteral("   "));
        else if (change == QLatin1String("no occasion"))
            QVERIFY(enterCell(addRow(), 1, QStringLiteral("7/4/1999")));
        else
            QVERIFY(enterCell(addRow(), 3, QStringLiteral("a note")));
        // The save is started from the File menu's item.
        action(QStringLiteral("mnuFileSave"))->trigger();
        QCOMPARE(Messages::log().size(), 1);
        // Every refusal is an OK-only message titled "Save record" with the exclamation icon, and
        // one beep comes with it.
        MessageChecks::verify(Messages::log().first(), text, Msg::OkOnly, Msg::Exclamation,
                              QStringLiteral("Save record"));
        QCOMPARE(Messages::beeps(), 1);
        // The window stays in EditMode with Save enabled, so the user can correct the entry and
        // save again.
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        QVERIFY(action(QStringLiteral("Save"))->isEnabled());
        // Neither the person nor any occasion was written. Three occasion rows is the seeded
        // total.
        QCOMPARE(rows(QStringLiteral("SELECT FirstName, LastName FROM TblNameAddress WHERE NameID = 1")),
                 (QList<QVariantList> {{QStringLiteral("Ann"), QStringLiteral("Archer")}}));
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblSpecOccDetails")), 3);
    }

    // ---- the occasions grid ------------------------------------------------------------

    // A date is typed with its year, or without one in the locale's order of day and month: such a
    // date is stored with the placeholder year and shown and edited without it.
    void dateCellCheck_data()
    {
        // locale is made the default for the row, and typed goes into row 0's date cell. shown is
        // the display afterwards, edited is the text the cell's editor opens with, and stored is
        // the date in the data base.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // "": refused, the cell keeps December 14
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QDate>("stored");
        const QString us = QStringLiteral("en_US");
        const QString gb = QStringLiteral("en_GB");
        // kept is Ann's birthday as seeded, which a refused entry leaves in place.
        const QDate kept(1980, 12, 14);
        // Under en_US a short date is read month first, so "31/02" names month 31 and is refused.
        QTest::newRow("31/02") << us << "31/02"
                               << ""
                               << "12/14/80" << kept;
        QTest::newRow("abc") << us << "abc"
                             << ""
                             << "12/14/80" << kept;
        // February 30 does not exist, so it is refused even with a year.
        QTest::newRow("February 30th") << us << "2/30/1990"
                                       << ""
                                       << "12/14/80" << kept;
        // A full date keeps its year. It is shown as month and day and edited with a two-digit
        // year.
        QTest::newRow("a date") << us << "2/3/1999"
                                << "February 3"
                                << "2/3/99" << QDate(1999, 2, 3);
        // Month and day without a year are stored as YearlessDate::make(3, 14) and edited as
        // "3/14" again.
        QTest::newRow("month/day") << us << "3/14"
                                   << "March 14"
                                   << "3/14" << YearlessDate::make(3, 14);
        // en_GB reads the day before the month, so "14/03" is March 14 there. en_US reads it as
        // month 14 and refuses it.
        QTest::newRow("day/month in Britain") << gb << "14/03"
                                              << "March 14"
                                              << "14/03" << YearlessDate::make(3, 14);
        QTest::newRow("day/month in the United States") << us << "14/03"
                                                        << ""
                                                        << "12/14/80" << kept;
        QTest::newRow("day and month's name") << us << "14 Mar"
                                              << "March 14"
                                              << "3/14" << YearlessDate::make(3, 14);
        QTest::newRow("month's name and day") << us << "March 14"
                                              << "March 14"
                                              << "3/14" << YearlessDate::make(3, 14);
        // The ISO 8601 form without a year, two dashes then month and day, is accepted here under
        // en_US.
        QTest::newRow("ISO 8601") << us << "--03-14"
                                  << "March 14"
                                  << "3/14" << YearlessDate::make(3, 14);
        // February 29 is accepted without a year, while February 30 is refused below.
        QTest::newRow("29 February") << us << "2/29"
                                     << "February 29"
                                     << "2/29" << YearlessDate::make(2, 29);
        QTest::newRow("30 February") << us << "2/30"
                                     << ""
                                     << "12/14/80" << kept;
        // Month 13 in the ISO form is refused.
        QTest::newRow("13th month") << us << "--13-01"
                                    << ""
                                    << "12/14/80" << kept;
    }

    void dateCellCheck()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, edited);
        QFETCH(QDate, stored);
        // The default locale from before is kept, and the guard restores it when the function
        // returns, a failed check included. Later rows and tests therefore see the usual locale.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        // An empty shown marks a refused entry.
        const bool refused = shown.isEmpty();
        open();
        // Row 0 is Ann's birthday, and the typed text replaces its date.
        QVERIFY(enterCell(0, 1, typed));
        QCOMPARE(cell(0, 1).data().toString(), refused ? QStringLiteral("December 14") : shown);
        // A refused date shows an information message, beeps once and leaves the grid without
        // changes. No save is needed, and the stored date stays the seeded one.
        if (refused) {
            QCOMPARE(Messages::log().size(), 1);
            MessageChecks::verify(Messages::log().first(), QStringLiteral("Invalid date entered"), Msg::OkOnly,
                                  Msg::Information, QStringLiteral("Date entry error"));
            QCOMPARE(Messages::beeps(), 1);
            QVERIFY(!grid()->dataChanged());
        } else {
            QVERIFY(Messages::log().isEmpty());
            // An accepted date is saved through the tool, which returns the window to browse mode.
            action(QStringLiteral("Save"))->trigger();
            QCOMPARE(m_w->mode(), QString());
        }
        QCOMPARE(rows(QStringLiteral("SELECT DateToRemember FROM TblSpecOccDetails WHERE Occasion = 'Birthday'")),
                 (QList<QVariantList> {{stored}}));
        // As it is shown once stored, and as its editor opens.
        QCOMPARE(cell(0, 1).data().toString(), refused ? QStringLiteral("December 14") : shown);
        // The edit role gives the text the cell's editor opens with: "3/14" for a date without a
        // year, and a two-digit year otherwise.
        QCOMPARE(cell(0, 1).data(Qt::EditRole).toString(), edited);
    }

    // A date without a year opens for editing as day and month; left unchanged it stays without a
    // year, and typing a year, or leaving it out, converts it either way.
    void dateWithoutAYearIsEditedWithoutIt_data()
    {
        // With typed empty, Return commits the editor exactly as it opened.
        QTest::addColumn<QString>("typed"); // empty: the editor is left as it opened
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDate>("stored");
        QTest::newRow("left as it is") << ""
                                       << "March 14" << YearlessDate::make(3, 14);
        QTest::newRow("a year typed") << "3/14/1990"
                                      << "March 14" << QDate(1990, 3, 14);
        QTest::newRow("another day") << "4/1"
                                     << "April 1" << YearlessDate::make(4, 1);
    }

    void dateWithoutAYearIsEditedWithoutIt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QDate, stored);
        seedPeople();
        // Ann's birthday is moved to the year the grid treats as none, as its display "March 14"
        // and its editor text "3/14" show.
        sql(QStringLiteral("UPDATE TblSpecOccDetails SET DateToRemember = '1604-03-14' WHERE Occasion = 'Birthday'"));
        // showEditor is called directly, since the people are already seeded and changed.
        showEditor();
        QCOMPARE(cell(0, 1).data().toString(), QStringLiteral("March 14"));
        // The cell's editor is opened on the current cell, and indexWidget then returns it as a
        // line edit.
        grid()->setFocus();
        grid()->setCurrentIndex(cell(0, 1));
        grid()->edit(cell(0, 1));
        auto *editor = qobject_cast<QLineEdit *>(grid()->indexWidget(cell(0, 1)));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("3/14"));
        if (!typed.isEmpty()) {
            // Selecting all first makes the keys replace the editor's text instead of adding to
            // it.
            editor->selectAll();
            QTest::keyClicks(editor, typed);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor is closed once the grid no longer has an index widget for the cell. Waiting
        // for this makes sure the commit has happened before the checks.
        QVERIFY(QTest::qWaitFor([&] { return grid()->indexWidget(cell(0, 1)) == nullptr; }));
        QVERIFY(Messages::log().isEmpty());
        // The save writes the row. Its stored date shows whether the year was kept, added or left
        // out.
        action(QStringLiteral("Save"))->trigger();
        QCOMPARE(cell(0, 1).data().toString(), shown);
        QCOMPARE(rows(QStringLiteral("SELECT DateToRemember FROM TblSpecOccDetails WHERE Occasion = 'Birthday'")),
                 (QList<QVariantList> {{stored}}));
    }

    // The grid storing a row on its own (the user leaves the row) checks it first.
    void rowCheckRefusesAnIncompleteRow_data()
    {
        // Each row types some of date, occasion and notes into a new row. text is the message the
        // grid's row check must show when the row is left.
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("occasion");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("text");
        QTest::newRow("no occasion") << "1/5/2001"
                                     << ""
                                     << ""
                                     << "Occasion cannot be blank";
        // Blanks count as an empty occasion.
        QTest::newRow("blanks for an occasion") << "1/5/2001"
                                                << "   "
                                                << ""
                                                << "Occasion cannot be blank";
        // This row has neither a date nor an occasion, yet the message is about the date: the date
        // is checked first.
        QTest::newRow("no date") << ""
                                 << ""
                                 << "a note"
                                 << "Date to Remember is Invalid - Cannot save changes";
    }

    void rowCheckRefusesAnIncompleteRow()
    {
        QFETCH(QString, date);
        QFETCH(QString, occasion);
        QFETCH(QString, notes);
        QFETCH(QString, text);
        open();
        const int row = addRow();
        const QList<QPair<int, QString>> cells = {{1, date}, {2, occasion}, {3, notes}};
        // Only non-empty values are typed; the other cells stay untouched.
        for (const auto &[column, typed] : cells)
            if (!typed.isEmpty())
                QVERIFY(enterCell(row, column, typed));
        // Typing into the cells of the row gives no message yet. The check happens only when the
        // row is left.
        QVERIFY(Messages::log().isEmpty());
        grid()->setCurrentIndex(cell(0, 2)); // leaving the row
        QCOMPARE(texts(Messages::log()), QStringList {text});
        MessageChecks::verify(Messages::log().first(), text, Msg::OkOnly, Msg::Exclamation,
                              QStringLiteral("Update error"));
        QVERIFY(!grid()->dataChanged()); // the row's changes are cancelled
        // The grid is back to Ann's two stored rows, and the new row's cells are empty.
        QCOMPARE(grid()->rowCount(), 2);
        for (int column = 1; column <= 3; ++column)
            QCOMPARE(cell(row, column).data().toString(), QString());
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblSpecOccDetails WHERE NameID = 1")), 2);
        // No blank text was added to the lookup table as an occasion kind while the row was
        // refused.
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblLkpOccPreRel WHERE trim([Desc]) = ''")), 0);
    }

    // A first occasion typed for a new person writes the person first and carries its NameID.
    void rowForANewPersonWithoutAFirstNameIsNotStored()
    {
        open();
        // This is a new person with only a last name, given a complete occasion row.
        action(QStringLiteral("New"))->trigger();
        typeInto(box(2), QStringLiteral("Nameless"));
        const int row = addRow();
        QVERIFY(enterCell(row, 1, QStringLiteral("1/5/2001")));
        QVERIFY(enterCell(row, 2, QStringLiteral("Birthday")));
        // The grid's own store fails, because the person must be written first. The first-name
        // check refuses it with the same message a save gives.
        QVERIFY(!grid()->updateRow());
        // constLast is used because the refusal is the message logged last.
        MessageChecks::verify(Messages::log().constLast(),
                              QStringLiteral("First name field cannot be blank; Could not save current record"),
                              Msg::OkOnly, Msg::Exclamation, QStringLiteral("Save record"));
        QCOMPARE(m_w->mode(), QStringLiteral("AddMode"));
        QVERIFY(grid()->dataChanged()); // kept, for when the name is there
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblNameAddress")), 3);

        // With a first name, the same updateRow succeeds: the person is written first, then the
        // occasion with the new person's NameID.
        typeInto(box(0), QStringLiteral("Nell"));
        QVERIFY(grid()->updateRow());
        const auto nell = rows(QStringLiteral("SELECT NameID FROM TblNameAddress WHERE FirstName = 'Nell'"));
        QCOMPARE(nell.size(), 1);
        QCOMPARE(
            rows(QStringLiteral("SELECT NameID, Occasion FROM TblSpecOccDetails WHERE DateToRemember = '2001-01-05'")),
            (QList<QVariantList> {{nell.first().first(), QStringLiteral("Birthday")}}));
        // The person and the grid are both stored, so the window is back in browse mode.
        QCOMPARE(m_w->mode(), QString());
    }

    // ---- undo, delete, moves, refresh --------------------------------------------------

    void undo_data()
    {
        // what is one of three cases: changes to an existing person, a new person in a seeded
        // book, or a new person in an empty book.
        QTest::addColumn<QString>("what");
        QTest::newRow("changes of a person") << "edit";
        QTest::newRow("a new person") << "new";
        QTest::newRow("a new person in an empty book") << "new in empty";
    }

    void undo()
    {
        QFETCH(QString, what);
        // Only the empty case opens without seeding.
        const bool empty = what == QLatin1String("new in empty");
        open(!empty);
        if (!empty)
            action(QStringLiteral("Next"))->trigger(); // on Bob
        if (what == QLatin1String("edit")) {
            // A field of the person and a grid note are both changed, so the undo must revert
            // both.
            typeInto(box(0), QStringLiteral("Robert"));
            QVERIFY(enterCell(0, 3, QStringLiteral("party")));
        } else {
            // The new person gets a first name and an occasion row that holds only a note.
            action(QStringLiteral("New"))->trigger();
            typeInto(box(0), QStringLiteral("Eve"));
            QVERIFY(enterCell(addRow(), 3, QStringLiteral("flowers")));
        }
        // Ctrl+Z is the Undo Record shortcut. It undoes the person and its grid together, without
        // asking.
        press(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Messages::log().isEmpty());
        QVERIFY(!grid()->dataChanged());
        QVERIFY(!names()->dataChanged());
        // Undoing a new person in an empty book returns to No Record with the controls disabled,
        // and nothing is written.
        if (empty) {
            QCOMPARE(m_w->mode(), QStringLiteral("No Record"));
            QCOMPARE(firstName(), QString());
            QVERIFY(!box(0)->isEnabled());
            QCOMPARE(grid()->model()->rowCount(), 0);
            QCOMPARE(count(QStringLiteral("SELECT * FROM TblNameAddress")), 0);
        } else {
            // Otherwise the window browses Bob again. His note cell is empty as seeded, and the
            // people table keeps its three rows and his name.
            QCOMPARE(m_w->mode(), QString());
            QCOMPARE(firstName(), QStringLiteral("Bob")); // back on the person shown before
            QCOMPARE(grid()->rowCount(), 1);
            QCOMPARE(cell(0, 2).data().toString(), QStringLiteral("Graduation"));
            QCOMPARE(cell(0, 3).data().toString(), QString());
            QCOMPARE(count(QStringLiteral("SELECT * FROM TblNameAddress")), 3);
            QCOMPARE(rows(QStringLiteral("SELECT FirstName FROM TblNameAddress WHERE NameID = 2")),
                     (QList<QVariantList> {{QStringLiteral("Bob")}}));
        }
        // In the seed only Ann's 'cake' note is non-null, so a count of 1 shows that neither the
        // "party" nor the "flowers" note was written. The empty book has none.
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblSpecOccDetails WHERE Notes IS NOT NULL")), empty ? 0 : 1);
    }

    void deleteAsksFirst_data()
    {
        // people is 1 or 3, and answer is the reply to the delete question.
        QTest::addColumn<int>("people");
        QTest::addColumn<int>("answer");
        QTest::newRow("only person, No") << 1 << int(Msg::No);
        QTest::newRow("only person, Yes") << 1 << int(Msg::Yes);
        QTest::newRow("of three, Yes") << 3 << int(Msg::Yes);
    }

    void deleteAsksFirst()
    {
        QFETCH(int, people);
        QFETCH(int, answer);
        seedPeople();
        // For the one-person rows, Bob and Cid are removed before the window opens, leaving only
        // Ann.
        if (people == 1)
            sql(QStringLiteral("DELETE FROM TblNameAddress WHERE NameID > 1"));
        open(false);
        // The answer is queued before the delete, so the question is answered as soon as it is
        // asked.
        Messages::queueAnswer(answer);
        action(QStringLiteral("mnuEditDelete"))->trigger();

        // The confirmation plays exactly one sound, the rusure.wav copied in init. The flags value
        // is compared as it stands.
        QCOMPARE(Sound::played().size(), 1);
        QCOMPARE(QFileInfo(Sound::played().first().file).fileName(), QStringLiteral("rusure.wav"));
        QCOMPARE(Sound::played().first().flags, 19);
        QCOMPARE(Messages::log().size(), 1);
        // The question has Yes and No buttons, a question icon and the title "Delete record".
        MessageChecks::verify(Messages::log().first(),
                              QStringLiteral("Are you sure you want to delete this record and associated details?"),
                              Msg::YesNo, Msg::Question, QStringLiteral("Delete record"));
        // No keeps Ann, who is the only person in these rows.
        if (answer == Msg::No) {
            QCOMPARE(firstName(), QStringLiteral("Ann"));
            QCOMPARE(count(QStringLiteral("SELECT * FROM TblNameAddress")), 1);
            return;
        }
        // Yes removes Ann's row.
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblNameAddress WHERE NameID = 1")), 0);
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblSpecOccDetails WHERE NameID = 1")),
                 0); // the occasions went with her
        // Deleting the only person leaves an empty book: No Record, the first-name box and the
        // grid disabled, and the commands off.
        if (people == 1) {
            QCOMPARE(m_w->mode(), QStringLiteral("No Record"));
            QCOMPARE(firstName(), QString());
            QVERIFY(!box(0)->isEnabled());
            QVERIFY(!grid()->isEnabled());
            QCOMPARE(grid()->model()->rowCount(), 0);
            for (const char *name : {"Undo", "Save", "Delete", "Print"})
                QVERIFY2(!action(QLatin1String(name))->isEnabled(), name);
        } else {
            // With three people, the next one, Bob, is shown. Of the seeded occasions only his
            // Graduation is left.
            QCOMPARE(m_w->mode(), QString());
            QCOMPARE(firstName(), QStringLiteral("Bob"));
            QCOMPARE(grid()->rowCount(), 1);
            QCOMPARE(count(QStringLiteral("SELECT * FROM TblSpecOccDetails")), 1);
        }
    }

    void deleteWithoutSoundsPlaysNothing()
    {
        // With sounds turned off in the settings, the delete still asks its question but plays no
        // sound.
        Settings::setPlaySounds(false);
        open();
        Messages::queueAnswer(Msg::No);
        action(QStringLiteral("Delete"))->trigger();
        QVERIFY(Sound::played().isEmpty());
        QCOMPARE(Messages::log().size(), 1);
    }

    // tools are triggered in order. shown is the first name afterwards, and beeps is the number of
    // beeps heard.
    void moves_data()
    {
        QTest::addColumn<QStringList>("tools");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        QTest::newRow("next") << QStringList {"Next"} << "Bob" << 0;
        QTest::newRow("last") << QStringList {"Last"} << "Cid" << 0;
        // Next on the last person and Previous on the first stay where they are and beep once,
        // without a message.
        QTest::newRow("next on the last") << QStringList {"Last", "Next"} << "Cid" << 1;
        QTest::newRow("previous on the first") << QStringList {"Previous"} << "Ann" << 1;
        QTest::newRow("previous") << QStringList {"Last", "Previous"} << "Bob" << 0;
        QTest::newRow("first") << QStringList {"Last", "First"} << "Ann" << 0;
    }

    void moves()
    {
        QFETCH(QStringList, tools);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        open();
        for (const QString &tool : tools)
            action(tool)->trigger();
        QCOMPARE(firstName(), shown);
        QCOMPARE(Messages::beeps(), beeps);
        QVERIFY(Messages::log().isEmpty());
        // Ann has two occasions, Bob one and Cid none, so the row count shows the grid follows the
        // person shown.
        QCOMPARE(grid()->rowCount(), shown == QLatin1String("Ann") ? 2 : shown == QLatin1String("Bob") ? 1 : 0);
    }

    // A new person left before anything was typed is simply given up.
    void untouchedNewPersonIsGivenUpByAMove()
    {
        open();
        // New followed at once by First: nothing was typed, so there is no question and nothing is
        // written.
        action(QStringLiteral("New"))->trigger();
        action(QStringLiteral("First"))->trigger();
        QCOMPARE(m_w->mode(), QString());
        QCOMPARE(firstName(), QStringLiteral("Ann"));
        QCOMPARE(grid()->rowCount(), 2);
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblNameAddress")), 3);
    }

    void refreshShowsWhatOthersWrote()
    {
        open();
        // A row is written behind the window's back, with a NameID outside the seeded ones.
        sql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName) VALUES (7, 'Gil')"));
        // Refresh rereads the table, giving four people, while the window stays on Ann with her
        // two occasions.
        action(QStringLiteral("mnuRecordsRefresh"))->trigger();
        QCOMPARE(names()->recordset()->recordCount(), 4);
        QCOMPARE(firstName(), QStringLiteral("Ann"));
        QCOMPARE(grid()->rowCount(), 2);

        // Emptying the table behind the window and refreshing gives the empty book, without a
        // message.
        sql(QStringLiteral("DELETE FROM TblNameAddress"));
        action(QStringLiteral("mnuRecordsRefresh"))->trigger();
        QCOMPARE(m_w->mode(), QStringLiteral("No Record"));
        QVERIFY(!box(0)->isEnabled());
        QCOMPARE(grid()->model()->rowCount(), 0);
        QVERIFY(Messages::log().isEmpty());
    }

    // ---- sort and find -----------------------------------------------------------------

    void quickSort_data()
    {
        // focus is the control given the focus, and tool is the command triggered. message and
        // title are the expected refusal, or empty when the sort goes ahead. shownAfter is the
        // first name shown afterwards.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shownAfter");
        // Sorting last names descending puts Cooper first, so Cid is shown.
        QTest::newRow("last name descending") << "txtFields_2"
                                              << "SortDescending"
                                              << ""
                                              << ""
                                              << "Cid";
        QTest::newRow("first name ascending") << "txtFields_0"
                                              << "mnuQuickSortAsc"
                                              << ""
                                              << ""
                                              << "Ann";
        // The Notes box is bound to a field, but it is refused as a sort field.
        QTest::newRow("notes") << "txtFields_21"
                               << "SortAscending"
                               << "Cannot sort on selected (Notes) field; Please try sorting on a different field"
                               << "Sort error"
                               << "Ann";
        // The grid and the tab control have no field of the person to sort on.
        QTest::newRow("occasions grid") << "SSgrdSpecOccDetails"
                                        << "SortAscending"
                                        << "First select a valid field to sort on"
                                        << "Sort"
                                        << "Ann";
        QTest::newRow("control without a field") << "TabInformation"
                                                 << "mnuQuickSortDesc"
                                                 << "First select a valid field to sort on"
                                                 << "Sort"
                                                 << "Ann";
    }

    void quickSort()
    {
        QFETCH(QString, focus);
        QFETCH(QString, tool);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, shownAfter);
        open();
        // The Notes box lies on the fourth tab, which is made current so the box is shown and can
        // take the focus.
        if (focus == QLatin1String("txtFields_21"))
            child<QTabWidget>(QStringLiteral("TabInformation"))->setCurrentIndex(3);
        child(focus)->setFocus();
        action(tool)->trigger();
        if (message.isEmpty()) {
            QVERIFY(Messages::log().isEmpty());
        } else {
            QCOMPARE(Messages::log().size(), 1);
            MessageChecks::verify(Messages::log().first(), message, Msg::OkOnly, Msg::Information, title);
            QCOMPARE(Messages::beeps(), 1);
        }
        QCOMPARE(firstName(), shownAfter);
        // The record source is still the bare table name after every row, whether the sort ran or
        // was refused.
        QCOMPARE(names()->recordSource(), QStringLiteral("TblNameAddress"));
    }

    void findNeedsAField()
    {
        open();
        // The tab control has no field, so Find refuses with an information message and one beep.
        child(QStringLiteral("TabInformation"))->setFocus();
        action(QStringLiteral("Find"))->trigger();
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), QStringLiteral("First select a valid field to search"),
                              Msg::OkOnly, Msg::Information, QStringLiteral("Find"));
        QCOMPARE(Messages::beeps(), 1);
    }

    void findOpensOnTheFocusedField_data()
    {
        // column picks a grid cell first, or -1 for none. field is the name expected in the Find
        // window's title.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("column"); // of the grid
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("text field, Ctrl+F") << "txtFields_2" << -1 << "LastName"
                                            << "Baker"
                                            << "Bob";
        // Before a cell is picked the grid offers its first visible column, never the hidden key.
        QTest::newRow("date of an occasion, no cell picked") << "SSgrdSpecOccDetails" << -1 << "DateToRemember"
                                                             << "3/2/1975"
                                                             << "Bob";
        QTest::newRow("occasion kind") << "SSgrdSpecOccDetails" << 2 << "Occasion"
                                       << "Graduation"
                                       << "Bob";
    }

    void findOpensOnTheFocusedField()
    {
        QFETCH(QString, focus);
        QFETCH(int, column);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shownAfter);
        open();
        if (column >= 0)
            grid()->setCurrentIndex(cell(0, column));
        child(focus)->setFocus();
        QString caption;
        bool occasionSearch = false;
        // The callback runs when the Find window opens as a modal dialog. It records the title and
        // the occasion-search flag, types the text, finds the first match and closes the window.
        whenModalOpens([&](QWidget *dialog) {
            caption = dialog->windowTitle();
            // The flag is read while the dialog is still open, since it is cleared once Find is
            // over.
            occasionSearch = FindState::instance().occasionSearch;
            auto *what = dialog->findChild<QLineEdit *>(QStringLiteral("txtFindWhat"));
            what->selectAll();
            QTest::keyClicks(what, typed);
            dialog->findChild<QPushButton *>(QStringLiteral("cmdFindFirst"))->click();
            dialog->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
        });
        // Ctrl+F opens Find on the field of the focused control.
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(caption, QStringLiteral("Find in Field: '%1'").arg(field));
        QCOMPARE(occasionSearch, focus == QLatin1String("SSgrdSpecOccDetails"));
        QVERIFY(!FindState::instance().occasionSearch);
        // Each search finds Bob, by his last name, his occasion's date or its kind.
        QCOMPARE(firstName(), shownAfter);
        QVERIFY(Messages::log().isEmpty());
    }

    // ---- clipboard and box limits ------------------------------------------------------

    void pasteRefusals_data()
    {
        // target is the first-name box or the date cell, and clipboard is the text put on the
        // clipboard.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("message");
        // 40 characters exceed the first name's limit of 35.
        QTest::newRow("40 characters into the first name")
            << "first name" << QString(40, QLatin1Char('x')) << "Clipboard Text too large for this field";
        QTest::newRow("not a date into the date cell") << "date cell"
                                                       << "abc"
                                                       << "Clipboard text is not a valid date";
    }

    void pasteRefusals()
    {
        QFETCH(QString, target);
        QFETCH(QString, clipboard);
        QFETCH(QString, message);
        open();
        QGuiApplication::clipboard()->setText(clipboard);
        if (target == QLatin1String("first name")) {
            box(0)->setFocus();
            box(0)->selectAll();
            press(Qt::Key_V, Qt::ControlModifier); // the window's paste, not the box's own
        } else {
            grid()->setFocus();
            grid()->setCurrentIndex(cell(0, 1));
            // The grid's paste goes through the Edit menu's Paste, with cell (0, 1) current.
            action(QStringLiteral("mnuEditPaste"))->trigger();
        }
        QCOMPARE(Messages::log().size(), 1);
        // Both refusals are titled "Paste error". They leave the first name, the date and the
        // browse mode unchanged.
        MessageChecks::verify(Messages::log().first(), message, Msg::OkOnly, Msg::Exclamation,
                              QStringLiteral("Paste error"));
        QCOMPARE(firstName(), QStringLiteral("Ann"));
        QCOMPARE(cell(0, 1).data().toString(), QStringLiteral("December 14"));
        QCOMPARE(m_w->mode(), QString());
    }

    void typingStopsAtTheBoxLimit_data()
    {
        // control is an object name, or a grid column caption for a cell. field is the column read
        // back. typed is the number of characters typed and kept the number stored.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("kept");
        QTest::newRow("first name") << "txtFields_0"
                                    << "FirstName" << 40 << 35;
        QTest::newRow("nick name") << "txtFields_3"
                                   << "NickName" << 20 << 15;
        QTest::newRow("middle initial") << "txtFields_1"
                                        << "MiddleInitial" << 260 << 255;
        // The hobbies box has no maxLength, yet only 250 of the 260 characters are kept.
        QTest::newRow("hobbies, several lines") << "txtFields_20"
                                                << "HobbiesDetails" << 260 << 250;
        // Notes has no limit, so all 400 characters are kept.
        QTest::newRow("notes, no limit") << "txtFields_21"
                                         << "Notes" << 400 << 400;
        QTest::newRow("prefix") << "CmbPrefix"
                                << "Prefix" << 60 << 50;
        // In the grid, the occasion keeps 50 characters and the note 255.
        QTest::newRow("occasion cell") << "Occasion"
                                       << "Occasion" << 60 << 50;
        QTest::newRow("notes cell") << "Notes / Plans"
                                    << "Notes" << 260 << 255;
    }

    void typingStopsAtTheBoxLimit()
    {
        QFETCH(QString, control);
        QFETCH(QString, field);
        QFETCH(int, typed);
        QFETCH(int, kept);
        open();
        const QString text(typed, QLatin1Char('a'));
        // Names starting with txt or Cmb are controls; anything else is a grid column caption.
        const bool cell = !control.startsWith(QLatin1String("txt")) && !control.startsWith(QLatin1String("Cmb"));
        if (cell) {
            // Occasion is column 2 and Notes / Plans column 3 of row 0, Ann's birthday.
            QVERIFY(enterCell(0, control == QLatin1String("Occasion") ? 2 : 3, text));
        } else {
            // txtFields_20 and txtFields_21 match this prefix and lie on the Notes tab. That tab
            // is made current so the boxes can take the typing.
            if (control.startsWith(QLatin1String("txtFields_2")))
                child<QTabWidget>(QStringLiteral("TabInformation"))->setCurrentIndex(3);
            typeInto(child(control), text);
        }
        action(QStringLiteral("Save"))->trigger();
        // The save must pass without a message. On failure, the logged texts are joined with '|'
        // into the failure message.
        QVERIFY2(Messages::log().isEmpty(), qPrintable(texts(Messages::log()).join(QLatin1Char('|'))));
        const QString table = cell ? QStringLiteral("TblSpecOccDetails") : QStringLiteral("TblNameAddress");
        // NameID = 1 picks Ann. In the occasions table that means her two rows, and the first row
        // of the descending order is the one checked.
        const auto stored =
            rows(QStringLiteral("SELECT [%1] FROM %2 WHERE NameID = 1 ORDER BY 1 DESC").arg(field, table));
        QCOMPARE(stored.first().first().toString(), QString(kept, QLatin1Char('a')));
    }

    // ---- lookup additions --------------------------------------------------------------

    void lookupAddition_data()
    {
        // letter is the lookup table's Id for the list: P for prefixes, R for relationships and O
        // for occasion kinds, as the rows below use them.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("alreadyInTable"); // written by someone else since the list was read
        QTest::addColumn<int>("rowsAfter"); // rows of the value in the lookup table
        QTest::addColumn<QString>("stored"); // in the person's field or the occasion row
        QTest::newRow("new prefix") << "CmbPrefix"
                                    << "P"
                                    << "Capt." << false << 1 << "Capt.";
        QTest::newRow("new relationship") << "CmbRelationship"
                                          << "R"
                                          << "Godparent" << false << 1 << "Godparent";
        QTest::newRow("with an apostrophe") << "CmbRelationship"
                                            << "R"
                                            << "O'Brien" << false << 1 << "O'Brien";
        QTest::newRow("with an apostrophe, found") << "CmbRelationship"
                                                   << "R"
                                                   << "O'Brien" << true << 1 << "O'Brien";
        QTest::newRow("listed, other case") << "CmbRelationship"
                                            << "R"
                                            << "friend" << false << 1 << "Friend";
        QTest::newRow("only blanks") << "CmbRelationship"
                                     << "R"
                                     << "   " << false << 0 << "";
        QTest::newRow("new occasion kind") << "occasion"
                                           << "O"
                                           << "Valentine's Day" << false << 1 << "Valentine's Day";
        QTest::newRow("occasion kind found") << "occasion"
                                             << "O"
                                             << "Name's day" << true << 1 << "Name's day";
    }

    void lookupAddition()
    {
        QFETCH(QString, control);
        QFETCH(QString, letter);
        QFETCH(QString, typed);
        QFETCH(bool, alreadyInTable);
        QFETCH(int, rowsAfter);
        QFETCH(QString, stored);
        open();
        // The value is written to the lookup table after the window opened, so the window's list
        // does not hold it yet. Quotes are doubled for the SQL literal.
        if (alreadyInTable)
            sql(QStringLiteral("INSERT INTO TblLkpOccPreRel (Id, [Desc]) VALUES ('%1', '%2')")
                    .arg(letter, QString(typed).replace(QLatin1Char('\''), QLatin1String("''"))));
        // The count ignores case, so a typed "friend" counts the existing "Friend".
        const QString lookup =
            QStringLiteral("SELECT [Desc] FROM TblLkpOccPreRel WHERE Id = '%1' AND lower([Desc]) = lower('%2')")
                .arg(letter, QString(typed).replace(QLatin1Char('\''), QLatin1String("''")));
        // An occasion kind is typed into Ann's birthday cell. A combo is typed into and then left.
        if (control == QLatin1String("occasion")) {
            QVERIFY(enterCell(0, 2, typed));
            QCOMPARE(cell(0, 2).data().toString(), stored);
        } else {
            auto *combo = child<DataCombo>(control);
            typeInto(combo, typed);
            box(0)->setFocus(); // leaving the combo
            // QTRY_COMPARE retries until the text matches: "friend" becomes the listed "Friend",
            // and blanks become empty.
            QTRY_COMPARE(combo->text(), stored);
            // A value that is now in the table is also in the combo's list at once, without a
            // refresh.
            if (rowsAfter == 1)
                QVERIFY(combo->list().contains(stored)); // the list shows it at once
        }
        // Each value has exactly one row, even when someone else wrote it first or it was typed in
        // another case. Blanks add none.
        QCOMPARE(count(lookup), rowsAfter);
        // The save writes the person or the occasion with the value as it is shown.
        action(QStringLiteral("Save"))->trigger();
        QVERIFY(Messages::log().isEmpty());
        // The birthday row is found by its note 'cake'. For a person, the field is Prefix or
        // RelationShip, and blanks are stored as NULL.
        if (control == QLatin1String("occasion"))
            QCOMPARE(rows(QStringLiteral("SELECT Occasion FROM TblSpecOccDetails WHERE Notes = 'cake'")),
                     (QList<QVariantList> {{stored}}));
        else
            QCOMPARE(rows(QStringLiteral("SELECT [%1] FROM TblNameAddress WHERE NameID = 1")
                              .arg(control == QLatin1String("CmbPrefix") ? "Prefix" : "RelationShip")),
                     (QList<QVariantList> {{stored.isEmpty() ? QVariant() : QVariant(stored)}}));
    }

    // ---- mail, dial, print -------------------------------------------------------------

    void sendMailHandsTheAddressToTheLauncher_data()
    {
        // moves is how many times Next is triggered first. None stays on Ann, who has an e-mail
        // address; one goes to Bob, who has none.
        QTest::addColumn<int>("moves");
        QTest::addColumn<QString>("argument");
        QTest::newRow("with an address") << 0 << ">mailto:ann@example.org";
        QTest::newRow("without one") << 1 << ">mailto:";
    }

    void sendMailHandsTheAddressToTheLauncher()
    {
        QFETCH(int, moves);
        QFETCH(QString, argument);
        // The webdial stub is written before the window opens, and it records the arguments it is
        // started with.
        writeStub(QStringLiteral("webdial"));
        open();
        for (int i = 0; i < moves; ++i)
            action(QStringLiteral("Next"))->trigger();
        action(QStringLiteral("SendMail"))->trigger();
        // The launcher receives a single argument: a mailto: link with the address, or a bare one
        // for Bob.
        QCOMPARE(argumentsOf(QStringLiteral("webdial")), QStringList {argument});
        QVERIFY(Messages::log().isEmpty());
    }

    void dialFillsTheDialersList()
    {
        open();
        // dialerEntries gives one "label, tab, number" entry for each phone the person has: Ann's
        // home phone, Bob's work phone, and none for Cid.
        QCOMPARE(m_w->dialerEntries(), QStringList {QStringLiteral("Home Phone\t555-0101")});
        action(QStringLiteral("Next"))->trigger();
        QCOMPARE(m_w->dialerEntries(), QStringList {QStringLiteral("Work Phone\t555-0202")});
        action(QStringLiteral("Next"))->trigger();
        QCOMPARE(m_w->dialerEntries(), QStringList());

        // Without a dialer in the program, dial does nothing.
        action(QStringLiteral("CallUp"))->trigger();
        QVERIFY(Messages::log().isEmpty());

        // A dialer window registered by the program gets the numbers.
        // A stand-in that keeps its entries in a list, as the dialer window does.
        struct StandInDialer : QWidget, DialerWindow {
            // The widget is given the object name and the list child that the checks below read
            // back.
            StandInDialer()
            {
                setObjectName(QStringLiteral("FrmDialer"));
                (new QListWidget(this))->setObjectName(QStringLiteral("lstPhoneNumbers"));
            }
            // setNumbers replaces the list's items with the entries it is given.
            void setNumbers(const QStringList &entries) override
            {
                findChild<QListWidget *>()->clear();
                findChild<QListWidget *>()->addItems(entries);
            }
        };
        // dialer is set by the factory below when the program asks the catalog for FrmDialer.
        QWidget *dialer = nullptr;
        WindowCatalog::registerWindow(QStringLiteral("FrmDialer"), [&dialer] { return dialer = new StandInDialer; });
        // Going back to Bob means the dialer should receive his work phone.
        action(QStringLiteral("Previous"))->trigger();
        action(QStringLiteral("mnuFileCallUp"))->trigger();
        // The call created the dialer through the catalog and showed it.
        QVERIFY(dialer && dialer->isVisible());
        auto *list = dialer->findChild<QListWidget *>(QStringLiteral("lstPhoneNumbers"));
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Work Phone\t555-0202"));
        // The factory captured the local dialer by reference, so it is replaced with one returning
        // nullptr before this function returns.
        WindowCatalog::registerWindow(QStringLiteral("FrmDialer"), [] { return static_cast<QWidget *>(nullptr); });
    }

    void printWaitsForThePrintouts()
    {
        open();
        // All three print commands are triggered in turn.
        for (const char *name : {"Print", "mnuFilePrint", "mnuPrintPreview"})
            action(QLatin1String(name))->trigger();
        QVERIFY(Messages::log().isEmpty());
        // No common dialog was shown, and the window is still browsing.
        QVERIFY(CommonDialogs::shown().isEmpty());
        QCOMPARE(m_w->mode(), QString());
    }

    // ---- keyboard ----------------------------------------------------------------------

    void tabOrderFollowsTheLayout()
    {
        open();
        child(QStringLiteral("CmbPrefix"))->setFocus();
        // QTRY_COMPARE waits until the focus is really in the prefix box before the Tab presses
        // start.
        QTRY_COMPARE(QApplication::focusWidget(), child(QStringLiteral("CmbPrefix")));
        QStringList visited;
        // Eleven Tab presses are made. A QTabBar taking the focus is counted as its tab control,
        // TabInformation.
        for (int i = 0; i < 11; ++i) {
            press(Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            if (qobject_cast<QTabBar *>(focus))
                focus = focus->parentWidget();
            visited << focus->objectName();
        }
        // The order runs through the name frame, the tab control, the personal tab's boxes and
        // check box, and then the grid.
        QCOMPARE(visited,
                 (QStringList {"txtFields_0", "txtFields_1", "txtFields_2", "TabInformation", "txtFields_3",
                               "txtFields_4", "txtFields_5", "txtFields_6", "CmbRelationship",
                               "chkIncludeInLabelsReport", "SSgrdSpecOccDetails"}));
    }

    void saveWithCtrlSAndTheWholeTextSelectedOnFocus()
    {
        open();
        box(2)->setFocus();
        QTRY_COMPARE(box(2)->selectedText(), QStringLiteral("Archer")); // typing replaces it
        QTest::keyClicks(box(2), QStringLiteral("Abbott"));
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        // Ctrl+S saves the changed last name and returns the window to browse mode.
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m_w->mode(), QString());
        QCOMPARE(rows(QStringLiteral("SELECT LastName FROM TblNameAddress WHERE NameID = 1")),
                 (QList<QVariantList> {{QStringLiteral("Abbott")}}));
    }

    // A data base found damaged while the editor loads ends the program at once: the main menu
    // shows neither the editor nor its tip.
    void mainMenuShowsNothingOfAnEditorOnADamagedDataBase()
    {
        // EndingHost counts how often the program is told to end. It is set as the program host,
        // and the guard removes it again.
        EndingHost host;
        ProgramHost::set(&host);
        auto restoreHost = qScopeGuard([] { ProgramHost::set(nullptr); });
        // The catalog builds the real editor when the main menu asks for it.
        WindowCatalog::registerWindow(QStringLiteral("FrmNameAddress"), [] { return new FrmNameAddress; });
        FrmMainMenu menu;
        menu.show();
        // The data base file's first 4096 bytes are overwritten with 'z', so opening it fails.
        QFile file(m_dir->dataBase());
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(4096, 'z'));
        file.close();
        // Option 0 of the main menu opens the name and address editor.
        menu.runOption(0);
        // The program is ended once. The editor was not kept in the catalog or marked shown, one
        // error message was logged, and no modal dialog is left open.
        QCOMPARE(host.ended, 1);
        QCOMPARE(WindowCatalog::loaded(QStringLiteral("FrmNameAddress")), nullptr);
        QVERIFY(!ProgramState::instance().editorShown);
        QCOMPARE(texts(Messages::log()), QStringList {"Error: Database is corrupt; Please run Utilities"});
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The main menu shows the editor with the focus in the prefix box, ready for typing.
    void mainMenuOpensTheEditorReadyForTyping()
    {
        seedPeople();
        WindowCatalog::registerWindow(QStringLiteral("FrmNameAddress"), [] { return new FrmNameAddress; });
        FrmMainMenu menu;
        menu.show();
        menu.runOption(0);
        // m_w is pointed at the editor the main menu loaded, so the checks below work on it.
        m_w = qobject_cast<FrmNameAddress *>(WindowCatalog::loaded(QStringLiteral("FrmNameAddress")));
        QVERIFY(m_w && m_w->isVisible());
        QVERIFY(ProgramState::instance().editorShown);
        // The window must be active before the focus and the selection can be checked.
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        QTRY_COMPARE(QApplication::focusWidget(), child(QStringLiteral("CmbPrefix")));
        // On entry the prefix box's text is selected whole, so typing replaces "Ms." with "Sir".
        QTRY_COMPARE(child<QComboBox>(QStringLiteral("CmbPrefix"))->lineEdit()->selectedText(), QStringLiteral("Ms."));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Sir"));
        QCOMPARE(child<QComboBox>(QStringLiteral("CmbPrefix"))->currentText(), QStringLiteral("Sir"));
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));

        // Ending the program with a change that cannot be saved: No keeps everything open.
        typeInto(box(0), QString());
        // A blank first name makes the save fail. Ok answers the refusal, and No answers the
        // discard question.
        Messages::clearLog();
        Messages::queueAnswer(Msg::Ok);
        Messages::queueAnswer(Msg::No);
        // Closing the main menu is refused, and both the menu and the editor stay open.
        QVERIFY(!menu.close());
        QCOMPARE(texts(Messages::log()),
                 (QStringList {"First name field cannot be blank; Could not save current record",
                               "Could not save changes; Discard all changes?"}));
        QVERIFY(menu.isVisible());
        QVERIFY(m_w && m_w->isVisible());
        QVERIFY(!ProgramState::instance().closeRefused); // taken back by the main window
        QVERIFY(Connection::instance().isOpen());
        // The test deletes the editor itself and sets the catalog entry back to a factory that
        // creates nothing.
        delete m_w;
        WindowCatalog::registerWindow(QStringLiteral("FrmNameAddress"), [] { return static_cast<QWidget *>(nullptr); });
    }

    // ---- closing -----------------------------------------------------------------------

    void closeHidesOrUnloads_data()
    {
        QTest::addColumn<bool>("preload");
        QTest::newRow("loaded in advance: hides") << true;
        QTest::newRow("otherwise: unloads") << false;
    }

    void closeHidesOrUnloads()
    {
        QFETCH(bool, preload);
        // The preload setting decides whether Close hides the editor or unloads it.
        Settings::setPreLoadForms(preload);
        // The editor is marked as shown, so the hide can be seen clearing the mark.
        ProgramState::instance().editorShown = true;
        open();
        // The maximized state is left first, so the geometry set next is a normal one that can be
        // saved.
        m_w->showNormal();
        m_w->setGeometry(50, 60, 900, 700);
        // The date column is widened to 140, so its saved width can be checked.
        grid()->setColumnWidth(1, 140);
        action(QStringLiteral("Next"))->trigger();
        action(QStringLiteral("Close"))->trigger();
        // Pending deleteLater calls are run, so an unloaded window is gone before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (preload) {
            QVERIFY(m_w);
            QVERIFY(!m_w->isVisible());
            QVERIFY(!ProgramState::instance().editorShown);
            m_w->show();
            // A hidden editor keeps its person and saves no geometry.
            QCOMPARE(firstName(), QStringLiteral("Bob")); // the same person as before
            QCOMPARE(count(QStringLiteral("SELECT * FROM TblFormOptions WHERE FormName = 'FrmNameAddress'")), 0);
            return;
        }
        QVERIFY(!m_w); // unloaded
        // Unloading writes the window's size and the date column's width.
        QCOMPARE(rows(QStringLiteral("SELECT Width, Height FROM TblFormOptions WHERE FormName = 'FrmNameAddress'")),
                 (QList<QVariantList> {{900, 700}}));
        QCOMPARE(rows(QStringLiteral("SELECT Col1 FROM TblSSgridOptions WHERE SSgridName = 'SSgrdSpecOccDetails'")),
                 (QList<QVariantList> {{140}}));

        // Opened again: where it was left, on the first person.
        open(false);
        // On reopening, the saved size replaces the maximized first showing, and the first person
        // is shown again.
        QVERIFY(!m_w->isMaximized());
        QCOMPARE(m_w->size(), QSize(900, 700));
        QCOMPARE(grid()->columnWidth(1), 140);
        QCOMPARE(firstName(), QStringLiteral("Ann"));
    }

    void closeWithChangesThatCannotBeSaved_data()
    {
        // closingAll marks that the whole program is ending.
        QTest::addColumn<bool>("closingAll");
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << false << int(Msg::No);
        QTest::newRow("No, while the program ends") << true << int(Msg::No);
        QTest::newRow("Yes") << false << int(Msg::Yes);
    }

    void closeWithChangesThatCannotBeSaved()
    {
        QFETCH(bool, closingAll);
        QFETCH(int, answer);
        open();
        // A blank first name and a changed last name make a change that cannot be saved.
        typeInto(box(0), QString());
        typeInto(box(2), QStringLiteral("Gone"));
        ProgramState::instance().closingAll = closingAll;
        // Ok answers the save refusal first, then answer replies to the discard question.
        Messages::queueAnswer(Msg::Ok);
        Messages::queueAnswer(answer);
        const bool closed = m_w->close();
        QCOMPARE(Messages::log().size(), 2);
        MessageChecks::verify(Messages::log().at(1), QStringLiteral("Could not save changes; Discard all changes?"),
                              Msg::YesNo, Msg::Question, QStringLiteral("Memvora - Enter Name/Address details"),
                              Msg::DefaultButton2);
        // Yes discards the changes and closes. No keeps the window open with the changes.
        QCOMPARE(closed, answer == Msg::Yes);
        // In these rows the refused close is recorded only while the program is ending.
        QCOMPARE(ProgramState::instance().closeRefused, closingAll);
        if (!closed) {
            QVERIFY(m_w->isVisible());
            QCOMPARE(box(2)->text(), QStringLiteral("Gone"));
            QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        }
        // Ann's row is unchanged, since the blank first name was never written.
        QCOMPARE(rows(QStringLiteral("SELECT FirstName, LastName FROM TblNameAddress WHERE NameID = 1")),
                 (QList<QVariantList> {{QStringLiteral("Ann"), QStringLiteral("Archer")}}));
    }

    void closeSavesAChangedPerson()
    {
        open();
        typeInto(box(2), QStringLiteral("Ashby"));
        // Closing with a change that can be saved writes it without asking.
        QVERIFY(m_w->close());
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(rows(QStringLiteral("SELECT LastName FROM TblNameAddress WHERE NameID = 1")),
                 (QList<QVariantList> {{QStringLiteral("Ashby")}}));
    }

    // ---- layout, pop-up menu, load failures --------------------------------------------

    void framesStayCentred()
    {
        open();
        m_w->showNormal();
        // For each of two widths, each frame must be centred in the central area, within one pixel
        // to allow for the rounding when halving. For example, with an area 1200 wide and a frame
        // 800 wide, x must be 200, give or take 1.
        for (int width : {1200, 900}) {
            m_w->resize(width, 760);
            QTRY_COMPARE(m_w->width(), width);
            QWidget *area = m_w->centralWidget();
            for (const char *name : {"FrameName", "FrameDetails", "FrameSSGrid"}) {
                QWidget *frame = child(QLatin1String(name));
                QVERIFY(qAbs(frame->x() - (area->width() - frame->width()) / 2) <= 1);
            }
        }
        // The boxes sit beside their labels, none over another.
        QList<QRect> places;
        // These are the labels and boxes of the name frame, from left to right.
        for (const char *name : {"lblLabels_0", "CmbPrefix", "lblLabels_1", "txtFields_0", "lblLabels_2", "txtFields_1",
                                 "lblLabels_3", "txtFields_2"})
            places << child(QLatin1String(name))->geometry();
        // Each rectangle must end before the next begins, so no control overlaps the one after it.
        for (int i = 1; i < places.size(); ++i)
            QVERIFY2(places[i - 1].right() < places[i].left(), qPrintable(QString::number(i)));
    }

    void popupMenuOnTheFramesAndTheGrid_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("name frame") << "FrameName";
        QTest::newRow("tab control") << "TabInformation";
        QTest::newRow("occasions grid") << "SSgrdSpecOccDetails";
    }

    void popupMenuOnTheFramesAndTheGrid()
    {
        QFETCH(QString, target);
        open();
        typeInto(box(2), QStringLiteral("Archy")); // the pop-up items follow the mode word
        auto *popup = child<QMenu>(QStringLiteral("FormPopupMenu"));
        QWidget *widget = child(target);
        // For the grid, the click goes to its viewport, which receives an item view's mouse
        // events.
        if (auto *g = qobject_cast<DataGrid *>(widget))
            widget = g->viewport();
        // A right click is made inside the widget, 4 pixels in from its bottom-right corner.
        QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(widget->width() - 4, widget->height() - 4));
        // QTRY_VERIFY waits for the menu to show.
        QTRY_VERIFY(popup->isVisible());
        QVERIFY(action(QStringLiteral("PopUp_Undo"))->isEnabled());
        QVERIFY(action(QStringLiteral("PopUp_Save"))->isEnabled());
        // The menu is hidden before its Undo is triggered directly, which brings back "Archer".
        popup->hide();
        action(QStringLiteral("PopUp_Undo"))->trigger();
        QCOMPARE(box(2)->text(), QStringLiteral("Archer"));
    }

    // The base helper builds the load-failure rows with this editor's error title, and
    // loadUnderFailure runs each of them.
    void loadFailures_data() { loadFailureRows(QStringLiteral("Form Name-Address Load Error")); }

    void loadFailures() { loadUnderFailure(); }
};

// QTEST_MAIN builds the application and runs every private slot of the class as a test, with init
// and cleanup around each one.
QTEST_MAIN(TestNameAddress)
#include "tst_nameaddress.moc"
