/*
 * Fits the book's people to the generic item sync. People is the per-item adapter: it reads,
 * creates and patches cards through CardPatch, merges fields, and reads and writes people through
 * SyncStore. kind() tells the shared collection code how a CardDAV address book is found, listed,
 * made and fetched. AddressBookSync builds its store, same-person finder and collection once, and
 * each run() hands a fresh People to ItemSync, which drives the sync.
 */
#include "sync/AddressBookSync.h"

#include "interchange/ContactFields.h"
#include "sync/CardPatch.h"
#include "sync/DavXml.h"
#include "sync/FieldMerge.h"
#include "sync/ItemSync.h"

namespace mv::sync {

using interchange::ContactRecord;

namespace {

// The book's people as cards.
struct People {
    static constexpr bool optional = false;
    using Record = ContactRecord;
    // Both are references to the owning AddressBookSync's members, so a People is only valid while
    // that object lives.
    SyncStore &store;
    SamePersonFinder &samePerson;
    const QString noun = QStringLiteral("card");
    const QString plural = QStringLiteral("people"); // as the progress names them
    const QString extension = QStringLiteral(".vcf");
    const QByteArray mediaType = "text/vcard; charset=utf-8";
    const QString uidPrefix = QStringLiteral("urn:uuid:");

    bool read(const QByteArray &text, Record &record) const { return CardPatch::read(text, record); }
    QByteArray create(const Record &record, const QString &uid) const { return CardPatch::create(record, uid); }
    QByteArray patch(const QByteArray &text, const Record &before, const Record &after) const
    {
        return CardPatch::patch(text, before, after);
    }
    bool same(const Record &a, const Record &b) const { return sameFields(a, b); }
    MergeResult merge(const Record &base, const Record &local, const Record &server) const
    {
        return sync::merge(base, local, server);
    }
    bool readLocal(qint64 id, Record &record) const { return store.readPerson(id, record); }
    qint64 add(const Record &record) const { return store.addPerson(record); }
    void write(qint64 id, const Record &record) const { store.writePerson(id, record); }
    void remove(qint64 id) const { store.deletePerson(id); }
    void appendNotesLine(qint64 id, const QString &line) const { store.appendNotesLine(id, line); }
    QString nameOf(const Record &record) const
    {
        const QString name = interchange::displayName(record);
        return name.isEmpty() ? record.emailAddress : name;
    }
    // The row id as decimal text: id 42 gives "42".
    QByteArray uidSeed(qint64 id) const { return QByteArray::number(id); }
    qint64 sameWithoutItem(const Record &record) const { return samePerson.find(record); }
};

} // namespace

QString SyncReport::text() const
{
    return QStringLiteral("%1 sent, %2 received, %3 merged").arg(sent).arg(received).arg(merged);
}

CollectionKind AddressBookSync::kind()
{
    // A positional brace list: each value lands in the CollectionKind member at the same place, so
    // reordering or adding a member there means changing this list to match.
    return {QStringLiteral("/.well-known/carddav"),
            DavBodies::addressBookHome(),
            &DavResponse::addressBookHome,
            DavBodies::collections(),
            [](const DavResponse &r) { return r.isAddressBook; },
            "MKCOL",
            DavBodies::makeAddressBook(QStringLiteral("Memvora")),
            QStringLiteral("memvora/"),
            &DavBodies::multiget,
            &DavResponse::addressData,
            QStringLiteral("AddressBookUrl"),
            QStringLiteral("AddressBookToken"),
            QStringLiteral("AddressBookDate"),
            QStringLiteral("person"),
            QStringLiteral("Finding the address book"),
            QStringLiteral("Listing the address books"),
            QStringLiteral("Making an address book on the server"),
            QStringLiteral("Listing the address book"),
            QStringLiteral("Listing the address book's changes"),
            QStringLiteral("Fetching cards"),
            QStringLiteral("Fetching a card")};
}

// m_samePerson takes m_store, which works only because m_store is declared before it in the class
// and members are built in declaration order.
AddressBookSync::AddressBookSync(Database &db, DavClient &client, const QUrl &server)
    : m_store(db),
      m_samePerson(db, m_store),
      m_collection(client, m_store, server, kind())
{}

bool AddressBookSync::run(SyncReport &report, QString &error, const ProgressReport &progress)
{
    // Made anew on each run and dropped when run() returns. It holds only references, so nothing
    // per-item outlives the call.
    People people {m_store, m_samePerson};
    ItemSync<People> sync(people, m_store, m_collection, progress);
    return sync.run(report, error);
}

} // namespace mv::sync
