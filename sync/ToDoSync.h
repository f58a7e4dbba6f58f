#pragma once

#include "sync/AddressBookSync.h"
#include "sync/DavCollection.h"
#include "sync/SyncStore.h"

namespace mv::sync {

// Keeps the book's to-dos in step with one CalDAV calendar, by the rules the address book
// follows (see ItemSync): the calendar the user chose, else the first calendar of the user's
// calendar home that takes to-dos, or one Memvora makes (MKCALENDAR) when there is none; or
// none at all when the user keeps the to-dos in the book only.
class ToDoSync {
public:
    ToDoSync(Database &db, DavClient &client, const QUrl &server);

    // Calendars that take to-dos as a sync finds, lists and fetches them.
    static CollectionKind kind();

    // False with the reason in `error` (in words, for the user); what was applied stays. The
    // to-dos' counts, conflicts and problems are added to `report`.
    bool run(SyncReport &report, QString &error, const ProgressReport &progress = {});

    // The calendar's URL, found (RFC 6764, RFC 4791) or made on the first sync and kept after.
    QUrl calendar() const { return m_collection.url(); }
    DavCollection &collection() { return m_collection; }

private:
    SyncStore m_store;
    DavCollection m_collection;
};

} // namespace mv::sync
