/*
 * Keeps the sync account in the book: server, user, password command and trusted fingerprint are
 * settings written through SyncStore. The password goes to the desktop secret store through
 * QtKeychain, or comes from a shell command. save checks the address first and then stores the
 * password, so a failing store keeps nothing. It writes the settings in one transaction, and when
 * server or user changed it resets each collection kind's sync state. trust needs an account that
 * load can read. Secret-store jobs are driven to their end by a local event loop.
 */
#include "sync/SyncAccount.h"

#include "core/engine/Database.h"
#include "sync/AddressBookSync.h"
#include "sync/CollectionChoice.h"
#include "sync/SyncStore.h"
#include "sync/ToDoSync.h"

#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <qt6keychain/keychain.h>

namespace mv::sync {

namespace {

// Names of the MvSyncSettings rows that hold the account.
const QString kServer = QStringLiteral("ServerUrl");
const QString kUser = QStringLiteral("UserName");
const QString kCommand = QStringLiteral("PasswordCommand");
const QString kTrusted = QStringLiteral("TrustedCertificate");
// Every password is kept under this one service name; the key within it comes from secretKey.
const QString kService = QStringLiteral("Memvora");
// How long a password command may take (it may ask a hardware key or a password manager).
constexpr int kCommandTimeoutMs = 60000;

// Runs a secret-store job to its end while the event loop runs.
void wait(QKeychain::Job &job)
{
    // The job reports its end only by the finished signal, so the caller waits here while other
    // events still run.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // The job lives on the caller's stack and is read after it finishes, so it must not delete
    // itself.
    job.setAutoDelete(false);
    job.start();
    // Clicks and keys stay queued meanwhile, so the user cannot start something else on top of the
    // wait.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// User info is dropped from the address, so a user name written into the URL does not change the
// key.
QString SyncAccount::secretKey() const { return user + QLatin1Char('@') + server.toString(QUrl::RemoveUserInfo); }

bool SyncAccount::load(Database &db, SyncAccount &account, QString &error)
{
    SyncStore store(db);
    account.server = QUrl(store.setting(kServer));
    account.user = store.setting(kUser);
    account.passwordCommand = store.setting(kCommand);
    account.trustedCertificate = store.setting(kTrusted);
    // Only server and user are required; the command and the fingerprint may be empty.
    if (account.server.isEmpty() || account.user.isEmpty()) {
        error = QStringLiteral("No sync account is set up; set one up with: mvdb sync --setup URL --user NAME");
        return false;
    }
    return true;
}

bool SyncAccount::save(Database &db, const SyncAccount &account, const QString &password, QString &error,
                       QString *noSecretStore)
{
    // Checked before the secret store is touched or any setting written, so a bad address keeps
    // nothing.
    if (!account.server.isValid()
        || (account.server.scheme() != QLatin1String("http") && account.server.scheme() != QLatin1String("https"))) {
        error = QStringLiteral("The server address must be an http:// or https:// address: %1")
                    .arg(account.server.toString());
        return false;
    }
    // With a command, `password` is not used at all. Without one, it is stored before any setting,
    // so a failing store leaves the old account whole.
    if (account.passwordCommand.isEmpty()) {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(account.secretKey());
        job.setTextData(password);
        wait(job);
        if (job.error() != QKeychain::NoError) {
            if (noSecretStore)
                *noSecretStore = job.errorString().isEmpty() ? QStringLiteral("it did not answer") : job.errorString();
            error = QStringLiteral("The password cannot be kept: this machine has no secret store (%1). Give "
                                   "--password-command CMD, a command that prints the password, instead.")
                        .arg(job.errorString());
            return false;
        }
    }
    SyncStore store(db);
    SyncStore::Transaction transaction(store);
    // Old server and user are joined by a newline. For a book that never had an account this is
    // just the newline alone.
    const QString previous = store.setting(kServer) + QLatin1Char('\n') + store.setting(kUser);
    store.setSetting(kServer, account.server.toString());
    store.setSetting(kUser, account.user);
    store.setSetting(kCommand, account.passwordCommand);
    // Another server or user is another address book: it is found again, listed from the start.
    if (previous != account.server.toString() + QLatin1Char('\n') + account.user) {
        // Both the address book and the to-do list lose their sync token and date, so the next
        // sync lists everything again.
        for (const CollectionKind &kind : {AddressBookSync::kind(), ToDoSync::kind()}) {
            store.setSetting(kind.tokenSetting, QString());
            store.setSetting(kind.dateSetting, QString());
            // A new one, or none, is no collection of the old server: that choice stays.
            const QString kept = store.setting(kind.urlSetting);
            if (kept.isEmpty() || !isOwnChoice(kept))
                store.setSetting(kind.urlSetting, QString());
            // The copies of the other account's items are no base for this one.
            if (previous != QLatin1String("\n"))
                SyncStore(db, kind.itemKind).startAfresh();
        }
    }
    // Leaving before this line, on any failure path, lets the Transaction's destructor roll back
    // every setting written above.
    transaction.commit();
    return true;
}

bool SyncAccount::trust(Database &db, const QString &fingerprint, QString &error)
{
    // The colon form of a SHA-256 fingerprint: 32 pairs of upper-case hex digits, 95 characters in
    // all.
    static const QRegularExpression sha256(QStringLiteral("^([0-9A-F]{2}:){31}[0-9A-F]{2}$"));
    // Trimmed and made upper case first, so "ab:cd:..." and "AB:CD:..." are kept as the same
    // value.
    const QString upper = fingerprint.trimmed().toUpper();
    if (!sha256.match(upper).hasMatch()) {
        error = QStringLiteral("Not a SHA-256 fingerprint: %1 (32 pairs of hexadecimal digits separated by colons)")
                    .arg(fingerprint);
        return false;
    }
    SyncAccount account;
    // A fingerprint is kept only for an account that is set up; otherwise load's reason is
    // returned.
    if (!load(db, account, error))
        return false;
    // One fingerprint only: a new one replaces the old.
    SyncStore(db).setSetting(kTrusted, upper);
    return true;
}

QString SyncAccount::trustQuestion() const
{
    return QStringLiteral("Trust this one certificate from now on for %1 at %2? Answer Yes only when the fingerprint "
                          "above is the one of your server's certificate; every other certificate stays refused.")
        .arg(user, server.toString(QUrl::RemoveUserInfo));
}

bool SyncAccount::password(QString &password, QString &error) const
{
    // A command, when set, is used instead of the secret store.
    if (!passwordCommand.isEmpty()) {
        QProcess process;
        // Run through the shell, so the command may use pipes, quoting and variables.
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), passwordCommand});
        // A timeout after 60 seconds, a crash or a nonzero exit all fail. kill ends a command that
        // is still running after the wait.
        if (!process.waitForFinished(kCommandTimeoutMs) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            process.kill();
            error = QStringLiteral("The password command failed (%1): %2")
                        .arg(passwordCommand, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
            return false;
        }
        // Only the first line of the output counts, without carriage returns, so "s3cret\r\n"
        // gives "s3cret".
        password = QString::fromUtf8(process.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
        password.remove(QLatin1Char('\r'));
        return true;
    }
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(secretKey());
    wait(job);
    // No password is given when the store fails or has no entry under this key.
    if (job.error() != QKeychain::NoError) {
        error = QStringLiteral("The password for %1 could not be read from the secret store: %2")
                    .arg(user, job.errorString());
        return false;
    }
    password = job.textData();
    return true;
}

} // namespace mv::sync
