#pragma once

#include "interchange/formats/ICalendarWriter.h"
#include "sync/FieldMerge.h"

namespace mv::sync {

// The three-way merge of one to-do, field by field, as people merge: what only one side
// changed is taken; where both changed a field differently the book's value stays and the
// server's is reported (both changed notes: the book's stay).
struct ToDoMergeResult {
    interchange::ToDoEntry merged;
    QList<FieldConflict> conflicts;
};
ToDoMergeResult mergeToDo(const interchange::ToDoEntry &base, const interchange::ToDoEntry &local,
                          const interchange::ToDoEntry &server);

// Whether two to-dos hold the same in every field the sync maps (row ids aside).
bool sameToDo(const interchange::ToDoEntry &a, const interchange::ToDoEntry &b);

} // namespace mv::sync
