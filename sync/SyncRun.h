#pragma once

#include "sync/AddressBookSync.h"
#include "sync/ClientCanceller.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>

class QThread;

namespace mv {
class Database;
}

namespace mv::sync {

class DavClient;
struct SyncAccount;

// How one sync ended.
struct SyncOutcome {
    bool ran = false; // false: no account (nothing was noted), or no password
    bool done = false;
    bool cancelled = false;
    SyncReport report;
    QString error; // in words, for the user, when not done
    // The SHA-256 fingerprint ("AB:CD:...") of the server's certificate when the sync failed
    // because it does not verify: the one the user may choose to trust.
    QString refusedCertificate;
};

// One sync of the book with the account kept in `db`; its time and what it did (or why it
// failed) are noted for the status line.
SyncOutcome syncBook(Database &db);
// The same with the account and its password read already. `inUse` hears the client while the
// sync talks to the server, and null once it is done, for a cancel from another thread;
// `progress` hears how far it has got.
SyncOutcome syncBook(Database &db, const SyncAccount &account, const QString &password,
                     const std::function<void(DavClient *)> &inUse = {}, const ProgressReport &progress = {});

// Notes for the status line that a sync ended now with `summary`: what it did, or why it failed,
// also before it reached the server (the password could not be read).
void noteSync(Database &db, const QString &summary);

// What the last sync noted: when it ran and its summary, "3 sent, 5 received, 1 merged" or why it
// failed; an invalid time when no sync ran yet.
struct LastSync {
    QDateTime when;
    QString summary;
};
LastSync lastSync(Database &db);

// Minutes between automatic syncs, which also run when Memvora starts; 0, the default: none.
int autoSyncMinutes(Database &db);
void setAutoSyncMinutes(Database &db, int minutes);

// A sync on a thread of its own and a connection of its own to the data base, so the windows
// stay alive while it runs. Cancel ends it at the next answer of the server; every person applied
// before stays applied, each with its sync state.
class SyncJob : public QObject {
    Q_OBJECT
public:
    explicit SyncJob(QString dataBasePath, QObject *parent = nullptr);
    // Cancels a running sync and waits for its end.
    ~SyncJob() override;

    void start(const SyncAccount &account, const QString &password);
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }

Q_SIGNALS:
    void finished(const mv::sync::SyncOutcome &outcome);
    // How far the sync has got; a few times a second at most.
    void progressed(const mv::sync::SyncProgress &progress);

private:
    void run(const SyncAccount &account, const QString &password);

    QString m_path;
    QThread *m_thread = nullptr;
    ClientCanceller m_canceller;
    SyncOutcome m_outcome;
};

} // namespace mv::sync

Q_DECLARE_METATYPE(mv::sync::SyncOutcome)
Q_DECLARE_METATYPE(mv::sync::SyncProgress)
