#pragma once

#include "core/engine/Clock.h"
#include "core/engine/EngineError.h"
#include "sync/AddressBookSync.h"
#include "sync/DavCollection.h"
#include "sync/FieldMerge.h"
#include "sync/SyncStore.h"

#include <QUuid>

namespace mv::sync {

// The rules every kind of item is kept in step by, whatever its text: what changed on the server
// is fetched and applied (merged where the item changed here too), then what changed here is sent
// with conditional writes only. Each item is applied in one transaction with its sync state, so a
// sync stopped at any moment and run again ends as an uninterrupted one would.
//
// `Items` knows one kind: its record type, how its text reads, is made and is patched, how two
// records merge, and its rows in the book:
//   using Record; static bool optional (a server without such collections is no failure);
//   QString noun ("card"), plural ("people"), extension (".vcf"), uidPrefix; QByteArray mediaType
//   ("text/vcard; ...");
//   bool read(text, Record &); QByteArray create(record, uid); QByteArray patch(text, before, after);
//   bool same(a, b); auto merge(base, local, server) -> {merged, conflicts};
//   bool readLocal(id, Record &); qint64 add(record); void write(id, record); void remove(id);
//   void appendNotesLine(id, line); QString nameOf(record); QByteArray uidSeed(id);
//   qint64 sameWithoutItem(record) (the item of the book, not yet on the server, that a server's
//   item is; 0 for none).
template<class Items> class ItemSync {
public:
    using Record = typename Items::Record;

    ItemSync(Items &items, SyncStore &store, DavCollection &collection, ProgressReport progress = {})
        : m_items(items),
          m_store(store),
          m_collection(collection),
          m_progress(std::move(progress))
    {}

    // False with the reason in `error` (in words, for the user); what was applied stays.
    bool run(SyncReport &report, QString &error)
    {
        try {
            return runSteps(report, error);
        } catch (const EngineError &e) {
            error = QStringLiteral("The data base could not be written: %1").arg(e.description());
            return false;
        }
    }

private:
    bool runSteps(SyncReport &report, QString &error)
    {
        if (!m_collection.discover(error)) {
            if (!Items::optional || !m_collection.absent())
                return false;
            // A server without them (a CardDAV server without CalDAV) leaves them in the book.
            report.problems << QStringLiteral("The %1s stay in the book only: %2").arg(m_items.noun, error);
            error.clear();
            return true;
        }
        bool unchanged = false;
        if (!m_collection.askDate(unchanged, error))
            return false;
        const bool listing = !unchanged;
        if (listing && !applyServerChanges(report, error))
            return false;
        if (!sendChanges(report, error))
            return false;
        m_collection.keepDate(listing, m_wrote);
        return true;
    }

    bool applyServerChanges(SyncReport &report, QString &error)
    {
        QList<DavCollection::Listed> changed;
        QStringList removed;
        QString newToken;
        if (!m_collection.listChanges(changed, removed, newToken, error))
            return false;
        SyncProgress receiving {QStringLiteral("Receiving %1").arg(m_items.plural), 0, changed.size() + removed.size()};
        const bool fetched = m_collection.fetch(
            changed,
            [&](const QString &href, const QString &etag, const QByteArray &text) {
                if (!applyServerItem(href, etag, text, report))
                    report.problems << QStringLiteral("%1: the server's %2 could not be read; it was left as it is")
                                           .arg(href, m_items.noun);
                tell(receiving, receiving.done + 1);
            },
            error);
        if (!fetched)
            return false;
        {
            SyncStore::Transaction batch(m_store);
            for (const QString &href : std::as_const(removed)) {
                applyRemoved(href, report);
                tell(receiving, receiving.done + 1);
            }
            batch.commit();
        }
        m_collection.keepToken(newToken);
        return true;
    }

    // What changed here, the new items first, several at once.
    bool sendChanges(SyncReport &report, QString &error)
    {
        const QList<SyncStore::Change> changes = m_store.changes();
        SyncProgress sending {QStringLiteral("Sending %1").arg(m_items.plural), 0, changes.size()};
        if (!sendNew(changes, sending, report, error))
            return false;
        // Counted on from the new ones sent together; the ones those left follow.
        const qsizetype sentNew = sending.done;
        const QList<SyncStore::Change> left = m_store.changes();
        for (qsizetype i = 0; i < left.size(); ++i) {
            if (!push(left[i], report, error))
                return false;
            tell(sending, std::max(sending.done, std::min(sentNew + i + 1, sending.total)));
        }
        return true;
    }

    void tell(SyncProgress &progress, qsizetype done)
    {
        progress.done = done;
        if (m_progress)
            m_progress(progress);
    }

    // A write to the collection, noted: after it, the collection's date tells nothing.
    DavReply write(const QByteArray &method, const QString &href, const QByteArray &text,
                   const std::pair<QByteArray, QByteArray> &condition)
    {
        m_wrote = true;
        return m_collection.client().send(method, m_collection.urlOf(href), text,
                                          {condition, {"Content-Type", m_items.mediaType}});
    }

    // New items on the wire at once: the server stores one while the next arrives. More make a
    // server that stores one at a time (Radicale) slower, not faster.
    static constexpr int kInFlight = 2;
    // New items whose answers are noted in one transaction.
    static constexpr int kNotedTogether = 20;
    // Tries of one conditional write that the server keeps answering 412.
    static constexpr int kWriteTries = 3;

    void keep(qint64 id, const QString &href, const QString &etag, const QByteArray &text)
    {
        m_store.keepItem({id, href, etag, text});
    }

    void settle(qint64 id, std::optional<qint64> seq = std::nullopt) { m_store.clearChange(id, seq); }

    void noteConflict(qint64 id, const QString &name, const FieldConflict &conflict, SyncReport &report)
    {
        m_items.appendNotesLine(id, conflictNotesLine(conflict, Clock::today()));
        m_store.addConflict(id, name, conflict.caption, conflict.localValue, conflict.serverValue);
        report.conflicts << QStringLiteral("%1: %2 %3").arg(name, conflict.caption, conflict.serverValue);
    }

    // An item of the server applied to the book; false when its text is none of this kind.
    bool applyServerItem(const QString &href, const QString &etag, const QByteArray &text, SyncReport &report)
    {
        Record server;
        if (!m_items.read(text, server))
            return false;
        SyncStore::Transaction transaction(m_store);
        const std::optional<SyncStore::Item> item = m_store.itemAt(href);
        if (item && item->etag == etag && !etag.isEmpty())
            return true; // already in step
        if (!item) {
            if (const qint64 same = m_items.sameWithoutItem(server)) {
                // Already here, from before the first sync: joined field by field, and sent back
                // merged at this sync's end.
                Record local;
                m_items.readLocal(same, local);
                mergeInto(same, Record(), local, server, report);
                keep(same, href, etag, text);
                transaction.commit();
                return true;
            }
            const qint64 id = m_items.add(server);
            keep(id, href, etag, text);
            settle(id);
            ++report.received;
            transaction.commit();
            return true;
        }
        Record base, local;
        m_items.read(item->body, base);
        const bool here = m_items.readLocal(item->nameId, local);
        const std::optional<SyncStore::Change> change = m_store.changeOf(item->nameId);
        if (!here) {
            // Deleted here, changed there: the changed item comes back.
            settle(item->nameId);
            const qint64 id = m_items.add(server);
            keep(id, href, etag, text);
            settle(id);
            ++report.received;
        } else if (!change || m_items.same(local, base)) {
            if (!m_items.same(local, server)) {
                m_items.write(item->nameId, server);
                ++report.received;
            }
            keep(item->nameId, href, etag, text);
            settle(item->nameId);
        } else {
            mergeInto(item->nameId, base, local, server, report);
            // The server's text is the base now; the merged item stays noted as changed and goes
            // to the server next.
            keep(item->nameId, href, etag, text);
        }
        transaction.commit();
        return true;
    }

    // An item changed on both sides, merged against `base` and written; each field changed
    // differently on both is kept in the notes and the list of conflicts.
    void mergeInto(qint64 id, const Record &base, const Record &local, const Record &server, SyncReport &report)
    {
        const auto merged = m_items.merge(base, local, server);
        m_items.write(id, merged.merged);
        for (const FieldConflict &conflict : merged.conflicts)
            noteConflict(id, m_items.nameOf(local), conflict, report);
        ++report.merged;
    }

    void applyRemoved(const QString &href, SyncReport &report)
    {
        SyncStore::Transaction transaction(m_store);
        const std::optional<SyncStore::Item> item = m_store.itemAt(href);
        if (!item)
            return;
        Record base, local;
        m_items.read(item->body, base);
        const bool here = m_items.readLocal(item->nameId, local);
        m_store.forgetItem(href);
        if (!here) {
            settle(item->nameId);
        } else if (m_store.changeOf(item->nameId) && !m_items.same(local, base)) {
            // Deleted there, changed here (or a book restored from a backup older than the
            // deletion): the item stays, goes to the server anew, and the user is told.
            noteConflict(
                item->nameId, m_items.nameOf(local),
                {QStringLiteral("deleted"), QStringLiteral("kept"), QStringLiteral("(kept here and sent again)")},
                report);
        } else {
            m_items.remove(item->nameId);
            settle(item->nameId);
            ++report.received;
        }
        transaction.commit();
    }

    // The UID and name of an item: the same for one item of this book at every sync.
    QString uidOf(qint64 id)
    {
        QString book = m_store.setting(QStringLiteral("BookId"));
        if (book.isEmpty()) {
            book = QUuid::createUuid().toString(QUuid::WithoutBraces);
            m_store.setSetting(QStringLiteral("BookId"), book);
        }
        return QUuid::createUuidV5(QUuid(book), m_items.uidSeed(id)).toString(QUuid::WithoutBraces);
    }

    QString hrefOf(const QString &uid) const { return m_collection.path() + uid + m_items.extension; }

    // The items of `changes` the server has none of yet, several at once.
    bool sendNew(const QList<SyncStore::Change> &changes, SyncProgress &progress, SyncReport &report, QString &error)
    {
        struct Sent {
            SyncStore::Change change;
            QString href;
            QByteArray text;
        };
        QList<Sent> sent; // in the order they went
        qsizetype at = 0;
        const auto next = [&]() -> std::optional<DavRequest> {
            while (at < changes.size()) {
                const SyncStore::Change &change = changes[at++];
                Record local;
                if (change.deleted || m_store.itemOf(change.nameId) || !m_items.readLocal(change.nameId, local))
                    continue;
                const QString uid = uidOf(change.nameId);
                sent.append({change, hrefOf(uid), m_items.create(local, m_items.uidPrefix + uid)});
                m_wrote = true;
                return DavRequest {"PUT",
                                   m_collection.urlOf(sent.last().href),
                                   sent.last().text,
                                   {{"If-None-Match", "*"}, {"Content-Type", m_items.mediaType}}};
            }
            return std::nullopt;
        };
        // Each item's answer is noted while the next are on the wire: the server never waits for
        // the book's writing. Several are noted in one transaction, so the book's disk is not
        // flushed for each of them while the server flushes its own; stopped before their
        // transaction ends, they are found on the server again at the next sync, not sent twice.
        std::optional<SyncStore::Transaction> noting;
        int noted = 0;
        const auto answered = [&](qsizetype index, const DavReply &reply) {
            tell(progress, progress.done + 1);
            if (!reply.error.isEmpty()) {
                if (error.isEmpty())
                    error = reply.error;
                return false;
            }
            // Anything but a success (the name taken, a refusal) is left to the one-by-one
            // sending after, which knows what to do with it.
            if (!reply.ok())
                return true;
            const Sent &item = sent[index];
            if (!noting)
                noting.emplace(m_store);
            keep(item.change.nameId, item.href, reply.etag, item.text);
            settle(item.change.nameId, item.change.seq);
            ++report.sent;
            if (++noted % kNotedTogether == 0) {
                noting->commit();
                noting.reset();
            }
            return true;
        };
        const bool allSent = m_collection.client().sendFlowing(kInFlight, next, answered);
        if (noting)
            noting->commit();
        return allSent;
    }

    bool fetchAndApply(const QString &href, SyncReport &report, QString &error)
    {
        QString etag;
        QByteArray text;
        if (!m_collection.fetchOne(href, etag, text, error))
            return false;
        if (!applyServerItem(href, etag, text, report)) {
            error = QStringLiteral("The server's %1 %2 could not be read").arg(m_items.noun, href);
            return false;
        }
        return true;
    }

    bool sendFailed(const DavReply &reply, const QString &what, QString &error)
    {
        error = DavClient::failure(reply, what);
        return false;
    }

    bool push(const SyncStore::Change &change, SyncReport &report, QString &error)
    {
        for (int attempt = 0; attempt < kWriteTries; ++attempt) {
            Record local;
            const bool here = m_items.readLocal(change.nameId, local);
            const std::optional<SyncStore::Item> item = m_store.itemOf(change.nameId);
            const std::optional<SyncStore::Change> now = m_store.changeOf(change.nameId);
            if (!now)
                return true; // settled while the server's changes were applied
            if (!here) {
                if (item) {
                    const DavReply reply =
                        write("DELETE", item->href, {}, {"If-Match", DavCollection::etagHeader(item->etag).toUtf8()});
                    // Changed on the server first: the changed item comes back.
                    if (reply.status == 412)
                        return fetchAndApply(item->href, report, error);
                    if (!reply.ok() && reply.status != 404)
                        return sendFailed(reply, QStringLiteral("Deleting %1 on the server").arg(item->href), error);
                    ++report.sent;
                }
                SyncStore::Transaction transaction(m_store);
                if (item)
                    m_store.forgetItem(item->href);
                settle(change.nameId, now->seq);
                transaction.commit();
                return true;
            }
            if (!item) {
                // The same name at every try, so an item sent by a sync that was stopped before it
                // could note it is found again instead of sent twice; a random one when that name
                // holds another (a book restored from an old backup gives ids again).
                const QString uid =
                    attempt == 0 ? uidOf(change.nameId) : QUuid::createUuid().toString(QUuid::WithoutBraces);
                const QString href = hrefOf(uid);
                const QByteArray text = m_items.create(local, m_items.uidPrefix + uid);
                const DavReply reply = write("PUT", href, text, {"If-None-Match", "*"});
                if (reply.status == 412) {
                    QString etag;
                    QByteArray there;
                    Record sent;
                    if (!m_collection.fetchOne(href, etag, there, error))
                        return false;
                    if (m_items.read(there, sent) && m_items.same(sent, local)) {
                        SyncStore::Transaction transaction(m_store);
                        keep(change.nameId, href, etag, there);
                        settle(change.nameId, now->seq);
                        transaction.commit();
                        ++report.sent;
                        return true;
                    }
                    continue;
                }
                if (!reply.ok())
                    return sendFailed(reply, QStringLiteral("Sending %1").arg(m_items.nameOf(local)), error);
                SyncStore::Transaction transaction(m_store);
                keep(change.nameId, href, reply.etag, text);
                settle(change.nameId, now->seq);
                transaction.commit();
                ++report.sent;
                return true;
            }
            Record base;
            m_items.read(item->body, base);
            if (m_items.same(local, base)) {
                SyncStore::Transaction transaction(m_store);
                settle(change.nameId, now->seq);
                transaction.commit();
                return true;
            }
            const QByteArray text = m_items.patch(item->body, base, local);
            const DavReply reply =
                write("PUT", item->href, text, {"If-Match", DavCollection::etagHeader(item->etag).toUtf8()});
            if (reply.status == 412) {
                // The server changed it first: fetched, merged, and tried again.
                if (!fetchAndApply(item->href, report, error))
                    return false;
                continue;
            }
            if (reply.status == 404) {
                SyncStore::Transaction transaction(m_store);
                m_store.forgetItem(item->href); // deleted there meanwhile: sent anew
                transaction.commit();
                continue;
            }
            if (!reply.ok())
                return sendFailed(reply, QStringLiteral("Sending %1").arg(m_items.nameOf(local)), error);
            SyncStore::Transaction transaction(m_store);
            keep(change.nameId, item->href, reply.etag, text);
            settle(change.nameId, now->seq);
            transaction.commit();
            ++report.sent;
            return true;
        }
        error = QStringLiteral("The server kept changing %1 while Memvora sent it; try again").arg(change.nameId);
        return false;
    }

    Items &m_items;
    SyncStore &m_store;
    DavCollection &m_collection;
    ProgressReport m_progress;
    bool m_wrote = false; // this sync wrote to the collection
};

} // namespace mv::sync
