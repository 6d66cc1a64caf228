// The senders of one entry on a team database (PostgreSQL): who counts as still at work, and
// when a sender's lease is lost.
#include "support/SendFixture.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "run/SenderRegistry.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

Database& db()
{
    return Connections_DB::gConnection();
}

EntryKey makeBroadcast()
{
    SendFixture::makeList("L", SendFixture::numbered(3));
    return SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
}

// Runs sql with ?1 bound to the sender's id.
void execFor(const QString& sql, const QString& owner)
{
    Statement statement = db().prepare(sql);
    statement.bindText(1, owner).exec();
}

} // namespace

class SenderRegistryOnPostgres : public EngineTest
{
};
INSTANTIATE_TEST_SUITE_P(Engines, SenderRegistryOnPostgres, testing::Values(Engine::Postgres),
                         engineName);

// A renewal that finds nothing to renew (the registration was cleared by a sender that took it
// for gone) or finds the lease run out is a loss, and renews none of the sender's claims.
TEST_P(SenderRegistryOnPostgres, ARenewalThatFindsTheLeaseGoneIsALoss)
{
    const EntryKey key = makeBroadcast();
    struct Case
    {
        const char* what;
        std::function<void(const QString& owner)> meanwhile;
        bool lost;
    };
    const Case cases[] = {
        {"nothing happened", [](const QString&) {}, false},
        {"another sender cleared the registration",
         [](const QString& owner) { execFor("DELETE FROM SendSender WHERE Owner=?1", owner); },
         true},
        {"the lease ran out",
         [](const QString& owner) {
             execFor("UPDATE SendSender SET LeasedUntil = 1 WHERE Owner=?1", owner);
         },
         true},
        // Not a wait for another program's write: the session may be gone for the others.
        {"the database refuses the renewal",
         [](const QString&) { refuseWrites("SendSender", "UPDATE", "no renewals"); }, true},
    };
    for (const Case& c : cases) {
        SenderRegistry sender(key, false, 60);
        sender.join();
        // A claim whose lease ran out, not taken over yet.
        Statement claim = db().prepare(
            "INSERT INTO SendClaim (BroadGroup, List_ID, Message, EmailAdd, Owner, MemberRow, "
            "LeasedUntil) VALUES (?1, ?2, ?3, 'm0@x.org', ?4, 1, 1)");
        claim.bindText(1, key.group).bindText(2, key.list).bindText(3, key.message);
        claim.bindText(4, sender.owner()).exec();

        c.meanwhile(sender.owner());
        sender.renew();
        EXPECT_EQ(sender.isLost(), c.lost) << c.what;
        EXPECT_EQ(db().scalar("SELECT count(*) FROM SendClaim WHERE LeasedUntil > 1").toLongLong(),
                  c.lost ? 0 : 1)
            << c.what;
        sender.renew(); // a lease once lost stays lost
        EXPECT_EQ(sender.isLost(), c.lost) << c.what;
        sender.leave();
        db().exec("DELETE FROM SendClaim");
    }
}

// Senders are told apart by their random ids. A sender whose host name is this machine's and
// whose process id runs no process here is another machine's (or container's), still at work
// while its lease and its database session last.
TEST_P(SenderRegistryOnPostgres, SendersAreToldApartByTheirIdsNotByHostAndProcess)
{
    const EntryKey key = makeBroadcast();
    SenderRegistry first(key, false, 60);
    SenderRegistry second(key, false, 60);
    EXPECT_TRUE(first.join());
    EXPECT_FALSE(second.join()) << "the first is at work";
    EXPECT_NE(first.owner(), second.owner());
    second.leave();

    execFor("UPDATE SendSender SET Pid = 2147483646 WHERE Owner=?1", first.owner());
    SenderRegistry again(key, true, 60);
    try {
        again.join();
        ADD_FAILURE() << "a sender that starts again joined beside one at work";
    } catch (const Error& error) {
        EXPECT_TRUE(error.description().contains("the program with process id 2147483646"))
            << error.description().toStdString();
    }
    EXPECT_EQ(db().scalar("SELECT count(*) FROM SendSender").toLongLong(), 1);

    first.leave();
    EXPECT_TRUE(again.join()) << "no other sender is at work now";
    again.leave();
}
