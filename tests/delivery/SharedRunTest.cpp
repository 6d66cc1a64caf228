// Two senders of one entry on a team database (PostgreSQL), side by side in one program: a
// sender whose members another holds waits for them, and its figures are the totals of both; a
// sender whose lease ran out leaves its members to the one that took them over. Both run on a
// clock the test moves: the looks for the others' members and the renewals of a lease come when
// the run needs them, without real waits.
#include "support/SendFixture.h"

#include "FakeTransport.h"
#include "ManualClock.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "run/SendEngine.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

using Script = FakeTransport::Script;

namespace {

// Moves the clock (at most ten seconds of it) until done holds.
bool until(ManualClock& clock, const std::function<bool()>& done)
{
    return clock.runUntil(done, 10000);
}

} // namespace

class SharedRun : public EngineTest
{
};
INSTANTIATE_TEST_SUITE_P(Engines, SharedRun, testing::Values(Engine::Postgres), engineName);

TEST_P(SharedRun, ASenderWaitsForTheOthersMembersAndShowsTheTotalsOfAll)
{
    SendFixture::makeList("L", SendFixture::numbered(4));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    ManualClock clock;
    auto serverA = std::make_shared<Script>();
    auto serverB = std::make_shared<Script>();
    serverA->clock = serverB->clock = &clock;
    serverA->holdSends = true;
    SendEngine a(key, SendMode::Continue, FakeTransport::factory(serverA), clock);
    SendEngine b(key, SendMode::Continue, FakeTransport::factory(serverB), clock);
    long long shownByB = -1;
    QStringList logB;
    QObject::connect(&b, &SendEngine::countsChanged, &b,
                     [&](long long done, long long) { shownByB = done; });
    QObject::connect(&b, &SendEngine::logLine, &b, [&](const QString& line) { logB << line; });
    a.load();
    b.load();

    // A claims the whole (short) list and holds its first message with the server.
    a.start();
    ASSERT_TRUE(until(clock, [&] { return serverA->sent.size() == 1; }));
    b.start();
    ASSERT_TRUE(until(clock, [&] {
        return logB.join('\n').contains("Waiting for the other senders of this entry: 4 members "
                                        "are theirs.");
    }));
    EXPECT_TRUE(b.isRunning());
    EXPECT_TRUE(serverB->sent.isEmpty());

    for (int k = 1; k <= 4; ++k) {
        serverA->live->answer(0);
        if (k < 4) {
            ASSERT_TRUE(until(clock, [&] { return serverA->sent.size() == k + 1; }));
        }
    }
    ASSERT_TRUE(until(clock, [&] { return a.canStart() && b.canStart(); }));
    EXPECT_EQ(a.state(), SendState::Completed);
    EXPECT_EQ(b.state(), SendState::Completed);
    EXPECT_EQ(b.sentThisSession(), 0);
    EXPECT_EQ(shownByB, 4); // what A sent, counted in B's figures
    EXPECT_EQ(b.sentTotal(), "4");
    EXPECT_EQ(Connections_DB::gConnection()
                  .scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='m.txt'")
                  .toString(),
              "4");
}

// A's lease runs out while its first copy is with the server, and B takes A's members over.
// A's copy in flight is recorded (without counting, B holds the member); A sends none of the
// other members it had claimed, joins again and waits for B.
TEST_P(SharedRun, ASenderWhoseLeaseRanOutLeavesItsMembersToTheOneThatTookThemOver)
{
    SendFixture::makeList("L", SendFixture::numbered(4));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    ManualClock clock;
    auto serverA = std::make_shared<Script>();
    auto serverB = std::make_shared<Script>();
    serverA->clock = serverB->clock = &clock;
    serverA->holdSends = serverB->holdSends = true;
    SendEngine a(key, SendMode::Continue, FakeTransport::factory(serverA), clock);
    SendEngine b(key, SendMode::Continue, FakeTransport::factory(serverB), clock);
    a.setLeaseSeconds(1); // renewed every third of a second
    QStringList logA;
    QObject::connect(&a, &SendEngine::logLine, &a, [&](const QString& line) { logA << line; });
    a.load();
    b.load();

    a.start();
    ASSERT_TRUE(until(clock, [&] { return serverA->sent.size() == 1; }));
    // A is held up past its lease (as if its clock had jumped): B starts and takes over.
    Database& db = Connections_DB::gConnection();
    db.exec("UPDATE SendSender SET LeasedUntil = 1");
    db.exec("UPDATE SendClaim SET LeasedUntil = 1");
    b.start();
    ASSERT_TRUE(until(clock, [&] { return serverB->sent.size() == 1; }));
    ASSERT_TRUE(until(clock, [&] { return logA.join('\n').contains("lost its lease"); }));

    serverA->live->answer(0);
    for (int k = 1; k <= 4; ++k) {
        ASSERT_TRUE(until(clock, [&] { return serverB->sent.size() == k; }));
        serverB->live->answer(0);
    }
    ASSERT_TRUE(until(clock, [&] { return a.canStart() && b.canStart(); }));
    EXPECT_EQ(a.state(), SendState::Completed);
    EXPECT_EQ(b.state(), SendState::Completed);
    ASSERT_EQ(serverA->sent.size(), 1) << logA.join('\n').toStdString();
    EXPECT_EQ(serverA->sent[0].to, "m0@x.org");
    EXPECT_EQ(logA.filter("went out after its claim had passed to another sender").size(), 1);
    EXPECT_EQ(serverB->sent.size(), 4);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sendlist").toLongLong(), 4);
    EXPECT_EQ(db.scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='m.txt'").toString(),
              "4");
}
