#include "sync/AddressBookSync.h"

#include "core/engine/Clock.h"
#include "core/engine/EngineError.h"
#include "interchange/ContactFields.h"
#include "sync/CardPatch.h"
#include "sync/DavXml.h"
#include "sync/FieldMerge.h"

#include <QBuffer>
#include <QSet>
#include <QUuid>

#include <functional>

namespace mv::sync {

using interchange::ContactRecord;

namespace {

const QString kAddressBookUrl = QStringLiteral("AddressBookUrl");
const QString kAddressBookToken = QStringLiteral("AddressBookToken");
// A random identifier of this book, from which its people's cards are named.
const QString kBookId = QStringLiteral("BookId");
// Cards fetched per addressbook-multiget.
constexpr int kFetchBatch = 100;
// New cards sent at once: the server stores them while the next are on the wire.
constexpr int kInFlight = 6;
// Tries of one conditional write that the server keeps answering 412.
constexpr int kWriteTries = 3;

QString etagHeader(const QString &etag)
{
    return etag.startsWith(QLatin1Char('"')) || etag.startsWith(QLatin1String("W/"))
        ? etag
        : QLatin1Char('"') + etag + QLatin1Char('"');
}

bool parse(const QByteArray &body, const std::function<void(const DavResponse &)> &each, QString &token, QString &error)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    return readMultistatus(buffer, each, token, error);
}

// An answer that ends the search for the address book: no answer, a refusal of the user or of
// the request, or a failing server. A 404 or 405 only means: not here, look further.
bool refusedOutright(const DavReply &reply)
{
    return !reply.error.isEmpty() || reply.status == 401 || reply.status == 403 || reply.status / 100 == 5;
}

QString nameOf(const ContactRecord &record)
{
    const QString name = interchange::displayName(record);
    return name.isEmpty() ? record.emailAddress : name;
}

} // namespace

QString SyncReport::text() const
{
    return QStringLiteral("%1 sent, %2 received, %3 merged").arg(sent).arg(received).arg(merged);
}

AddressBookSync::AddressBookSync(Database &db, DavClient &client, const QUrl &server)
    : m_store(db),
      m_samePerson(db, m_store),
      m_client(client),
      m_server(server)
{}

bool AddressBookSync::findPrincipal(QUrl &principal, QString &error)
{
    // The address the user gave first, then the well-known one (RFC 6764); a user who gave only
    // the host is best served by the well-known address first.
    const QUrl wellKnown = m_server.resolved(QUrl(QStringLiteral("/.well-known/carddav")));
    const bool hostOnly = m_server.path().isEmpty() || m_server.path() == QLatin1String("/");
    const QList<QUrl> candidates = hostOnly ? QList<QUrl> {wellKnown, m_server} : QList<QUrl> {m_server, wellKnown};
    for (const QUrl &candidate : candidates) {
        const DavReply reply = m_client.propfind(candidate, 0, DavBodies::principal());
        if (refusedOutright(reply)) {
            error = DavClient::failure(reply, QStringLiteral("Finding the address book"));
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
    principal = m_server;
    return true;
}

bool AddressBookSync::discover(QString &error)
{
    const QString kept = m_store.setting(kAddressBookUrl);
    if (!kept.isEmpty()) {
        m_addressBook = QUrl(kept);
        return true;
    }
    // The address given may be the address book itself.
    DavReply reply = m_client.propfind(m_server, 0, DavBodies::collections());
    if (refusedOutright(reply)) {
        error = DavClient::failure(reply, QStringLiteral("Finding the address book"));
        return false;
    }
    QString token, xmlError;
    bool isBook = false;
    if (reply.status == 207)
        parse(
            reply.body, [&](const DavResponse &r) { isBook |= r.isAddressBook; }, token, xmlError);
    if (isBook) {
        m_addressBook = reply.url;
    } else {
        QUrl principal;
        if (!findPrincipal(principal, error))
            return false;
        reply = m_client.propfind(principal, 0, DavBodies::addressBookHome());
        QUrl home = principal;
        if (reply.status == 207) {
            QString found;
            parse(
                reply.body,
                [&](const DavResponse &r) {
                    if (found.isEmpty())
                        found = r.addressBookHome;
                },
                token, xmlError);
            if (!found.isEmpty())
                home = reply.url.resolved(QUrl(found));
        }
        reply = m_client.propfind(home, 1, DavBodies::collections());
        if (reply.status != 207) {
            error = DavClient::failure(reply, QStringLiteral("Listing the address books"));
            return false;
        }
        QString bookHref;
        if (!parse(
                reply.body,
                [&](const DavResponse &r) {
                    if (r.isAddressBook && bookHref.isEmpty())
                        bookHref = r.href;
                },
                token, xmlError)) {
            error = QStringLiteral("Listing the address books: %1").arg(xmlError);
            return false;
        }
        if (bookHref.isEmpty()) {
            // None there yet: Memvora makes one.
            QUrl made = home;
            if (!made.path().endsWith(QLatin1Char('/')))
                made.setPath(made.path() + QLatin1Char('/'));
            made = made.resolved(QUrl(QStringLiteral("memvora/")));
            const DavReply created =
                m_client.send("MKCOL", made, DavBodies::makeAddressBook(QStringLiteral("Memvora")));
            if (!created.ok()) {
                error = DavClient::failure(created, QStringLiteral("Making an address book on the server"));
                return false;
            }
            m_addressBook = made;
        } else {
            m_addressBook = home.resolved(QUrl(bookHref));
        }
    }
    if (!m_addressBook.path().endsWith(QLatin1Char('/')))
        m_addressBook.setPath(m_addressBook.path() + QLatin1Char('/'));
    m_store.setSetting(kAddressBookUrl, m_addressBook.toString());
    return true;
}

bool AddressBookSync::listByEtags(QList<Listed> &changed, QStringList &removed, QString &error)
{
    QHash<QString, QString> known = m_store.etagsByHref();
    const QString self = m_addressBook.path();
    QString token, xmlError;
    bool read = false;
    const DavReply reply = m_client.propfind(m_addressBook, 1, DavBodies::etags(), [&](QIODevice &body) {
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
        error = DavClient::failure(reply, QStringLiteral("Listing the address book"));
        return false;
    }
    if (!read) {
        error = QStringLiteral("Listing the address book: %1").arg(xmlError);
        return false;
    }
    removed = known.keys();
    return true;
}

bool AddressBookSync::listChanges(QList<Listed> &changed, QStringList &removed, QString &newToken, QString &error)
{
    QString token = m_store.setting(kAddressBookToken);
    const QHash<QString, QString> known = m_store.etagsByHref();
    const QString self = m_addressBook.path();
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSet<QString> listed;
        QString xmlError;
        bool read = false;
        changed.clear();
        removed.clear();
        const DavReply reply =
            m_client.report(m_addressBook, 0, DavBodies::syncCollection(token), [&](QIODevice &body) {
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
        if (!reply.error.isEmpty() || reply.status == 401 || reply.status == 404 || reply.status / 100 == 5) {
            error = DavClient::failure(reply, QStringLiteral("Listing the address book's changes"));
            return false;
        }
        if (reply.status != 207) {
            if (!token.isEmpty()) {
                token.clear(); // a token the server no longer knows: list everything
                continue;
            }
            return listByEtags(changed, removed, error); // no sync-collection here
        }
        if (!read) {
            error = QStringLiteral("Listing the address book's changes: %1").arg(xmlError);
            return false;
        }
        // A listing from no token is the whole collection: what it lacks is gone.
        if (token.isEmpty())
            for (auto it = known.begin(); it != known.end(); ++it)
                if (!listed.contains(it.key()))
                    removed << it.key();
        return true;
    }
    return false;
}

bool AddressBookSync::applyServerCard(const QString &href, const QString &etag, const QByteArray &card,
                                      SyncReport &report)
{
    ContactRecord server;
    if (!CardPatch::read(card, server))
        return false;
    SyncStore::Transaction transaction(m_store);
    const std::optional<SyncStore::Item> item = m_store.itemAt(href);
    if (item && item->etag == etag && !etag.isEmpty())
        return true; // already in step
    const auto keep = [&](qint64 nameId) { m_store.keepItem({nameId, href, etag, card}); };
    if (!item) {
        if (const qint64 same = m_samePerson.find(server)) {
            // Someone of the book who has no card yet: joined, field by field, and sent back
            // merged at this sync's end.
            ContactRecord local;
            m_store.readPerson(same, local);
            mergeInto(same, ContactRecord(), local, server, report);
            keep(same);
            transaction.commit();
            return true;
        }
        const qint64 nameId = m_store.addPerson(server);
        keep(nameId);
        m_store.clearChange(nameId);
        ++report.received;
        transaction.commit();
        return true;
    }
    ContactRecord base, local;
    CardPatch::read(item->body, base);
    const bool here = m_store.readPerson(item->nameId, local);
    const std::optional<SyncStore::Change> change = m_store.changeOf(item->nameId);
    if (!here) {
        // Deleted here, changed there: the changed person comes back.
        m_store.clearChange(item->nameId);
        const qint64 nameId = m_store.addPerson(server);
        keep(nameId);
        m_store.clearChange(nameId);
        ++report.received;
    } else if (!change || sameFields(local, base)) {
        if (!sameFields(local, server)) {
            m_store.writePerson(item->nameId, server);
            ++report.received;
        }
        keep(item->nameId);
        m_store.clearChange(item->nameId);
    } else {
        mergeInto(item->nameId, base, local, server, report);
        // The server's text is the base now; the merged person stays noted as changed and goes
        // to the server next.
        keep(item->nameId);
    }
    transaction.commit();
    return true;
}

void AddressBookSync::mergeInto(qint64 nameId, const ContactRecord &base, const ContactRecord &local,
                                const ContactRecord &server, SyncReport &report)
{
    const MergeResult merged = merge(base, local, server);
    m_store.writePerson(nameId, merged.merged);
    for (const FieldConflict &conflict : merged.conflicts) {
        m_store.appendNotesLine(nameId, conflictNotesLine(conflict, Clock::today()));
        m_store.addConflict(nameId, nameOf(local), conflict.caption, conflict.localValue, conflict.serverValue);
        report.conflicts << QStringLiteral("%1: %2 %3").arg(nameOf(local), conflict.caption, conflict.serverValue);
    }
    ++report.merged;
}

void AddressBookSync::applyRemoved(const QString &href, SyncReport &report)
{
    SyncStore::Transaction transaction(m_store);
    const std::optional<SyncStore::Item> item = m_store.itemAt(href);
    if (!item)
        return;
    ContactRecord base, local;
    CardPatch::read(item->body, base);
    const bool here = m_store.readPerson(item->nameId, local);
    m_store.forgetItem(href);
    if (!here) {
        m_store.clearChange(item->nameId);
    } else if (m_store.changeOf(item->nameId) && !sameFields(local, base)) {
        // Deleted there, changed here: the person stays, and goes to the server anew.
    } else {
        m_store.deletePerson(item->nameId);
        m_store.clearChange(item->nameId);
        ++report.received;
    }
    transaction.commit();
}

bool AddressBookSync::fetch(const QList<Listed> &changed, SyncReport &report, QString &error)
{
    for (qsizetype from = 0; from < changed.size(); from += kFetchBatch) {
        QList<QString> hrefs;
        for (qsizetype i = from; i < std::min<qsizetype>(changed.size(), from + kFetchBatch); ++i)
            hrefs << changed[i].href;
        QString token, xmlError;
        bool read = false;
        // Each card is applied as it arrives, the batch in one transaction: one write to the
        // disk for a hundred cards. Stopped before its end, none of them is applied, and the
        // sync token is not kept either, so the next sync fetches them again.
        SyncStore::Transaction batch(m_store);
        const DavReply reply = m_client.report(m_addressBook, 1, DavBodies::multiget(hrefs), [&](QIODevice &body) {
            read = readMultistatus(
                body,
                [&](const DavResponse &card) {
                    if (card.status == 404 || card.addressData.isEmpty())
                        return;
                    if (!applyServerCard(card.href, card.etag, card.addressData, report))
                        report.problems << QStringLiteral(
                                               "%1: the server's card could not be read; it was left as it is")
                                               .arg(card.href);
                },
                token, xmlError);
        });
        if (reply.status != 207) {
            error = DavClient::failure(reply, QStringLiteral("Fetching cards"));
            return false;
        }
        if (!read) {
            error = QStringLiteral("Fetching cards: %1").arg(xmlError);
            return false;
        }
        batch.commit();
    }
    return true;
}

bool AddressBookSync::fetchOne(const QString &href, QString &etag, QByteArray &card, QString &error)
{
    const DavReply reply = m_client.send("GET", urlOf(href));
    if (!reply.ok()) {
        error = DavClient::failure(reply, QStringLiteral("Fetching a card"));
        return false;
    }
    etag = reply.etag;
    card = reply.body;
    return true;
}

bool AddressBookSync::push(const SyncStore::Change &change, SyncReport &report, QString &error)
{
    for (int attempt = 0; attempt < kWriteTries; ++attempt) {
        ContactRecord local;
        const bool here = m_store.readPerson(change.nameId, local);
        const std::optional<SyncStore::Item> item = m_store.itemOf(change.nameId);
        const std::optional<SyncStore::Change> now = m_store.changeOf(change.nameId);
        if (!now)
            return true; // settled while the server's changes were applied
        if (!here) {
            if (item) {
                const DavReply reply =
                    m_client.send("DELETE", urlOf(item->href), {}, {{"If-Match", etagHeader(item->etag).toUtf8()}});
                if (reply.status == 412) {
                    // Changed on the server first: the changed card comes back.
                    QString etag;
                    QByteArray card;
                    if (!fetchOne(item->href, etag, card, error) || !applyServerCard(item->href, etag, card, report))
                        return false;
                    return true;
                }
                if (!reply.ok() && reply.status != 404) {
                    error = DavClient::failure(reply, QStringLiteral("Deleting %1 on the server").arg(item->href));
                    return false;
                }
                ++report.sent;
            }
            SyncStore::Transaction transaction(m_store);
            if (item)
                m_store.forgetItem(item->href);
            m_store.clearChange(change.nameId, now->seq);
            transaction.commit();
            return true;
        }
        if (!item) {
            // The same name at every try, so a card sent by a sync that was stopped before it
            // could note it is found again instead of sent twice; a random one when that name
            // holds somebody else (a book restored from an old backup gives ids again).
            const QString uid =
                attempt == 0 ? cardUid(change.nameId) : QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QString href = m_addressBook.path() + uid + QStringLiteral(".vcf");
            const QByteArray card = CardPatch::create(local, QStringLiteral("urn:uuid:") + uid);
            const DavReply reply = m_client.send("PUT", urlOf(href), card, {{"If-None-Match", "*"}});
            if (reply.status == 412) {
                QString etag;
                QByteArray there;
                ContactRecord sent;
                if (!fetchOne(href, etag, there, error))
                    return false;
                if (CardPatch::read(there, sent) && sameFields(sent, local)) {
                    SyncStore::Transaction transaction(m_store);
                    m_store.keepItem({change.nameId, href, etag, there});
                    m_store.clearChange(change.nameId, now->seq);
                    transaction.commit();
                    ++report.sent;
                    return true;
                }
                continue;
            }
            if (!reply.ok()) {
                error = DavClient::failure(reply, QStringLiteral("Sending %1").arg(nameOf(local)));
                return false;
            }
            SyncStore::Transaction transaction(m_store);
            m_store.keepItem({change.nameId, href, reply.etag, card});
            m_store.clearChange(change.nameId, now->seq);
            transaction.commit();
            ++report.sent;
            return true;
        }
        ContactRecord base;
        CardPatch::read(item->body, base);
        if (sameFields(local, base)) {
            SyncStore::Transaction transaction(m_store);
            m_store.clearChange(change.nameId, now->seq);
            transaction.commit();
            return true;
        }
        const QByteArray card = CardPatch::patch(item->body, base, local);
        const DavReply reply =
            m_client.send("PUT", urlOf(item->href), card, {{"If-Match", etagHeader(item->etag).toUtf8()}});
        if (reply.status == 412) {
            // The server changed it first: fetched, merged, and tried again.
            QString etag;
            QByteArray serverCard;
            if (!fetchOne(item->href, etag, serverCard, error))
                return false;
            if (!applyServerCard(item->href, etag, serverCard, report)) {
                error = QStringLiteral("The server's card %1 could not be read").arg(item->href);
                return false;
            }
            continue;
        }
        if (reply.status == 404) {
            SyncStore::Transaction transaction(m_store);
            m_store.forgetItem(item->href); // deleted there meanwhile: sent anew
            transaction.commit();
            continue;
        }
        if (!reply.ok()) {
            error = DavClient::failure(reply, QStringLiteral("Sending %1").arg(nameOf(local)));
            return false;
        }
        SyncStore::Transaction transaction(m_store);
        m_store.keepItem({change.nameId, item->href, reply.etag, card});
        m_store.clearChange(change.nameId, now->seq);
        transaction.commit();
        ++report.sent;
        return true;
    }
    error = QStringLiteral("The server kept changing %1 while Memvora sent it; try again").arg(change.nameId);
    return false;
}

bool AddressBookSync::sendNewPeople(SyncReport &report, QString &error)
{
    struct Sent {
        SyncStore::Change change;
        QString href;
        QByteArray card;
    };
    QList<Sent> batch;
    const auto flush = [&]() {
        QList<DavRequest> requests;
        for (const Sent &s : std::as_const(batch))
            requests.append({"PUT", urlOf(s.href), s.card, {{"If-None-Match", "*"}}});
        const QList<DavReply> replies = m_client.sendTogether(requests);
        SyncStore::Transaction transaction(m_store);
        for (qsizetype i = 0; i < batch.size(); ++i) {
            if (!replies[i].error.isEmpty()) {
                error = replies[i].error;
                return false;
            }
            // Anything but a success (the name taken, a refusal) is left to the one-by-one
            // sending after, which knows what to do with it.
            if (!replies[i].ok())
                continue;
            m_store.keepItem({batch[i].change.nameId, batch[i].href, replies[i].etag, batch[i].card});
            m_store.clearChange(batch[i].change.nameId, batch[i].change.seq);
            ++report.sent;
        }
        transaction.commit();
        batch.clear();
        return true;
    };
    for (const SyncStore::Change &change : m_store.personChanges()) {
        ContactRecord local;
        if (change.deleted || m_store.itemOf(change.nameId) || !m_store.readPerson(change.nameId, local))
            continue;
        const QString uid = cardUid(change.nameId);
        batch.append({change, m_addressBook.path() + uid + QStringLiteral(".vcf"),
                      CardPatch::create(local, QStringLiteral("urn:uuid:") + uid)});
        if (batch.size() == kInFlight && !flush())
            return false;
    }
    return batch.isEmpty() || flush();
}

QString AddressBookSync::cardUid(qint64 nameId)
{
    QString book = m_store.setting(kBookId);
    if (book.isEmpty()) {
        book = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_store.setSetting(kBookId, book);
    }
    return QUuid::createUuidV5(QUuid(book), QByteArray::number(nameId)).toString(QUuid::WithoutBraces);
}

bool AddressBookSync::run(SyncReport &report, QString &error)
{
    try {
        if (!discover(error))
            return false;
        QList<Listed> changed;
        QStringList removed;
        QString newToken;
        if (!listChanges(changed, removed, newToken, error))
            return false;
        if (!fetch(changed, report, error))
            return false;
        {
            SyncStore::Transaction batch(m_store);
            for (const QString &href : std::as_const(removed))
                applyRemoved(href, report);
            batch.commit();
        }
        // Only once every change it lists is applied: a sync stopped before lists them again.
        if (!newToken.isEmpty())
            m_store.setSetting(kAddressBookToken, newToken);
        if (!sendNewPeople(report, error))
            return false;
        for (const SyncStore::Change &change : m_store.personChanges())
            if (!push(change, report, error))
                return false;
    } catch (const EngineError &e) {
        error = QStringLiteral("The data base could not be written: %1").arg(e.description());
        return false;
    }
    return true;
}

} // namespace mv::sync
