#pragma once

#include <QString>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace corvane::test {

/// The database engines a parameterised suite runs on.
enum class Engine { Sqlite, Postgres };

/// Points the running test (and the corvane-cli processes it starts) at a fresh database of
/// the engine: the application folder's SQLite file, or a new database on the test process's
/// PostgreSQL server through $CORVANE_DATABASE. Returns the database's location.
QString useEngine(Engine engine);

/// Makes the open database refuse every row written to table by event ("INSERT", "DELETE"
/// or "UPDATE") with message, on either engine (a trigger); condition, over NEW or OLD, limits
/// the refusal to some rows.
void refuseWrites(const QString& table, const QString& event, const QString& message,
                  const QString& condition = QString());

/// How a test's output names the engine.
inline void PrintTo(Engine engine, std::ostream* out)
{
    *out << (engine == Engine::Sqlite ? "Sqlite" : "Postgres");
}

/// "Sqlite" or "Postgres", for the names of parameterised tests.
std::string engineName(const testing::TestParamInfo<Engine>& info);

/// A test that runs once on each engine; SetUp chooses the database.
class EngineTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override { m_location = useEngine(GetParam()); }
    bool onPostgres() const { return GetParam() == Engine::Postgres; }
    QString m_location;
};

} // namespace corvane::test

/// Runs every TEST_P of the suite on both engines.
#define CORVANE_ON_BOTH_ENGINES(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Suite,                                                                            \
        testing::Values(corvane::test::Engine::Sqlite, corvane::test::Engine::Postgres),           \
        corvane::test::engineName)
