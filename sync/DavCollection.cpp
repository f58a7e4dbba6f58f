#include "sync/DavCollection.h"

#include "core/engine/WallClock.h"
#include "sync/SyncStore.h"

#include <QBuffer>
#include <QLocale>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace mv::sync {

namespace {

// Items fetched per multiget.
constexpr int kFetchBatch = 100;

// How long the collection's date may stand in for its listing.
constexpr qint64 kListAtLeastEverySecs = 3600;
// The date of a collection whose date once missed a change: it is never asked again.
const QString kDateUntrusted = QStringLiteral("untrusted");

// What the last sync left for the next one: when it last listed the collection, and the
// collection's date it may trust, if any ("2026-12-14T02:00:00Z\tMon, 14 Dec 2026 01:50:36 GMT").
struct KeptDate {
    QDateTime listedAt;
    QString trusted;

    static KeptDate read(const QString &kept)
    {
        const QStringList parts = kept.split(QLatin1Char('\t'));
        if (parts.size() != 2)
            return {};
        return {QDateTime::fromString(parts[0], Qt::ISODate), parts[1]};
    }
    QString written() const { return listedAt.toString(Qt::ISODate) + QLatin1Char('\t') + trusted; }
};

// An HTTP date, "Sun, 06 Nov 1994 08:49:37 GMT" (RFC 7231's only form to send); invalid when
// it is none.
QDateTime httpDate(const QString &text)
{
    QDateTime when = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    when.setTimeZone(QTimeZone::utc());
    return when;
}

bool parse(const QByteArray &body, const std::function<void(const DavResponse &)> &each, QString &token, QString &error)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    return readMultistatus(buffer, each, token, error);
}

// An answer that ends the search for the collection: no answer, a refusal of the user or of
// the request, or a failing server. A 404 or 405 only means: not here, look further.
bool refusedOutright(const DavReply &reply)
{
    return !reply.error.isEmpty() || reply.status == 401 || reply.status == 403 || reply.status / 100 == 5;
}

} // namespace

DavCollection::DavCollection(DavClient &client, SyncStore &store, const QUrl &server, CollectionKind kind)
    : m_client(client),
      m_store(store),
      m_server(server),
      m_kind(std::move(kind))
{}

QString DavCollection::etagHeader(const QString &etag)
{
    return etag.startsWith(QLatin1Char('"')) || etag.startsWith(QLatin1String("W/"))
        ? etag
        : QLatin1Char('"') + etag + QLatin1Char('"');
}

namespace {

bool findPrincipal(DavClient &client, const QUrl &server, const CollectionKind &kind, QUrl &principal, QString &error)
{
    // The address the user gave first, then the well-known one (RFC 6764); a user who gave only
    // the host is best served by the well-known address first.
    const QUrl wellKnown = server.resolved(QUrl(kind.wellKnownPath));
    const bool hostOnly = server.path().isEmpty() || server.path() == QLatin1String("/");
    const QList<QUrl> candidates = hostOnly ? QList<QUrl> {wellKnown, server} : QList<QUrl> {server, wellKnown};
    for (const QUrl &candidate : candidates) {
        const DavReply reply = client.propfind(candidate, 0, DavBodies::principal());
        if (refusedOutright(reply)) {
            error = DavClient::failure(reply, kind.finding);
            return false;
        }
        if (reply.status != 207)
            continue;
        QString token, xmlError, found;
        if (!parse(
                reply.body,
                [&](const DavResponse &r) {
                    if (found.isEmpty())
                        found = r.principal;
                },
                token, xmlError))
            continue;
        if (!found.isEmpty()) {
            principal = reply.url.resolved(QUrl(found));
            return true;
        }
    }
    principal = server;
    return true;
}

// Whether the address given is the collection itself; false with `error` when the server
// refused the asking.
bool givenIsIt(DavClient &client, const QUrl &server, const CollectionKind &kind, DavResponse &it, QUrl &url,
               QString &error)
{
    const DavReply reply = client.propfind(server, 0, kind.listQuery);
    if (refusedOutright(reply)) {
        error = DavClient::failure(reply, kind.finding);
        return false;
    }
    QString token, xmlError;
    bool isIt = false;
    if (reply.status == 207)
        parse(
            reply.body,
            [&](const DavResponse &r) {
                if (!isIt && kind.fits(r)) {
                    isIt = true;
                    it = r;
                }
            },
            token, xmlError);
    url = isIt ? reply.url : QUrl();
    return true;
}

// The home of the user's collections of this kind, and their listing (depth 1); with `taken`,
// the paths of everything in the home, of whatever kind.
bool listHome(DavClient &client, const QUrl &server, const CollectionKind &kind, QUrl &home, QList<DavResponse> &listed,
              QString &error, QSet<QString> *taken = nullptr)
{
    QUrl principal;
    if (!findPrincipal(client, server, kind, principal, error))
        return false;
    DavReply reply = client.propfind(principal, 0, kind.homeQuery);
    QString token, xmlError;
    home = principal;
    if (reply.status == 207) {
        QString found;
        parse(
            reply.body,
            [&](const DavResponse &r) {
                if (found.isEmpty())
                    found = r.*kind.home;
            },
            token, xmlError);
        if (!found.isEmpty())
            home = reply.url.resolved(QUrl(found));
    }
    reply = client.propfind(home, 1, kind.listQuery);
    if (reply.status != 207) {
        error = DavClient::failure(reply, kind.listingAll);
        return false;
    }
    if (!parse(
            reply.body,
            [&](const DavResponse &r) {
                if (taken)
                    taken->insert(DavCollection::asFolder(home.resolved(QUrl(r.href))).path());
                if (kind.fits(r))
                    listed << r;
            },
            token, xmlError)) {
        error = QStringLiteral("%1: %2").arg(kind.listingAll, xmlError);
        return false;
    }
    return true;
}

} // namespace

bool DavCollection::offered(DavClient &client, const QUrl &server, const CollectionKind &kind, QList<Offered> &found,
                            QString &error)
{
    found.clear();
    DavResponse given;
    QUrl url;
    if (!givenIsIt(client, server, kind, given, url, error))
        return false;
    QList<DavResponse> listed;
    QUrl home = url;
    if (url.isEmpty() && !listHome(client, server, kind, home, listed, error))
        return false;
    if (!url.isEmpty())
        listed << given;
    for (const DavResponse &r : std::as_const(listed)) {
        found.append({asFolder(url.isEmpty() ? home.resolved(QUrl(r.href)) : url), r.displayName});
    }
    std::sort(found.begin(), found.end(), [](const Offered &a, const Offered &b) {
        const int byName = a.displayName.localeAwareCompare(b.displayName);
        // "/anna/memvora/" before "/anna/memvora-2/"
        return byName != 0 ? byName < 0 : a.url.path().chopped(1) < b.url.path().chopped(1);
    });
    return true;
}

QUrl DavCollection::asFolder(QUrl url)
{
    if (!url.isEmpty() && !url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

bool DavCollection::discover(QString &error)
{
    const QString kept = m_store.setting(m_kind.urlSetting);
    const bool anew = kept == makeNew;
    if (!kept.isEmpty() && !anew) {
        m_url = QUrl(kept);
        return true;
    }
    // The address given may be the collection itself.
    DavResponse given;
    if (!anew && !givenIsIt(m_client, m_server, m_kind, given, m_url, error))
        return false;
    if (m_url.isEmpty()) {
        QUrl home;
        QList<DavResponse> listed;
        QSet<QString> taken;
        if (!listHome(m_client, m_server, m_kind, home, listed, error, &taken))
            return false;
        if (listed.isEmpty() || anew) {
            // None there yet, or the user asked for a new one: Memvora makes one.
            if (!make(home, taken, error))
                return false;
        } else {
            m_url = home.resolved(QUrl(listed.first().href));
        }
    }
    m_url = asFolder(m_url);
    // Kept at once: a sync stopped after the making syncs with the one made, and makes no other.
    m_store.setSetting(m_kind.urlSetting, m_url.toString());
    return true;
}

bool DavCollection::make(const QUrl &home, const QSet<QString> &taken, QString &error)
{
    const QString name = m_kind.madeName.chopped(1);
    QUrl made = asFolder(home).resolved(QUrl(m_kind.madeName));
    for (int n = 2; taken.contains(made.path()); ++n)
        made = asFolder(home).resolved(QUrl(QStringLiteral("%1-%2/").arg(name).arg(n)));
    const DavReply created = m_client.send(m_kind.makeMethod, made, m_kind.makeBody);
    if (!created.ok()) {
        m_absent = created.status == 405 || created.status == 501;
        error = DavClient::failure(created, m_kind.making);
        return false;
    }
    m_url = made;
    return true;
}

bool DavCollection::listByEtags(QList<Listed> &changed, QStringList &removed, QString &error)
{
    QHash<QString, QString> known = m_store.etagsByHref();
    const QString self = m_url.path();
    QString token, xmlError;
    bool read = false;
    const DavReply reply = m_client.propfind(m_url, 1, DavBodies::etags(), [&](QIODevice &body) {
        read = readMultistatus(
            body,
            [&](const DavResponse &r) {
                if (r.isCollection || r.href == self || r.etag.isEmpty())
                    return;
                const auto it = known.find(r.href);
                if (it == known.end() || *it != r.etag)
                    changed.append({r.href, r.etag});
                if (it != known.end())
                    known.erase(it);
            },
            token, xmlError);
    });
    if (reply.status != 207) {
        error = DavClient::failure(reply, m_kind.listing);
        return false;
    }
    if (!read) {
        error = QStringLiteral("%1: %2").arg(m_kind.listing, xmlError);
        return false;
    }
    removed = known.keys();
    return true;
}

bool DavCollection::listChanges(QList<Listed> &changed, QStringList &removed, QString &newToken, QString &error)
{
    QString token = m_store.setting(m_kind.tokenSetting);
    const QHash<QString, QString> known = m_store.etagsByHref();
    const QString self = m_url.path();
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSet<QString> listed;
        QString xmlError;
        bool read = false;
        changed.clear();
        removed.clear();
        const DavReply reply = m_client.report(m_url, 0, DavBodies::syncCollection(token), [&](QIODevice &body) {
            read = readMultistatus(
                body,
                [&](const DavResponse &r) {
                    if (r.href == self || r.href.endsWith(QLatin1Char('/')))
                        return;
                    if (r.status == 404) {
                        removed << r.href;
                        return;
                    }
                    listed.insert(r.href);
                    if (!known.contains(r.href) || known.value(r.href) != r.etag)
                        changed.append({r.href, r.etag});
                },
                newToken, xmlError);
        });
        // 501: a server that does not know the report at all, as 403 and 405 say it otherwise.
        if (!reply.error.isEmpty() || reply.status == 401 || reply.status == 404
            || (reply.status / 100 == 5 && reply.status != 501)) {
            error = DavClient::failure(reply, m_kind.listingChanges);
            return false;
        }
        if (reply.status != 207) {
            if (!token.isEmpty()) {
                token.clear(); // a token the server no longer knows: list everything
                continue;
            }
            newToken.clear();
            return listByEtags(changed, removed, error); // no sync-collection here
        }
        if (!read) {
            error = QStringLiteral("%1: %2").arg(m_kind.listingChanges, xmlError);
            return false;
        }
        // The collection's date stood still although items changed: it is no guide to this one.
        if (!token.isEmpty() && (!changed.isEmpty() || !removed.isEmpty()) && !m_modified.isEmpty()
            && KeptDate::read(m_store.setting(m_kind.dateSetting)).trusted == m_modified)
            m_store.setSetting(m_kind.dateSetting, kDateUntrusted);
        // A listing from no token is the whole collection: what it lacks is gone.
        if (token.isEmpty())
            for (auto it = known.begin(); it != known.end(); ++it)
                if (!listed.contains(it.key()))
                    removed << it.key();
        return true;
    }
    return false;
}

bool DavCollection::askDate(bool &unchanged, QString &error)
{
    unchanged = false;
    m_modified.clear();
    m_answeredAt.clear();
    const QString kept = m_store.setting(m_kind.dateSetting);
    if (kept == kDateUntrusted)
        return true;
    const DavReply reply = m_datesAnswer && m_datesAnswer->first == m_url
        ? m_datesAnswer->second
        : m_client.propfind(m_url, 0, DavBodies::lastModified());
    m_datesAnswer.reset();
    if (!reply.error.isEmpty()) {
        error = DavClient::failure(reply, m_kind.listingChanges); // no answer: none to the listing either
        return false;
    }
    if (reply.status != 207)
        return true; // the listing after tells what is wrong
    QString token, xmlError;
    parse(
        reply.body,
        [&](const DavResponse &r) {
            if (m_modified.isEmpty())
                m_modified = r.lastModified;
        },
        token, xmlError);
    m_answeredAt = reply.date;
    // Without a sync token the listing compares every ETag; the date is trusted only on a
    // server that keeps the collection's changes itself.
    const KeptDate last = KeptDate::read(kept);
    const QDateTime now = WallClock::now();
    unchanged = !m_store.setting(m_kind.tokenSetting).isEmpty() && last.listedAt.isValid() && last.listedAt <= now
        && last.listedAt.secsTo(now) < kListAtLeastEverySecs && !m_modified.isEmpty() && last.trusted == m_modified;
    return true;
}

void DavCollection::askDatesTogether(DavClient &client, const QList<DavCollection *> &collections)
{
    QList<DavCollection *> asking;
    QList<DavRequest> requests;
    for (DavCollection *collection : collections) {
        const QString kept = collection->m_store.setting(collection->m_kind.urlSetting);
        if (kept.isEmpty() || kept == makeNew || kept == noCollection
            || collection->m_store.setting(collection->m_kind.dateSetting) == kDateUntrusted)
            continue;
        asking << collection;
        requests.append({"PROPFIND", QUrl(kept), DavBodies::lastModified(), {{"Depth", "0"}}});
    }
    if (requests.size() < 2)
        return; // one is asked as well where it is needed
    const QList<DavReply> replies = client.sendTogether(requests);
    for (qsizetype i = 0; i < asking.size(); ++i)
        asking[i]->m_datesAnswer.emplace(requests[i].url, replies[i]);
}

void DavCollection::keepDate(bool listed, bool wrote)
{
    const QString kept = m_store.setting(m_kind.dateSetting);
    if (kept == kDateUntrusted)
        return;
    KeptDate next = KeptDate::read(kept);
    if (listed)
        next.listedAt = WallClock::now();
    // A change in the same second as the date would not move it: the date tells something only
    // when it is two seconds older than the answer that gave it (so every later change falls in a
    // later second), and only when this sync wrote nothing after asking it.
    const QDateTime modified = httpDate(m_modified);
    const QDateTime answered = httpDate(m_answeredAt);
    next.trusted =
        !wrote && modified.isValid() && answered.isValid() && modified.secsTo(answered) >= 2 ? m_modified : QString();
    m_store.setSetting(m_kind.dateSetting, next.listedAt.isValid() ? next.written() : QString());
}

void DavCollection::keepToken(const QString &token)
{
    // Only once every change it lists is applied: a sync stopped before lists them again.
    if (!token.isEmpty())
        m_store.setSetting(m_kind.tokenSetting, token);
}

bool DavCollection::fetch(
    const QList<Listed> &changed,
    const std::function<void(const QString &href, const QString &etag, const QByteArray &text)> &apply, QString &error)
{
    for (qsizetype from = 0; from < changed.size(); from += kFetchBatch) {
        QList<QString> hrefs;
        for (qsizetype i = from; i < std::min<qsizetype>(changed.size(), from + kFetchBatch); ++i)
            hrefs << changed[i].href;
        QString token, xmlError;
        bool read = false;
        // Each item is applied as it arrives, the batch in one transaction: one write to the
        // disk for a hundred items. Stopped before its end, none of them is applied, and the
        // sync token is not kept either, so the next sync fetches them again.
        SyncStore::Transaction batch(m_store);
        const DavReply reply = m_client.report(m_url, 1, m_kind.multiget(hrefs), [&](QIODevice &body) {
            read = readMultistatus(
                body,
                [&](const DavResponse &item) {
                    const QByteArray &text = item.*m_kind.data;
                    if (item.status != 404 && !text.isEmpty())
                        apply(item.href, item.etag, text);
                },
                token, xmlError);
        });
        if (reply.status != 207) {
            error = DavClient::failure(reply, m_kind.fetchingMany);
            return false;
        }
        if (!read) {
            // An item whose text the XML cannot carry (bytes that are no UTF-8) spoils the whole
            // answer: the batch is fetched again an item at a time, as the server stores them.
            for (const QString &href : std::as_const(hrefs)) {
                QString etag;
                QByteArray text;
                if (!fetchOne(href, etag, text, error))
                    return false;
                apply(href, etag, text);
            }
        }
        batch.commit();
    }
    return true;
}

bool DavCollection::fetchOne(const QString &href, QString &etag, QByteArray &text, QString &error)
{
    const DavReply reply = m_client.send("GET", urlOf(href));
    if (!reply.ok()) {
        error = DavClient::failure(reply, m_kind.fetchingOne);
        return false;
    }
    etag = reply.etag;
    text = reply.body;
    return true;
}

} // namespace mv::sync
