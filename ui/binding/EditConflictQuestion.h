#pragma once

#include "core/engine/Recordset.h"

#include <QString>
#include <QVector>

namespace mv::EditConflictQuestion {

enum class Answer { KeepMine, TakeTheirs, GoBack };

// What the user is asked when another program changed fields of the record being edited:
// one sentence for each field with the three values, then the choice.
QString text(const QVector<EditConflict> &conflicts);

// Asks, and settles the record set's edit by the answer: keep the user's values over the
// other program's, take the other program's (the rest of the edit is still written), or go
// back to editing with nothing written.
Answer ask(Recordset &recordset);

} // namespace mv::EditConflictQuestion
