#pragma once

#include "sync/DavClient.h"
#include "sync/DavCollection.h"
#include "sync/SamePersonFinder.h"
#include "sync/SyncStore.h"

#include <QStringList>
#include <QUrl>

#include <functional>

namespace mv {
class Database;
}

namespace mv::sync {

// What one sync did, for the status line and `mvdb sync`.
struct SyncReport {
    int sent = 0; // cards and to-dos created, changed or deleted on the server
    int received = 0; // people and to-dos added, changed or deleted in the book
    int merged = 0; // people and to-dos changed on both sides, merged field by field
    QStringList conflicts; // "Anna Berg: e-mail anna@new.example", each also in the person's notes
    QStringList problems; // server items that could not be read, left as they are

    // "3 sent, 5 received, 1 merged"
    QString text() const;
};

// How far a sync has got, for its progress window: "Receiving people", 120 of 1000.
struct SyncProgress {
    QString step;
    qsizetype done = 0;
    qsizetype total = 0;
};
// Hears the progress on the sync's own thread, after each item.
using ProgressReport = std::function<void(const SyncProgress &progress)>;

// Keeps the book's people in step with one CardDAV address book: what changed on the server is
// fetched and applied (merged where the person changed here too), then what changed here is
// sent with conditional writes. Each person is applied in one transaction with its sync state,
// so a sync stopped at any moment and run again ends as an uninterrupted one would.
class AddressBookSync {
public:
    AddressBookSync(Database &db, DavClient &client, const QUrl &server);

    // Address books as a sync finds, lists and fetches them.
    static CollectionKind kind();

    // False with the reason in `error` (in words, for the user); what was applied stays.
    bool run(SyncReport &report, QString &error, const ProgressReport &progress = {});

    // The address book's URL, found (RFC 6764) or made on the first sync and kept after.
    QUrl addressBook() const { return m_collection.url(); }
    DavCollection &collection() { return m_collection; }

private:
    SyncStore m_store;
    SamePersonFinder m_samePerson;
    DavCollection m_collection;
};

} // namespace mv::sync
