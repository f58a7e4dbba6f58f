#pragma once

#include "sync/SyncRun.h"

#include <QObject>

#include <memory>

class QLabel;
class QProgressDialog;
class QStatusBar;
class QTimer;
class QWidget;

namespace mv {

// File > Synchronize of the main menu, its status line and the automatic sync. A sync asked for
// shows its progress with Cancel and ends with a message when it fails; an automatic one runs
// unseen and tells only the status line. The status line says when the last sync ran and what
// it did, and offers the conflicts it left.
class SyncCommand : public QObject {
    Q_OBJECT
public:
    SyncCommand(QWidget *window, QStatusBar *statusBar);
    ~SyncCommand() override;

    void synchronize();
    // Reads the automatic sync's setting again; with `now`, a sync runs at once when it is on.
    void schedule(bool now);
    // Ends a running sync and waits for it: the data base is about to be closed.
    void stop();
    bool isRunning() const { return m_job && m_job->isRunning(); }
    void showStatus();
    void showConflicts();

private:
    void start(bool shown);
    void showProgress();
    void showStep(const sync::SyncProgress &step);
    void finish(const sync::SyncOutcome &outcome);
    static QString failure(const QString &reason);
    void fail(const QString &reason);
    // Asks whether to trust the server's certificate that was refused for `reason`; true once
    // it is trusted for the account, for the sync to run again.
    bool trustRefused(const QString &reason, const QString &fingerprint);

    QWidget *m_window;
    QLabel *m_status;
    QLabel *m_conflicts;
    QTimer *m_timer;
    std::unique_ptr<sync::SyncJob> m_job;
    QProgressDialog *m_progress = nullptr;
    sync::SyncProgress m_step; // the last the running sync told
    bool m_shown = false; // the running sync was asked for: it ends with its message
};

} // namespace mv
