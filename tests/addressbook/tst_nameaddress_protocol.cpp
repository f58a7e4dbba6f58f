// The name and address editor's write protocol, tried the way its faults were found: a user
// who types an occasion for a person that cannot be saved and moves on, another program that
// holds the data base locked or deletes the person on screen, and the clipboard and undo keys
// pressed inside an open cell of the occasions grid. A row is only ever written for the person
// it was typed for, a failed write is reported and keeps the user where they were, and the
// keys of a cell go through the window's commands and their checks.

#include "addressbook/FrmNameAddress.h"
#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/engine/Clock.h"
#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "tests/addressbook/EditorTestBase.h"
#include "tests/support/CellTyping.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/TestProgramDir.h"
#include "ui/CommonDialogs.h"
#include "ui/WindowCatalog.h"
#include "ui/binding/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace mv;

namespace {

// Another program on the same data base file: a connection of its own that can hold the file
// locked, as a compact or a long write does, or change rows behind the editor's back.
class OtherProgram {
public:
    explicit OtherProgram(const QString &path) : m_db(Database::open(path)) {}
    ~OtherProgram() { release(); }

    void lock()
    {
        m_db->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        m_locked = true;
    }
    void release()
    {
        if (m_locked)
            m_db->execute(QStringLiteral("ROLLBACK"));
        m_locked = false;
    }
    void execute(const QString &statement) { m_db->execute(statement, FailOnError); }

private:
    std::unique_ptr<Database> m_db;
    bool m_locked = false;
};

const QString kPeople = QStringLiteral("1|Anna|Able\n2|Ben|Baker");
const QString kOccasions = QStringLiteral("1|1985-07-01|Graduation|gown");

// How a report of a write refused for the lock begins.
const QString kLockReport = QStringLiteral("Error: %1 - ").arg(Err::RecordLocked);

} // namespace

class TestNameAddressProtocol : public EditorTestBase {
    Q_OBJECT

    // ---- the data base -------------------------------------------------------------------

    // Anna Able (NameID 1) with her graduation, Ben Baker (NameID 2) without any occasion.
    static void seedPeople()
    {
        sql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName, LastName) VALUES "
                           "(1, 'Anna', 'Able'), (2, 'Ben', 'Baker')"));
        sql(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion, Notes) VALUES "
                           "(1, '1985-07-01', 'Graduation', 'gown')"));
    }
    static void giveBenABirthday()
    {
        sql(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion, Notes) VALUES "
                           "(2, '1970-01-02', 'Birthday', 'cake')"));
    }

    QString people() const
    {
        return table(QStringLiteral("SELECT NameID, FirstName, LastName FROM TblNameAddress ORDER BY NameID"));
    }
    QString occasions() const
    {
        return table(QStringLiteral(
            "SELECT NameID, DateToRemember, Occasion, Notes FROM TblSpecOccDetails ORDER BY NameID, DateToRemember"));
    }
    static QString lines(std::initializer_list<const char *> rows)
    {
        QStringList result;
        for (const char *row : rows)
            result << QString::fromUtf8(row);
        return result.join(QLatin1Char('\n'));
    }

    // ---- the window ----------------------------------------------------------------------

    void open() { showEditor(); }

    QString shownNameId() const { return child<QLineEdit>(QStringLiteral("txtNameID"))->text(); }
    QModelIndex cell(int row, int column) const { return grid()->model()->index(row, column); }
    int addRow() const { return grid()->recordsetModel()->addRow(); }

    // The NameID of every occasion row the grid shows.
    QStringList gridNameIds() const
    {
        QStringList ids;
        for (int row = 0; row < grid()->rowCount(); ++row)
            ids << cell(row, 0).data().toString();
        return ids;
    }
    QStringList gridOccasions() const
    {
        QStringList kinds;
        for (int row = 0; row < grid()->rowCount(); ++row)
            kinds << cell(row, 2).data().toString();
        return kinds;
    }

    // The grid shows the rows of exactly the person on screen, as the data base holds them.
    void verifyGridShowsOwnOccasions()
    {
        const QString id = shownNameId();
        QVERIFY(!id.isEmpty());
        QCOMPARE(gridNameIds(), QStringList(grid()->rowCount(), id));
        const QString stored = table(
            QStringLiteral("SELECT Occasion FROM TblSpecOccDetails WHERE NameID = %1 ORDER BY SpecOccID").arg(id));
        QCOMPARE(gridOccasions().join(QLatin1Char('\n')), stored);
    }

    // Opens the cell's editor with its whole text selected and waits until it has the focus;
    // returns the line edit the user types into (a drop-down cell's own edit field).
    QLineEdit *openCell(int row, int column)
    {
        grid()->setFocus();
        QWidget *editor = CellTyping::type(grid(), cell(row, column), QString());
        auto *combo = qobject_cast<QComboBox *>(editor);
        QLineEdit *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(editor);
        const bool focused = QTest::qWaitFor([editor] {
            QWidget *focus = QApplication::focusWidget();
            return editor && focus && (focus == editor || editor->isAncestorOf(focus));
        });
        return focused ? edit : nullptr;
    }

    // Nobody was added, and the only occasion is still Anna's own: none went to Ben.
    void verifyNothingStored()
    {
        QCOMPARE(people(), kPeople);
        QCOMPARE(occasions(), kOccasions);
    }

    void verifyStillEditable()
    {
        for (const char *name : {"Save", "mnuFileSave", "Undo", "mnuEditUndo"})
            QVERIFY2(action(QLatin1String(name))->isEnabled(), name);
    }

private Q_SLOTS:
    void init()
    {
        prepareProgram(QDate(2026, 3, 10));
        seedPeople();
    }

    void cleanup() { closeProgram(); }

    // ---- an occasion typed for a new person without a name -------------------------------

    void occasionOfANamelessNewPerson_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer"); // to the question about discarding, where one is asked
        QTest::newRow("Next, Yes discards") << "Next" << int(Msg::Yes);
        QTest::newRow("Next, No stays") << "Next" << int(Msg::No);
        QTest::newRow("Next, Cancel stays") << "Next" << int(Msg::Cancel);
        QTest::newRow("Save by Ctrl+S") << "Ctrl+S" << 0;
        QTest::newRow("Save on the toolbar") << "Save" << 0;
    }

    // New, nothing in the name boxes, a birthday in the grid's new row, then away or Save: the
    // birthday never lands on anybody, least of all on the person the move would show.
    void occasionOfANamelessNewPerson()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        open();
        action(QStringLiteral("New"))->trigger();
        QCOMPARE(m_w->mode(), QStringLiteral("AddMode"));
        const QString newId = shownNameId();
        QVERIFY(newId != QLatin1String("1") && newId != QLatin1String("2"));
        const int row = addRow();
        QVERIFY(enterCell(row, 1, QStringLiteral("03/14/1990")));
        QVERIFY(enterCell(row, 2, QStringLiteral("Birthday")));
        QVERIFY(Messages::log().isEmpty());

        bool stays = true;
        if (command == QLatin1String("Next")) {
            Messages::queueAnswer(answer);
            action(QStringLiteral("Next"))->trigger();
            verifyNothingStored();
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(Messages::log().size(), 1);
            MessageChecks::verify(
                Messages::log().first(),
                QStringLiteral("First name field cannot be blank; Cannot save current record. Discard all changes?"),
                Msg::YesNoCancel, Msg::Exclamation, QStringLiteral("Memvora"), Msg::DefaultButton2);
            stays = answer != Msg::Yes;
        } else {
            if (command == QLatin1String("Ctrl+S"))
                press(Qt::Key_S, Qt::ControlModifier);
            else
                action(QStringLiteral("Save"))->trigger();
            verifyNothingStored();
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(Messages::log().size(), 1);
            MessageChecks::verify(Messages::log().first(),
                                  QStringLiteral("First name field cannot be blank; Could not save current record"),
                                  Msg::OkOnly, Msg::Exclamation, QStringLiteral("Save record"));
        }

        if (stays) {
            QCOMPARE(m_w->mode(), QStringLiteral("AddMode"));
            QCOMPARE(shownNameId(), newId);
            QCOMPARE(firstName(), QString());
            QCOMPARE(cell(row, 1).data().toString(), QStringLiteral("March 14"));
            QCOMPARE(cell(row, 2).data().toString(), QStringLiteral("Birthday"));
            verifyStillEditable();
        } else {
            QCOMPARE(m_w->mode(), QString());
            QVERIFY(shownNameId() == QLatin1String("1") || shownNameId() == QLatin1String("2"));
            QCOMPARE(firstName(), shownNameId() == QLatin1String("1") ? QStringLiteral("Anna") : QStringLiteral("Ben"));
            QVERIFY(!gridOccasions().contains(QStringLiteral("Birthday")));
            verifyGridShowsOwnOccasions();
        }
    }

    // ---- another program holds the data base ---------------------------------------------

    void moveWhileTheDataBaseIsLocked_data()
    {
        QTest::addColumn<bool>("occasionOnTheLastPerson");
        QTest::newRow("a changed box") << false;
        QTest::newRow("a changed occasion on the last person") << true;
    }

    // Next cannot write the edit while another program holds the file: the failure is
    // reported, the user stays with the edit, and Save writes it once the file is free.
    void moveWhileTheDataBaseIsLocked()
    {
        QFETCH(bool, occasionOnTheLastPerson);
        if (occasionOnTheLastPerson)
            giveBenABirthday();
        open();
        if (occasionOnTheLastPerson) {
            action(QStringLiteral("Last"))->trigger();
            QCOMPARE(firstName(), QStringLiteral("Ben"));
            QVERIFY(enterCell(0, 3, QStringLiteral("surprise party")));
        } else {
            typeInto(box(2), QStringLiteral("Able-Smith"));
        }
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        const QString id = shownNameId();
        const QString first = firstName();

        {
            OtherProgram other(m_dir->dataBase());
            other.lock();
            action(QStringLiteral("Next"))->trigger();
        }

        QCOMPARE(Messages::log().size(), 1);
        const ShownMessage report = Messages::log().first();
        QVERIFY2(report.text.startsWith(kLockReport), qPrintable(report.text));
        QCOMPARE(report.title, QStringLiteral("Save record error"));
        QCOMPARE(report.icon, Msg::Information);
        QCOMPARE(report.buttons, Msg::OkOnly);
        // Still the same person, with the edit on screen and nothing but that person's rows.
        QCOMPARE(shownNameId(), id);
        QCOMPARE(firstName(), first);
        if (occasionOnTheLastPerson)
            QCOMPARE(cell(0, 3).data().toString(), QStringLiteral("surprise party"));
        else
            QCOMPARE(box(2)->text(), QStringLiteral("Able-Smith"));
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(gridNameIds(), QStringList {id});
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        verifyStillEditable();
        if (QTest::currentTestFailed())
            return;

        // The file is free again: the same person is written, nobody else, nobody new.
        Messages::clearLog();
        typeInto(box(0), first + QStringLiteral("-Lee"));
        press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(Messages::log().isEmpty(), qPrintable(Messages::log().value(0).text));
        QCOMPARE(m_w->mode(), QString());
        if (occasionOnTheLastPerson) {
            QCOMPARE(people(), lines({"1|Anna|Able", "2|Ben-Lee|Baker"}));
            QCOMPARE(occasions(), lines({"1|1985-07-01|Graduation|gown", "2|1970-01-02|Birthday|surprise party"}));
        } else {
            QCOMPARE(people(), lines({"1|Anna-Lee|Able-Smith", "2|Ben|Baker"}));
            QCOMPARE(occasions(), kOccasions);
        }
    }

    // Closing while another program holds the file: the failed save is told and the user is
    // asked before the edit goes; No keeps the window open with the edit.
    void closeWhileTheDataBaseIsLocked()
    {
        open();
        typeInto(box(2), QStringLiteral("Able-Smith"));
        Messages::queueAnswer(Msg::Ok);
        Messages::queueAnswer(Msg::No);
        {
            OtherProgram other(m_dir->dataBase());
            other.lock();
            QVERIFY(!m_w->close());
        }
        QCOMPARE(Messages::log().size(), 2);
        QVERIFY2(Messages::log().at(0).text.startsWith(kLockReport), qPrintable(Messages::log().at(0).text));
        QCOMPARE(Messages::log().at(0).title, QStringLiteral("Save record error"));
        MessageChecks::verify(Messages::log().at(1), QStringLiteral("Could not save changes; Discard all changes?"),
                              Msg::YesNo, Msg::Question, QStringLiteral("Memvora - Enter Name/Address details"),
                              Msg::DefaultButton2);
        QVERIFY(m_w->isVisible());
        QCOMPARE(box(2)->text(), QStringLiteral("Able-Smith"));
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        QCOMPARE(people(), kPeople);
    }

    // The person on screen is deleted by another program: saving says so, and from then on the
    // window shows the next person with that person's own occasions and stores rows for them.
    void personDeletedByAnotherProgram()
    {
        giveBenABirthday();
        open();
        QCOMPARE(firstName(), QStringLiteral("Anna"));
        OtherProgram(m_dir->dataBase()).execute(QStringLiteral("DELETE FROM TblNameAddress WHERE NameID = 1"));

        typeInto(box(2), QStringLiteral("Able-Smith"));
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), QStringLiteral("Error: 3167 - Record is deleted."), Msg::OkOnly,
                              Msg::Information, QStringLiteral("Save record error"));

        // Whether the window asks before letting the vanished person's edit go is its own
        // affair; the user agrees to let it go.
        Messages::clearLog();
        Messages::queueAnswer(Msg::Yes);
        action(QStringLiteral("Next"))->trigger();
        Messages::clearLog();
        QCOMPARE(shownNameId(), QStringLiteral("2"));
        QCOMPARE(firstName(), QStringLiteral("Ben"));
        QCOMPARE(m_w->mode(), QString());
        QVERIFY(!gridOccasions().contains(QStringLiteral("Graduation")));
        verifyGridShowsOwnOccasions();
        if (QTest::currentTestFailed())
            return;

        // A row added there belongs to Ben.
        int row = addRow();
        QVERIFY(enterCell(row, 1, QStringLiteral("5/6/2020")));
        QVERIFY(enterCell(row, 2, QStringLiteral("Anniversary")));
        action(QStringLiteral("Save"))->trigger();
        QVERIFY2(Messages::log().isEmpty(), qPrintable(Messages::log().value(0).text));
        QCOMPARE(m_w->mode(), QString());
        QCOMPARE(occasions(), lines({"2|1970-01-02|Birthday|cake", "2|2020-05-06|Anniversary|"}));

        // A row that cannot be stored is not dropped on closing without a question.
        row = addRow();
        QVERIFY(enterCell(row, 1, QStringLiteral("7/8/2021")));
        Messages::queueAnswer(Msg::Ok);
        Messages::queueAnswer(Msg::No);
        QVERIFY(!m_w->close());
        QVERIFY(!Messages::log().isEmpty());
        MessageChecks::verify(Messages::log().constLast(),
                              QStringLiteral("Could not save changes; Discard all changes?"), Msg::YesNo, Msg::Question,
                              QStringLiteral("Memvora - Enter Name/Address details"), Msg::DefaultButton2);
        QVERIFY(m_w->isVisible());
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        QCOMPARE(cell(row, 1).data().toString(), QStringLiteral("July 8"));
        QCOMPARE(occasions(), lines({"2|1970-01-02|Birthday|cake", "2|2020-05-06|Anniversary|"}));
    }

    // ---- keys inside an open cell --------------------------------------------------------

    // ---- another program changed what the user is editing --------------------------------

    void fieldChangedByAnotherProgram_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored"); // last name, home phone and notes afterwards
        QTest::addColumn<QString>("shown"); // the home phone box afterwards
        QTest::addColumn<QString>("mode");
        QTest::newRow("keep mine") << int(Msg::Yes) << "Able-Smith|555-2222|moved"
                                   << "555-2222" << QString();
        QTest::newRow("take theirs") << int(Msg::No) << "Able-Smith|555-3333|moved"
                                     << "555-3333" << QString();
        QTest::newRow("go back") << int(Msg::Cancel) << "Able|555-3333|moved"
                                 << "555-2222" << QStringLiteral("EditMode");
    }

    // Anna's home phone read 555-1111 when the window showed her. Another program sets it to
    // 555-3333 (and writes a note) while the user types 555-2222 and a new last name: the save
    // asks with all three values. Whatever the answer, the other program's note stays, and no
    // edit is lost on screen.
    void fieldChangedByAnotherProgram()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, mode);
        sql(QStringLiteral("UPDATE TblNameAddress SET HomePhone = '555-1111' WHERE NameID = 1"));
        open();
        typeInto(box(13), QStringLiteral("555-2222"));
        typeInto(box(2), QStringLiteral("Able-Smith"));
        OtherProgram(m_dir->dataBase())
            .execute(
                QStringLiteral("UPDATE TblNameAddress SET HomePhone = '555-3333', Notes = 'moved' WHERE NameID = 1"));

        Messages::queueAnswer(answer);
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(),
                              QStringLiteral("Another program changed Home Phone from 555-1111 to 555-3333 while you "
                                             "edited it to 555-2222.\r\rKeep your change? Yes keeps yours, No takes "
                                             "the other program's, Cancel goes back to editing without saving."),
                              Msg::YesNoCancel, Msg::Exclamation, QStringLiteral("Memvora"), Msg::DefaultButton3);
        const QString person = QStringLiteral("SELECT LastName, HomePhone, Notes FROM TblNameAddress WHERE NameID = 1");
        QCOMPARE(table(person), stored);
        QCOMPARE(box(13)->text(), shown);
        QCOMPARE(box(2)->text(), QStringLiteral("Able-Smith"));
        QCOMPARE(m_w->mode(), mode);
        if (answer != Msg::Cancel)
            return;

        // Back in the edit, the next save asks again rather than writing over the change.
        Messages::clearLog();
        Messages::queueAnswer(Msg::Yes);
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Messages::log().size(), 1);
        QCOMPARE(table(person), QStringLiteral("Able-Smith|555-2222|moved"));
    }

    // The same question for a row of the occasions grid; taking the other program's value
    // shows it in the cell.
    void occasionChangedByAnotherProgram()
    {
        open();
        QVERIFY(enterCell(0, 3, QStringLiteral("robe")));
        OtherProgram(m_dir->dataBase())
            .execute(QStringLiteral("UPDATE TblSpecOccDetails SET Notes = 'cap' WHERE Occasion = 'Graduation'"));
        Messages::queueAnswer(Msg::No);
        action(QStringLiteral("Save"))->trigger();
        QCOMPARE(Messages::log().size(), 1);
        QVERIFY2(Messages::log().first().text.startsWith(
                     QStringLiteral("Another program changed Notes from gown to cap while you edited it to robe.")),
                 qPrintable(Messages::log().first().text));
        QCOMPARE(occasions(), QStringLiteral("1|1985-07-01|Graduation|cap"));
        QCOMPARE(cell(0, 3).data().toString(), QStringLiteral("cap"));
    }

    // An address another program stored longer than its field (30) is shown whole and kept
    // whole by a save of another field. An edit that leaves it too long is refused with the
    // field's size, and the user may shorten it until it fits.
    void valueLongerThanItsField()
    {
        const QString address = QStringLiteral("Apartment 12B, 1234 Long Boulevard, Suite 99");
        const QString hobbies = QString(300, QLatin1Char('h'));
        sql(QStringLiteral("UPDATE TblNameAddress SET Address1 = '%1', HobbiesDetails = '%2' WHERE NameID = 1")
                .arg(address, hobbies));
        const QString person =
            QStringLiteral("SELECT LastName, Address1, HobbiesDetails FROM TblNameAddress WHERE NameID = 1");
        open();
        QCOMPARE(box(7)->text(), address);
        QCOMPARE(child<QPlainTextEdit>(QStringLiteral("txtFields_20"))->toPlainText(), hobbies);

        typeInto(box(2), QStringLiteral("Able-Smith"));
        press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(Messages::log().isEmpty(), qPrintable(Messages::log().value(0).text));
        QCOMPARE(table(person), QStringLiteral("Able-Smith|%1|%2").arg(address, hobbies));

        // "Apartment" becomes "Apt.", letter by letter; typing past the shown length is refused.
        box(7)->setFocus();
        press(Qt::Key_Home);
        for (int i = 0; i < 9; ++i)
            press(Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClicks(box(7), QStringLiteral("Apt."));
        press(Qt::Key_End);
        QTest::keyClicks(box(7), QStringLiteral(" and more than fits"));
        const QString reworked = QStringLiteral("Apt. 12B, 1234 Long Boulevard, Suite 99 and ");
        QCOMPARE(box(7)->text(), reworked);
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(
            Messages::log().first(),
            QStringLiteral("Error: 3163 - The field is too small to accept the amount of data you "
                           "attempted to add. Address1 holds at most 30 characters; the text has 44."),
            Msg::OkOnly, Msg::Information, QStringLiteral("Save record error"));
        QCOMPARE(table(person), QStringLiteral("Able-Smith|%1|%2").arg(address, hobbies));
        QCOMPARE(box(7)->text(), reworked);

        Messages::clearLog();
        typeInto(box(7), QStringLiteral("Apt. 12B, 1234 Long Blvd"));
        press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(Messages::log().isEmpty(), qPrintable(Messages::log().value(0).text));
        QCOMPARE(table(person), QStringLiteral("Able-Smith|Apt. 12B, 1234 Long Blvd|%1").arg(hobbies));
    }

    void pasteIntoAnOpenCell_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("refused");
        // Occasion holds 50 characters, Notes 255.
        QTest::newRow("51 characters into the occasion") << 2 << QString(51, QLatin1Char('o')) << true;
        QTest::newRow("256 characters into the notes") << 3 << QString(256, QLatin1Char('n')) << true;
        QTest::newRow("notes that fit") << 3 << QStringLiteral("balloons") << false;
    }

    // Ctrl+V in a cell being typed in is the window's paste, checked against the field.
    void pasteIntoAnOpenCell()
    {
        QFETCH(int, column);
        QFETCH(QString, clipboard);
        QFETCH(bool, refused);
        open();
        const QString before = cell(0, column).data().toString();
        QLineEdit *editor = openCell(0, column);
        QVERIFY(editor);
        QGuiApplication::clipboard()->setText(clipboard);
        press(Qt::Key_V, Qt::ControlModifier);
        if (refused) {
            QCOMPARE(Messages::log().size(), 1);
            MessageChecks::verify(Messages::log().first(), QStringLiteral("Clipboard Text too large for this field"),
                                  Msg::OkOnly, Msg::Exclamation, QStringLiteral("Paste error"));
            QCOMPARE(editor->text(), before);
        } else {
            QVERIFY(Messages::log().isEmpty());
            QCOMPARE(editor->text(), clipboard);
        }
        press(Qt::Key_Escape);
        QCOMPARE(occasions(), kOccasions);
    }

    void clipboardKeysInAnOpenCell_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("commands"); // the command that runs, whatever surface
        QTest::addColumn<QString>("left"); // in the cell afterwards
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << QStringList {"Copy"} << "gown";
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << QStringList {"Cut"} << "";
    }

    // Ctrl+C and Ctrl+X in a cell being typed in run the window's copy and cut.
    void clipboardKeysInAnOpenCell()
    {
        QFETCH(int, key);
        QFETCH(QStringList, commands);
        QFETCH(QString, left);
        open();
        QList<QAction *> actions;
        for (const QString &name : commands)
            if (QAction *a = action(name); a && !actions.contains(a))
                actions << a;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAction *a : actions)
            spies.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));
        QLineEdit *editor = openCell(0, 3);
        QVERIFY(editor);
        QCOMPARE(editor->selectedText(), QStringLiteral("gown"));
        press(key, Qt::ControlModifier);
        int runs = 0;
        for (const auto &spy : spies)
            runs += int(spy->count());
        QCOMPARE(runs, 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("gown"));
        QCOMPARE(editor->text(), left);
        QVERIFY(Messages::log().isEmpty());
    }

    // Ctrl+Z in a cell being typed in is the window's Undo Record: the person's and the row's
    // changes go, not only the last keys typed into the cell.
    void undoKeyInAnOpenCell()
    {
        open();
        typeInto(box(2), QStringLiteral("Able-Smith"));
        QLineEdit *editor = openCell(0, 3);
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("balloons"));
        QCOMPARE(m_w->mode(), QStringLiteral("EditMode"));
        press(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(m_w->mode(), QString());
        QCOMPARE(box(2)->text(), QStringLiteral("Able"));
        QTRY_VERIFY(!grid()->dataChanged());
        QCOMPARE(cell(0, 3).data().toString(), QStringLiteral("gown"));
        QVERIFY(!action(QStringLiteral("Save"))->isEnabled());
        QCOMPARE(people(), kPeople);
        QCOMPARE(occasions(), kOccasions);
    }
};

QTEST_MAIN(TestNameAddressProtocol)
#include "tst_nameaddress_protocol.moc"
