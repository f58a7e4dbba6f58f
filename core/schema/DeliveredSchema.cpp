/*
 * Builds the delivered schema. The definitions come from the embedded SQL resources, with the
 * engine modules' definitions between them, followed by the seed rows, the names of the seeded
 * tables and the version.
 */
#include "core/schema/DeliveredSchema.h"

#include "core/engine/CardUids.h"
#include "core/engine/OccasionQueries.h"
#include "core/engine/ResidentReminderTables.h"
#include "core/engine/SyncTables.h"
#include "core/engine/ToDoQueries.h"

#include <QFile>

#include <stdexcept>

// The SQL lives in a resource of this static library, which must be registered by hand.
static void registerSchemaResource() { Q_INIT_RESOURCE(schema); }

namespace mv::DeliveredSchema {

namespace {
QString resource(const QString &name)
{
    // The resource is registered before every open; without it, ":/schema/" would not be found.
    registerSchemaResource();
    QFile file(QStringLiteral(":/schema/") + name);
    // A missing resource throws std::runtime_error, which leaves script() with no partial result.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the delivered schema is missing from this build");
    return QString::fromUtf8(file.readAll());
}
} // namespace

SchemaScript script()
{
    SchemaScript s;
    // Module definitions go after memvora_schema.sql and before memvora_queries.sql, in this fixed
    // order.
    s.definitions = resource(QStringLiteral("memvora_schema.sql")) + OccasionQueries::deliveredDefinitions()
        + ToDoQueries::deliveredDefinitions() + CardUids::deliveredDefinitions() + SyncTables::deliveredDefinitions()
        + ResidentReminderTables::deliveredDefinitions() + resource(QStringLiteral("memvora_queries.sql"));
    s.seedRows = resource(QStringLiteral("memvora_seed.sql")) + ResidentReminderTables::deliveredRows();
    s.seedTables = {QStringLiteral("TblLkpOccPreRel"), QStringLiteral("TblWebSites")};
    s.version = version;
    return s;
}

} // namespace mv::DeliveredSchema
