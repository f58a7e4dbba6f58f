#pragma once

#include "sync/DavCollection.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace mv {
class Database;
}

namespace mv::sync {

class DavClient;
struct SyncAccount;

// The address books and the calendars that take to-dos the user has on the server, for the user
// to choose the ones the book syncs with.
struct OfferedCollections {
    QList<DavCollection::Offered> addressBooks;
    QList<DavCollection::Offered> toDoCalendars;
};

// Asks the server with `account` and `password`; false with the reason in words when it cannot.
bool findCollections(const SyncAccount &account, const QString &password, OfferedCollections &found, QString &error);
// The same through a client of the caller's, which can cancel it and tells a refused certificate.
bool findCollections(DavClient &client, const QUrl &server, OfferedCollections &found, QString &error);

// The collection of `kind` the book syncs with; empty before the first sync, when the sync
// takes the first one the server has or makes its own.
QUrl chosenCollection(Database &db, const CollectionKind &kind);
// Syncs the items of `kind` with `collection` from now on (empty: the first one there, or one
// Memvora makes). Another one than the one synced before gets every item afresh, as another
// account does, and none is taken for deleted.
void chooseCollection(Database &db, const CollectionKind &kind, const QUrl &collection);

} // namespace mv::sync
