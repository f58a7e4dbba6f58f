// Every window of the catalog, loaded as the main program loads it, gives each of its Alt
// letters to one control only: the buttons, labels, group boxes, tabs and menus shown together,
// and within each menu its items. A clash makes Alt+letter go to whichever comes first.

#include "addressbook/FrmAddressBook.h"
#include "addressbook/FrmNameAddress.h"
#include "dialer/FrmDialer.h"
#include "greetings/frmSendGreeting.h"
#include "importexport/FrmExport.h"
#include "importexport/FrmImport.h"
#include "maintenance/FrmUtilities.h"
#include "options/FrmOptions.h"
#include "printouts/FrmPrintouts.h"
#include "reminders/FrmReminder.h"
#include "tests/support/ProgramFixture.h"
#include "todolist/FrmToDoList.h"
#include "ui/WindowCatalog.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QtTest>

using namespace mv;

namespace {

// The letter after a single "&" ("&&" is an ampersand), in lower case; null for none.
QChar mnemonic(const QString &text)
{
    // Pairs are scanned up to the last character, so a trailing "&" gives null. For example, "Save
    // && &Close" skips "&&" and returns 'c'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        // This increment, together with the loop's, steps past both ampersands, so "&&x" has no
        // letter.
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // Lower case, so "&Save" and "&save" count as the same letter.
        return text[i + 1].toLower();
    }
    return {};
}

// Each letter given twice, with the texts that give it.
QStringList clashes(const QList<QString> &texts)
{
    // Keyed by letter so every text per letter is kept; texts with no letter are dropped.
    QMultiMap<QChar, QString> byLetter;
    for (const QString &text : texts)
        if (const QChar letter = mnemonic(text); !letter.isNull())
            byLetter.insert(letter, text);
    QStringList found;
    // Each letter is tested once; a letter held by more than one text is reported as its texts
    // joined by " / ".
    for (const QChar letter : byLetter.uniqueKeys())
        if (byLetter.count(letter) > 1)
            found << QStringList(byLetter.values(letter)).join(QStringLiteral(" / "));
    return found;
}

// The texts of what the user can reach with Alt in the window as it is shown.
QStringList windowTexts(QWidget *window)
{
    QStringList texts;
    // Visible to the window means shown whenever the window is, so hidden controls, such as a view
    // not currently displayed, do not count.
    const auto shown = [window](const QWidget *w) { return w->isVisibleTo(window); };
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (shown(button))
            texts << button->text();
    // A label's letter only acts when the label has a buddy to pass focus to, so labels without
    // one are skipped.
    for (QLabel *label : window->findChildren<QLabel *>())
        if (shown(label) && label->buddy())
            texts << label->text();
    for (QGroupBox *box : window->findChildren<QGroupBox *>())
        if (shown(box))
            texts << box->title();
    // Every tab's text counts, because each tab can be reached by Alt while its bar is shown.
    for (QTabBar *tabs : window->findChildren<QTabBar *>())
        if (shown(tabs))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
    // Only the menu bar's titles are collected here; the items inside each menu are checked per
    // menu by the test.
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        for (QAction *menu : bar->actions())
            if (menu->isVisible())
                texts << menu->text();
    return texts;
}

} // namespace

class TestMnemonics : public ProgramFixture {
    Q_OBJECT

private Q_SLOTS:
    // The windows the main program registers.
    void initTestCase()
    {
        // Names and factories the catalog loads windows from; registered once for the whole run.
        WindowCatalog::registerWindow(QStringLiteral("FrmNameAddress"), [] { return new FrmNameAddress; });
        WindowCatalog::registerWindow(QStringLiteral("FrmAddressBook"), [] { return new FrmAddressBook; });
        WindowCatalog::registerWindow(QStringLiteral("FrmReminder"), [] { return new FrmReminder; });
        WindowCatalog::registerWindow(QStringLiteral("FrmPrintouts"), [] { return new FrmPrintouts; });
        WindowCatalog::registerWindow(QStringLiteral("FrmToDoList"), [] { return new FrmToDoList; });
        WindowCatalog::registerWindow(QStringLiteral("FrmDialer"), [] { return new FrmDialer; });
        WindowCatalog::registerWindow(QStringLiteral("frmSendGreeting"), [] { return new frmSendGreeting; });
        WindowCatalog::registerWindow(QStringLiteral("FrmOptions"), [] { return new FrmOptions; });
        WindowCatalog::registerWindow(QStringLiteral("FrmUtilities"), [] { return new FrmUtilities; });
        WindowCatalog::registerWindow(QStringLiteral("FrmImport"), [] { return new FrmImport; });
        WindowCatalog::registerWindow(QStringLiteral("FrmExport"), [] { return new FrmExport; });
    }

    void init()
    {
        // Each row starts from a freshly prepared program with one name in TblNameAddress, so
        // windows are checked with a record present.
        prepareProgram(QDate(2026, 12, 11));
        sql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName, LastName) VALUES (1, 'Ann', 'Archer')"));
    }

    // Closes the program after every row, so nothing from one window's row carries into the next.
    void cleanup() { closeProgram(); }

    void eachLetterOpensOneThing_data()
    {
        QTest::addColumn<QString>("window");
        // Sorted, so the rows come in the same order whatever the registration order.
        QStringList names = WindowCatalog::names();
        names.sort();
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }

    void eachLetterOpensOneThing()
    {
        QFETCH(QString, window);
        // Loaded through the catalog as the program does; a null result fails the row.
        QWidget *w = WindowCatalog::load(window);
        QVERIFY(w);
        w->show();
        // Shown and exposed before the texts are collected, so they are those of the window as the
        // user sees it.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QStringList found = clashes(windowTexts(w));
        // Every menu found under the window, including sub-menus, is its own scope. Separators are
        // skipped, and a clash is reported with the menu's object name in front, such as "mnuEdit:
        // ...".
        for (QMenu *menu : w->findChildren<QMenu *>()) {
            QStringList items;
            for (QAction *item : menu->actions())
                if (item->isVisible() && !item->isSeparator())
                    items << item->text();
            for (const QString &clash : clashes(items))
                found << menu->objectName() + QStringLiteral(": ") + clash;
        }
        // All clashes are joined with "; " into the one failure message.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestMnemonics)
#include "tst_mnemonics.moc"
