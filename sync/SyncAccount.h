#pragma once

#include <QString>
#include <QUrl>

namespace mv {
class Database;
}

namespace mv::sync {

// The server account a book syncs with. Its address and user name live in the data base
// (MvSyncSettings); the password never does: it is in the desktop's secret store, or, on a
// machine without one, a command the user gave prints it at each sync.
struct SyncAccount {
    QUrl server;
    QString user;
    QString passwordCommand; // empty: the password is in the secret store
    QString trustedCertificate; // SHA-256 fingerprint of the one certificate trusted although it does not verify

    // The account kept in `db`; false with the reason when none is set up.
    static bool load(Database &db, SyncAccount &account, QString &error);
    // Keeps the account in `db`. With no command, `password` goes into the secret store; false
    // with the reason, and nothing kept, when that cannot be done; when it was for want of a
    // secret store, `noSecretStore` gets the store's own words.
    static bool save(Database &db, const SyncAccount &account, const QString &password, QString &error,
                     QString *noSecretStore = nullptr);

    // Trusts the one certificate of this fingerprint for the account kept in `db`.
    static bool trust(Database &db, const QString &fingerprint, QString &error);
    // What a window asks, after the reason and fingerprint of a refused certificate, before it
    // trusts that certificate for this account.
    QString trustQuestion() const;

    // The password: from the secret store, or what the command prints (its first line).
    bool password(QString &password, QString &error) const;

private:
    QString secretKey() const;
};

} // namespace mv::sync
