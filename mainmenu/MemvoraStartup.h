#pragma once

namespace mv {

class FrmMainMenu;
class FrmSplashScreen;

// The start-up of the Memvora program, step by step from the splash window to the main menu.
class MemvoraStartup {
public:
    // Runs the start-up; returns the main window, or null when the program must end.
    static FrmMainMenu *run();

private:
    static bool openDataBase(FrmSplashScreen &splash);
    static bool loadPreferences();
    static void prepareReminders();
    static void preloadWindows(FrmSplashScreen &splash);
    static void showReminders();
};

} // namespace mv
