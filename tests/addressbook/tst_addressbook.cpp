// The address book's tree view, on a real copy of the delivered data base, driven as a user
// drives it: clicks and keys in the tree, typing in the boxes, menu items and tools. What the
// user sees (the tree's nodes, texts and pictures, the boxes, the messages with their texts,
// titles and icons) and the rows in the data base afterwards are checked.

#include "addressbook/FrmAddressBook.h"
#include "addressbook/FrmNameAddress.h"
#include "addressbook/NameTreeModel.h"
#include "mainmenu/FrmMainMenu.h"
#include "mainmenu/MemvoraStartup.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/RecordWindowTestBase.h"
#include "ui/DialerWindow.h"
#include "ui/Help.h"
#include "ui/ReportRunner.h"
#include "ui/binding/DataControl.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

using namespace mv;

namespace {

// A fixed day, handed to prepareProgram, so anything that depends on today is the same on every
// run.
const QDate kToday(2026, 12, 11);

// The exact text the delete question must show, checked by deleteDefaultsToNo.
const QString kDeleteQuestion = QStringLiteral(
    "Are you sure you want to delete this record and associated details? This will permanently delete this entry and "
    "associated special occasion details.");

// The printouts window as the report runner sees it: it notes what it was asked to do.
class FakePrintouts : public QWidget, public ReportRunnerWindow {
public:
    // Each call is recorded in a static list, so the test can read it even though the window
    // catalog made the object.
    void chooseOption(int option) override { calls << QStringLiteral("option %1").arg(option); }
    void printReport() override { calls << QStringLiteral("print"); }
    void previewReport() override { calls << QStringLiteral("preview"); }
    // Shared by every instance; tests clear it before use.
    static inline QStringList calls;
};

} // namespace

// The tree view, shown by the base class, with helpers to read the tree and to click it as a user
// does.
class TestAddressBook : public RecordWindowTestBase<FrmAddressBook> {
    Q_OBJECT

    // ---- the data base -------------------------------------------------------------------

    // People whose names begin with a capital, a small letter, an accented letter, a letter
    // that does not decompose, a digit, a blank and a dash, or have no last name at all.
    static void seedPeople()
    {
        // NameID 1 has two phones, an e-mail address, a city and a company, for the dial, click
        // and undo tests.
        sql(QStringLiteral(
            "INSERT INTO TblNameAddress (NameID, FirstName, LastName, HomePhone, MobilePhone, EmailAddress, City, "
            "CompanyName) VALUES (1, 'Ann', 'Archer', '555-0101', '555-0111', 'ann@example.org', 'Leeds', 'Acme')"));
        // NameIDs 2 to 11, with a small letter, accents, a letter that does not decompose, an
        // apostrophe, a digit, a missing last name, a leading blank and a leading dash. With
        // NameID 1 that makes the 11 people the tests count.
        sql(QStringLiteral(
            "INSERT INTO TblNameAddress (NameID, FirstName, LastName, WorkPhone) VALUES "
            "(2, 'Bob', 'baker', '555-0202'), (3, 'Émile', 'Zola', NULL), "
            "(4, 'Øyvind', 'Ødegaard', NULL), (5, 'Łukasz', 'Nowak', NULL), (6, 'ängel', 'Ortiz', NULL), "
            "(7, 'Cid', 'O''Brien', NULL), (8, 'Dan', '42nd Street', NULL), (9, 'Eve', NULL, NULL), "
            "(10, ' Fay', 'Ford', NULL), (11, '-Gus', 'Gray', NULL)"));
        // Occasions for NameIDs 1 and 2; deleting NameID 1 must remove its occasion too.
        sql(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) VALUES "
                           "(1, '1980-12-14', 'Birthday'), (2, '1975-03-02', 'Graduation')"));
    }

    // ---- the window ----------------------------------------------------------------------

    FrmAddressBook *open(bool seeded = true)
    {
        // Tests that insert their own people, or need an empty book, pass false.
        if (seeded)
            seedPeople();
        return showWindow();
    }

    QTreeView *tree() const { return child<QTreeView>(QStringLiteral("TVNames")); }
    NameTreeModel *model() const { return m_w->nameTree(); }
    QModelIndex node(const QString &key) const { return model()->indexOfKey(key); }
    QString firstName() const { return box(0)->text(); }

    // Every person's node in tree order, as "group: text".
    QStringList filed() const
    {
        QStringList result;
        const QModelIndex root = model()->rootIndex();
        for (int g = 0; g < model()->rowCount(root); ++g) {
            const QModelIndex group = model()->index(g, 0, root);
            for (int row = 0; row < model()->rowCount(group); ++row)
                result << group.data().toString() + QStringLiteral(": ")
                        + model()->index(row, 0, group).data().toString();
        }
        return result;
    }

    // The groups under the root after A to Z, by their texts.
    QStringList groupsAfterZ() const
    {
        QStringList result;
        const QModelIndex root = model()->rootIndex();
        for (int g = 26; g < model()->rowCount(root); ++g)
            result << model()->index(g, 0, root).data().toString();
        return result;
    }

    // Clicks a node, opening its letter first, as a user does.
    void click(const QString &key)
    {
        const QModelIndex index = node(key);
        // A failed check returns from this helper only, and the click is then skipped.
        QVERIFY2(index.isValid(), qPrintable(key));
        // scrollTo also expands the collapsed parents, which opens the person's letter.
        tree()->scrollTo(index);
        // Invalid while the node is not laid out on screen.
        const QRect place = tree()->visualRect(index);
        QVERIFY(place.isValid());
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, place.center());
    }

    bool sortedByLastName() const
    {
        // Reads the stored choice, not the window's state; with no settings row the result is
        // false.
        return rows(QStringLiteral("SELECT AddressBookSortLastName FROM TblPersonalInfo")).value(0).value(0).toBool();
    }

private Q_SLOTS:
    void init()
    {
        // A fresh program directory and data base for each test function.
        prepareProgram(kToday);
        // The delete question plays this sound from the program directory, so it is copied in.
        QFile::copy(TestProgramDir::programBin() + QStringLiteral("/rusure.wav"),
                    m_dir->file(QStringLiteral("rusure.wav")));
    }

    void cleanup() { closeProgram(); }

    // ---- what the window shows ---------------------------------------------------------

    void entryControls_data()
    {
        // Each row gives the box's object name as the row's name, the field it binds, where it
        // sits and its length limit.
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("place"); // the frame, or the tab the box is on
        QTest::addColumn<int>("limit");
        const QString home = QStringLiteral("Home Address");
        const QString business = QStringLiteral("Business Address");
        const QList<std::tuple<const char *, const char *, QString, int>> boxes = {
            {"txtFields_0", "FirstName", QStringLiteral("FrameName"), 35},
            {"txtFields_1", "MiddleInitial", QStringLiteral("FrameName"), 255},
            {"txtFields_2", "LastName", QStringLiteral("FrameName"), 255},
            {"txtFields_3", "EmailAddress", home, 50},
            {"txtFields_4", "Address1", home, 30},
            {"txtFields_5", "Address2", home, 30},
            {"txtFields_6", "City", home, 35},
            {"txtFields_7", "State_Region", home, 35},
            {"txtFields_8", "PostalCode", home, 20},
            {"txtFields_9", "Country", home, 35},
            {"txtFields_10", "HomePhone", home, 25},
            {"txtFields_11", "FaxNumberHome", home, 25},
            {"txtFields_12", "MobilePhone", home, 25},
            {"txtFields_17", "CarPhone", home, 25},
            {"txtFields_13", "CompanyName", business, 35},
            {"txtFields_14", "Title", business, 35},
            {"txtFields_15", "WorkPhone", business, 25},
            {"txtFields_16", "FaxNumberWork", business, 25},
        };
        // The row is named by the object name, which entryControls reads back through
        // currentDataTag.
        for (const auto &[name, tag, place, limit] : boxes)
            QTest::newRow(name) << QString::fromLatin1(tag) << place << limit;
    }

    void entryControls()
    {
        QFETCH(QString, tag);
        QFETCH(QString, place);
        QFETCH(int, limit);
        open();
        QLineEdit *control = child<QLineEdit>(QLatin1String(QTest::currentDataTag()));
        QVERIFY(control);
        QCOMPARE(control->property("tag").toString(), tag);
        // The box must be bound to the window's data control, not merely present.
        QVERIFY(child<DataControl>(QStringLiteral("dctlNameAddress"))->isBound(control));
        QCOMPARE(control->maxLength(), limit);
        // Frame places are checked by ancestry alone; any other place is a tab's text.
        if (place.startsWith(QLatin1String("Frame"))) {
            QVERIFY(child(place)->isAncestorOf(control));
            return;
        }
        auto *tabs = child<QTabWidget>(QStringLiteral("TabInformation"));
        QVERIFY(child(QStringLiteral("FrameDetails"))->isAncestorOf(tabs));
        // The index of the tab page that contains the box; -1 when no page does.
        int page = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(control))
                page = i;
        QVERIFY(page >= 0);
        QCOMPARE(tabs->tabText(page), place);
    }

    void showsTheTreeAndTheFirstPerson()
    {
        open();
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Address Book"));
        QCOMPARE(Help::topic(m_w), 1003);
        // No geometry has been stored yet, so the window opens maximized.
        QVERIFY(m_w->isMaximized()); // no saved geometry yet
        QCOMPARE(m_w->mode(), QString());
        auto *tabs = child<QTabWidget>(QStringLiteral("TabInformation"));
        QCOMPARE((QStringList {tabs->tabText(0), tabs->tabText(1)}),
                 (QStringList {"Home Address", "Business Address"}));
        QCOMPARE(tabs->count(), 2);
        QStringList captions;
        // Only labels with a buddy are captions of boxes; sorting makes the check independent of
        // the layout order.
        for (QLabel *label : m_w->findChildren<QLabel *>())
            if (label->buddy())
                captions << label->text();
        captions.sort();
        QCOMPARE(captions,
                 (QStringList {"Address", "City / State", "Company name / Title", "E-mail address", "First Name",
                               "Last Name", "M. Initial", "Mobile Phone/Car Phone", "Phone / Fax", "Phone/Fax",
                               "Zip / Country"}));

        // The root, open, and under it the 26 letters, closed, each with its key and pictures,
        // and after them "#" for the names that begin with no letter.
        const QModelIndex root = model()->rootIndex();
        // The model's single top-level row is the root.
        QCOMPARE(model()->rowCount(), 1);
        QCOMPARE(root.data().toString(), QStringLiteral("Address Book"));
        QCOMPARE(model()->key(root), QStringLiteral("Root"));
        QCOMPARE(root.data(NameTreeModel::ImageRole).toString(), QStringLiteral("Closed"));
        QCOMPARE(root.data(NameTreeModel::ExpandedImageRole).toString(), QStringLiteral("Open"));
        QVERIFY(tree()->isExpanded(root));
        // 26 letters plus "#"; none of the seeded names needs a group of another script.
        QCOMPARE(model()->rowCount(root), 27);
        for (int row = 0; row < 27; ++row) {
            const QModelIndex letter = model()->index(row, 0, root);
            // Rows 0 to 25 are 'A' + row, and row 26 is "#".
            const QString name = row < 26 ? QString(QChar(char16_t('A' + row))) : QStringLiteral("#");
            QCOMPARE(letter.data().toString(), name);
            QCOMPARE(model()->key(letter), name);
            QCOMPARE(letter.data(NameTreeModel::ImageRole).toString(), QStringLiteral("Closed"));
            QCOMPARE(letter.data(NameTreeModel::ExpandedImageRole).toString(), QStringLiteral("Open"));
            QVERIFY(!tree()->isExpanded(letter));
        }
        // A person's node: its key holds the NameID between apostrophes, whatever the name.
        const QModelIndex cid = node(QStringLiteral("'7'"));
        QCOMPARE(cid.data().toString(), QStringLiteral("Cid O'Brien"));
        QCOMPARE(cid.parent(), model()->letterIndex(QLatin1Char('C')));
        QCOMPARE(cid.data(NameTreeModel::ImageRole).toString(), QStringLiteral("Leaf"));
        QVERIFY(cid.data(NameTreeModel::ExpandedImageRole).isNull());
        // An open letter shows the open picture.
        const QModelIndex c = model()->letterIndex(QLatin1Char('C'));
        // Icons are compared by cache key, since the picture changes with the expanded state.
        const QIcon closed = c.data(Qt::DecorationRole).value<QIcon>();
        tree()->expand(c);
        QVERIFY(c.data(Qt::DecorationRole).value<QIcon>().cacheKey() != closed.cacheKey());
        tree()->collapse(c);
        QCOMPARE(c.data(Qt::DecorationRole).value<QIcon>().cacheKey(), closed.cacheKey());

        // The first person in the order of the names, by first name as delivered.
        QCOMPARE(firstName(), QStringLiteral(" Fay"));
        QCOMPARE(box(2)->text(), QStringLiteral("Ford"));
        QVERIFY(Messages::log().isEmpty());
    }

    void toolbarAndMenus()
    {
        open();
        auto *toolbar = child<QToolBar>(QStringLiteral("TbAddressBook"));
        QVERIFY(toolbar);
        QStringList keys, tips;
        // Separators are skipped, and every remaining tool must have an icon.
        for (QAction *a : toolbar->actions()) {
            if (a->isSeparator())
                continue;
            keys << a->objectName();
            tips << a->toolTip();
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
        }
        QCOMPARE(keys,
                 (QStringList {"New", "Save", "Print", "Delete", "Cut", "Copy", "Paste", "Undo", "SortFirstName",
                               "SortLastName", "SendMail", "CallUp", "Close", "Help"}));
        QCOMPARE(
            tips,
            (QStringList {"New entry", "Save record", "Print", "Delete record", "Cut", "Copy", "Paste", "Undo record",
                          "Sort by First name", "Sort by Last name", "Send Mail", "Dial", "Close", "Help"}));

        // Object name, caption and shortcut; an empty sequence means no shortcut.
        const QList<std::tuple<const char *, const char *, QKeySequence>> items = {
            {"mnuFile", "&File", {}},
            {"mnuPrintPreview", "Print Pre&view", {}},
            {"mnuFilePrint", "&Print...", QKeySequence(QStringLiteral("Ctrl+P"))},
            {"mnuFileSave", "&Save record", QKeySequence(QStringLiteral("Ctrl+S"))},
            {"mnuFileSendMail", "Send &mail...", {}},
            {"mnuFileCallUp", "&Dial", {}},
            {"mnuFileClose", "&Close", {}},
            {"mnuFileExit", "E&xit", {}},
            {"mnuEdit", "&Edit", {}},
            {"mnuEditUndo", "&Undo record", QKeySequence(QStringLiteral("Ctrl+Z"))},
            {"mnuEditCut", "Cu&t", QKeySequence(QStringLiteral("Ctrl+X"))},
            {"mnuEditCopy", "&Copy", QKeySequence(QStringLiteral("Ctrl+C"))},
            {"mnuEditPaste", "&Paste", QKeySequence(QStringLiteral("Ctrl+V"))},
            {"mnuEditDelete", "&Delete record", {}},
            {"mnuRecordsNew", "&New", {}},
            {"mnuSortLastName", "Sort &Last name", {}},
            {"mnuSortFirstName", "Sort &First name", {}},
            {"mnuRecordsRefresh", "Refresh", {}},
            {"mnuHelpContents", "&Contents", {}},
            {"mnuHelpSearch", "&Search for Help On...", {}},
            {"mnuHelpTechSup", "&Technical Support...", {}},
            {"mnuHelpAbout", "About Memvora...", {}},
            {"PopUp_Undo", "&Undo record", {}},
            {"PopUp_Save", "&Save record", {}},
            {"PopUp_New", "&New record", {}},
            {"PopUp_Delete", "&Delete record", {}},
        };
        // Every listed action must exist with exactly this caption and shortcut.
        for (const auto &[name, caption, shortcut] : items) {
            QAction *a = action(QLatin1String(name));
            QVERIFY2(a, name);
            QCOMPARE(a->text(), QLatin1String(caption));
            QCOMPARE(a->shortcut(), shortcut);
        }
        // No find, no quick sort and no moves in this window.
        for (const char *name : {"mnuEditFind", "Find", "mnuQuickSort", "mnuRecordsGoTo", "First", "PopUp_First"})
            QVERIFY2(!m_w->findChild<QAction *>(QLatin1String(name)), name);
        auto *popup = child<QMenu>(QStringLiteral("FormPopupMenu"));
        // The pop-up menu exists but is not offered on the menu bar.
        QVERIFY(!m_w->menuBar()->actions().contains(popup->menuAction()));
        QStringList popupItems;
        // Separators show as "-", so the check covers their places too.
        for (QAction *a : popup->actions())
            popupItems << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(popupItems, (QStringList {"PopUp_Undo", "-", "PopUp_Save", "PopUp_New", "PopUp_Delete"}));
    }

    // ---- the tree's groups -------------------------------------------------------------

    void groupsAndKeys_data()
    {
        // The expected "group: text" of every person, in tree order, for each sort order.
        QTest::addColumn<bool>("byLastName");
        QTest::addColumn<QStringList>("people");
        // By first name: "ängel" and "Émile" under their letters, in order as a reader reads
        // them; the leading blank passed over, the dash under "#" after the letters.
        QTest::newRow("by first name")
            << false << QStringList {"A: ängel Ortiz",     "A: Ann Archer",      "B: Bob baker", "C: Cid O'Brien",
                                     "D: Dan 42nd Street", "E: Émile Zola",      "E: Eve ",      "F:  Fay Ford",
                                     "L: Łukasz Nowak",    "O: Øyvind Ødegaard", "#: -Gus Gray"};
        // By last name: the small "b" under B, "Ø" under O, the digit and the missing name under "#".
        QTest::newRow("by last name") << true << QStringList {"A: Archer, Ann",      "B: baker, Bob",
                                                              "F: Ford,  Fay",       "G: Gray, -Gus",
                                                              "N: Nowak, Łukasz",    "O: O'Brien, Cid",
                                                              "O: Ødegaard, Øyvind", "O: Ortiz, ängel",
                                                              "Z: Zola, Émile",      "#: , Eve",
                                                              "#: 42nd Street, Dan"};
    }

    void groupsAndKeys()
    {
        QFETCH(bool, byLastName);
        QFETCH(QStringList, people);
        // Set before opening, so the tree is built in this order.
        Settings::setAddressBookSortLastName(byLastName);
        open();
        QCOMPARE(filed(), people);
        // Empty letters are there all the same, and one group "#" after them.
        QCOMPARE(model()->rowCount(model()->rootIndex()), 27);
        QCOMPARE(groupsAfterZ(), QStringList {"#"});
        // Every seeded person is filed exactly once.
        QCOMPARE(model()->peopleCount(), 11);
        // Each person's node carries the key of the row it stands for.
        for (const QString &key : {QStringLiteral("'1'"), QStringLiteral("'3'"), QStringLiteral("'7'")}) {
            const QModelIndex index = node(key);
            QVERIFY(index.isValid());
            // Strips the apostrophes: "'7'" gives NameID 7.
            const qint64 nameId = key.mid(1, key.size() - 2).toLongLong();
            const QVariantList row =
                rows(QStringLiteral("SELECT FirstName, LastName FROM TblNameAddress WHERE NameID = %1").arg(nameId))
                    .value(0);
            // The node's text must be what personText makes from the stored row in the current
            // order.
            QCOMPARE(index.data().toString(),
                     NameTreeModel::personText(byLastName ? NameOrder::LastName : NameOrder::FirstName,
                                               row.value(0).toString(), row.value(1).toString()));
        }
        // The record set holds everyone, filed or not.
        QCOMPARE(m_w->findChild<DataControl *>(QStringLiteral("dctlNameAddress"))->recordset()->recordCount(), 11);
    }

    // Names in other scripts each under their own initial after Z, in the order the printed
    // address book gives them, and a company without a person's name under "#": everyone is in
    // the tree once, and a person saved later with a new initial gets its group in its place.
    void otherScriptsHaveTheirOwnGroups_data()
    {
        // The expected groups after Z, in order, and the expected tail of the filed list.
        QTest::addColumn<bool>("byLastName");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("others");
        QTest::newRow("by first name")
            << false << QStringList {"Γ", "Ψ", "М", "ד", "أ", "太", "#"}
            << QStringList {
                   "Γ: Γιώργος Παπαδόπουλος", "Ψ: Ψυχή Αδάμ", "М: Мария Иванова", "ד: דוד כהן",  "أ: أحمد العلي",
                   "太: 太郎 田中",           "#:  ",         "#: 'Quinn Adams",  "#: 7 Eleven "};
        QTest::newRow("by last name") << true << QStringList {"Α", "Π", "И", "כ", "ا", "田", "#"}
                                      << QStringList {"Α: Αδάμ, Ψυχή",
                                                      "Π: Παπαδόπουλος, Γιώργος",
                                                      "И: Иванова, Мария",
                                                      "כ: כהן, דוד",
                                                      "ا: العلي, أحمد",
                                                      "田: 田中, 太郎",
                                                      "#: , ",
                                                      "#: , 7 Eleven"};
    }

    void otherScriptsHaveTheirOwnGroups()
    {
        QFETCH(bool, byLastName);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, others);
        Settings::setAddressBookSortLastName(byLastName);
        // The test's own people, in several scripts. NameID 6 has only a company, NameID 7 begins
        // with a digit, NameID 8 begins with an apostrophe, and NameID 9 is filed under a letter.
        sql(QStringLiteral(
            "INSERT INTO TblNameAddress (NameID, FirstName, LastName, CompanyName) VALUES "
            "(1, 'Мария', 'Иванова', NULL), (2, 'Γιώργος', 'Παπαδόπουλος', NULL), (3, '太郎', '田中', NULL), "
            "(4, 'דוד', 'כהן', NULL), (5, 'أحمد', 'العلي', NULL), (6, NULL, NULL, 'Acme Plumbing'), "
            "(7, '7 Eleven', NULL, NULL), (8, '''Quinn', 'Adams', NULL), (9, 'Zoe', 'Young', NULL)"));
        // Unseeded, so the NameIDs above do not clash with the seeded people.
        open(false);
        // A person saved through the window, whose initial in either order is new to the tree, so
        // its group must be added in its place.
        action(QStringLiteral("New"))->trigger();
        typeText(box(0), QStringLiteral("Ψυχή"));
        typeInto(box(2), QStringLiteral("Αδάμ"));
        action(QStringLiteral("Save"))->trigger();
        QVERIFY(Messages::log().isEmpty());

        QCOMPARE(groupsAfterZ(), groups);
        const QStringList all = filed();
        // Only the tail of the filed list is compared: the people of the other scripts and of "#"
        // come last.
        QCOMPARE(all.mid(all.size() - others.size()), others);
        // Nine inserted plus the one saved.
        QCOMPARE(model()->peopleCount(), 10);
        // 26 letters plus the groups found after them.
        QCOMPARE(model()->rowCount(model()->rootIndex()), 26 + groups.size());
        // A group's node carries its initial as its key, and a click there leaves the person as is.
        const QString shown = firstName();
        // The first group's key is its own initial.
        click(groups.first());
        QCOMPARE(firstName(), shown);
        // Built again, the tree is the same.
        action(QStringLiteral("mnuRecordsRefresh"))->trigger();
        QCOMPARE(groupsAfterZ(), groups);
        QCOMPARE(filed(), all);
    }

    // ---- choosing a node ---------------------------------------------------------------

    void choosingANodeShowsItsPerson()
    {
        open();
        click(QStringLiteral("'3'"));
        QCOMPARE(firstName(), QStringLiteral("Émile"));
        QCOMPARE(box(2)->text(), QStringLiteral("Zola"));
        click(QStringLiteral("'1'"));
        QCOMPARE(firstName(), QStringLiteral("Ann"));
        QCOMPARE(box(6)->text(), QStringLiteral("Leeds"));
        QCOMPARE(box(13)->text(), QStringLiteral("Acme"));

        // The root and the letters leave the person as it is, also with a change typed.
        typeInto(box(6), QStringLiteral("York"));
        // With a change typed, a click on the root or on a letter neither stores it nor leaves the
        // record.
        for (const QString &key : {QStringLiteral("Root"), QStringLiteral("B"), QStringLiteral("Z")}) {
            click(key);
            QCOMPARE(firstName(), QStringLiteral("Ann"));
            QCOMPARE(box(6)->text(), QStringLiteral("York"));
            QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        }
        // Leaving for another person stores the change first.
        click(QStringLiteral("'2'"));
        QCOMPARE(firstName(), QStringLiteral("Bob"));
        QCOMPARE(m_w->mode(), QString());
        // The change typed before leaving is now in the data base.
        QCOMPARE(rows(QStringLiteral("SELECT City FROM TblNameAddress WHERE NameID = 1")),
                 (QList<QVariantList> {{QStringLiteral("York")}}));
        QVERIFY(Messages::log().isEmpty());
    }

    void arrowKeysMoveThroughThePeople()
    {
        open();
        tree()->setFocus();
        tree()->expand(model()->letterIndex(QLatin1Char('A')));
        // Down from an open letter goes to its first person, in the tree's order.
        tree()->setCurrentIndex(model()->letterIndex(QLatin1Char('A')));
        press(Qt::Key_Down);
        QCOMPARE(firstName(), QStringLiteral("ängel"));
        press(Qt::Key_Down);
        QCOMPARE(firstName(), QStringLiteral("Ann"));
        // A letter has no record, so the person shown stays.
        press(Qt::Key_Down); // the letter B
        QCOMPARE(firstName(), QStringLiteral("Ann"));
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        QCOMPARE(firstName(), QStringLiteral("ängel"));
        QCOMPARE(QApplication::focusWidget(), tree());
    }

    void personDeletedElsewhereBeepsAndRefreshes()
    {
        open();
        click(QStringLiteral("'2'"));
        QCOMPARE(firstName(), QStringLiteral("Bob"));
        // The name editor deletes Ann; the tree still shows her until it is rebuilt.
        sql(QStringLiteral("DELETE FROM TblNameAddress WHERE NameID = 1"));
        click(QStringLiteral("'1'"));
        // One beep and no message for the node of a person who is gone.
        QCOMPARE(Messages::beeps(), 1);
        QVERIFY(Messages::log().isEmpty());
        // The records are read again and show the first of them.
        QCOMPARE(firstName(), QStringLiteral(" Fay")); // the records read again, from the first
        // The stale node stays until the tree is rebuilt.
        QVERIFY(node(QStringLiteral("'1'")).isValid());
        // QTRY, because the current node is cleared after the click has been handled.
        QTRY_VERIFY(!tree()->currentIndex().isValid());
        QVERIFY(tree()->selectionModel()->selectedIndexes().isEmpty());
        action(QStringLiteral("mnuRecordsRefresh"))->trigger();
        QVERIFY(!node(QStringLiteral("'1'")).isValid());
    }

    void leavingWithABlankFirstName_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes: the change goes") << int(Msg::Yes);
        QTest::newRow("No: the user stays") << int(Msg::No);
        QTest::newRow("Cancel: the user stays") << int(Msg::Cancel);
    }

    void leavingWithABlankFirstName()
    {
        QFETCH(int, answer);
        open();
        click(QStringLiteral("'1'"));
        typeInto(box(0), QString());
        // Consumed by the one message that leaving with a blank first name brings up.
        Messages::queueAnswer(answer);
        click(QStringLiteral("'2'"));
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(
            Messages::log().first(),
            QStringLiteral("First name field cannot be blank; Cannot save current record. Discard all changes?"),
            Msg::YesNoCancel, Msg::Exclamation, QStringLiteral("Memvora"), Msg::DefaultButton2);
        // Whatever the answer, the stored first name is unchanged.
        QCOMPARE(rows(QStringLiteral("SELECT FirstName FROM TblNameAddress WHERE NameID = 1")),
                 (QList<QVariantList> {{QStringLiteral("Ann")}}));
        if (answer == Msg::Yes) {
            QCOMPARE(firstName(), QStringLiteral("Bob"));
            QCOMPARE(m_w->mode(), QString());
            QCOMPARE(tree()->currentIndex(), node(QStringLiteral("'2'")));
            return;
        }
        // On No or Cancel the blank stays in the box, and the record stays in edit mode.
        QCOMPARE(firstName(), QString());
        QCOMPARE(box(2)->text(), QStringLiteral("Archer"));
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        // The tree stays with her.
        QTRY_COMPARE(tree()->currentIndex(), node(QStringLiteral("'1'")));
        QCOMPARE(tree()->selectionModel()->selectedIndexes(), QModelIndexList {node(QStringLiteral("'1'"))});
    }

    // ---- a new person, saving and deleting ---------------------------------------------

    void newPersonIsFiledUnderItsLetter_data()
    {
        QTest::addColumn<bool>("byLastName");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("bySave"); // else by choosing another node
        QTest::addColumn<QString>("filedAs"); // empty: under no letter
        // Each row: sort order, the names typed, whether saved or left by choosing a person, and
        // the expected "group: text".
        QTest::newRow("small accented first name, saved") << false << "ülla"
                                                          << "Berg" << true << "U: ülla Berg";
        QTest::newRow("ligature of a last name, saved") << true << "Ida"
                                                        << "Æbelø" << true << "A: Æbelø, Ida";
        QTest::newRow("apostrophe, by leaving") << true << "Pat"
                                                << "O'Hara" << false << "O: O'Hara, Pat";
        QTest::newRow("a digit, saved") << true << "Hal"
                                        << "9 Lives" << true << "#: 9 Lives, Hal";
        QTest::newRow("no last name, by leaving") << true << "Jo"
                                                  << "" << false << "#: , Jo";
        QTest::newRow("Cyrillic first name, saved: a group of its own") << false << "Олег"
                                                                        << "Петров" << true << "О: Олег Петров";
    }

    void newPersonIsFiledUnderItsLetter()
    {
        QFETCH(bool, byLastName);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, bySave);
        QFETCH(QString, filedAs);
        Settings::setAddressBookSortLastName(byLastName);
        open();
        // The tree before the new person, kept to check that nobody else moves.
        const QStringList before = filed();
        action(QStringLiteral("PopUp_New"))->trigger();
        QCOMPARE(m_w->mode(), QStringLiteral("AddMode"));
        QTRY_COMPARE(QApplication::focusWidget(), box(0));
        // There is nothing to delete yet in add mode.
        QVERIFY(!action(QStringLiteral("Delete"))->isEnabled());
        typeText(box(0), first);
        // An empty last name is not typed at all.
        if (!last.isEmpty())
            typeInto(box(2), last);
        // Saved with Ctrl+S, or stored by leaving for NameID 1.
        if (bySave)
            press(Qt::Key_S, Qt::ControlModifier);
        else
            click(QStringLiteral("'1'"));
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(m_w->mode(), QString());

        const QList<QVariantList> stored =
            rows(QStringLiteral("SELECT NameID, FirstName, LastName FROM TblNameAddress WHERE NameID > 11"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(1).toString(), first);
        const QString key = NameTreeModel::personKey(stored.first().value(0).toLongLong());
        // Everyone else where they were, and the new person added under the letter, if any.
        QStringList expected = before;
        if (!filedAs.isEmpty())
            expected << filedAs;
        // Both lists are sorted, so only membership is compared here, not place.
        expected.sort();
        QStringList now = filed();
        now.sort();
        QCOMPARE(now, expected);
        QCOMPARE(node(key).isValid(), !filedAs.isEmpty());
        if (filedAs.isEmpty())
            return;
        // mid(3) drops a one-character group and ": ", leaving the node's own text.
        QCOMPARE(node(key).data().toString(), filedAs.mid(3));
        QCOMPARE(node(key).data(NameTreeModel::ImageRole).toString(), QStringLiteral("Leaf"));
        // A save puts the tree on the new person with its letter open; leaving keeps the person
        // chosen.
        if (bySave) {
            // The tree opens the letter and stands on the person just saved.
            QCOMPARE(tree()->currentIndex(), node(key));
            QVERIFY(tree()->isExpanded(node(key).parent()));
        } else {
            QCOMPARE(firstName(), QStringLiteral("Ann"));
        }
    }

    void newPersonTakesItsPlaceAmongItsLetter()
    {
        open();
        action(QStringLiteral("New"))->trigger();
        QTest::keyClicks(box(0), QStringLiteral("Anja"));
        action(QStringLiteral("Save"))->trigger();
        // With no last name the text ends in a blank, and the new person sorts between the two A
        // people already there.
        QCOMPARE(filed().mid(0, 3), (QStringList {"A: ängel Ortiz", "A: Anja ", "A: Ann Archer"}));
    }

    void saveRefusesABlankFirstName()
    {
        open();
        action(QStringLiteral("New"))->trigger();
        typeInto(box(2), QStringLiteral("Nameless"));
        action(QStringLiteral("mnuFileSave"))->trigger();
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(),
                              QStringLiteral("First name field cannot be blank; Could not save current record"),
                              Msg::OkOnly, Msg::Exclamation, QStringLiteral("Save record"));
        QCOMPARE(Messages::beeps(), 1);
        QCOMPARE(m_w->mode(), QStringLiteral("AddMode"));
        // Nothing stored, and the tree unchanged.
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblNameAddress")), 11);
        QCOMPARE(model()->peopleCount(), 11);
    }

    void undoPutsThePersonBack()
    {
        open();
        click(QStringLiteral("'1'"));
        // Box 10 is the home phone, which NameID 1 stores as 555-0101.
        typeInto(box(10), QStringLiteral("555-9999"));
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        // Ctrl+Z undoes the record, putting back what is stored.
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box(10)->text(), QStringLiteral("555-0101"));
        QCOMPARE(m_w->mode(), QString());

        action(QStringLiteral("New"))->trigger();
        QTest::keyClicks(box(0), QStringLiteral("Tom"));
        action(QStringLiteral("PopUp_Undo"))->trigger();
        QCOMPARE(firstName(), QStringLiteral("Ann"));
        QCOMPARE(m_w->mode(), QString());
        // An undone new person leaves no row behind.
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblNameAddress")), 11);
        QVERIFY(Messages::log().isEmpty());
    }

    void deleteDefaultsToNo_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(Msg::No);
        QTest::newRow("Yes") << int(Msg::Yes);
    }

    void deleteDefaultsToNo()
    {
        QFETCH(int, answer);
        open();
        click(QStringLiteral("'1'"));
        Messages::queueAnswer(answer);
        action(QStringLiteral("Delete"))->trigger();
        // The sound is played once, before the question.
        QCOMPARE(Sound::played().size(), 1);
        QCOMPARE(QFileInfo(Sound::played().first().file).fileName(), QStringLiteral("rusure.wav"));
        QCOMPARE(Messages::log().size(), 1);
        // No is the default button, so Enter keeps the person.
        MessageChecks::verify(Messages::log().first(), kDeleteQuestion, Msg::YesNo, Msg::Question,
                              QStringLiteral("Delete record"), Msg::DefaultButton2);
        if (answer == Msg::No) {
            QCOMPARE(firstName(), QStringLiteral("Ann"));
            QVERIFY(node(QStringLiteral("'1'")).isValid());
            QCOMPARE(count(QStringLiteral("SELECT * FROM TblNameAddress WHERE NameID = 1")), 1);
            return;
        }
        // The person's occasions are deleted with the person.
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblNameAddress WHERE NameID = 1")), 0);
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblSpecOccDetails WHERE NameID = 1")), 0);
        QVERIFY(!node(QStringLiteral("'1'")).isValid());
        QCOMPARE(filed().first(), QStringLiteral("A: ängel Ortiz"));
        QCOMPARE(firstName(), QStringLiteral(" Fay")); // the records read again, from the first
        QCOMPARE(m_w->mode(), QString());
        // The tree stands on nobody rather than on a person not shown.
        QVERIFY(!tree()->currentIndex().isValid());
    }

    void deletingTheLastPersonLeavesTheLetters()
    {
        // A single person, so the delete empties the book.
        sql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName, LastName) VALUES (1, 'Ann', 'Archer')"));
        open(false);
        Messages::queueAnswer(Msg::Yes);
        action(QStringLiteral("mnuEditDelete"))->trigger();
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblNameAddress")), 0);
        QCOMPARE(m_w->mode(), QStringLiteral("No Record"));
        // Only the 26 letters remain; "#" is there only while someone is filed under it.
        QCOMPARE(model()->rowCount(model()->rootIndex()), 26);
        QCOMPARE(model()->peopleCount(), 0);
        QVERIFY(!box(0)->isEnabled());
        QVERIFY(!box(16)->isEnabled());
        // Nothing to undo, save, delete or print in an empty book.
        for (const char *name : {"Undo", "Save", "Delete", "Print", "mnuPrintPreview", "PopUp_Delete"})
            QVERIFY2(!action(QLatin1String(name))->isEnabled(), name);
        // A new person can be entered all the same.
        action(QStringLiteral("New"))->trigger();
        QVERIFY(box(0)->isEnabled());
        QTest::keyClicks(box(0), QStringLiteral("Zed"));
        action(QStringLiteral("Save"))->trigger();
        // The new person is the only one filed.
        QCOMPARE(filed(), QStringList {"Z: Zed "});
    }

    // ---- commands by mode --------------------------------------------------------------

    void commandStatesFollowTheMode_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("del");
        QTest::addColumn<bool>("print");
        // Each row: how the window is put in the state, the expected mode word, then whether undo,
        // save, delete and print are enabled.
        QTest::newRow("browsing") << "browse"
                                  << "" << false << false << true << true;
        QTest::newRow("a box changed") << "edit"
                                       << "EditMode" << true << true << true << true;
        QTest::newRow("new person") << "add"
                                    << "AddMode" << true << true << false << true;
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
        // "none" opens an empty book.
        open(state != QLatin1String("none"));
        // Typing in box 14 changes a stored record; the Records menu starts a new one.
        if (state == QLatin1String("edit"))
            typeInto(box(14), QStringLiteral("Manager"));
        else if (state == QLatin1String("add"))
            action(QStringLiteral("mnuRecordsNew"))->trigger();
        QCOMPARE(m_w->mode(), mode);
        const QList<QPair<QStringList, bool>> groups = {
            {{"mnuEditUndo", "Undo", "PopUp_Undo"}, undo},
            {{"mnuFileSave", "Save", "PopUp_Save"}, save},
            {{"mnuEditDelete", "Delete", "PopUp_Delete"}, del},
            {{"Print", "mnuFilePrint", "mnuPrintPreview"}, print},
            // never disabled by the window
            {{"New", "mnuRecordsNew", "PopUp_New", "Cut", "Copy", "Paste", "SendMail", "CallUp", "Close", "Help",
              "mnuSortLastName", "mnuSortFirstName", "mnuRecordsRefresh"},
             true},
        };
        // Each action of a group must match the group's expected state.
        for (const auto &[actions, enabled] : groups)
            for (const QString &name : actions)
                QVERIFY2(action(name)->isEnabled() == enabled, qPrintable(name));
    }

    // ---- the order ---------------------------------------------------------------------

    void sortingFollowsTheChoiceAndSurvivesARestart_data()
    {
        QTest::addColumn<bool>("startByLastName");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("byLastName");
        QTest::newRow("tool: by last name") << false << "SortLastName" << true;
        QTest::newRow("menu: by first name") << true << "mnuSortFirstName" << false;
        QTest::newRow("menu: by last name again") << true << "mnuSortLastName" << true;
    }

    void sortingFollowsTheChoiceAndSurvivesARestart()
    {
        QFETCH(bool, startByLastName);
        QFETCH(QString, command);
        QFETCH(bool, byLastName);
        Settings::setAddressBookSortLastName(startByLastName);
        open();
        // Checks the menu ticks, which tool is withheld, the node's text and letter, and the first
        // record, all for one order.
        const auto checkOrder = [this](bool lastName) {
            QCOMPARE(action(QStringLiteral("mnuSortLastName"))->isChecked(), lastName);
            QCOMPARE(action(QStringLiteral("mnuSortFirstName"))->isChecked(), !lastName);
            // The tool of the order shown is withheld; both menu items stay offered.
            QCOMPARE(action(QStringLiteral("SortLastName"))->isEnabled(), !lastName);
            QCOMPARE(action(QStringLiteral("SortFirstName"))->isEnabled(), lastName);
            QVERIFY(action(QStringLiteral("mnuSortLastName"))->isEnabled());
            QVERIFY(action(QStringLiteral("mnuSortFirstName"))->isEnabled());
            QCOMPARE(node(QStringLiteral("'3'")).data().toString(),
                     lastName ? QStringLiteral("Zola, Émile") : QStringLiteral("Émile Zola"));
            QCOMPARE(node(QStringLiteral("'3'")).parent(), model()->letterIndex(QLatin1Char(lastName ? 'Z' : 'E')));
            // The records follow the order too: the first of them is shown.
            QCOMPARE(firstName(), lastName ? QStringLiteral("Eve") : QStringLiteral(" Fay"));
        };
        checkOrder(startByLastName);
        action(command)->trigger();
        checkOrder(byLastName);
        // The choice is stored in the data base, which is what lets it survive the restart below.
        QCOMPARE(sortedByLastName(), byLastName);
        QVERIFY(Messages::log().isEmpty());

        // Closed and opened again: the same order.
        QVERIFY(m_w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_w);
        open(false);
        checkOrder(byLastName);
    }

    void sortingWaitsForARecordThatCannotBeLeft()
    {
        open();
        click(QStringLiteral("'1'"));
        typeInto(box(0), QString());
        Messages::queueAnswer(Msg::No);
        // The answer No keeps the blank record, so the sort must not happen.
        action(QStringLiteral("SortLastName"))->trigger();
        QCOMPARE(texts(Messages::log()),
                 QStringList {"First name field cannot be blank; Cannot save current record. Discard all changes?"});
        QVERIFY(!sortedByLastName());
        QVERIFY(action(QStringLiteral("mnuSortFirstName"))->isChecked());
        QCOMPARE(node(QStringLiteral("'1'")).data().toString(), QStringLiteral("Ann Archer"));
        QCOMPARE(box(2)->text(), QStringLiteral("Archer"));
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
    }

    void failuresAreReportedUnderTheirTitles_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("sort by last name") << "SortLastName"
                                           << "Sort Last name Error";
        QTest::newRow("sort by first name") << "mnuSortFirstName"
                                            << "Sort First name Error";
        QTest::newRow("refresh: the tree") << "mnuRecordsRefresh"
                                           << "Address-Book Error";
    }

    // The settings row gone: the order can neither be read nor stored.
    void failuresAreReportedUnderTheirTitles()
    {
        QFETCH(QString, command);
        QFETCH(QString, title);
        open();
        // Removing the settings row and re-reading it makes reading or storing the order fail.
        sql(QStringLiteral("DELETE FROM TblPersonalInfo"));
        Connection::instance().settings()->requery();
        action(command)->trigger();
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), QStringLiteral("Error: 3021 - No current record."), Msg::OkOnly,
                              Msg::Information, title);
        QCOMPARE(Messages::beeps(), 1);
        // The failure leaves the tree with everyone still in it.
        QCOMPARE(model()->peopleCount(), 11); // the tree as it was
    }

    // ---- the name editor beside the view -----------------------------------------------

    // Neither window tells the other: a person added in the editor shows in the tree after
    // Refresh, and a person saved in the tree view is found by the editor's find.
    void theEditorAndTheViewMeetThroughTheDataBase()
    {
        open();
        // A separate editor window, built on the stack and sharing only the data base.
        FrmNameAddress editor;
        editor.show();
        editor.findChild<QAction *>(QStringLiteral("New"))->trigger();
        typeInto(editor.findChild<QLineEdit *>(QStringLiteral("txtFields_0")), QStringLiteral("Quentin"));
        editor.findChild<QAction *>(QStringLiteral("Save"))->trigger();
        QVERIFY(Messages::log().isEmpty());
        // The view does not see the editor's save until Refresh.
        QVERIFY(!filed().contains(QStringLiteral("Q: Quentin ")));
        action(QStringLiteral("mnuRecordsRefresh"))->trigger();
        QVERIFY(filed().contains(QStringLiteral("Q: Quentin ")));

        m_w->activateWindow();
        action(QStringLiteral("New"))->trigger();
        QTest::keyClicks(box(0), QStringLiteral("Wanda"));
        typeInto(box(2), QStringLiteral("Wright"));
        action(QStringLiteral("Save"))->trigger();
        QVERIFY(filed().contains(QStringLiteral("W: Wanda Wright")));

        // The editor reads the people again, and finds her.
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.findChild<QAction *>(QStringLiteral("mnuRecordsRefresh"))->trigger();
        editor.findChild<QLineEdit *>(QStringLiteral("txtFields_2"))->setFocus();
        // Set up before the find opens, because the dialog is modal and the trigger does not
        // return until it closes.
        whenModalOpens([](QWidget *dialog) {
            auto *what = dialog->findChild<QLineEdit *>(QStringLiteral("txtFindWhat"));
            what->selectAll();
            QTest::keyClicks(what, QStringLiteral("Wright"));
            dialog->findChild<QPushButton *>(QStringLiteral("cmdFindFirst"))->click();
            dialog->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
        });
        editor.findChild<QAction *>(QStringLiteral("Find"))->trigger();
        QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("txtFields_0"))->text(), QStringLiteral("Wanda"));
        QVERIFY(Messages::log().isEmpty());
    }

    // ---- dial, mail, print ---------------------------------------------------------------

    void dialAndPrintGoToTheirWindows()
    {
        // Null until the catalog is asked for the dialer, so the check below shows whether it was
        // made.
        QPointer<QWidget> dialer;
        // A dialer that only lists what it is given.
        struct ListingDialer : QWidget, DialerWindow {
            ListingDialer()
            {
                setObjectName(QStringLiteral("FrmDialer"));
                auto *list = new QListWidget(this);
                list->setObjectName(QStringLiteral("lstPhoneNumbers"));
            }
            void setNumbers(const QStringList &entries) override
            {
                auto *list = findChild<QListWidget *>(QStringLiteral("lstPhoneNumbers"));
                list->clear();
                list->addItems(entries);
            }
        };
        // The catalog makes the fake dialer and the fake printouts in place of the real windows.
        WindowCatalog::registerWindow(QStringLiteral("FrmDialer"), [&dialer] {
            dialer = new ListingDialer;
            return dialer.data();
        });
        WindowCatalog::registerWindow(QLatin1String(ReportRunner::kWindowName), [] {
            auto *printouts = new FakePrintouts;
            printouts->setObjectName(QLatin1String(ReportRunner::kWindowName));
            return static_cast<QWidget *>(printouts);
        });
        // Puts back factories that make nothing, even when a check returns early.
        auto unregister = qScopeGuard([] {
            WindowCatalog::registerWindow(QStringLiteral("FrmDialer"), [] { return static_cast<QWidget *>(nullptr); });
            WindowCatalog::registerWindow(QLatin1String(ReportRunner::kWindowName),
                                          [] { return static_cast<QWidget *>(nullptr); });
        });
        open();
        click(QStringLiteral("'1'"));
        action(QStringLiteral("mnuFileCallUp"))->trigger();
        QVERIFY(dialer && dialer->isVisible());
        auto *list = dialer->findChild<QListWidget *>(QStringLiteral("lstPhoneNumbers"));
        // Only the phones NameID 1 has, home and mobile, are listed.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Home Phone\t555-0101"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("Mobile Phone\t555-0111"));

        FakePrintouts::calls.clear();
        // The report file is set before the commands, and it must be empty after them.
        ProgramState::instance().reportFile = QStringLiteral("AddressBook.rpt");
        action(QStringLiteral("mnuPrintPreview"))->trigger();
        action(QStringLiteral("Print"))->trigger();
        // Each command chooses option 1 and then previews or prints.
        QCOMPARE(FakePrintouts::calls, (QStringList {"option 1", "preview", "option 1", "print"}));
        QVERIFY(ProgramState::instance().reportFile.isEmpty());
        QCOMPARE(m_w->mode(), QString());
    }

    // ---- layout, pop-up menu -----------------------------------------------------------

    void treeShrinksButNeverGrowsBeyondItsFirstHeight()
    {
        open();
        m_w->showNormal();
        // The tree's height when the window was first laid out; it never grows past this.
        const int largest = m_w->largestTreeHeight();
        QVERIFY(largest > 0);
        // As small as the window goes: the tree takes the window's height less the bars.
        m_w->resize(900, 200);
        QTRY_VERIFY(m_w->centralWidget()->height() - 16 < largest);
        QTRY_COMPARE(tree()->height(), m_w->centralWidget()->height() - 16);
        m_w->resize(900, 1200);
        QTRY_VERIFY(m_w->centralWidget()->height() > largest + 100);
        QTRY_COMPARE(tree()->height(), largest);
    }

    void popupMenuOnTheTreeAndTheFrames_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("tree") << "TVNames";
        QTest::newRow("name frame") << "FrameName";
        QTest::newRow("tab control") << "TabInformation";
    }

    void popupMenuOnTheTreeAndTheFrames()
    {
        QFETCH(QString, target);
        open();
        click(QStringLiteral("'1'"));
        // The typed change puts the record in edit mode, so the pop-up menu's Undo and Save are
        // enabled.
        typeInto(box(2), QStringLiteral("Archy")); // the pop-up items follow the mode word
        auto *popup = child<QMenu>(QStringLiteral("FormPopupMenu"));
        if (target == QLatin1String("TVNames")) {
            // A right click on another person brings up the menu and chooses nobody.
            const QModelIndex bob = node(QStringLiteral("'2'"));
            tree()->scrollTo(bob);
            QTest::mouseClick(tree()->viewport(), Qt::RightButton, {}, tree()->visualRect(bob).center());
        } else {
            QWidget *widget = child(target);
            QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(widget->width() - 4, widget->height() - 4));
        }
        QTRY_VERIFY(popup->isVisible());
        QVERIFY(action(QStringLiteral("PopUp_Undo"))->isEnabled());
        QVERIFY(action(QStringLiteral("PopUp_Save"))->isEnabled());
        popup->hide();
        QCOMPARE(firstName(), QStringLiteral("Ann"));
        QCOMPARE(tree()->currentIndex(), node(QStringLiteral("'1'")));
        // The pop-up menu's Undo still puts the stored last name back.
        action(QStringLiteral("PopUp_Undo"))->trigger();
        QCOMPARE(box(2)->text(), QStringLiteral("Archer"));
    }

    // ---- loading, the main menu, closing ------------------------------------------------

    void emptyBook_data()
    {
        QTest::addColumn<bool>("preloading");
        QTest::newRow("opened from the main menu") << false;
        QTest::newRow("loaded in advance") << true;
    }

    void emptyBook()
    {
        QFETCH(bool, preloading);
        // The base class helper opens an empty book, either way, and checks the tip and the help
        // topic.
        showEmptyCheckingTheTip(
            preloading,
            QStringLiteral("To add a new entry; Click the New Entry button on the toolbar or Select "
                           "New from the Records Menu"),
            1003);
        QCOMPARE(m_w->mode(), QStringLiteral("No Record"));
        // Only the 26 letters, with no "#".
        QCOMPARE(model()->rowCount(model()->rootIndex()), 26);
        QVERIFY(!box(0)->isEnabled());
        QVERIFY(Messages::log().isEmpty());
    }

    void loadFailures_data() { loadFailureRows(QStringLiteral("Address-Book Load Error")); }

    void loadFailures() { loadUnderFailure(); }

    // Loaded in advance at start-up, shown by option 1 with the focus in the first-name box.
    void startUpLoadsItAndOptionOneShowsIt()
    {
        seedPeople();
        Settings::setPreLoadForms(true);
        // Registered so that start-up's preloading creates the window through the catalog.
        WindowCatalog::registerWindow(QStringLiteral("FrmAddressBook"), [] { return new FrmAddressBook; });
        auto unregister = qScopeGuard([] {
            WindowCatalog::registerWindow(QStringLiteral("FrmAddressBook"),
                                          [] { return static_cast<QWidget *>(nullptr); });
        });
        // Closed so start-up opens the data base itself.
        Connection::instance().closeDataBase();
        QPointer<FrmMainMenu> menu = MemvoraStartup::run();
        QVERIFY(menu);
        // The main menu is deleted at the end, whatever happens.
        auto closeMenu = qScopeGuard([&menu] { delete menu; });
        m_w = qobject_cast<FrmAddressBook *>(WindowCatalog::loaded(QStringLiteral("FrmAddressBook")));
        QVERIFY(m_w);
        // Loaded but not shown, and already filled with everyone.
        QVERIFY(!m_w->isVisible());
        QCOMPARE(model()->peopleCount(), 11);

        menu->runOption(1);
        QVERIFY(m_w->isVisible());
        QVERIFY(ProgramState::instance().viewShown);
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        QTRY_COMPARE(QApplication::focusWidget(), box(0));
        // The focus is in the first-name box with its text selected.
        QTRY_COMPARE(box(0)->selectedText(), QStringLiteral(" Fay"));

        // Loaded in advance, it only hides; shown again it is where it was.
        click(QStringLiteral("'2'"));
        // A preloaded window only hides on Close, so m_w survives the deferred deletion.
        action(QStringLiteral("Close"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_w && !m_w->isVisible());
        QVERIFY(!ProgramState::instance().viewShown);
        menu->runOption(1);
        QCOMPARE(firstName(), QStringLiteral("Bob"));
        // Hiding stores no geometry.
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblFormOptions WHERE FormName = 'FrmAddressBook'")), 0);
    }

    void closeUnloadsAndKeepsTheGeometry()
    {
        open();
        m_w->showNormal();
        m_w->setGeometry(50, 60, 940, 640);
        QTRY_COMPARE(m_w->size(), QSize(940, 640));
        action(QStringLiteral("mnuFileClose"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_w);
        // Closing unloads the window and stores its size.
        QCOMPARE(rows(QStringLiteral("SELECT Width, Height FROM TblFormOptions WHERE FormName = 'FrmAddressBook'")),
                 (QList<QVariantList> {{940, 640}}));
        open(false);
        QCOMPARE(m_w->size(), QSize(940, 640));
    }

    void closeWithAChangeThatCannotBeSaved()
    {
        open();
        click(QStringLiteral("'1'"));
        typeInto(box(0), QString());
        // One answer for each of the two messages: OK to the first, then No to the question
        // whether to discard the changes.
        Messages::queueAnswer(Msg::Ok);
        Messages::queueAnswer(Msg::No);
        // The close is refused, so the window stays with the change still in edit mode.
        QVERIFY(!m_w->close());
        QCOMPARE(Messages::log().size(), 2);
        MessageChecks::verify(Messages::log().at(1), QStringLiteral("Could not save changes; Discard all changes?"),
                              Msg::YesNo, Msg::Question, QStringLiteral("Memvora - Address Book"), Msg::DefaultButton2);
        QVERIFY(m_w->isVisible());
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
    }
};

QTEST_MAIN(TestAddressBook)
#include "tst_addressbook.moc"
