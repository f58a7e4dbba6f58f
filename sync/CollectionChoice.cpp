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
    client.trustCertificate(account.trustedCertificate);
    return findCollections(client, account.server, found, error);
}

bool findCollections(DavClient &client, const QUrl &server, OfferedCollections &found, QString &error)
{
    return DavCollection::offered(client, server, AddressBookSync::kind(), found.addressBooks, error)
        && DavCollection::offered(client, server, ToDoSync::kind(), found.toDoCalendars, error);
}

QUrl chosenCollection(Database &db, const CollectionKind &kind)
{
    return QUrl(SyncStore(db, kind.itemKind).setting(kind.urlSetting));
}

void chooseCollection(Database &db, const CollectionKind &kind, const QUrl &collection)
{
    SyncStore store(db, kind.itemKind);
    const QString kept = store.setting(kind.urlSetting);
    const QString chosen = DavCollection::asFolder(collection).toString();
    if (kept == chosen)
        return;
    SyncStore::Transaction transaction(store);
    // Before the first sync with the account there is nothing synced to start afresh.
    if (!kept.isEmpty())
        store.startAfresh();
    store.setSetting(kind.tokenSetting, QString());
    store.setSetting(kind.urlSetting, chosen);
    transaction.commit();
}

} // namespace mv::sync
