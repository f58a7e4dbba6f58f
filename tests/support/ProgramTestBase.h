#pragma once

// What the tests of the main program's windows share: every seam in test mode, a fresh program
// directory with the delivered data base open, and a user's hands (typing over a box, a key in
// the focused control). A test class derives from it and shows its own window.

#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramHost.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/engine/Clock.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "tests/support/TestProgramDir.h"
#include "ui/CommonDialogs.h"
#include "ui/WindowCatalog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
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

class ProgramTestBase : public QObject {
protected:
    // Answers the modal window that opens next from inside its event loop.
    template<typename F> static void whenModalOpens(F answer)
    {
        QTimer::singleShot(0, [answer] {
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
            answer(QApplication::activeModalWidget());
        });
    }

    // The texts of the messages shown, in order.
    static QStringList texts(const QList<ShownMessage> &log)
    {
        QStringList result;
        for (const ShownMessage &m : log)
            result << m.text;
        return result;
    }

    std::unique_ptr<TestProgramDir> m_dir;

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

    // Unloads `window` and every other window the test loaded, and closes the data base.
    void closeProgram(QWidget *window)
    {
        delete window;
        for (QWidget *w : WindowCatalog::loadedWindows())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Messages::clearLog();
        Connection::instance().closeDataBase();
        m_dir.reset();
    }

    static void sql(const QString &statement) { Connection::instance().database()->execute(statement, FailOnError); }

    // Rows as the data base file holds them, read on a connection of their own.
    QList<QVariantList> rows(const QString &statement) const
    {
        auto db = Database::open(m_dir->dataBase());
        auto rs = db->openRecordset(statement, RecordsetType::Snapshot);
        QList<QVariantList> result;
        for (const Bookmark b : rs->bookmarks()) {
            const QVector<QVariant> row = rs->rowAt(b);
            result << QVariantList(row.begin(), row.end());
        }
        return result;
    }

    int count(const QString &statement) const { return int(rows(statement).size()); }

    // The same rows as one line each, fields separated by "|" (dates as yyyy-MM-dd), so that a
    // failed comparison shows them all.
    QString table(const QString &statement) const
    {
        QStringList lines;
        for (const QVariantList &row : rows(statement)) {
            QStringList fields;
            for (const QVariant &value : row)
                fields << (value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                                              : value.toString());
            lines << fields.join(QLatin1Char('|'));
        }
        return lines.join(QLatin1Char('\n'));
    }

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
            typeText(control, text);
    }

    // Types text key by key; a character beyond ASCII arrives as a keyboard with that letter
    // sends it.
    static void typeText(QWidget *control, const QString &text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(control, char(c.unicode()));
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(control, &press);
            QApplication::sendEvent(control, &release);
        }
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
