/*
 * Points the datastore at SQLite or PostgreSQL through an environment variable, and plants
 * triggers that make chosen writes fail. useEngine closes the old connection and so comes first;
 * refuseWrites then acts on the current one.
 */
#include "support/DatabaseEngines.h"

#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "support/PostgresTestServer.h"

#include <cstdlib>

namespace corvane::test {

QString useEngine(Engine engine)
{
    Connections_DB::CloseDatabase();
    if (engine == Engine::Sqlite) {
        unsetenv("CORVANE_DATABASE");
        return Connections_DB::databaseFile();
    }
    const QString url = PostgresTestServer::instance().createDatabase();
    setenv("CORVANE_DATABASE", url.toUtf8().constData(), 1);
    return url;
}

void refuseWrites(const QString& table, const QString& event, const QString& message,
                  const QString& condition)
{
    Database& db = Connections_DB::gConnection();
    // Table "Items" gives refuse_items. The name is fixed per table, so a second refusal on the
    // same table in one database fails as a duplicate.
    const QString name = QStringLiteral("refuse_%1").arg(table.toLower());
    if (!db.isPostgres()) {
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT "
                               "RAISE(ABORT, '%5'); END")
                    .arg(name, event, table,
                         condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition,
                         message));
        return;
    }
    // PostgreSQL triggers can only call a function, so it is created first, under the same name as
    // the trigger.
    db.exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                           "$f$BEGIN RAISE EXCEPTION '%2'; END$f$")
                .arg(name, message));
    db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION "
                           "%1()")
                .arg(name, event, table,
                     condition.isEmpty() ? QString() : QStringLiteral("WHEN (") + condition + ')'));
}

// GoogleTest accepts only letters, digits and underscores in these names.
std::string engineName(const testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

} // namespace corvane::test
