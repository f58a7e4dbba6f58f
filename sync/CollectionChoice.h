#pragma once

#include "sync/DavCollection.h"

#include <QList>
#include <QString>
#include <QStringList>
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
// The one of `offered` at `url`; null when the server offers none there.
const DavCollection::Offered *offeredAt(const QList<DavCollection::Offered> &offered, const QUrl &url);
// The same through a client of the caller's, which can cancel it and tells a refused certificate.
bool findCollections(DavClient &client, const QUrl &server, OfferedCollections &found, QString &error);

// How the book picks its collection of `kind`, as kept: empty, the first one there (or one
// Memvora makes when there is none); DavCollection::makeNew, a new one at the next sync;
// DavCollection::noCollection, none (the to-dos only); else the collection's address, found
// or made by the last sync, or chosen by the user.
QString chosenCollection(Database &db, const CollectionKind &kind);
// Syncs the items of `kind` as `choice` says from now on. Another choice than the one synced
// before gets every item afresh, as another account does, and none is taken for deleted.
void chooseCollection(Database &db, const CollectionKind &kind, const QString &choice);

// The choices that are no collection of the server: the first one there, a new one, and for
// the to-dos none.
QStringList ownChoices(bool toDos);
bool isOwnChoice(const QString &choice);
// A choice in the user's words: "The first one there (or a new one if there is none)", "A new
// one made by Memvora", "None: keep the to-dos in the book only", or a collection's "Work
// (/anna/work/)"; one not offered (any more) by its path alone.
QString choiceText(const QString &choice, const QList<DavCollection::Offered> &offered = {});

} // namespace mv::sync
