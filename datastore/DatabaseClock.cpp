/*
 * Builds, without running it, the SQL text that yields whole milliseconds since 1970 in the form
 * each engine understands.
 */
#include "datastore/DatabaseClock.h"

#include "datastore/Database.h"

namespace corvane::DatabaseClock {

QString nowMs(const Database& db)
{
    // PostgreSQL's cast rounds, so floor comes first: 1.7 becomes 1, not 2.
    if (db.isPostgres())
        return QStringLiteral(
            "CAST(floor(date_part('epoch', clock_timestamp()) * 1000) AS BIGINT)");
    return QStringLiteral("CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)");
}

} // namespace corvane::DatabaseClock
