// Windows reopen where they were left and grids keep their column widths.

#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "tests/support/TestProgramDir.h"
#include "ui/WindowLayout.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace mv;

// Each test gets a new program folder from init, with its data base open and its standing record
// sets loaded. WindowLayout's saves and restores are then checked through what lands in
// TblFormOptions and TblSSgridOptions.
class TestWindowLayout : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramDir> m_dir;
    // The width a grid's columns were given when the window was made.
    static constexpr int kDesignedWidth = 70;

    // Returns Left, Top, Height, Width in that order, so index 2 is the height and index 3 the
    // width. It returns an empty list when the form has no row, which is why callers compare the
    // size with 4 before indexing.
    QVariantList formRow(const QString &name)
    {
        auto rs = Connection::instance().database()->openRecordset(
            QStringLiteral("SELECT * FROM TblFormOptions WHERE FormName = '%1'").arg(name), RecordsetType::Snapshot);
        // A form never saved gives an empty list, not four nulls.
        if (rs->recordCount() == 0)
            return {};
        return {rs->value(QStringLiteral("Left")), rs->value(QStringLiteral("Top")),
                rs->value(QStringLiteral("Height")), rs->value(QStringLiteral("Width"))};
    }

private Q_SLOTS:
    // Test mode comes first so that no message can wait for a user. The program directory is set
    // before openDataBase so the connection opens the new folder's file and not one left by an
    // earlier test.
    void init()
    {
        Messages::setTestMode(true);
        m_dir = std::make_unique<TestProgramDir>();
        ProgramDirectory::set(m_dir->path());
        QVERIFY(Connection::instance().openDataBase());
        Connection::instance().openStandingRecordsets();
    }
    // The data base is closed before the folder is removed, so no open connection still refers to
    // the files being deleted.
    void cleanup()
    {
        Connection::instance().closeDataBase();
        m_dir.reset();
    }

    // With no saved row, restoreWindow maximises. A saved window then comes back unmaximised at
    // its saved size and place, and a second save of the same form leaves one row rather than
    // adding another.
    void firstTimeMaximisedThenRestored()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("FrmNameAddress"));
        WindowLayout::restoreWindow(&window);
        QVERIFY(window.windowState() & Qt::WindowMaximized);

        QWidget placed;
        placed.setObjectName(QStringLiteral("FrmNameAddress"));
        placed.setGeometry(40, 50, 600, 400);
        placed.show();
        // Waiting until the window is exposed lets its geometry settle before saveWindow reads it.
        QVERIFY(QTest::qWaitForWindowExposed(&placed));
        WindowLayout::saveWindow(&placed);
        const QVariantList row = formRow(QStringLiteral("FrmNameAddress"));
        QCOMPARE(row.size(), 4);
        QCOMPARE(row[2].toInt(), 400);
        QCOMPARE(row[3].toInt(), 600);

        QWidget again;
        again.setObjectName(QStringLiteral("FrmNameAddress"));
        WindowLayout::restoreWindow(&again);
        QVERIFY(!(again.windowState() & Qt::WindowMaximized));
        QCOMPARE(again.size(), QSize(600, 400));
        // The position is compared with what was saved rather than with 40,50, so the test accepts
        // wherever the shown window was actually placed.
        QCOMPARE(again.pos(), QPoint(row[0].toInt(), row[1].toInt()));

        // Saving twice updates the one row.
        WindowLayout::saveWindow(&placed);
        // Opening the table by name reads every row, so the count covers all forms and not just
        // this one.
        auto all =
            Connection::instance().database()->openRecordset(QStringLiteral("TblFormOptions"), RecordsetType::Snapshot);
        QCOMPARE(all->recordCount(), 1);
    }

    // A maximised window is stored as -1 in all four fields, written as 64-bit integers, and a row
    // of -1s restores as maximised.
    void maximisedIsRecordedAsMinusOne()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("FrmMainMenu"));
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowLayout::saveWindow(&window);
        QCOMPARE(formRow(QStringLiteral("FrmMainMenu")), QVariantList({-1LL, -1LL, -1LL, -1LL}));
        QWidget again;
        again.setObjectName(QStringLiteral("FrmMainMenu"));
        WindowLayout::restoreWindow(&again);
        QVERIFY(again.windowState() & Qt::WindowMaximized);
    }

    // With no saved row, restoreGrid gives every column kDefaultColumnWidth, overriding the width
    // of 10 set on column 0. A save writes one row keyed by the grid's name, with Col0 to Col3 for
    // a four-column grid and Col4 left null. A second view on the same model then gets the saved
    // widths back.
    void gridWidthsDefaultSavedAndRestored()
    {
        QStandardItemModel model(3, 4);
        QTableView grid;
        grid.setObjectName(QStringLiteral("SSgrdSpecOccDetails"));
        grid.setModel(&model);
        grid.setColumnWidth(0, 10);
        WindowLayout::restoreGrid(&grid);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(grid.columnWidth(i), WindowLayout::kDefaultColumnWidth);

        const int widths[] = {80, 150, 60, 200};
        for (int i = 0; i < 4; ++i)
            grid.setColumnWidth(i, widths[i]);
        WindowLayout::saveGrid(&grid);
        auto rs = Connection::instance().database()->openRecordset(QStringLiteral("TblSSgridOptions"),
                                                                   RecordsetType::Snapshot);
        QCOMPARE(rs->recordCount(), 1);
        QCOMPARE(rs->value(QStringLiteral("SSgridName")).toString(), QStringLiteral("SSgrdSpecOccDetails"));
        // Col3 is the fourth column, whose width was set to 200.
        QCOMPARE(rs->value(QStringLiteral("Col3")).toInt(), 200);
        QVERIFY(rs->value(QStringLiteral("Col4")).isNull());

        QTableView again;
        again.setObjectName(QStringLiteral("SSgrdSpecOccDetails"));
        again.setModel(&model);
        WindowLayout::restoreGrid(&again);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(again.columnWidth(i), widths[i]);
    }

    // A row saved when the grid had fewer columns, or with widths missing: the columns without
    // a width keep the width they were designed with, never 0.
    void gridColumnsWithoutASavedWidthKeepTheirOwn_data()
    {
        QTest::addColumn<QString>("savedColumns");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<int>>("expected");
        // Every expected list uses this value for the columns that have no saved width.
        constexpr int designed = kDesignedWidth;
        // Only Col0 and Col1 are set, so columns 2 and 3 keep 70.
        QTest::newRow("two of four saved") << "Col0 = 80, Col1 = 150" << 4 << QList<int> {80, 150, designed, designed};
        QTest::newRow("a gap in the middle") << "Col0 = 80, Col2 = 60" << 4 << QList<int> {80, designed, 60, designed};
        // The row gets Col0 to Col6 while the grid has eight columns, so only column 7 has no
        // saved value and keeps 70.
        QTest::newRow("more columns than the row has fields")
            << "Col0 = 81, Col1 = 82, Col2 = 83, Col3 = 84, Col4 = 85, Col5 = 86, Col6 = 87" << 8
            << QList<int> {81, 82, 83, 84, 85, 86, 87, designed};
    }

    // The row is written straight into the table with only the listed Col fields filled. All
    // columns are set to kDesignedWidth before the restore, so any column the restore leaves alone
    // still shows 70.
    void gridColumnsWithoutASavedWidthKeepTheirOwn()
    {
        QFETCH(QString, savedColumns);
        QFETCH(int, columns);
        QFETCH(QList<int>, expected);
        Database *db = Connection::instance().database();
        db->execute(QStringLiteral("INSERT INTO TblSSgridOptions (SSgridName) VALUES ('SSGridToDoList')"), FailOnError);
        db->execute(
            QStringLiteral("UPDATE TblSSgridOptions SET %1 WHERE SSgridName = 'SSGridToDoList'").arg(savedColumns),
            FailOnError);
        // The standing record sets are reopened so that they include the row just written by SQL.
        Connection::instance().openStandingRecordsets();

        QStandardItemModel model(2, columns);
        QTableView grid;
        grid.setObjectName(QStringLiteral("SSGridToDoList"));
        grid.setModel(&model);
        for (int i = 0; i < columns; ++i)
            grid.setColumnWidth(i, kDesignedWidth);
        WindowLayout::restoreGrid(&grid);
        QList<int> widths;
        for (int i = 0; i < columns; ++i)
            widths << grid.columnWidth(i);
        QCOMPARE(widths, expected);
    }

    // A form name containing an apostrophe is saved and restored without disturbing another form's
    // row. Its own size is checked through restoreWindow, because formRow pastes the name into its
    // query unquoted.
    void aNameWithAnApostropheIsKeptApart()
    {
        QWidget a, b;
        a.setObjectName(QStringLiteral("Frm'Quoted"));
        b.setObjectName(QStringLiteral("FrmOther"));
        a.setGeometry(10, 10, 300, 200);
        b.setGeometry(10, 10, 500, 300);
        WindowLayout::saveWindow(&a);
        WindowLayout::saveWindow(&b);
        // Index 3 is the width, 500 for FrmOther.
        QCOMPARE(formRow(QStringLiteral("FrmOther"))[3].toInt(), 500);
        QWidget again;
        again.setObjectName(QStringLiteral("Frm'Quoted"));
        WindowLayout::restoreWindow(&again);
        QCOMPARE(again.size(), QSize(300, 200));
    }
};

// QTEST_MAIN creates a full application object, which the widget tests need.
QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
