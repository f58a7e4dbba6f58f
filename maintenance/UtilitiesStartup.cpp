#include "maintenance/UtilitiesStartup.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/WaitCursor.h"
#include "core/engine/EngineError.h"
#include "maintenance/FrmUtilities.h"
#include "ui/FrmSplashScreen.h"
#include "ui/Help.h"
#include "ui/ToolTips.h"
#include "ui/WindowLayout.h"

#include <QApplication>
#include <QToolBar>

#include <new>

namespace mv {

namespace {

const QString kMemvora = QStringLiteral("Memvora");
bool g_dataBaseOpened = false;

void reportStartupFailure(int number, const QString &description)
{
    Messages::beep();
    if (ErrorReport::isOutOfMemory(number))
        Messages::show(QStringLiteral("There is not enough free memory to run this program. Quit one or more programs, "
                                      "and then try again"),
                       Msg::OkOnly | Msg::Critical, kMemvora);
    else if (number == 3340)
        Messages::show(QStringLiteral("Error: Database is corrupt; Please run Utilities"), Msg::OkOnly | Msg::Critical,
                       kMemvora);
    else
        Messages::show(ErrorReport::text(number, description), Msg::OkOnly | Msg::Information,
                       kMemvora + QStringLiteral(" load error"));
}

// The window's place and the tool tip setting, read while the data base is open; a step that
// fails leaves the window as it was designed.
void dressFromSettings(FrmUtilities *window)
{
    Connection &connection = Connection::instance();
    ignoringErrors(lcMaintenance(), "Reading the maintenance window's place", [&] {
        connection.openStandingRecordsets();
        connection.settings()->moveFirst();
        WindowLayout::restoreWindow(window);
        ToolTips::applySetting(window->toolbar());
    });
    connection.closeStandingRecordsets();
}

} // namespace

bool UtilitiesStartup::dataBaseOpened() { return g_dataBaseOpened; }

FrmUtilities *UtilitiesStartup::run()
{
    FrmUtilities *window = nullptr;
    try {
        WaitCursor busy(WaitCursor::ArrowHourglass);
        Help::install(*qApp, ProgramDirectory::file(QStringLiteral("Memvora.hlp")));
        g_dataBaseOpened = true;

        FrmSplashScreen splash(kMemvora);
        splash.show();
        splash.repaint();
        QApplication::processEvents();

        Connection &connection = Connection::instance();
        connection.setProgram(Connection::Program::Utilities);
        connection.setRepairFailed(false);
        // Without a data base the program stays up, so that a backup can be restored; opening
        // has said why it failed, and offered the repair of a damaged file.
        if (!connection.openDataBase())
            g_dataBaseOpened = false;

        splash.setLoadInfo(QStringLiteral("Loading Utilities..."));
        window = new FrmUtilities(FrmUtilities::Host::UtilitiesProgram);
        if (g_dataBaseOpened)
            dressFromSettings(window);
        // The maintenance work needs the file free: the program holds it only to start and end.
        connection.closeDataBase();
        splash.close();
        window->setWindowTitle(kMemvora + QLatin1Char(' ') + window->windowTitle());
        return window;
    } catch (const std::bad_alloc &) {
        delete window;
        reportStartupFailure(Err::OutOfMemory, {});
    } catch (const std::exception &error) {
        delete window;
        const ErrorReport::Failure failure = ErrorReport::describe(error);
        reportStartupFailure(failure.number, failure.description);
    }
    Connection::instance().closeDataBase();
    return nullptr;
}

} // namespace mv
