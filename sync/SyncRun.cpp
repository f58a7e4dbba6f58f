/*
 * Runs one sync of the address book and then the to-do list through a single DavClient, and notes
 * its time and summary as settings for the status line. The first syncBook reads the account and
 * password and calls the second. SyncJob runs the second on a thread of its own with its own
 * database connection. Meanwhile it hands the client to a canceller and sends progress and the
 * outcome back by signals. Also keeps the minutes between automatic syncs.
 */
#include "sync/SyncRun.h"

#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "sync/DavClient.h"
#include "sync/SyncAccount.h"
#include "sync/SyncStore.h"
#include "sync/ToDoSync.h"

#include <QElapsedTimer>
#include <QThread>

namespace mv::sync {

namespace {

const QString kLastSync = QStringLiteral("LastSync");
const QString kLastSummary = QStringLiteral("LastSummary");
const QString kAutoSyncMinutes = QStringLiteral("AutoSyncMinutes");
// The least time between two progress reports of a running sync: a few a second are enough to see.
constexpr qint64 kProgressMs = 250;

} // namespace

SyncOutcome syncBook(Database &db)
{
    SyncOutcome outcome;
    SyncAccount account;
    QString password;
    // No account: nothing is noted and `ran` stays false.
    if (!SyncAccount::load(db, account, outcome.error))
        return outcome;
    // A password that cannot be read becomes the last sync's summary, though `ran` stays false.
    if (!account.password(password, outcome.error)) {
        noteSync(db, outcome.error);
        return outcome;
    }
    return syncBook(db, account, password);
}

SyncOutcome syncBook(Database &db, const SyncAccount &account, const QString &password,
                     const std::function<void(DavClient *)> &inUse, const ProgressReport &progress)
{
    SyncOutcome outcome;
    outcome.ran = true;
    DavClient client(account.user, password);
    client.trustCertificate(account.trustedCertificate);
    // The client is handed out before any request, so a cancel from another thread can reach it.
    if (inUse)
        inUse(&client);
    AddressBookSync book(db, client, account.server);
    ToDoSync toDos(db, client, account.server);
    DavCollection::askDatesTogether(client, {&book.collection(), &toDos.collection()});
    // The to-do list runs only when the address book succeeded; both add to the same report and
    // error.
    outcome.done =
        book.run(outcome.report, outcome.error, progress) && toDos.run(outcome.report, outcome.error, progress);
    // Null tells the listener that the client, which lives in this frame, is about to go away.
    if (inUse)
        inUse(nullptr);
    // A cancel is known only by the error ending in the client's cancel text.
    outcome.cancelled = !outcome.done && outcome.error.endsWith(DavClient::cancelled());
    if (!outcome.done)
        outcome.refusedCertificate = client.refusedCertificate();
    // The summary is the report, "cancelled after" plus the report, or the error.
    noteSync(db,
             outcome.done            ? outcome.report.text()
                 : outcome.cancelled ? QStringLiteral("cancelled after %1").arg(outcome.report.text())
                                     : outcome.error);
    return outcome;
}

void noteSync(Database &db, const QString &summary)
{
    SyncStore store(db);
    SyncStore::Transaction status(store); // one flush of the disk for the status line, not two
    // Kept in UTC as ISO text; lastSync turns it into local time.
    store.setSetting(kLastSync, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    store.setSetting(kLastSummary, summary);
    status.commit();
}

LastSync lastSync(Database &db)
{
    SyncStore store(db);
    LastSync last {QDateTime::fromString(store.setting(kLastSync), Qt::ISODate), store.setting(kLastSummary)};
    last.when = last.when.toLocalTime();
    return last;
}

// A missing or non-numeric setting reads as 0, and negative values count as 0.
int autoSyncMinutes(Database &db) { return std::max(0, SyncStore(db).setting(kAutoSyncMinutes).toInt()); }

void setAutoSyncMinutes(Database &db, int minutes)
{
    SyncStore(db).setSetting(kAutoSyncMinutes, QString::number(std::max(0, minutes)));
}

SyncJob::SyncJob(QString dataBasePath, QObject *parent) : QObject(parent), m_path(std::move(dataBasePath))
{
    // Registered so both types can travel through queued signals from the sync thread.
    qRegisterMetaType<SyncOutcome>();
    qRegisterMetaType<SyncProgress>();
}

// The thread is deleted here directly, since this object is going away with it.
SyncJob::~SyncJob()
{
    if (!m_thread)
        return;
    cancel();
    m_thread->wait();
    delete m_thread;
}

void SyncJob::start(const SyncAccount &account, const QString &password)
{
    // A second start while a sync runs is ignored.
    if (m_thread)
        return;
    // Reset so that a cancel of an earlier run does not end this one.
    m_canceller.reset();
    m_thread = QThread::create([this, account, password] { run(account, password); });
    // Runs on this object's thread after the sync thread ended, so m_outcome, written by run, is
    // complete when it is sent.
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->deleteLater();
        m_thread = nullptr;
        Q_EMIT finished(m_outcome);
    });
    m_thread->start();
}

void SyncJob::cancel() { m_canceller.cancel(); }

void SyncJob::run(const SyncAccount &account, const QString &password)
{
    SyncOutcome outcome;
    QElapsedTimer told;
    const auto progress = [this, &told](const SyncProgress &step) {
        // A report is dropped when one went out less than 250 ms ago. The last step (done equal to
        // total) always goes out, so the window sees the end.
        if (told.isValid() && told.elapsed() < kProgressMs && step.done < step.total)
            return;
        told.start();
        Q_EMIT progressed(step); // queued to the window's thread
    };
    try {
        // A connection of its own: the window's connection is not used from this thread.
        std::unique_ptr<Database> db = Database::open(m_path);
        outcome = syncBook(
            *db, account, password, [this](DavClient *client) { m_canceller.use(client); }, progress);
    } catch (const EngineError &e) {
        outcome.error = QStringLiteral("The data base could not be opened: %1").arg(e.description());
    }
    // Read only by the finished slot, after the thread has ended.
    m_outcome = outcome;
}

} // namespace mv::sync
