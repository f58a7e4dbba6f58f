// Every toolbar tool and tree picture finds its icon by key, every icon draws something at the
// sizes toolbars use, different commands never share a picture, and unknown names give nothing.

#include "resources/icons/Icons.h"

#include <QImage>
#include <QtTest>

namespace {

// The share of pixels at least half opaque: a broken or empty drawing shows up as (nearly) none.
double visibleShare(const QImage &image)
{
    // Converting first makes qAlpha read real alpha whatever the source format; a null image has
    // no pixels, and the return checks for it before dividing by zero.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qsizetype visible = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x)
            visible += qAlpha(argb.pixel(x, y)) >= 128;
    }
    // Example: 60 visible pixels out of 24×24 = 576 give about 0.104, which clears kMinimumShare.
    return argb.isNull() ? 0.0 : double(visible) / double(argb.width() * argb.height());
}

QImage at(const QIcon &icon, int size)
{
    // Converting to one format lets two images be compared pixel for pixel with ==.
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The thinnest drawings (a single triangle, scissors) still cover more than this.
constexpr double kMinimumShare = 0.08;

} // namespace

// Each slot runs on its own; the data functions feed one row at a time to the slot of the same
// name.
class TstIcons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toolKeysHaveIcons_data();
    void toolKeysHaveIcons();
    void everyIconDrawsAtToolbarSizes_data();
    void everyIconDrawsAtToolbarSizes();
    void distinctCommandsLookDistinct();
    void unknownNamesGiveNothing_data();
    void unknownNamesGiveNothing();
    void pictureFitsTheAskedSize_data();
    void pictureFitsTheAskedSize();
};

// One row per toolbar or image list, with the keys its buttons use; a key that appears in several
// rows must resolve in each.
void TstIcons::toolKeysHaveIcons_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("TbMainMenu") << QStringList {"NamesAddresses",
                                                "AddressBook",
                                                "ToDoList",
                                                "CurrentReminders",
                                                "CurrMonReminder",
                                                "NextMonReminder",
                                                "Printouts",
                                                "Utilities",
                                                "Options",
                                                "Help",
                                                "Exit"};
    QTest::newRow("tbNameAddress") << QStringList {"New",      "Save",   "Print", "Delete",        "Cut",
                                                   "Copy",     "Paste",  "Undo",  "Find",          "First",
                                                   "Previous", "Next",   "Last",  "SortAscending", "SortDescending",
                                                   "SendMail", "CallUp", "Close", "Help"};
    QTest::newRow("TbAddressBook") << QStringList {"New",      "Save",   "Print", "Delete",        "Cut",
                                                   "Copy",     "Paste",  "Undo",  "SortFirstName", "SortLastName",
                                                   "SendMail", "CallUp", "Close", "Help"};
    QTest::newRow("tbToDoList") << QStringList {"New",  "Save",  "Print",    "Delete", "Cut",  "Copy",  "Paste", "Undo",
                                                "Find", "First", "Previous", "Next",   "Last", "Close", "Help"};
    QTest::newRow("tbReminder") << QStringList {"Preview",      "Print", "SendMail", "CallUp",
                                                "SendGreeting", "Close", "Help"};
    QTest::newRow("tbPrintouts") << QStringList {"Preview", "Print", "Close", "Help"};
    QTest::newRow("tbUtilities") << QStringList {"RepairCompact", "Compact", "Backup", "Restore", "Close", "Help"};
    QTest::newRow("imgPictures") << QStringList {"Open", "Closed", "Leaf"};
    QTest::newRow("window icons") << QStringList {"Memvora", "Refresh", "FormView", "GridView"};
}

void TstIcons::toolKeysHaveIcons()
{
    QFETCH(QStringList, keys);
    for (const QString &key : keys) {
        const QIcon icon = mv::Icons::get(key);
        QVERIFY2(!icon.isNull(), qPrintable(key));
        // 24 is the toolbar size; a key that maps to an empty drawing fails here even though the
        // icon is not null.
        QVERIFY2(visibleShare(at(icon, 24)) > kMinimumShare, qPrintable(key));
    }
}

void TstIcons::everyIconDrawsAtToolbarSizes_data()
{
    QTest::addColumn<QString>("name");
    // Built from the registry itself, so a newly added icon or alias is tested without editing
    // this list.
    const QStringList all = mv::Icons::names() + mv::Icons::aliases();
    for (const QString &name : all)
        QTest::newRow(qPrintable(name)) << name;
}

void TstIcons::everyIconDrawsAtToolbarSizes()
{
    QFETCH(QString, name);
    const QIcon icon = mv::Icons::get(name);
    QVERIFY(!icon.isNull());
    for (int size : {16, 24, 48}) {
        const QImage image = at(icon, size);
        // A pixmap smaller than asked would mean the icon cannot be drawn at that size.
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY2(visibleShare(image) > kMinimumShare, qPrintable(QString::number(size)));
    }
}

void TstIcons::distinctCommandsLookDistinct()
{
    const QStringList names = mv::Icons::names();
    QHash<QString, QImage> images;
    for (const QString &name : names)
        images.insert(name, at(mv::Icons::get(name), 24));

    // Every pair of names is compared once; a failure names both.
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (qsizetype j = i + 1; j < names.size(); ++j) {
            QVERIFY2(images.value(names[i]) != images.value(names[j]),
                     qPrintable(names[i] + QStringLiteral(" looks like ") + names[j]));
        }
    }
    // An alias must point at a registered name and draw exactly as that name does.
    for (const QString &alias : mv::Icons::aliases()) {
        const QString target = mv::Icons::aliasTarget(alias);
        QVERIFY2(names.contains(target), qPrintable(alias));
        QCOMPARE(at(mv::Icons::get(alias), 24), images.value(target));
    }
}

// Lookups are exact: another case, a file extension or a path does not match.
void TstIcons::unknownNamesGiveNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isPicture");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("other case") << QStringLiteral("new") << false;
    QTest::newRow("unknown") << QStringLiteral("Calculator") << false;
    QTest::newRow("file name") << QStringLiteral("New.svg") << false;
    QTest::newRow("path") << QStringLiteral("../icons/New") << false;
    QTest::newRow("resource path") << QStringLiteral(":/icons/New.svg") << false;
    // The main menu's picture is no toolbar icon.
    QTest::newRow("picture") << QStringLiteral("MainMenu") << true;
}

void TstIcons::unknownNamesGiveNothing()
{
    QFETCH(QString, name);
    QFETCH(bool, isPicture);
    // get() returns a null icon for every row, including a picture name.
    QVERIFY(mv::Icons::get(name).isNull());
    // picture() returns a pixmap only for a name it knows as a picture.
    QCOMPARE(mv::Icons::picture(name, QSize(24, 24)).isNull(), !isPicture);
}

// The picture keeps its proportions inside the asked size, and an empty size gives its own size.
// Example: a 160×220 picture in 320×320 is bounded by the height, 160·320/220 ≈ 233 wide; in
// 400×110 it becomes 160·110/220 = 80 wide.
void TstIcons::pictureFitsTheAskedSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("main menu, own size") << "MainMenu" << QSize(160, 220) << QSize(160, 220);
    QTest::newRow("main menu, no size") << "MainMenu" << QSize() << QSize(160, 220);
    QTest::newRow("main menu, square") << "MainMenu" << QSize(320, 320) << QSize(233, 320);
    QTest::newRow("main menu, wide") << "MainMenu" << QSize(400, 110) << QSize(80, 110);
    QTest::newRow("application icon") << "Memvora" << QSize(128, 96) << QSize(96, 96);
    QTest::newRow("second name") << "Dial" << QSize(32, 32) << QSize(32, 32);
}

void TstIcons::pictureFitsTheAskedSize()
{
    QFETCH(QString, name);
    QFETCH(QSize, asked);
    QFETCH(QSize, expected);
    const QPixmap pixmap = mv::Icons::picture(name, asked);
    QVERIFY(!pixmap.isNull());
    // The device-independent size keeps the check true on a screen that scales pixmaps up.
    QCOMPARE(pixmap.deviceIndependentSize().toSize(), expected);
    QVERIFY(visibleShare(pixmap.toImage()) > kMinimumShare);
}

QTEST_MAIN(TstIcons)
#include "tst_icons.moc"
