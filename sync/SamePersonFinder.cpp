/*
 * Finds a person of the book who has no server card yet and matches `card`. A cached check skips
 * all work when no such person exists. Otherwise an import planner, made once, plans the card as
 * an import, and its existing-name match is taken unless that person already has a card.
 */
#include "sync/SamePersonFinder.h"

#include "core/engine/Database.h"
#include "core/engine/Sqlite.h"
#include "interchange/ImportPlanner.h"
#include "sync/SyncStore.h"

namespace mv::sync {

SamePersonFinder::SamePersonFinder(Database &db, SyncStore &store) : m_db(db), m_store(store) {}

SamePersonFinder::~SamePersonFinder() = default;

qint64 SamePersonFinder::find(const interchange::ContactRecord &card)
{
    // Asked at the first call only and kept for the finder's life, so people who gain or lose a
    // card later do not change the answer.
    if (!m_anyoneWithoutCard)
        m_anyoneWithoutCard =
            sql::scalar(m_db.handle(),
                        QStringLiteral("SELECT EXISTS (SELECT 1 FROM TblNameAddress WHERE NameID NOT IN "
                                       "(SELECT ItemID FROM MvSyncItems WHERE Kind = 'person'))"))
                .toBool();
    if (!*m_anyoneWithoutCard)
        return 0;
    if (!m_planner)
        m_planner = std::make_unique<interchange::ImportPlanner>(m_db);
    interchange::PlannedPerson planned;
    interchange::ReadProblem problem;
    // A card the planner cannot plan gives no match; its problem is dropped.
    if (!m_planner->plan(card, planned, problem))
        return 0;
    const qint64 nameId = planned.entry.existingNameId;
    // Someone who already has a card is that card's person, or was joined to an earlier one.
    return nameId > 0 && !m_store.itemOf(nameId) ? nameId : 0;
}

} // namespace mv::sync
