/*
 * Finds the address books and to-do calendars a server offers, and keeps and describes which
 * collection of each kind the book syncs with. findCollections asks the server for both kinds
 * through a DavClient. chooseCollection writes the choice into the SyncStore settings of that kind
 * and clears its token and date in one transaction. ownChoices and choiceText cover the three
 * choices that are no collection of the server, and give each choice in the user's words.
 */
#include "sync/CollectionChoice.h"

#include "sync/AddressBookSync.h"
#include "sync/DavClient.h"
#include "sync/SyncAccount.h"
#include "sync/SyncStore.h"
#include "sync/ToDoSync.h"

namespace mv::sync {

bool findCollections(const SyncAccount &account, const QString &password, OfferedCollections &found, QString &error)
{
    DavClient client(account.user, password);
    // The account's trusted fingerprint is set before any request, so the one certificate the user
    // accepted passes on the first request too.
    client.trustCertificate(account.trustedCertificate);
    return findCollections(client, account.server, found, error);
}

bool findCollections(DavClient &client, const QUrl &server, OfferedCollections &found, QString &error)
{
    // The && stops at the first failure: to-do calendars are asked for only when the address books
    // came, and `error` holds the reason of the one that failed.
    return DavCollection::offered(client, server, AddressBookSync::kind(), found.addressBooks, error)
        && DavCollection::offered(client, server, ToDoSync::kind(), found.toDoCalendars, error);
}

const DavCollection::Offered *offeredAt(const QList<DavCollection::Offered> &offered, const QUrl &url)
{
    // The url goes through asFolder, the same form chooseCollection keeps, before it is compared
    // with each offered collection's url.
    const QUrl folder = DavCollection::asFolder(url);
    for (const DavCollection::Offered &collection : offered)
        if (collection.url == folder)
            return &collection;
    return nullptr;
}

QString chosenCollection(Database &db, const CollectionKind &kind)
{
    return SyncStore(db, kind.itemKind).setting(kind.urlSetting);
}

void chooseCollection(Database &db, const CollectionKind &kind, const QString &choice)
{
    SyncStore store(db, kind.itemKind);
    const QString kept = store.setting(kind.urlSetting);
    // Own choices are kept as they stand; a collection's address is normalized through asFolder so
    // that the same collection chosen again compares equal to the kept setting.
    const QString chosen = isOwnChoice(choice) ? choice : DavCollection::asFolder(QUrl(choice)).toString();
    // An unchanged choice touches nothing: the token and the date of the current collection stay.
    if (kept == chosen)
        return;
    SyncStore::Transaction transaction(store);
    // Before the first sync with the account there is nothing synced to start afresh.
    if (!kept.isEmpty())
        store.startAfresh();
    // The token and the date belong to the collection synced so far, so they are emptied along
    // with the new address.
    store.setSetting(kind.tokenSetting, QString());
    store.setSetting(kind.dateSetting, QString());
    store.setSetting(kind.urlSetting, chosen);
    // The three settings, and the fresh start, are committed together here.
    transaction.commit();
}

QStringList ownChoices(bool toDos)
{
    // The empty string comes first: it is the choice kept when the user never chose.
    QStringList choices {QString(), DavCollection::makeNew};
    if (toDos)
        choices << DavCollection::noCollection;
    return choices;
}

bool isOwnChoice(const QString &choice)
{
    return choice.isEmpty() || choice == DavCollection::makeNew || choice == DavCollection::noCollection;
}

QString choiceText(const QString &choice, const QList<DavCollection::Offered> &offered)
{
    if (choice.isEmpty())
        return QStringLiteral("The first one there (or a new one if there is none)");
    if (choice == DavCollection::makeNew)
        return QStringLiteral("A new one made by Memvora");
    if (choice == DavCollection::noCollection)
        return QStringLiteral("None: keep the to-dos in the book only");
    const QString path = QUrl(choice).path();
    const DavCollection::Offered *collection = offeredAt(offered, QUrl(choice));
    // Falls back to the bare path when the server no longer offers the collection or gives it no
    // name; a collection at "/anna/work/" named "Work" reads "Work (/anna/work/)".
    return !collection || collection->displayName.isEmpty()
        ? path
        : QStringLiteral("%1 (%2)").arg(collection->displayName, path);
}

} // namespace mv::sync
