#pragma once

#include "sync/DavClient.h"
#include "sync/SamePersonFinder.h"
#include "sync/SyncStore.h"

#include <QStringList>
#include <QUrl>

namespace mv {
class Database;
}

namespace mv::sync {

// What one sync did, for the status line and `mvdb sync`.
struct SyncReport {
    int sent = 0; // cards created, changed or deleted on the server
    int received = 0; // people added, changed or deleted in the book
    int merged = 0; // people changed on both sides, merged field by field
    QStringList conflicts; // "Anna Berg: e-mail anna@new.example", each also in the person's notes
    QStringList problems; // server cards that could not be read, left as they are

    // "3 sent, 5 received, 1 merged"
    QString text() const;
};

// Keeps the book's people in step with one CardDAV address book: what changed on the server is
// fetched and applied (merged where the person changed here too), then what changed here is
// sent with conditional writes. Each person is applied in one transaction with its sync state,
// so a sync stopped at any moment and run again ends as an uninterrupted one would.
class AddressBookSync {
public:
    AddressBookSync(Database &db, DavClient &client, const QUrl &server);

    // False with the reason in `error` (in words, for the user); what was applied stays.
    bool run(SyncReport &report, QString &error);

    // The address book's URL, found (RFC 6764) or made on the first sync and kept after.
    QUrl addressBook() const { return m_addressBook; }

private:
    struct Listed {
        QString href;
        QString etag;
    };
    bool discover(QString &error);
    bool findPrincipal(QUrl &principal, QString &error);
    bool listChanges(QList<Listed> &changed, QStringList &removed, QString &newToken, QString &error);
    bool listByEtags(QList<Listed> &changed, QStringList &removed, QString &error);
    bool fetch(const QList<Listed> &changed, SyncReport &report, QString &error);
    void applyRemoved(const QString &href, SyncReport &report);
    // A card of the server applied to the book; false when its text is no card.
    bool applyServerCard(const QString &href, const QString &etag, const QByteArray &card, SyncReport &report);
    // The three-way merge of a person changed on both sides written to the book, each field
    // changed differently on both kept in the notes and the list of conflicts.
    void mergeInto(qint64 nameId, const interchange::ContactRecord &base, const interchange::ContactRecord &local,
                   const interchange::ContactRecord &server, SyncReport &report);
    // The people the server has no card of yet, several at once.
    bool sendNewPeople(SyncReport &report, QString &error);
    bool push(const SyncStore::Change &change, SyncReport &report, QString &error);
    bool fetchOne(const QString &href, QString &etag, QByteArray &card, QString &error);
    // The UID and name of a person's card: the same for one person of this book at every sync.
    QString cardUid(qint64 nameId);
    QUrl urlOf(const QString &href) const { return m_server.resolved(QUrl(href)); }

    SyncStore m_store;
    SamePersonFinder m_samePerson;
    DavClient &m_client;
    QUrl m_server;
    QUrl m_addressBook;
};

} // namespace mv::sync
