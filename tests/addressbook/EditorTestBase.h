#pragma once

// What the tests of the name and address editor share: a fresh program directory with the
// delivered data base, the editor on screen, and a user's hands (boxes, tools, grid cells, keys).

#include "addressbook/FrmNameAddress.h"
#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramHost.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/engine/Clock.h"
#include "tests/support/CellTyping.h"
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
#include <QPointer>
#include <QtTest>

#include <memory>

namespace mv {

// A program host that notes a request to end the program at once instead of ending it.
struct EndingHost : ProgramHost {
    void exitProgram() override {}
    void showAbout() override {}
    void endAtOnce(int exitCode) override { ended = exitCode; }
    int ended = -1;
};

class EditorTestBase : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<TestProgramDir> m_dir;
    QPointer<FrmNameAddress> m_w;

    // Every seam in test mode, a fresh copy of the delivered data base open with its settings
    // row, the tip window off, an empty clipboard and `today` as the date.
    void prepareProgram(const QDate &today)
    {
        Messages::setTestMode(true);
        Messages::clearLog();
        Sound::setTestMode(true);
        Sound::clearPlayed();
        CommonDialogs::setTestMode(true);
        ProgramState::instance() = ProgramState();
        ProgramState::instance().hint = true;
        m_dir = std::make_unique<TestProgramDir>();
        ProgramDirectory::set(m_dir->path());
        Clock::pin(today);
        QVERIFY(Connection::instance().openDataBase());
        Connection::instance().openStandingRecordsets();
        QVERIFY(Settings::createDefaults());
        Settings::setShowTipWizard(false);
        QGuiApplication::clipboard()->clear();
    }

    void closeProgram()
    {
        delete m_w;
        for (QWidget *w : WindowCatalog::loadedWindows())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Messages::clearLog();
        Connection::instance().closeDataBase();
        m_dir.reset();
    }

    static void sql(const QString &statement) { Connection::instance().database()->execute(statement, FailOnError); }

    FrmNameAddress *showEditor()
    {
        m_w = new FrmNameAddress;
        m_w->show();
        m_w->activateWindow();
        if (!QTest::qWaitForWindowActive(m_w))
            qWarning("the editor did not become active");
        return m_w;
    }

    template<class W = QWidget> W *child(const QString &name) const
    {
        W *w = m_w->findChild<W *>(name);
        if (!w)
            qWarning("no child %s", qPrintable(name));
        return w;
    }
    QLineEdit *box(int index) const { return child<QLineEdit>(QStringLiteral("txtFields_%1").arg(index)); }
    QAction *action(const QString &name) const { return child<QAction>(name); }
    DataGrid *grid() const { return child<DataGrid>(QStringLiteral("SSgrdSpecOccDetails")); }
    QString firstName() const { return box(0)->text(); }
    QModelIndex cell(int row, int column) const { return grid()->model()->index(row, column); }
    int addRow() const { return grid()->recordsetModel()->addRow(); }

    // Types over the whole text of a box, as a user who clicked into it.
    static void typeInto(QWidget *control, const QString &text)
    {
        control->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->selectAll();
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->lineEdit()->selectAll();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
            memo->selectAll();
        if (text.isEmpty())
            QTest::keyClick(control, Qt::Key_Backspace);
        else
            QTest::keyClicks(control, text);
    }

    // Types into a cell and presses Enter; true once the cell's editor has closed.
    bool enterCell(int row, int column, const QString &text)
    {
        grid()->setFocus();
        return CellTyping::enter(grid(), cell(row, column), text);
    }

    // A key as the user presses it, in the control that has the focus.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }
};

} // namespace mv
