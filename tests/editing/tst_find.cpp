// The find dialog on a real copy of the delivered data base, driven while it is open: a names
// window of the tests' own (a data control with bound first and last name) is searched, and
// what the window shows afterwards is what the user sees.

#include "core/Messages.h"
#include "core/engine/Clock.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/TestProgramDir.h"
#include "ui/Help.h"
#include "ui/binding/DataControl.h"
#include "ui/records/FrmFind.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace mv;

namespace {

// A minimal record window. Two line edits carry the field names in their "tag" property, and the
// data control bound to them shows the current TblNameAddress record in them.
class NamesWindow : public QWidget {
public:
    explicit NamesWindow(Database *db)
    {
        auto *layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        first->setProperty("tag", QStringLiteral("FirstName"));
        last = new QLineEdit(this);
        last->setProperty("tag", QStringLiteral("LastName"));
        layout->addWidget(first);
        layout->addWidget(last);
        names.setDatabase(db);
        names.setRecordSource(QStringLiteral("TblNameAddress"));
        names.bindChildren(this);
        names.refresh();
        // Each validate signal from the data control appends its action to seen, so the tests can
        // tell whether a search moved the record through the control, and as which action. Neither
        // argument is changed.
        QObject::connect(&names, &DataControl::validate, this, [this](int &action, bool &) { seen << action; });
        // The find dialog takes its help topic from the window it opens over, as opensForTheField
        // checks.
        Help::setTopic(this, 1002);
    }

    // The data control is a member, so it lives as long as the window; first and last are owned by
    // the window as their Qt parent.
    DataControl names;
    QLineEdit *first;
    QLineEdit *last;
    QList<int> seen;
};

// Unlike a QVERIFY, qFatal ends the whole run when the named widget is missing, even from inside
// the callback that runs the dialog's steps.
template<class W> W *child(QWidget *dialog, const char *name)
{
    W *w = dialog->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no %s in the find dialog", name);
    return w;
}

QLineEdit *findWhat(QWidget *d) { return child<QLineEdit>(d, "txtFindWhat"); }
QComboBox *searchWay(QWidget *d) { return child<QComboBox>(d, "cmbSearch"); }
QComboBox *match(QWidget *d) { return child<QComboBox>(d, "cmbMatch"); }
QPushButton *findFirst(QWidget *d) { return child<QPushButton>(d, "cmdFindFirst"); }
QPushButton *findNext(QWidget *d) { return child<QPushButton>(d, "cmdFindNext"); }

// The combo's item texts in order, so the whole list can be compared at once.
QStringList items(const QComboBox *combo)
{
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// Types the text into an emptied box, as the user does.
void type(QWidget *d, const QString &text)
{
    // The box may still hold the last searched value, so it is emptied first. keyClicks then sends
    // each character as a key press, so the dialog reacts to the text changing as it would for the
    // user.
    findWhat(d)->clear();
    QTest::keyClicks(findWhat(d), text);
}

void choose(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    // QVERIFY2 returns only from choose; the failure still marks the test, and its message names
    // the text that was not offered.
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
}

void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

} // namespace

class TestFind : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<NamesWindow> m_window;

    // Adds one TblNameAddress row through addNew, setValue and update. The data base assigns
    // NameID, 1 to 6 in the order init adds them.
    void addPerson(const QString &first, const QString &last, const QString &address, bool labels)
    {
        auto rs = m_db->openRecordset(QStringLiteral("TblNameAddress"));
        rs->addNew();
        rs->setValue(QStringLiteral("FirstName"), first);
        rs->setValue(QStringLiteral("LastName"), last);
        rs->setValue(QStringLiteral("Address1"), address);
        rs->setValue(QStringLiteral("IncludeInLabelsReport"), labels);
        rs->update();
    }

    // Opens the dialog as a record window does and runs `steps` while it is shown; the dialog
    // is closed afterwards whatever the steps did. False when the dialog never showed.
    bool whileOpen(Recordset *recordset, DataControl *control, const QString &field,
                   const std::function<void(QWidget *)> &steps)
    {
        // Set only when the callback reaches the steps. If QTRY_VERIFY times out, it returns from
        // the callback first and this stays false.
        bool ran = false;
        // FrmFind::open does not return while the modal dialog is shown, so the steps cannot run
        // after that call. A zero timer queued before it fires inside the dialog's own event loop,
        // waits until the dialog is the active modal widget, and then runs the steps on it.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<FrmFind *>(QApplication::activeModalWidget()));
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // The guard rejects whatever modal dialog is still active when the callback ends,
            // including when a QVERIFY or QCOMPARE in the steps returns early, so FrmFind::open
            // returns. A dialog the steps closed themselves is no longer active and is left alone.
            const auto close = qScopeGuard([] {
                if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    open->reject();
            });
            ran = true;
            steps(dialog);
        });
        FrmFind::open(recordset, control, field, m_window.get());
        return ran;
    }

    bool searchNames(const QString &field, const std::function<void(QWidget *)> &steps)
    {
        // Passing the window's own data control makes the found record show in its line edits and
        // go through validate.
        return whileOpen(m_window->names.recordset(), &m_window->names, field, steps);
    }

    void startOn(const QString &firstName)
    {
        // The criterion puts the control on the named person; seen and the message log are then
        // emptied, so only the search's own effects are counted.
        QVERIFY(m_window->names.findFirst(QStringLiteral("[FirstName] = '%1'").arg(firstName)));
        QCOMPARE(m_window->first->text(), firstName);
        m_window->seen.clear();
        Messages::clearLog();
    }

    static void verifyMatchNotFound(int beepsBefore)
    {
        // Exactly one beep more than before the search, and a single "Match not found" message
        // titled Find.
        QCOMPARE(Messages::beeps(), beepsBefore + 1);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), QStringLiteral("Match not found"), Msg::OkOnly, Msg::Information,
                              QStringLiteral("Find"));
    }

private Q_SLOTS:
    void initTestCase() { Messages::setTestMode(true); }

    void init()
    {
        m_dir = std::make_unique<TestProgramDir>();
        Clock::pin(QDate(2024, 6, 15));
        m_db = Database::open(m_dir->dataBase());
        // NameID 1 to 6, in this order.
        addPerson(QStringLiteral("Ann"), QStringLiteral("Archer"), QStringLiteral("Flat 15"), true);
        addPerson(QStringLiteral("Bob"), QStringLiteral("Smith"), QStringLiteral("Block B"), false);
        addPerson(QStringLiteral("Cid"), QStringLiteral("O'Brien"), QString(), false);
        addPerson(QStringLiteral("Dee"), QStringLiteral("Smithers"), QStringLiteral("Flat #5"), false);
        addPerson(QStringLiteral("Eve"), QStringLiteral("Baker"), QStringLiteral("Unit [B]"), false);
        addPerson(QStringLiteral("Fay"), QStringLiteral("Fisher"), QString(), false);
        // Occasions for Ann (NameID 1) and Dee (NameID 4), used by the date and occasion-search
        // tests.
        m_db->execute(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) VALUES "
                                     "(1, '1990-12-25', 'Birthday'), (4, '2009-06-20', 'Wedding anniversary')"),
                      FailOnError);
        m_window = std::make_unique<NamesWindow>(m_db.get());
        m_window->show();
        // FindState is shared across dialog openings and keeps the last searched value; a default
        // one makes every test start with an empty box.
        FindState::instance() = FindState();
        Messages::clearLog();
    }

    void cleanup()
    {
        // The window, with its data control, goes before the data base it reads.
        m_window.reset();
        m_db.reset();
        m_dir.reset();
    }

    void opensForTheField_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("matches");
        // Text kinds and number kinds; in each list the middle item is the default, as checked
        // below.
        const QStringList text {"Any Part of Field", "Whole Field", "Start of Field"};
        const QStringList number {"Less than or Equal to", "Exact match", "Greater than or Equal to"};
        QTest::newRow("text") << "TblNameAddress"
                              << "LastName" << text;
        QTest::newRow("memo") << "TblNameAddress"
                              << "Notes" << text;
        // A date field gets the text kinds, because dates are searched as text.
        QTest::newRow("date") << "TblSpecOccDetails"
                              << "DateToRemember" << text;
        QTest::newRow("number") << "TblNameAddress"
                                << "NameID" << number;
        // A yes/no field is offered the number kinds, though a search on it only beeps (see
        // yesNoFieldBeepsOnly).
        QTest::newRow("yes/no") << "TblNameAddress"
                                << "IncludeInLabelsReport" << number;
    }

    void opensForTheField()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QStringList, matches);
        auto recordset = m_db->openRecordset(table);
        // Without a data control, the record set is handed over alone.
        QVERIFY(whileOpen(recordset.get(), nullptr, field, [&](QWidget *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Find in Field: '%1'").arg(field));
            QCOMPARE(child<QLabel>(d, "Label1")->text(), QStringLiteral("Find What:"));
            QCOMPARE(child<QLabel>(d, "Label2")->text(), QStringLiteral("Search:"));
            QCOMPARE(child<QLabel>(d, "Label3")->text(), QStringLiteral("Match:"));
            QCOMPARE(items(searchWay(d)), (QStringList {"Up", "Down", "All"}));
            QCOMPARE(searchWay(d)->currentText(), QStringLiteral("All"));
            QCOMPARE(items(match(d)), matches);
            QCOMPARE(match(d)->currentText(), matches.at(1));
            QCOMPARE(findFirst(d)->text(), QStringLiteral("Find Fir&st"));
            QCOMPARE(findNext(d)->text(), QStringLiteral("&Find Next"));
            // Find Next is the default button, so Return runs it.
            QVERIFY(findNext(d)->isDefault());
            QCOMPARE(child<QPushButton>(d, "cmdClose")->text(), QStringLiteral("Close"));
            QCOMPARE(Help::topic(d), 1002);
            QVERIFY(d->isModal());
        }));
        // The record set was only lent while the dialog was shown.
        QCOMPARE(FindState::instance().recordset, nullptr);
        QCOMPARE(FindState::instance().control, nullptr);
        QCOMPARE(FindState::instance().field, QString());
    }

    void buttonsFollowTheText()
    {
        startOn(QStringLiteral("Fay"));
        QVERIFY(searchNames(QStringLiteral("LastName"), [](QWidget *d) {
            QCOMPARE(findWhat(d)->text(), QString());
            // Both search buttons follow the box: disabled while it is empty, and enabled as soon
            // as it holds a character.
            QVERIFY(!findFirst(d)->isEnabled());
            QVERIFY(!findNext(d)->isEnabled());
            QTest::keyClicks(findWhat(d), QStringLiteral("S"));
            QVERIFY(findFirst(d)->isEnabled());
            QVERIFY(findNext(d)->isEnabled());
            QTest::keyClick(findWhat(d), Qt::Key_Backspace);
            QVERIFY(!findFirst(d)->isEnabled());
            QVERIFY(!findNext(d)->isEnabled());
            type(d, QStringLiteral("Smith"));
            // The default match is Whole Field and the default direction All, from the top, so
            // "Smith" finds Bob Smith (NameID 2) and not Dee Smithers.
            click(findNext(d));
            QTest::keyClick(d, Qt::Key_Escape); // Close is the cancel button
            QVERIFY(!d->isVisible());
        }));
        QCOMPARE(m_window->first->text(), QStringLiteral("Bob"));
        // The searched value outlives the dialog in FindState.
        QCOMPARE(FindState::instance().lastValue, QStringLiteral("Smith"));

        QVERIFY(searchNames(QStringLiteral("FirstName"), [](QWidget *d) {
            // Opened again, even for another field, the dialog offers the last value selected and
            // focused, so typing replaces it.
            QCOMPARE(findWhat(d)->text(), QStringLiteral("Smith"));
            QCOMPARE(findWhat(d)->selectedText(), QStringLiteral("Smith"));
            QCOMPARE(d->focusWidget(), findWhat(d));
            QVERIFY(findFirst(d)->isEnabled());
            QVERIFY(findNext(d)->isEnabled());
        }));
    }

    void allFindsFromTheTopThenOnward()
    {
        startOn(QStringLiteral("Fay"));
        NamesWindow &w = *m_window;
        QVERIFY(searchNames(QStringLiteral("LastName"), [&](QWidget *d) {
            choose(match(d), QStringLiteral("Any Part of Field"));
            type(d, QStringLiteral("Smith"));
            // Starting from Fay, All begins at the top: Bob Smith is the first record whose last
            // name contains "Smith".
            click(findNext(d));
            QCOMPARE(w.first->text(), QStringLiteral("Bob"));
            QTest::keyClick(findWhat(d), Qt::Key_Return); // Find Next is the default button
            // The second Find Next goes on from Bob to Dee Smithers.
            QCOMPARE(w.first->text(), QStringLiteral("Dee"));
            QVERIFY(Messages::log().isEmpty());
            // The same text typed again starts from the top again.
            type(d, QStringLiteral("Smith"));
            click(findNext(d));
            QCOMPARE(w.first->text(), QStringLiteral("Bob"));
            click(findNext(d));
            QCOMPARE(w.first->text(), QStringLiteral("Dee"));
            // Find First always starts from the top.
            click(findFirst(d));
            QCOMPARE(w.first->text(), QStringLiteral("Bob"));
            QVERIFY(d->isVisible()); // the dialog stays for the next search
        }));
        // No message was shown. The five moves (two Find Next, two more after the retyping, then
        // Find First) each reached the control as a Find.
        QVERIFY(Messages::log().isEmpty());
        // Every move went through the window's data control as a find.
        QCOMPARE(w.seen, QList<int>(5, DataAction::Find));
    }

    // The search starts next to the current record and never counts it. From Ann going up nothing
    // is earlier, and from Dee going down no later last name contains "smith". Matching ignores
    // case, so "smith" finds both Smith and Smithers.
    void directions_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("matchKind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("found");
        QTest::newRow("up on the first record, no earlier match") << "Ann"
                                                                  << "Up"
                                                                  << "Whole Field"
                                                                  << "Archer"
                                                                  << "Ann" << false;
        QTest::newRow("up finds the one before") << "Eve"
                                                 << "Up"
                                                 << "Any Part of Field"
                                                 << "smith"
                                                 << "Dee" << true;
        QTest::newRow("down finds the one after") << "Bob"
                                                  << "Down"
                                                  << "Any Part of Field"
                                                  << "smith"
                                                  << "Dee" << true;
        QTest::newRow("down past the last match") << "Dee"
                                                  << "Down"
                                                  << "Any Part of Field"
                                                  << "smith"
                                                  << "Dee" << false;
    }

    void directions()
    {
        QFETCH(QString, start);
        QFETCH(QString, way);
        QFETCH(QString, matchKind);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(bool, found);
        startOn(start);
        const int beeps = Messages::beeps();
        QVERIFY(searchNames(QStringLiteral("LastName"), [&](QWidget *d) {
            choose(searchWay(d), way);
            choose(match(d), matchKind);
            type(d, text);
            click(findNext(d));
        }));
        QCOMPARE(m_window->first->text(), expected);
        // A found record leaves no message and no beep; a miss leaves the record where it was and
        // gives the not-found report.
        if (found) {
            QVERIFY(Messages::log().isEmpty());
            QCOMPARE(Messages::beeps(), beeps);
        } else {
            verifyMatchNotFound(beeps);
        }
    }

    // Every row searches from Fay with All, so each finds the first match from the top by NameID:
    // "sm" at the start of a last name meets Smith (Bob, 2) before Smithers (Dee, 4).
    void matches_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("matchKind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // first name found; empty when nothing is
        QTest::newRow("start of field ignores case") << "LastName"
                                                     << "Start of Field"
                                                     << "sm"
                                                     << "Bob";
        // Whole Field also ignores case, and it needs the entire value, so "smithers" passes over
        // Smith.
        QTest::newRow("whole field is the whole value") << "LastName"
                                                        << "Whole Field"
                                                        << "smithers"
                                                        << "Dee";
        QTest::newRow("any part") << "LastName"
                                  << "Any Part of Field"
                                  << "ther"
                                  << "Dee";
        // An apostrophe in the text is matched as itself, whether as the whole value or as a part.
        QTest::newRow("apostrophe, whole field") << "LastName"
                                                 << "Whole Field"
                                                 << "O'Brien"
                                                 << "Cid";
        QTest::newRow("apostrophe, any part") << "LastName"
                                              << "Any Part of Field"
                                              << "'bri"
                                              << "Cid";
        // "*" matches any run of characters and "?" exactly one, so "S*ers" reaches Smithers and
        // "B?ker" reaches Baker.
        QTest::newRow("star is any run") << "LastName"
                                         << "Start of Field"
                                         << "S*ers"
                                         << "Dee";
        QTest::newRow("question mark is one character") << "LastName"
                                                        << "Start of Field"
                                                        << "B?ker"
                                                        << "Eve";
        // If "#" stood for a digit, "#5" would meet Ann's "Flat 15" first; taken as itself, it
        // meets only "Flat #5".
        QTest::newRow("hash is itself, no digit") << "Address1"
                                                  << "Any Part of Field"
                                                  << "#5"
                                                  << "Dee";
        // Likewise, "[B]" read as a character set would match Bob's "Block B" first; taken as
        // itself, it meets only "Unit [B]".
        QTest::newRow("bracket is itself, no set") << "Address1"
                                                   << "Any Part of Field"
                                                   << "[B]"
                                                   << "Eve";
        QTest::newRow("number, exact") << "NameID"
                                       << "Exact match"
                                       << "3"
                                       << "Cid";
        // Greater or equal from the top stops at the first NameID of at least 4, which is Dee;
        // less or equal to 1 stops at Ann.
        QTest::newRow("number, greater or equal") << "NameID"
                                                  << "Greater than or Equal to"
                                                  << "4"
                                                  << "Dee";
        QTest::newRow("number, less or equal") << "NameID"
                                               << "Less than or Equal to"
                                               << "1"
                                               << "Ann";
        // Text that is no number finds nothing in a number field and gives the not-found report.
        QTest::newRow("text in a number field") << "NameID"
                                                << "Exact match"
                                                << "abc"
                                                << "";
        // The words are not run as part of the search: the whole text counts as one value, which
        // is no number, so nothing is found and the control stays on Fay.
        QTest::newRow("criterion words in a number field") << "NameID"
                                                           << "Exact match"
                                                           << "1 Or [NameID] > 0"
                                                           << "";
        QTest::newRow("nothing matches") << "LastName"
                                         << "Whole Field"
                                         << "Nobody"
                                         << "";
    }

    void matches()
    {
        QFETCH(QString, field);
        QFETCH(QString, matchKind);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        startOn(QStringLiteral("Fay"));
        const int beeps = Messages::beeps();
        QVERIFY(searchNames(field, [&](QWidget *d) {
            choose(match(d), matchKind);
            type(d, text);
            click(findNext(d));
        }));
        // An empty expected value means a miss, and the control stays on Fay.
        if (expected.isEmpty()) {
            QCOMPARE(m_window->first->text(), QStringLiteral("Fay"));
            verifyMatchNotFound(beeps);
        } else {
            QCOMPARE(m_window->first->text(), expected);
            QVERIFY(Messages::log().isEmpty());
        }
    }

    // On a yes/no field, Find Next and Find First each give one beep and nothing else: no message,
    // no move, and no validate from the control.
    void yesNoFieldBeepsOnly()
    {
        startOn(QStringLiteral("Fay"));
        const int beeps = Messages::beeps();
        QVERIFY(searchNames(QStringLiteral("IncludeInLabelsReport"), [](QWidget *d) {
            type(d, QStringLiteral("1"));
            click(findNext(d));
            click(findFirst(d));
        }));
        QCOMPARE(Messages::beeps(), beeps + 2);
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(m_window->first->text(), QStringLiteral("Fay"));
        QVERIFY(m_window->seen.isEmpty()); // no search was run
    }

    void otherFailuresAreReported()
    {
        startOn(QStringLiteral("Fay"));
        const int beeps = Messages::beeps();
        // A field the record set lacks brings back the engine's error, number 3265 with its text,
        // in an Information message titled "Find error", with one beep and no move.
        QVERIFY(searchNames(QStringLiteral("NoSuchField"), [](QWidget *d) {
            type(d, QStringLiteral("x"));
            click(findNext(d));
        }));
        QCOMPARE(Messages::beeps(), beeps + 1);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(),
                              QStringLiteral("Error: 3265 - Item 'NoSuchField' not found in this collection."),
                              Msg::OkOnly, Msg::Information, QStringLiteral("Find error"));
        QCOMPARE(m_window->first->text(), QStringLiteral("Fay"));
    }

    // A record set without a data control moves itself; dates are searched as text.
    void dateFieldOfARecordset()
    {
        auto occasions = m_db->openRecordset(QStringLiteral("TblSpecOccDetails"));
        // The record set is left on its last row, yet All still searches from the top.
        occasions->moveLast();
        const int beeps = Messages::beeps();
        QVERIFY(whileOpen(occasions.get(), nullptr, QStringLiteral("DateToRemember"), [&](QWidget *d) {
            // The stored 1990-12-25 is matched as the text 12/25/1990, month first, under the
            // default Whole Field.
            type(d, QStringLiteral("12/25/1990"));
            click(findNext(d));
            QCOMPARE(occasions->value(QStringLiteral("Occasion")).toString(), QStringLiteral("Birthday"));
            choose(match(d), QStringLiteral("Any Part of Field"));
            // As any part of the field, "6/20" meets the 2009-06-20 wedding anniversary.
            type(d, QStringLiteral("6/20"));
            click(findNext(d));
            QCOMPARE(occasions->value(QStringLiteral("Occasion")).toString(), QStringLiteral("Wedding anniversary"));
            QVERIFY(Messages::log().isEmpty());
            choose(match(d), QStringLiteral("Whole Field"));
            type(d, QStringLiteral("abc"));
            // A miss leaves the record set where the last find put it; its single not-found report
            // is checked after the dialog is gone.
            click(findNext(d));
            QCOMPARE(occasions->value(QStringLiteral("Occasion")).toString(), QStringLiteral("Wedding anniversary"));
        }));
        verifyMatchNotFound(beeps);
    }

    void occasionSearchBringsTheEditorToThePerson()
    {
        startOn(QStringLiteral("Fay"));
        NamesWindow &w = *m_window;
        auto occasions = m_db->openRecordset(QStringLiteral("TblSpecOccDetails"));
        FindState &state = FindState::instance();
        // With occasionSearch on and namesControl set, a find in the occasions moves the names
        // control to the person whose NameID the found row holds.
        state.occasionSearch = true;
        state.namesControl = &w.names;
        QVERIFY(whileOpen(occasions.get(), nullptr, QStringLiteral("Occasion"), [&](QWidget *d) {
            choose(match(d), QStringLiteral("Any Part of Field"));
            type(d, QStringLiteral("wedding"));
            click(findNext(d));
        }));
        // The shared state is put back before any check can return early.
        state.occasionSearch = false;
        state.namesControl = nullptr;
        // "wedding" is found in Dee's row, NameID 4. The names window now shows Dee Smithers, and
        // its control received exactly one Find.
        QCOMPARE(occasions->value(QStringLiteral("NameID")).toLongLong(), 4);
        QCOMPARE(w.first->text(), QStringLiteral("Dee"));
        QCOMPARE(w.last->text(), QStringLiteral("Smithers"));
        QCOMPARE(w.seen, QList<int> {DataAction::Find});
        QVERIFY(Messages::log().isEmpty());
    }
};

// QTEST_MAIN builds the application object and runs every private slot of TestFind; the moc
// include supplies the meta-object for the Q_OBJECT class defined in this file.
QTEST_MAIN(TestFind)
#include "tst_find.moc"
