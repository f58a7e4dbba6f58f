/*
 * Maps each record mode to the word the windows show for it.
 */
#include "ui/records/RecordMode.h"

namespace mv {

QString modeWord(RecordMode mode)
{
    switch (mode) {
    case RecordMode::Add: return QStringLiteral("AddMode");
    case RecordMode::Edit: return QStringLiteral("EditMode");
    case RecordMode::NoRecord: return QStringLiteral("No Record");
    // Browse leaves the switch and gets the empty string.
    case RecordMode::Browse: break;
    }
    return QString();
}

} // namespace mv
