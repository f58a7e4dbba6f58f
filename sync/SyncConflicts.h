#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace mv {
class Database;
}

namespace mv::sync {

// A field changed here and on the server both, kept as the server's value; the value it had
// here stays in the person's notes. The user looks at each and dismisses it.
struct SyncConflict {
    qint64 id = 0;
    QString itemName;
    QString field;
    QString localValue;
    QString serverValue;
    QDate notedOn;
};

namespace SyncConflicts {
// The conflicts not dismissed yet, oldest first.
QList<SyncConflict> open(Database &db);
void dismiss(Database &db, qint64 id);
} // namespace SyncConflicts

} // namespace mv::sync
