/*
 * Gives the broadcast services one way to the shared connection: the helpers reach it through
 * db(), which opens it first.
 */
#include "broadcast/BroadcastSql.h"

#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

namespace corvane::BroadcastSql {

Database& db()
{
    Connections_DB::OpenDatabase();
    return Connections_DB::gConnection();
}

Statement prepare(const QString& sql, const QVariantList& binds)
{
    Statement statement = db().prepare(sql);
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < binds.size(); ++i)
        statement.bind(i + 1, binds[i]);
    return statement;
}

long long run(const QString& sql, const QVariantList& binds)
{
    prepare(sql, binds).exec();
    // Read straight after exec(), since another change on the shared connection would replace the
    // count.
    return db().changes();
}

long long count(const QString& sql, const QVariantList& binds)
{
    Statement statement = prepare(sql, binds);
    return statement.step() ? statement.integer(0) : 0;
}

void atomically(const std::function<void()>& work)
{
    Database& database = db();
    if (database.inTransaction())
        work();
    else
        database.transaction(work);
}

} // namespace corvane::BroadcastSql
