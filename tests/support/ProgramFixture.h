#pragma once

// What the tests of a program's windows share: every seam in test mode, a fresh program
// directory with the delivered data base open and its settings row, and a way to close it
// all again. A window's tests add the window and a user's hands.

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

// A test class stands on it (it declares Q_OBJECT itself; this one has no slots of its own).
class ProgramFixture : public QObject {
protected:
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

    // Every window of the program goes, then the data base and the program directory.
    void closeProgram()
    {
        for (QWidget *w : WindowCatalog::loadedWindows())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Messages::clearLog();
        Connection::instance().closeDataBase();
        m_dir.reset();
    }

    static void sql(const QString &statement) { Connection::instance().database()->execute(statement, FailOnError); }

    // Rows as the data base file holds them, read on a connection of their own: one line per
    // row, its fields separated by "|" (dates as yyyy-MM-dd), so a failure shows them all.
    QString table(const QString &statement) const
    {
        auto db = Database::open(m_dir->dataBase());
        auto rs = db->openRecordset(statement, RecordsetType::Snapshot);
        QStringList lines;
        for (const Bookmark b : rs->bookmarks()) {
            QStringList fields;
            for (const QVariant &value : rs->rowAt(b))
                fields << (value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                                              : value.toString());
            lines << fields.join(QLatin1Char('|'));
        }
        return lines.join(QLatin1Char('\n'));
    }
};

} // namespace mv
