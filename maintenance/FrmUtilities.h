#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

class QGroupBox;
class QLabel;
class QProgressBar;
class QTimer;
class QToolBar;

namespace mv {

class CommandTable;

// The maintenance window: back up the data base and the work group file, restore the data
// base from a backup, compact it, repair and compact it. The program that shows it has closed
// its connection first; the window reopens the data base when it closes.
class FrmUtilities : public QDialog {
    Q_OBJECT
public:
    // The two programs that show the window; they differ in how it closes.
    enum class Host {
        MainProgram, // Memvora: reopens the data base and its standing record sets for the program
        UtilitiesProgram, // Utilities: reopens the data base only to save the window's place, then ends
    };

    explicit FrmUtilities(Host host = Host::MainProgram, QWidget *parent = nullptr);
    ~FrmUtilities() override;

    // The five operations, each the one handler of its button, label, menu item and tool.
    void backUpDataBase();
    void backUpSystemDataBase();
    void restoreDataBase();
    void compactDataBase();
    void repairAndCompact();
    // The toolbar's handler, by the tool's key.
    void runToolbarKey(const QString &key);

    // The progress timer's step: 10 more, never past 90 until the operation returns.
    void advanceProgress();
    int progress() const { return m_progress; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QTimer *progressTimer() const { return m_timer; }
    QToolBar *toolbar() const { return m_toolbar; }

    // The proposed names of the backups, in the data folder.
    static QString proposedBackup();
    static QString proposedSystemBackup();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resetProgress(); // after the work, done or failed: the bar is put away
    void addCommands();
    void build();
    void backUp(bool systemFile);
    // Compact, or repair and compact, with the progress bar moving while the engine works.
    void runEngineOperation(bool repair);
    // Reopens the data base as the host needs it; false when the program must end.
    void reopenOnClose();

    Host m_host;
    CommandTable *m_commands = nullptr;
    QToolBar *m_toolbar = nullptr;
    QGroupBox *m_frameOptions = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QTimer *m_timer = nullptr;
    // Each option's label runs its operation when clicked, as its button does.
    QHash<QLabel *, void (FrmUtilities::*)()> m_labelOperations;
    int m_progress = 0;
    bool m_closing = false;
};

} // namespace mv
