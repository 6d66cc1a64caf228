/*
 * Picks the engine from the form of the location, lets Schema create or open the tables through
 * that engine, and from then on forwards calls to it. Work that must succeed or fail as a whole
 * goes through transaction(), which pairs the engine's begin with a commit or a rollback.
 */
#include "datastore/Database.h"

#include "core/Error.h"
#include "datastore/BulkInsert.h"
#include "datastore/DatabaseLocation.h"
#include "datastore/PostgresConnection.h"
#include "datastore/Schema.h"
#include "datastore/SqliteConnection.h"
#include "datastore/Statement.h"
#include "datastore/StatementEngine.h"

namespace corvane {

Database::Database(const QString& location)
{
    if (DatabaseLocation::isPostgresUrl(location)) {
        // Only the copy kept for display loses its password; the connection below still gets the
        // full URL to log in with.
        m_location = DatabaseLocation::withoutPassword(location);
        m_engine = std::make_unique<PostgresConnection>(location);
        Schema::openOrCreate(*this, false);
    } else {
        m_location = location;
        auto sqlite = std::make_unique<SqliteConnection>(location);
        // Asked before the move, which leaves the local pointer null. The engine must be in place
        // before openOrCreate, which works through this object.
        const bool isNew = sqlite->isNew();
        m_engine = std::move(sqlite);
        Schema::openOrCreate(*this, isNew);
    }
}

Database::~Database() = default;

void Database::exec(const QString& sql)
{
    m_engine->exec(sql);
}

Statement Database::prepare(const QString& sql)
{
    return Statement(m_engine->prepare(sql));
}

Statement Database::prepareStreaming(const QString& sql)
{
    return Statement(m_engine->prepareStreaming(sql));
}

std::unique_ptr<BulkInsert> Database::bulkInsert(const QString& table, const QStringList& columns)
{
    return m_engine->bulkInsert(table, columns);
}

QVariant Database::scalar(const QString& sql)
{
    Statement statement = prepare(sql);
    return statement.step() ? statement.value(0) : QVariant();
}

void Database::transaction(const std::function<void()>& work)
{
    // Begun outside the try, so a failed begin is not followed by a rollback; a failed commit is,
    // because it stands inside.
    m_engine->begin();
    try {
        work();
        m_engine->commit();
    } catch (...) {
        m_engine->rollback();
        throw;
    }
}

bool Database::inTransaction() const
{
    return m_engine->inTransaction();
}

long long Database::changes() const
{
    return m_engine->changes();
}

int Database::lockWait() const
{
    return m_engine->lockWait();
}

void Database::setLockWait(int milliseconds)
{
    m_engine->setLockWait(milliseconds);
}

bool Database::isLockedOut(const Error& error) const
{
    return m_engine->isLockedOut(error);
}

} // namespace corvane
