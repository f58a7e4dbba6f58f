#pragma once

#include "interchange/formats/ContactRecord.h"

#include <QDate>
#include <QList>
#include <QString>

namespace mv::sync {

// A field both sides changed to different values since the last sync.
struct FieldConflict {
    QString caption; // as the notes line names it: "e-mail"
    QString localValue; // stayed in the book
    QString serverValue; // kept in the notes line and the list of conflicts
};

// The three-way merge of one person: what changed in the book since `base` (the last synced
// copy) and what changed on the server since then, field by field. Occasions merge as a set:
// each side's additions and removals are all kept. Where both changed one field differently,
// the book's value stays and the server's is reported.
struct MergeResult {
    interchange::ContactRecord merged;
    QList<FieldConflict> conflicts;
};
// One field of a three-way merge: the server's value where only the server changed it, the
// book's otherwise. True when both changed it, to different values.
bool mergeField(const QString &base, const QString &local, const QString &server, QString &merged);

MergeResult merge(const interchange::ContactRecord &base, const interchange::ContactRecord &local,
                  const interchange::ContactRecord &server);

// Whether two records hold the same person in every field the book maps (row ids, UID and
// reader's notices aside).
bool sameFields(const interchange::ContactRecord &a, const interchange::ContactRecord &b);

// The line the notes gain for a conflict: "2026-12-13 Also changed on the server: e-mail
// anna@new.example".
QString conflictNotesLine(const FieldConflict &conflict, const QDate &day);

} // namespace mv::sync
