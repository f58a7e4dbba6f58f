/*
 * Lists and dismisses the conflicts a sync noted in MvSyncConflicts. A dismissed row stays in the
 * table with Dismissed set, so open no longer lists it.
 */
#include "sync/SyncConflicts.h"

#include "core/engine/Database.h"
#include "core/engine/Sqlite.h"

namespace mv::sync::SyncConflicts {

QList<SyncConflict> open(Database &db)
{
    sql::Statement st(db.handle(),
                      QStringLiteral("SELECT ConflictID, ItemName, Field, LocalValue, ServerValue, NotedOn "
                                     "FROM MvSyncConflicts WHERE NOT Dismissed ORDER BY ConflictID"));
    QList<SyncConflict> conflicts;
    // Columns are taken by place, in the order of SyncConflict's fields after its id.
    while (st.step())
        conflicts.append({st.column(0).toLongLong(), st.column(1).toString(), st.column(2).toString(),
                          st.column(3).toString(), st.column(4).toString(), st.column(5).toDate()});
    return conflicts;
}

void dismiss(Database &db, qint64 id)
{
    // An unknown id changes no row and gives no error.
    sql::Statement st(db.handle(), QStringLiteral("UPDATE MvSyncConflicts SET Dismissed = 1 WHERE ConflictID = ?1"));
    st.bind(1, id);
    st.step();
}

} // namespace mv::sync::SyncConflicts
