/*
 * Drives sync jobs for the main window and keeps the status bar's sync line up to date. start
 * loads the account and its password, replaces any earlier job, and wires the job's progress and
 * finished signals to showStep and finish. showProgress adds a window-modal dialog for syncs the
 * user asked for. m_shown tells finish whether to report a failure or to offer trust in a refused
 * certificate and run again. The timer that schedule sets runs unseen syncs, and showStatus
 * refreshes the last-sync text and the conflicts link.
 */
#include "mainmenu/SyncCommand.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "mainmenu/FrmSyncConflicts.h"
#include "sync/SyncAccount.h"
#include "sync/SyncConflicts.h"
#include "ui/WindowCatalog.h"
#include "ui/records/RecordWindow.h"

#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>

namespace mv {

namespace {

const QString kTitle = QStringLiteral("Memvora");

// Null while the connection is closed; every caller then does nothing.
Database *dataBase() { return Connection::instance().isOpen() ? Connection::instance().database() : nullptr; }

} // namespace

SyncCommand::SyncCommand(QWidget *window, QStatusBar *statusBar) : QObject(window), m_window(window)
{
    m_status = new QLabel(statusBar);
    m_status->setObjectName(QStringLiteral("lblSyncStatus"));
    m_conflicts = new QLabel(statusBar);
    m_conflicts->setObjectName(QStringLiteral("lblSyncConflicts"));
    m_conflicts->setTextFormat(Qt::RichText);
    connect(m_conflicts, &QLabel::linkActivated, this, &SyncCommand::showConflicts);
    statusBar->addWidget(m_status, 1);
    statusBar->addPermanentWidget(m_conflicts);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrAutoSync"));
    connect(m_timer, &QTimer::timeout, this, [this] {
        // A tick that comes while a sync runs is skipped.
        if (!isRunning())
            start(false);
    });
    // The status line shows the last sync from the moment the window exists.
    showStatus();
}

SyncCommand::~SyncCommand() = default;

void SyncCommand::synchronize()
{
    if (isRunning()) {
        // An automatic sync is under way: this one is it, now in sight.
        m_shown = true;
        showProgress();
        return;
    }
    start(true);
}

void SyncCommand::start(bool shown)
{
    Database *db = dataBase();
    if (!db)
        return;
    sync::SyncAccount account;
    QString password, error;
    if (!sync::SyncAccount::load(*db, account, error)) {
        // Only a sync the user asked for says why it cannot start; an automatic one returns
        // quietly.
        if (shown)
            Messages::show(QStringLiteral("No sync account is set up. Set one up in Options, on the Synchronize tab."),
                           Msg::OkOnly | Msg::Exclamation, kTitle);
        return;
    }
    if (!account.password(password, error)) {
        // Noted as a sync in the data base before showStatus reads the last sync back.
        ignoringErrors(lcMainMenu(), "Noting the failed sync", [&] { sync::noteSync(*db, error); });
        showStatus();
        if (shown)
            fail(account.passwordCommand.isEmpty() ? Msg::paragraphs(
                     {error, QStringLiteral("Type the password again in Options, on the Synchronize tab.")})
                                                   : error);
        return;
    }
    m_shown = shown;
    // The sync before may be the one whose end runs this (its certificate was just trusted): it
    // goes once that is over, or with this command.
    if (m_job) {
        sync::SyncJob *before = m_job.release();
        before->setParent(this);
        // deleteLater lets the old job outlive any of its own signal handlers still running; with
        // the command as its parent, it goes with the command at the latest.
        before->deleteLater();
    }
    m_job = std::make_unique<sync::SyncJob>(Connection::instance().dataBasePath());
    connect(m_job.get(), &sync::SyncJob::finished, this, &SyncCommand::finish);
    connect(m_job.get(), &sync::SyncJob::progressed, this, &SyncCommand::showStep);
    // Cleared so that a dialog opened later does not show the previous sync's step.
    m_step = {};
    m_status->setText(QStringLiteral("Synchronizing..."));
    m_job->start(account, password);
    if (shown)
        showProgress();
}

void SyncCommand::showProgress()
{
    // One dialog at a time: Synchronize during a shown sync keeps the dialog that is already
    // there.
    if (m_progress)
        return;
    m_progress = new QProgressDialog(QStringLiteral("Synchronizing the address book with the server..."),
                                     QStringLiteral("Cancel"), 0, 0, m_window);
    m_progress->setObjectName(QStringLiteral("dlgSyncProgress"));
    m_progress->setWindowTitle(kTitle);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    // With auto close and auto reset off, reaching the maximum neither hides nor resets the
    // dialog; finish or stop removes it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // A dialog opened partway through a sync starts from the last step the job reported.
    showStep(m_step);
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        // The sync ends at the server's next answer; what it applied stays.
        m_status->setText(QStringLiteral("Cancelling..."));
        if (m_job)
            m_job->cancel();
    });
    m_progress->show();
}

void SyncCommand::showStep(const sync::SyncProgress &step)
{
    // Kept even without a dialog, for a dialog opened later.
    m_step = step;
    if (!m_progress)
        return;
    QString text = QStringLiteral("Synchronizing the address book with the server...");
    if (!step.step.isEmpty())
        text += QLatin1Char('\n')
            + QStringLiteral("%1: %2 of %3")
                  .arg(step.step, QLocale().toString(step.done), QLocale().toString(step.total));
    m_progress->setLabelText(text);
    // A total of 0 keeps the busy bar.
    m_progress->setMaximum(int(step.total));
    m_progress->setValue(int(step.done));
}

void SyncCommand::finish(const sync::SyncOutcome &outcome)
{
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    // Read and cleared before start(true) below may set it again for the rerun.
    const bool shown = m_shown;
    m_shown = false;
    showStatus();
    // Also a sync cancelled or failed half-way may have brought some in.
    if (outcome.report.received > 0 || outcome.report.merged > 0)
        for (QWidget *window : WindowCatalog::loadedWindows())
            if (auto *records = qobject_cast<RecordWindow *>(window))
                records->showChangesMadeElsewhere();
    // An automatic, finished or cancelled sync ends here; only a failed sync the user asked for
    // gets a message.
    if (!shown || outcome.done || outcome.cancelled)
        return;
    // A refused certificate leads to the trust question instead of a plain failure, and a yes runs
    // the sync again as one the user asked for.
    if (outcome.refusedCertificate.isEmpty())
        fail(outcome.error);
    else if (trustRefused(outcome.error, outcome.refusedCertificate))
        start(true);
}

QString SyncCommand::failure(const QString &reason)
{
    return Msg::failure(QStringLiteral("Memvora could not synchronize with the server."), reason);
}

void SyncCommand::fail(const QString &reason)
{
    Messages::show(failure(reason), Msg::OkOnly | Msg::Exclamation, kTitle);
}

bool SyncCommand::trustRefused(const QString &reason, const QString &fingerprint)
{
    Database *db = dataBase();
    sync::SyncAccount account;
    QString error;
    if (!db || !sync::SyncAccount::load(*db, account, error)) {
        fail(reason); // the account went meanwhile: nothing to trust it for
        return false;
    }
    if (Messages::show(Msg::paragraphs({failure(reason), account.trustQuestion()}),
                       Msg::YesNo | Msg::Question | Msg::DefaultButton2, kTitle)
        != Msg::Yes)
        return false;
    // A failure to store the trust is shown, and no rerun follows.
    if (!sync::SyncAccount::trust(*db, fingerprint, error)) {
        fail(error);
        return false;
    }
    return true;
}

void SyncCommand::schedule(bool now)
{
    Database *db = dataBase();
    int minutes = 0;
    // A setting that cannot be read counts as 0, which turns the automatic sync off.
    ignoringErrors(lcMainMenu(), "Reading the automatic sync's setting",
                   [&] { minutes = db ? sync::autoSyncMinutes(*db) : 0; });
    if (minutes <= 0) {
        m_timer->stop();
        return;
    }
    // Minutes to milliseconds: 15 minutes give 900000.
    const int interval = minutes * 60 * 1000;
    // Restarting only on a change keeps the next tick from being pushed back each time the setting
    // is read again.
    if (!m_timer->isActive() || m_timer->interval() != interval)
        m_timer->start(interval);
    if (now && !isRunning())
        start(false);
}

void SyncCommand::stop()
{
    // A job that has already finished stays in m_job until the next start.
    if (!isRunning())
        return;
    m_job.reset(); // cancels and waits
    if (m_progress) {
        // The dialog and the asked-for flag are cleared here, as finish does for a sync that ends
        // by itself.
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    m_shown = false;
}

void SyncCommand::showStatus()
{
    Database *db = dataBase();
    if (!db)
        return;
    ignoringErrors(lcMainMenu(), "Showing the last sync", [&] {
        const sync::LastSync last = sync::lastSync(*db);
        // Empty while no sync has a valid time.
        m_status->setText(last.when.isValid()
                              ? QStringLiteral("Last sync %1: %2")
                                    .arg(QLocale().toString(last.when, QLocale::ShortFormat), last.summary)
                              : QString());
        const qsizetype open = sync::SyncConflicts::open(*db).size();
        // One open conflict gives "1 conflict to look at", three give "3 conflicts to look at",
        // and none leaves the label empty; the link calls showConflicts.
        m_conflicts->setText(open == 0 ? QString()
                                       : QStringLiteral("<a href=\"conflicts\">%1 conflict%2 to look at</a>")
                                             .arg(open)
                                             .arg(open == 1 ? QString() : QStringLiteral("s")));
    });
}

void SyncCommand::showConflicts()
{
    Database *db = dataBase();
    if (!db)
        return;
    try {
        // The dialog's constructor reads the conflicts, so the dialog is made inside the try as
        // well.
        FrmSyncConflicts window(*db, m_window);
        window.exec();
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Sync conflicts error"));
    }
    // Runs after the dialog, on an error too, so that the count follows any dismissals.
    showStatus();
}

} // namespace mv
