/*
 * Sets up the application object and gives the program host its exit and about commands, both
 * acting on the main window in m_window.
 */
#include "ui/WindowHost.h"

#include "core/ProgramDirectory.h"
#include "ui/FrmAbout.h"
#include "ui/MessageBoxes.h"

#include <QApplication>

namespace mv {

void WindowHost::setUpApplication(const QString &title, const QString &desktopFileName, Folder folder)
{
    QApplication::setApplicationName(title);
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(desktopFileName);
    MessageBoxes::install();
    if (folder == Folder::OfExecutable)
        ProgramDirectory::set(QCoreApplication::applicationDirPath());
}

void WindowHost::exitProgram()
{
    // A QPointer reads as null once the window is destroyed, so exit then does nothing.
    if (m_window)
        m_window->close();
}

void WindowHost::showAbout()
{
    // The about window is modal and lives only until exec returns.
    FrmAbout about(m_window);
    about.exec();
}

} // namespace mv
