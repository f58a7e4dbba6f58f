#pragma once

namespace mv {

class FrmUtilities;

// The start-up of the Utilities program: the splash window, the data base opened only to read
// the window's place and the tool tip setting, then closed again, so that the maintenance work
// finds the file free. A data base that cannot be opened does not stop it: the window opens
// all the same, so that a backup can be restored.
class UtilitiesStartup {
public:
    // The program's title, by which a second copy finds the first.
    static constexpr const char *kProgramTitle = "Memvora Utilities";

    // Runs the start-up; returns the maintenance window, not yet shown, or null when the
    // program must end.
    static FrmUtilities *run();

    // Whether start-up could open the data base.
    static bool dataBaseOpened();
};

} // namespace mv
