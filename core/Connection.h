#pragma once

#include "core/engine/Database.h"
#include "core/engine/FileMaintenance.h"
#include "core/engine/Recordset.h"
#include "core/engine/Workspace.h"

#include <QString>

#include <functional>
#include <memory>

namespace mv {

// The program's one connection to Memvora.mdb through the work group file, with the three
// record sets every program keeps open beside it (window geometry, grid layout, settings).
// Opening, repairing and compacting report their own failures to the user.
class Connection {
public:
    // The three programs share these routines; a few texts differ between them.
    enum class Program { Memvora, Reminder, Utilities };

    static Connection &instance();

    void setProgram(Program program) { m_program = program; }
    Program program() const { return m_program; }

    QString dataBasePath() const;
    QString workgroupPath() const;

    // Opens the data base; on failure shows the message for the case and returns false.
    // A damaged file is offered for repair, and opening is tried again after a repair.
    bool openDataBase();
    // Opens the data base and raises the engine's error, telling the user nothing: for an
    // open tried ahead off the main thread, whose failure openDataBase() then meets again and
    // tells the user about.
    void openQuietly();
    // The two halves of openQuietly(), for a start-up that runs them at once on two threads: the
    // check of the user's account in the work group file (its password hash is the slowest step
    // of opening) and the opening of the data base file. Nothing read from the file may be shown
    // before the account has passed; when it fails, the file is closed again unseen.
    Workspace checkAccount() const;
    void openFileQuietly();
    // Repairs and then compacts the data base file, which must not be open. When rows could not
    // be saved, says how many of each kind were recovered and where the damaged file is kept.
    bool repairDataBase();
    // What the last repair found and saved.
    const RepairReport &lastRepair() const { return m_lastRepair; }
    // Compacts the data base file in place, which must not be open.
    bool compactDataBase();
    void closeDataBase();

    bool isOpen() const { return m_database && m_database->isOpen(); }
    Database *database() const { return m_database.get(); }

    bool repairFailed() const { return m_repairFailed; }
    void setRepairFailed(bool failed) { m_repairFailed = failed; }
    int repairProgress() const { return m_repairProgress; }

    // "Could not open database for exclusive use; ...", naming the programs to close.
    QString exclusiveUseMessage() const;

    // The standing record sets; opening raises the engine's error.
    void openStandingRecordsets();
    void closeStandingRecordsets();
    Recordset *formOptions() const { return m_formOptions.get(); }
    Recordset *gridOptions() const { return m_gridOptions.get(); }
    Recordset *settings() const { return m_settings.get(); }
    // The options window saves through a settings set of its own and hands it over.
    void replaceSettings(std::unique_ptr<Recordset> settings) { m_settings = std::move(settings); }

private:
    Connection() = default;
    bool openStep();
    void reportOpenFailure(int number, const QString &description);
    int repairQuestionTopic() const;

    Program m_program = Program::Memvora;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Recordset> m_formOptions;
    std::unique_ptr<Recordset> m_gridOptions;
    std::unique_ptr<Recordset> m_settings;
    bool m_repairFailed = false;
    int m_repairProgress = 0;
    RepairReport m_lastRepair;
};

// File operations shared by compacting, backup and restore.
namespace FileCommands {
// Moves a file to the desktop's trash without asking; true on success.
bool recycleFile(const QString &path);
// Test seam: a desktop whose trash refuses every file.
void setTrashRefusesForTest(bool refuses);
// Copies a file without asking before overwriting. The target never holds a half-written
// file: the copy is written beside it and renamed. The live data base is copied through
// the engine, so the copy is consistent even while another program writes to it.
// `progress` hears the percentage copied, for a window that shows it.
bool copyFile(const QString &source, const QString &destination, const std::function<void(int percent)> &progress = {});
} // namespace FileCommands

} // namespace mv
