#pragma once

// What the tests of a record window share beyond the program: the window on screen, its
// controls and commands by name, and the load failures every record window reports alike.

#include "tests/support/MessageChecks.h"
#include "tests/support/ProgramTestBase.h"
#include "ui/Help.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace mv {

template<class Window> class RecordWindowTestBase : public ProgramTestBase {
protected:
    QPointer<Window> m_w;

    void closeProgram() { ProgramTestBase::closeProgram(m_w); }

    Window *showWindow()
    {
        m_w = new Window;
        m_w->show();
        m_w->activateWindow();
        if (!QTest::qWaitForWindowActive(m_w))
            qWarning("the window did not become active");
        return m_w;
    }

    template<class W = QWidget> W *child(const QString &name) const
    {
        W *w = m_w->template findChild<W *>(name);
        if (!w)
            qWarning("no child %s", qPrintable(name));
        return w;
    }
    QLineEdit *box(int index) const { return child<QLineEdit>(QStringLiteral("txtFields_%1").arg(index)); }
    QAction *action(const QString &name) const { return child<QAction>(name); }

    // ---- the empty table ---------------------------------------------------------------
    // Shows the window on an empty table with tips on, loaded in advance or not, and checks
    // the tip: shown at once with `tip` and the window's help topic, or left to the main window.
    void showEmptyCheckingTheTip(bool preloading, const QString &tip, int topic)
    {
        Settings::setShowTipWizard(true);
        ProgramState::instance().preloading = preloading;
        QString shown;
        int shownTopic = 0;
        if (!preloading) {
            whenModalOpens([&](QWidget *modal) {
                QCOMPARE(modal->objectName(), QStringLiteral("frmTipWizard"));
                shown = modal->findChild<QLabel *>(QStringLiteral("lblTip"))->text();
                shownTopic = Help::topic(modal);
                modal->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
            });
        }
        showWindow();
        ProgramState::instance().preloading = false;
        if (preloading) {
            QVERIFY(shown.isEmpty());
            QVERIFY(!ProgramState::instance().hint); // the main window shows it later
        } else {
            QCOMPARE(shown, QStringLiteral("Did You Know ...\n\n") + tip);
            QCOMPARE(shownTopic, topic);
            QVERIFY(ProgramState::instance().hint);
        }
    }

    // ---- load failures -----------------------------------------------------------------
    // The rows of a window's loadFailures_data(): the data base gone or damaged, as the window
    // reports it when it is opened and when it is loaded in advance.
    static void loadFailureRows(const QString &loadErrorTitle)
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("preloading");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::newRow("no data base") << "closed" << false << "Error: 3420 - Object invalid or no longer set."
                                      << int(Msg::Information) << loadErrorTitle;
        QTest::newRow("no data base, while preloading") << "closed" << true << "" << 0 << "";
        QTest::newRow("damaged data base") << "damaged" << false << "Error: Database is corrupt; Please run Utilities"
                                           << int(Msg::Critical) << "Memvora";
    }

    // Loads the window under the failure of the row: a damaged data base ends the program at
    // once (the test's host only notes it); a failure while loading in advance says nothing.
    void loadUnderFailure()
    {
        QFETCH(QString, failure);
        QFETCH(bool, preloading);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(QString, title);
        if (failure == QLatin1String("closed")) {
            Connection::instance().closeDataBase();
        } else {
            QFile file(m_dir->dataBase());
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(4096, 'z'));
            file.close();
        }
        EndingHost host;
        ProgramHost::set(&host);
        auto restoreHost = qScopeGuard([] { ProgramHost::set(nullptr); });
        ProgramState::instance().preloading = preloading;
        m_w = new Window;
        ProgramState::instance().preloading = false;
        QCOMPARE(host.ended, failure == QLatin1String("damaged") ? 1 : -1);
        QCOMPARE(m_w->loadFailed(), failure == QLatin1String("damaged"));
        if (text.isEmpty()) {
            QVERIFY(Messages::log().isEmpty());
            return;
        }
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), text, Msg::OkOnly, icon, title);
    }
};

} // namespace mv
