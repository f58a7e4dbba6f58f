// The help file as delivered, the help window, F1 in windows and message boxes, and what the
// user is told when the help file cannot be used.

#include "core/HelpFile.h"
#include "core/Messages.h"
#include "tests/support/TestProgramDir.h"
#include "ui/Help.h"
#include "ui/HelpWindow.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using namespace mv;

// Lets QList<int> be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// The help file as it is installed next to the program binary.
QString deliveredHelp() { return TestProgramDir::programBin() + QStringLiteral("/Memvora.hlp"); }

// Topics in the order pages() returns them, compared with parse results and the window's list.
QList<int> allTopics(const HelpFile &file)
{
    QList<int> topics;
    for (const HelpPage &p : file.pages())
        topics << p.topic;
    return topics;
}

} // namespace

// Each test starts with the delivered file installed and ends by closing any help window it
// opened.
class TestHelp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Messages::setTestMode(true);
        // Fails the whole run early, printing the path, when the delivered file is absent.
        QVERIFY2(QFile::exists(deliveredHelp()), qPrintable(deliveredHelp()));
    }

    void init()
    {
        Messages::setTestMode(true);
        Messages::clearLog();
        // Reinstalled before every test so a test that installs an unusable path does not affect
        // the next one.
        Help::install(*qApp, deliveredHelp());
    }

    void cleanup()
    {
        if (Help::window())
            Help::window()->close();
    }

    // Every topic a window or message opens has a real page in the delivered file.
    void everyTopicHasAPage_data()
    {
        QTest::addColumn<int>("topic");
        // One row per topic the program uses, plus the contents start page, which gets its own row
        // because it may not be in that list.
        for (int topic : HelpTopic::used())
            QTest::addRow("%d", topic) << topic;
        QTest::addRow("contents start") << int(HelpTopic::Welcome);
    }

    void everyTopicHasAPage()
    {
        QFETCH(int, topic);
        HelpFile file;
        QVERIFY2(file.load(deliveredHelp()), qPrintable(file.errorString()));
        const HelpPage *page = file.page(topic);
        QVERIFY(page);
        QVERIFY(!page->title.isEmpty());
        // Over 400 characters rules out placeholder pages; on failure the text itself is printed.
        QVERIFY2(page->plainText.size() > 400, qPrintable(page->plainText));
        QVERIFY(!page->keywords.isEmpty());
    }

    void linksBetweenPagesLeadToPages()
    {
        HelpFile file;
        QVERIFY(file.load(deliveredHelp()));
        static const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
        int links = 0;
        for (const HelpPage &page : file.pages()) {
            for (auto it = link.globalMatch(page.body); it.hasNext();) {
                const QString target = it.next().captured(1);
                // Every link must use the topic: scheme; mid(6) drops those six characters, so
                // topic:1002 is looked up as page 1002.
                QVERIFY2(target.startsWith(QLatin1String("topic:")), qPrintable(target));
                QVERIFY2(file.page(target.mid(6).toInt()),
                         qPrintable(QStringLiteral("%1 -> %2").arg(page.topic).arg(target)));
                ++links;
            }
        }
        // More than 20 links shows the pattern really matched bodies rather than passing on none.
        QVERIFY(links > 20);
    }

    void readsItsFormat_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<int>>("topics");

        // Comment and blank lines are skipped, keywords are split at semicolons, trimmed and the
        // empty last piece dropped, and pages keep file order, 7 before 3.
        QTest::newRow("comments, keywords, two pages") << QByteArray(
            "# a comment\n\n@topic 7 First page\n@keywords one; two words ;\n<p>Body</p>\n@topic 3 Second\n<p>x</p>\n")
                                                       << QString() << QList<int> {7, 3};
        QTest::newRow("carriage returns")
            << QByteArray("@topic 1 A\r\n<p>a</p>\r\n@topic 2 B\r\n<p>b</p>\r\n") << QString() << QList<int> {1, 2};
        // An empty file, bytes before the first heading and invalid UTF-8 all yield the same
        // generic error.
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("the file is not a Memvora help file")
                                    << QList<int> {};
        QTest::newRow("text before the first page")
            << QByteArray("MZ\x90\x00 binary\n@topic 1 A\n") << QStringLiteral("the file is not a Memvora help file")
            << QList<int> {};
        QTest::newRow("not UTF-8") << QByteArray("@topic 1 A\n\xff\xfe\n")
                                   << QStringLiteral("the file is not a Memvora help file") << QList<int> {};
        QTest::newRow("heading without a number")
            << QByteArray("@topic A title\n") << QStringLiteral("line 1 is not a valid topic heading") << QList<int> {};
        QTest::newRow("heading without a title")
            << QByteArray("@topic 12\n") << QStringLiteral("line 1 is not a valid topic heading") << QList<int> {};
        // The duplicate is reported with the line of its second heading, and no pages are kept.
        QTest::newRow("topic twice") << QByteArray("@topic 5 A\nx\n@topic 5 B\n")
                                     << QStringLiteral("topic 5 appears twice (line 3)") << QList<int> {};
    }

    void readsItsFormat()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QFETCH(QList<int>, topics);
        HelpFile file;
        // parse succeeds exactly when no error is expected; failing rows also expect an empty page
        // list.
        QCOMPARE(file.parse(text), error.isEmpty());
        QCOMPARE(file.errorString(), error);
        QCOMPARE(allTopics(file), topics);
        // Only the first row checks page contents: the body loses its trailing newline and
        // plainText loses the tags.
        if (QTest::currentDataTag() == QLatin1String("comments, keywords, two pages")) {
            QCOMPARE(file.page(7)->keywords, (QStringList {QStringLiteral("one"), QStringLiteral("two words")}));
            QCOMPARE(file.page(7)->body, QStringLiteral("<p>Body</p>"));
            QCOMPARE(file.page(7)->plainText, QStringLiteral("Body"));
        }
    }

    void searchFindsPagesByPartialKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("first");
        QTest::addColumn<QList<int>>("alsoFound");

        // first is the expected top hit; alsoFound only needs to appear somewhere in the results.
        QTest::newRow("start of a title word") << QStringLiteral("backup") << 1009 << QList<int> {1012};
        QTest::newRow("any case") << QStringLiteral("BACK") << 1009 << QList<int> {};
        QTest::newRow("keyword in two pages") << QStringLiteral("modem") << 1058 << QList<int> {1010, 1069};
        QTest::newRow("first letters") << QStringLiteral("remi") << 1005 << QList<int> {1006, 1007};
        QTest::newRow("text of a page only") << QStringLiteral("Avery 5160") << 1008 << QList<int> {};
        QTest::newRow("blanks around the key") << QStringLiteral("  dialer ") << 1058 << QList<int> {1069};
        // Zero stands for no hit, since value(0) on an empty list returns 0.
        QTest::newRow("nothing") << QStringLiteral("xyzzy") << 0 << QList<int> {};
    }

    void searchFindsPagesByPartialKey()
    {
        QFETCH(QString, key);
        QFETCH(int, first);
        QFETCH(QList<int>, alsoFound);
        HelpFile file;
        QVERIFY(file.load(deliveredHelp()));
        const QList<int> found = file.search(key);
        // Comparing value(0) lets an empty result match a first of 0 without indexing past the
        // end.
        QCOMPARE(found.value(0), first);
        for (int topic : alsoFound)
            QVERIFY2(found.contains(topic), qPrintable(QString::number(topic)));
    }

    void emptyKeyListsEveryPageByTitle()
    {
        HelpFile file;
        QVERIFY(file.load(deliveredHelp()));
        const QList<int> found = file.search(QString());
        QCOMPARE(found.size(), file.pages().size());
        // An empty key returns every page, with adjacent titles in locale-aware order.
        for (int i = 1; i < found.size(); ++i)
            QVERIFY(QString::localeAwareCompare(file.page(found[i - 1])->title, file.page(found[i])->title) <= 0);
    }

    void helpMenuCommandsOpenTheWindow()
    {
        // Contents opens the window at the welcome page with every page listed in file order.
        Help::contents();
        FrmHelp *w = Help::window();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->currentTopic(), int(HelpTopic::Welcome));
        QCOMPARE(w->listedTopics(), allTopics(*Help::file()));

        Help::technicalSupport();
        QCOMPARE(w->currentTopic(), int(HelpTopic::TechnicalSupport));
        QVERIFY(w->findChild<QTextBrowser *>(QStringLiteral("txtPage"))
                    ->toPlainText()
                    .contains(QLatin1String("Technical support")));

        // The search starts with an empty key and narrows the list as the user types.
        Help::search();
        auto *key = w->findChild<QLineEdit *>(QStringLiteral("txtSearch"));
        QVERIFY(key->text().isEmpty());
        QCOMPARE(w->listedTopics().size(), Help::file()->pages().size());
        // Typing narrows the list; Return then opens the first listed topic.
        QTest::keyClicks(key, QStringLiteral("compa"));
        QCOMPARE(w->listedTopics().value(0), int(HelpTopic::Utilities));
        QTest::keyClick(key, Qt::Key_Return);
        QCOMPARE(w->currentTopic(), int(HelpTopic::Utilities));
        // None of these commands may log a message.
        QVERIFY(Messages::log().isEmpty());
    }

    void linksAndBackMoveBetweenPages()
    {
        QVERIFY(Help::showTopic(HelpTopic::MainMenu));
        FrmHelp *w = Help::window();
        // Emitting the signal stands in for a click on a link in the page.
        Q_EMIT w->findChild<QTextBrowser *>(QStringLiteral("txtPage"))
            ->anchorClicked(QUrl(QStringLiteral("topic:1002")));
        QCOMPARE(w->currentTopic(), int(HelpTopic::NameEditor));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdBack")), Qt::LeftButton);
        QCOMPARE(w->currentTopic(), int(HelpTopic::MainMenu));
    }

    void topicMissingFromTheFileShowsTheContents()
    {
        // A topic absent from the file still opens the window, at the contents with a note naming
        // the topic, and logs no message.
        QVERIFY(Help::showTopic(4242));
        FrmHelp *w = Help::window();
        QCOMPARE(w->currentTopic(), int(HelpTopic::Welcome));
        QCOMPARE(w->listedTopics(), allTopics(*Help::file()));
        auto *note = w->findChild<QLabel *>(QStringLiteral("lblNote"));
        QVERIFY(note->isVisible());
        QVERIFY(note->text().contains(QLatin1String("topic 4242")));
        QVERIFY(Messages::log().isEmpty());
    }

    void f1OpensTheTopicOfTheFocusedWindow_data()
    {
        QTest::addColumn<int>("windowTopic");
        QTest::addColumn<bool>("inChildDialog");
        QTest::addColumn<int>("shown");

        QTest::newRow("the window's topic") << 1004 << false << 1004;
        QTest::newRow("a dialog without one takes its window's") << 1002 << true << 1002;
        // Zero means no topic is set on the window, so F1 falls back to the welcome page.
        QTest::newRow("no topic anywhere: the contents") << 0 << false << int(HelpTopic::Welcome);
    }

    void f1OpensTheTopicOfTheFocusedWindow()
    {
        QFETCH(int, windowTopic);
        QFETCH(bool, inChildDialog);
        QFETCH(int, shown);

        // The dialog is a child of the window and never gets a topic, so F1 inside it must fall
        // back to the window's topic.
        QWidget window;
        if (windowTopic)
            Help::setTopic(&window, windowTopic);
        auto *field = new QLineEdit(&window);
        window.show();
        QDialog dialog(&window);
        auto *dialogField = new QLineEdit(&dialog);
        if (inChildDialog)
            dialog.show();
        QLineEdit *target = inChildDialog ? dialogField : field;

        QTest::keyClick(target, Qt::Key_F1);
        QVERIFY(Help::window());
        QCOMPARE(Help::window()->currentTopic(), shown);

        // The toolbar's "Help" tool sends F1 to its window and so reaches the same page.
        Help::window()->showTopic(HelpTopic::TechnicalSupport);
        Help::contextHelp(inChildDialog ? static_cast<QWidget *>(&dialog) : &window);
        QCOMPARE(Help::window()->currentTopic(), shown);
        QVERIFY(Messages::log().isEmpty());
    }

    void f1InAMessageBoxOpensTheMessagesTopic()
    {
        QWidget window;
        Help::setTopic(&window, HelpTopic::MainMenu);
        window.show();
        int seen = -1;
        Qt::WindowModality modality = Qt::NonModal;
        // Runs once Messages::show has opened its blocking box; if no box is active, seen stays -1
        // and the comparison below fails.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            box->activateWindow();
            (void)QTest::qWaitForWindowActive(box);
            QTest::keyClick(box, Qt::Key_F1);
            if (FrmHelp *help = Help::window()) {
                seen = help->currentTopic();
                modality = help->windowModality();
                help->close();
            }
            // Closing the box lets Messages::show return to the test.
            box->done(0);
        });
        // Never leave the test waiting on a box that the step above did not reach.
        QTimer::singleShot(10000, this, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        MessageBoxes::install();
        // Leaving test mode makes show open a real box; test mode is restored right after.
        Messages::setTestMode(false);
        Messages::show(
            QStringLiteral("Error: 53 - File not found\rPress F1 to get more information about this Message."),
            Msg::Information, QStringLiteral("Memvora"), HelpTopic::OpenWebSite);
        Messages::setTestMode(true);
        QCOMPARE(seen, int(HelpTopic::OpenWebSite));
        // The box waits for an answer: the help must take the input meanwhile.
        QCOMPARE(modality, Qt::ApplicationModal);
    }

    void unusableHelpFileIsToldNotCrashed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("the file does not exist");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("the file cannot be read");
        QTest::newRow("not a help file") << QStringLiteral("garbage")
                                         << QStringLiteral("the file is not a Memvora help file");
    }

    void unusableHelpFileIsToldNotCrashed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestProgramDir dir(false);
        const QString path = dir.file(QStringLiteral("Memvora.hlp"));
        if (kind == QLatin1String("folder"))
            QDir().mkpath(path);
        if (kind == QLatin1String("garbage")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 4096 bytes of 0x01 exist and can be read but do not parse as help.
            f.write(QByteArray(4096, '\x01'));
        }
        Help::install(*qApp, path);
        // The message embeds the full path and the specific reason, so each row checks both.
        const QString expected = QStringLiteral("The help file ") + path + QStringLiteral(" could not be opened: ")
            + reason + QStringLiteral(".\rPlease make sure this file is present in the application directory");

        // showTopic reports failure, tells it once with the Exclamation icon, one beep and the
        // program's title, and opens no window.
        QVERIFY(!Help::showTopic(HelpTopic::Options));
        QCOMPARE(Messages::log().size(), 1);
        const ShownMessage m = Messages::log().first();
        QCOMPARE(m.text, expected);
        QCOMPARE(m.icon, Msg::Exclamation);
        QCOMPARE(m.title, QStringLiteral("Memvora"));
        QCOMPARE(Messages::beeps(), 1);
        QVERIFY(!Help::window());

        // F1, the Help tool, contents and search each tell it once.
        QWidget window;
        Help::setTopic(&window, HelpTopic::Options);
        auto *field = new QLineEdit(&window);
        window.show();
        QTest::keyClick(field, Qt::Key_F1);
        Help::contextHelp(&window);
        Help::contents(&window);
        Help::search(&window);
        // One message from showTopic plus one each from F1, the Help tool, contents and search
        // makes five, so every entry point reports it again rather than staying silent after the
        // first.
        QCOMPARE(Messages::log().size(), 5);
        for (const ShownMessage &shown : Messages::log())
            QCOMPARE(shown.text, expected);
        QVERIFY(!Help::window());
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
