#pragma once

#include "core/Connection.h"
#include "core/engine/EngineError.h"

namespace mv {

// The data base a report reads, as it is at this moment: the maintenance window closes it for
// a while, and a preview may be laid out again long after it opened.
inline Database &reportDatabase()
{
    Database *db = Connection::instance().database();
    if (!db)
        throw EngineError::standard(Err::ObjectInvalid);
    return *db;
}

} // namespace mv
