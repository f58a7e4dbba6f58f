#pragma once

#include "core/ProgramHost.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace mv {

// The host of a program that one main window runs from start to end (Memvora's main menu, the
// Utilities' maintenance window, the reminder window): "Exit" closes that window, which ends
// the program, and the about window opens over it.
class WindowHost : public ProgramHost {
public:
    // Where the program's folder comes from.
    enum class Folder {
        OfExecutable, // the folder of the running program
        AlreadySet, // handed over by a launcher before the application object was made
    };

    // What every program with windows sets first: its title and desktop file, windows that
    // closing the last of does not end the program by itself (the start-up decides), and the
    // message boxes the core's messages show through.
    static void setUpApplication(const QString &title, const QString &desktopFileName, Folder folder);

    void setWindow(QWidget *window) { m_window = window; }
    QWidget *window() const { return m_window; }

    void exitProgram() override;
    void showAbout() override;

private:
    QPointer<QWidget> m_window;
};

} // namespace mv
