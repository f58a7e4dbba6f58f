// One command, one action: the menu item, the pop-up item and the toolbar tool run the one
// handler and follow the one enabled state the mode word gives.

#include "ui/records/CommandTable.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QtTest>

using namespace mv;

class TestCommandTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void surfacesFollowTheCommand_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("saveOffered");
        QTest::addColumn<bool>("deleteOffered");
        QTest::newRow("browsing") << int(RecordMode::Browse) << false << true;
        QTest::newRow("adding") << int(RecordMode::Add) << true << false;
        QTest::newRow("editing") << int(RecordMode::Edit) << true << true;
        QTest::newRow("no record") << int(RecordMode::NoRecord) << false << false;
    }

    void surfacesFollowTheCommand()
    {
        QFETCH(int, mode);
        QFETCH(bool, saveOffered);
        QFETCH(bool, deleteOffered);
        QMainWindow window;
        CommandTable table(&window);
        int saves = 0;
        table.add({"Save", [&] { ++saves; }, EnableRules::whileUnsaved, 0, QStringLiteral("Save record"), "mnuFileSave",
                   QStringLiteral("&Save record"), QKeySequence(Qt::CTRL | Qt::Key_S), "PopUp_Save",
                   QStringLiteral("&Save record")});
        table.add({"Delete", [] {}, EnableRules::onStoredRecord, 1, QStringLiteral("Delete record"), "mnuEditDelete",
                   QStringLiteral("&Delete record")});
        auto *toolbar = window.addToolBar(QStringLiteral("tools"));
        table.fillToolbar(toolbar, {1});
        QMenu menu;
        table.fillMenu(&menu, {"mnuFileSave", "", "mnuEditDelete"});

        table.refresh(RecordMode(mode));
        const QList<QAction *> saveSurfaces = {table.action(QStringLiteral("Save")),
                                               table.item(QStringLiteral("mnuFileSave")),
                                               table.item(QStringLiteral("PopUp_Save"))};
        for (QAction *surface : saveSurfaces)
            QCOMPARE(surface->isEnabled(), saveOffered);
        QCOMPARE(table.item(QStringLiteral("mnuEditDelete"))->isEnabled(), deleteOffered);
        // The toolbar shows the commands themselves, in tool order, split where a group begins.
        const QList<QAction *> tools = toolbar->actions();
        QCOMPARE(tools.size(), 3);
        QCOMPARE(tools[0], table.action(QStringLiteral("Save")));
        QVERIFY(tools[1]->isSeparator());
        QCOMPARE(tools[2], table.action(QStringLiteral("Delete")));

        // Each surface runs the handler once, and only while the command is offered.
        for (QAction *surface : saveSurfaces)
            surface->trigger();
        QCOMPARE(saves, saveOffered ? 3 : 0);
    }

    // A tool withheld alone: its menu item stays offered and still runs the command.
    void toolWithheldAloneLeavesTheItemOffered()
    {
        QMainWindow window;
        CommandTable table(&window);
        int sorts = 0;
        table.add({"SortLastName", [&] { ++sorts; }, nullptr, 0, QStringLiteral("Sort by Last name"), "mnuSortLastName",
                   QStringLiteral("Sort &Last name")});
        table.setToolOffered(QStringLiteral("SortLastName"), false);
        QAction *item = table.item(QStringLiteral("mnuSortLastName"));
        QVERIFY(!table.action(QStringLiteral("SortLastName"))->isEnabled());
        QVERIFY(item->isEnabled());
        item->trigger();
        table.action(QStringLiteral("SortLastName"))->trigger(); // a withheld tool does nothing
        QCOMPARE(sorts, 1);
        table.setToolOffered(QStringLiteral("SortLastName"), true);
        table.action(QStringLiteral("SortLastName"))->trigger();
        QCOMPARE(sorts, 2);
        QVERIFY(item->isEnabled());
    }

    // A view disabled on its own for a moment (the Edit menu's clipboard items) comes back in
    // step with its command.
    void resyncPutsAViewBackInStep()
    {
        QMainWindow window;
        CommandTable table(&window);
        table.add({"Paste", [] {}, nullptr, -1, {}, "mnuEditPaste", QStringLiteral("&Paste")});
        QAction *item = table.item(QStringLiteral("mnuEditPaste"));
        item->setEnabled(false);
        table.resync(item);
        QVERIFY(item->isEnabled());
    }
};

QTEST_MAIN(TestCommandTable)
#include "tst_commandtable.moc"
