// The wait for other writers that a connection is set to is the one its next statement runs
// under, on either engine. On PostgreSQL setting it costs no round trip of its own (it travels
// with the next statement), so the test asks the server what it holds: after a plain statement,
// a failed one, and transactions that end either way.
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace corvane;

namespace {

class LockWaitTest : public test::EngineTest
{
protected:
    // The wait the engine applies to the next statement, in milliseconds.
    int serverWait()
    {
        Database& db = Connections_DB::gConnection();
        Statement read = db.prepare(onPostgres() ? "SHOW lock_timeout" : "PRAGMA busy_timeout");
        EXPECT_TRUE(read.step());
        QString text = read.text(0);
        // PostgreSQL shows whole seconds and minutes in their own units.
        const std::pair<const char*, int> units[] = {{"ms", 1}, {"min", 60 * 1000}, {"s", 1000}};
        for (const auto& [suffix, factor] : units) {
            if (text.endsWith(suffix))
                return text.chopped(int(strlen(suffix))).toInt() * factor;
        }
        return text.toInt();
    }
};

} // namespace

CORVANE_ON_BOTH_ENGINES(LockWaitTest);

TEST_P(LockWaitTest, TheNextStatementRunsUnderTheWaitLastSet)
{
    Database& db = Connections_DB::gConnection();
    const int usual = db.lockWait();
    EXPECT_GE(usual, 10 * 60 * 1000);
    EXPECT_EQ(serverWait(), usual);

    // Set and set back before any statement: the statement runs under the usual wait.
    db.setLockWait(200);
    db.setLockWait(usual);
    EXPECT_EQ(serverWait(), usual);

    struct Case
    {
        const char* name;
        std::function<void()> between; // what runs after the wait is set
    };
    const std::vector<Case> cases = {
        {"a statement", [&] { db.exec("DELETE FROM temp"); }},
        {"a failed statement",
         [&] { EXPECT_THROW(db.exec("INSERT INTO no_such_table VALUES (1)"), Error); }},
        {"a transaction rolled back",
         [&] {
             EXPECT_THROW(db.transaction([&] {
                 db.exec("DELETE FROM temp");
                 throw Error(1, "stop");
             }),
                          Error);
         }},
        {"a transaction committed", [&] { db.transaction([&] { db.exec("DELETE FROM temp"); }); }},
        {"a savepoint rolled back after a failure",
         [&] {
             db.transaction([&] {
                 db.exec("SAVEPOINT inner_step");
                 EXPECT_THROW(db.exec("INSERT INTO no_such_table VALUES (1)"), Error);
                 db.exec("ROLLBACK TO SAVEPOINT inner_step");
                 db.exec("RELEASE SAVEPOINT inner_step");
             });
         }},
    };
    int wait = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.setLockWait(wait);
        c.between();
        EXPECT_EQ(db.lockWait(), wait);
        EXPECT_EQ(serverWait(), wait);
        // Set inside a transaction that is rolled back, the wait still holds afterwards.
        db.setLockWait(wait + 1);
        EXPECT_THROW(db.transaction([&] {
            db.exec("DELETE FROM temp");
            db.setLockWait(wait + 2);
            db.exec("DELETE FROM temp");
            throw Error(1, "stop");
        }),
                     Error);
        EXPECT_EQ(serverWait(), wait + 2);
        wait += 100;
    }
    db.setLockWait(usual);
    EXPECT_EQ(serverWait(), usual);
}
