// memvora-reminder-resident: `Reminder --background`, started at login by the autostart entry
// when "Remind me during the day" is on. No window: it notifies what falls due through the
// desktop's notification server, keeps a tray icon where the desktop has a tray, and loads the
// reminder window's module (memvora-reminder-windows.so) only when a window is asked for: from
// a notification, from the tray, or by a later `Reminder` started without options.

#include "core/Connection.h"
#include "core/Log.h"
#include "core/ProgramDirectory.h"
#include "core/SingleInstance.h"
#include "programs/reminder/ReminderWindows.h"
#include "reminders/ReminderStartup.h"
#include "reminders/resident/DesktopNotifier.h"
#include "reminders/resident/ResidentReminder.h"
#include "reminders/resident/WakeSources.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <dlfcn.h>

namespace {

// The reminder window, from the module loaded at the first call.
void openWindow()
{
    static OpenReminderWindow open = []() -> OpenReminderWindow {
        const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QLatin1Char('/')
            + QLatin1String(kReminderWindowsModule);
        void *module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        void *entry = module ? ::dlsym(module, kOpenReminderWindow) : nullptr;
        if (!entry)
            qCWarning(lcReminders) << "the reminder window could not be loaded:" << ::dlerror();
        return reinterpret_cast<OpenReminderWindow>(entry);
    }();
    if (open)
        open();
}

// The same from the event loop itself: the window's start-up may ask a question in a modal loop,
// which must not run inside the handler of a later copy's request or of a D-Bus signal.
void openWindowSoon()
{
    QTimer::singleShot(0, qApp, [] { openWindow(); });
}

// The tray icon's menu, where the desktop shows a tray; nothing where it does not.
void addTrayIcon(mv::ResidentReminder &resident, QObject *parent)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCInfo(lcReminders) << "no system tray: the resident reminder runs without its icon";
        return;
    }
    auto *tray = new QSystemTrayIcon(QIcon::fromTheme(mv::DesktopNotifier::kIcon), parent);
    auto *menu = new QMenu;
    QObject::connect(tray, &QObject::destroyed, menu, &QObject::deleteLater);
    menu->addAction(QStringLiteral("Open Today's Reminders"), [] { openWindowSoon(); })
        ->setObjectName(QStringLiteral("Open"));
    menu->addAction(QStringLiteral("Pause Until Tomorrow"), [&resident] { resident.pauseUntilTomorrow(); })
        ->setObjectName(QStringLiteral("Pause"));
    menu->addAction(QStringLiteral("Quit"), [] { QCoreApplication::quit(); })->setObjectName(QStringLiteral("Quit"));
    tray->setContextMenu(menu);
    tray->setToolTip(QLatin1String(mv::ReminderStartup::kProgramTitle));
    QObject::connect(tray, &QSystemTrayIcon::activated, [](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            openWindowSoon();
    });
    tray->show();
}

} // namespace

int main(int argc, char *argv[])
{
    mv::ProgramDirectory::set(argc > 1 ? QString::fromLocal8Bit(argv[1])
                                       : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(mv::ReminderStartup::kProgramTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(mv::DesktopNotifier::kDesktopEntry);

    // One copy per user and data file: a running one (resident or window) is brought forward.
    mv::SingleInstance instance(QLatin1String(mv::ReminderStartup::kProgramTitle), mv::ProgramDirectory::path());
    if (instance.listen() == mv::SingleInstance::Claim::OtherCopyActivated)
        return 0;
    mv::Connection::instance().setProgram(mv::Connection::Program::Reminder);

    mv::DesktopNotifier notifier(QDBusConnection::sessionBus());
    mv::ResidentReminder resident(&notifier);
    mv::WakeSources wakes(mv::Connection::instance().dataBasePath());
    QObject::connect(&wakes, &mv::WakeSources::wake, &resident, [&resident](const QString &why) {
        qCInfo(lcReminders).noquote() << "looking again at what is due:" << why;
        resident.check();
    });
    QObject::connect(&resident, &mv::ResidentReminder::checked, &wakes, &mv::WakeSources::takeStock);
    QObject::connect(&resident, &mv::ResidentReminder::openRequested, &app, [](const QString &why) {
        if (!why.isEmpty())
            qCWarning(lcReminders).noquote() << "the reminder window is shown instead of a notification:" << why;
        openWindowSoon();
    });
    QObject::connect(&instance, &mv::SingleInstance::activationRequested, &app, [] { openWindowSoon(); });
    addTrayIcon(resident, &app);
    resident.start();
    return app.exec();
}
