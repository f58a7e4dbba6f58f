#pragma once

#include "sync/DavClient.h"
#include "sync/DavXml.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace mv::sync {

class SyncStore;

// What sets one kind of collection apart: an address book of cards or a calendar of to-dos.
struct CollectionKind {
    QString wellKnownPath; // "/.well-known/carddav" (RFC 6764)
    QByteArray homeQuery; // PROPFIND body asking for the home set
    QString DavResponse::*home; // where the answer to it lands
    QByteArray listQuery; // PROPFIND body listing the home's collections
    std::function<bool(const DavResponse &)> fits; // a collection Memvora may use
    QByteArray makeMethod; // "MKCOL", "MKCALENDAR"
    QByteArray makeBody;
    QString madeName; // the collection Memvora makes: "memvora/", else "memvora-2/" ... when taken
    std::function<QByteArray(const QList<QString> &)> multiget;
    QByteArray DavResponse::*data; // an item's text in a multiget's answer
    QString urlSetting; // MvSyncSettings names of the collection's URL and sync token
    QString tokenSetting;
    QString dateSetting; // what the collection's date may tell the next sync: see askDate()
    QString itemKind; // the SyncStore kind of its items: "person", "todo"
    // How the messages name what is done: "Finding the address book", "Listing the address
    // books", "Making an address book on the server", "Listing the address book", "Listing
    // the address book's changes", "Fetching cards", "Fetching a card".
    QString finding, listingAll, making, listing, listingChanges, fetchingMany, fetchingOne;
};

// One collection on the server as a sync sees it: found (or made) on the first sync and kept
// after, its changes listed since the last sync (sync-collection, else every ETag compared),
// its items fetched a hundred at a time. The listing, fetching and ETag rules of every kind.
class DavCollection {
public:
    struct Listed {
        QString href;
        QString etag;
    };
    // A collection the server offers the user.
    struct Offered {
        QUrl url;
        QString displayName;
    };

    // What the kept address of the collection may hold instead of one: a new collection Memvora
    // makes at the next sync (its address is kept after), or none at all, the items staying in the
    // book. Empty: the first one there, or one Memvora makes when there is none.
    static inline const QString makeNew = QStringLiteral("new");
    static inline const QString noCollection = QStringLiteral("none");

    DavCollection(DavClient &client, SyncStore &store, const QUrl &server, CollectionKind kind);

    bool discover(QString &error);
    // Every collection of this kind the user has on the server, by display name, for the user to
    // choose one; none made.
    static bool offered(DavClient &client, const QUrl &server, const CollectionKind &kind, QList<Offered> &found,
                        QString &error);
    // After a discovery that failed: the server has none of these collections and makes none
    // (it answered 405 or 501 to the making).
    bool absent() const { return m_absent; }
    QUrl url() const { return m_url; }
    QUrl urlOf(const QString &href) const { return m_server.resolved(QUrl(href)); }
    QString path() const { return m_url.path(); }

    // Asks the collection's date: the date of its latest change the server keeps for it
    // (getlastmodified). `unchanged`: by that date nothing changed since a sync listed it, so
    // this sync is spared the whole listing, which costs a server as much as the collection is
    // large. The date is trusted only as far as it can tell: never about a change in its own
    // second, and never again once a listing finds a change it did not show; a listing at least
    // every hour finds that out. False with `error` when the server gives no answer.
    bool askDate(bool &unchanged, QString &error);
    // Asks the dates of the collections found at an earlier sync all at once, for askDate() to
    // take: a sync of several collections with nothing new waits for one answer, not for each.
    static void askDatesTogether(DavClient &client, const QList<DavCollection *> &collections);
    // After a sync that ended well: what the collection's date may tell the next one. `listed`:
    // this sync listed the changes; `wrote`: it wrote to the collection, after the date was asked.
    void keepDate(bool listed, bool wrote);

    // What changed on the server since the last sync, and the token to keep once it is applied.
    bool listChanges(QList<Listed> &changed, QStringList &removed, QString &newToken, QString &error);
    void keepToken(const QString &token);
    // Fetches the items, each handed to `apply` as it arrives, each batch in one transaction.
    bool fetch(const QList<Listed> &changed,
               const std::function<void(const QString &href, const QString &etag, const QByteArray &text)> &apply,
               QString &error);
    bool fetchOne(const QString &href, QString &etag, QByteArray &text, QString &error);

    DavClient &client() { return m_client; }

    // The If-Match value of an ETag kept without its quotes.
    static QString etagHeader(const QString &etag);
    // The address with its path ending in '/': how a collection's address is kept and compared.
    static QUrl asFolder(QUrl url);

private:
    // Makes a collection of this kind in `home` under a name none of `taken` has.
    bool make(const QUrl &home, const QSet<QString> &taken, QString &error);
    bool listByEtags(QList<Listed> &changed, QStringList &removed, QString &error);

    DavClient &m_client;
    SyncStore &m_store;
    QUrl m_server;
    CollectionKind m_kind;
    QUrl m_url;
    bool m_absent = false;
    QString m_modified; // the collection's date, as the server wrote it, at this sync's start
    QString m_answeredAt; // the Date of that answer
    std::optional<std::pair<QUrl, DavReply>> m_datesAnswer; // asked together with others' dates, for that address
};

} // namespace mv::sync
