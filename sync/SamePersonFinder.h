#pragma once

#include "interchange/BookReader.h"

#include <QtGlobal>

#include <memory>
#include <optional>

namespace mv {
class Database;
}

namespace mv::interchange {
class ImportPlanner;
}

namespace mv::sync {

class SyncStore;

// Before a book first syncs with an address book, the same person may be in both: typed here and
// on a phone, or into two books that sync one account. A server card that is someone of the book
// who has no card yet is that person, found by the rules an import uses for a duplicate (the
// same name with every other field equal or empty on one side, or the same name and birthday),
// so the sync joins the two instead of doubling the person. A namesake told apart by the details
// (another birthday) stays a person of their own.
class SamePersonFinder {
public:
    SamePersonFinder(Database &db, SyncStore &store);
    ~SamePersonFinder();

    // The person of the book, still without a card, that `card` is; 0 for none.
    qint64 find(const interchange::ContactRecord &card);

private:
    Database &m_db;
    SyncStore &m_store;
    std::optional<bool> m_anyoneWithoutCard; // asked once: most syncs have no one to look for
    std::unique_ptr<interchange::ImportPlanner> m_planner; // made at the first card to match
};

} // namespace mv::sync
