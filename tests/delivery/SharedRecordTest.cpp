// The record of a run several senders share on a team database (PostgreSQL): a record ends
// only its own sender's claim, and TotalSent counts each member recorded once.
#include "support/SendFixture.h"

#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "run/SendRecord.h"
#include "support/DatabaseEngines.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

Database& db()
{
    return Connections_DB::gConnection();
}

long long count(const QString& sql, const QString& address)
{
    Statement statement = db().prepare(sql);
    statement.bindText(1, address);
    return statement.step() ? statement.integer(0) : -1;
}

} // namespace

class SharedRecordOnPostgres : public EngineTest
{
};
INSTANTIATE_TEST_SUITE_P(Engines, SharedRecordOnPostgres, testing::Values(Engine::Postgres),
                         engineName);

TEST_P(SharedRecordOnPostgres, ARecordEndsOnlyItsOwnClaimAndCountsEachMemberOnce)
{
    SendFixture::makeList("L", SendFixture::numbered(5));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    struct Case
    {
        const char* what;
        QString claimedBy; // empty: nobody
        bool recordedBefore;
        bool counts;
    };
    const Case cases[] = {
        {"its own claim", "me", false, true},
        // The earlier record was a held-up sender's, which left the count to the claim's.
        {"its own claim of a member recorded by a held-up sender", "me", true, true},
        // This sender was held up past its lease: the other sends the member and counts it.
        {"another sender's claim", "other", false, false},
        {"a member another sender recorded already", QString(), true, false},
        // The claims were cleared (a fresh join) before anybody claimed the member again.
        {"a member nobody claims or recorded", QString(), false, true},
    };
    SendRecord record(key);
    record.shareRun("me");
    int n = 0;
    for (const Case& c : cases) {
        const QString address = QStringLiteral("m%1@x.org").arg(n++);
        if (!c.claimedBy.isEmpty()) {
            Statement claim = db().prepare(
                "INSERT INTO SendClaim (BroadGroup, List_ID, Message, EmailAdd, Owner, "
                "MemberRow, LeasedUntil) VALUES (?1, ?2, ?3, ?4, ?5, 1, 9000000000000)");
            claim.bindText(1, key.group).bindText(2, key.list).bindText(3, key.message);
            claim.bindText(4, address).bindText(5, c.claimedBy).exec();
        }
        if (c.recordedBefore) {
            Statement sent = db().prepare(
                "INSERT INTO sendlist (broadgroup, list_id, message, emailadd, status) VALUES "
                "(?1, ?2, ?3, ?4, '1')");
            sent.bindText(1, key.group).bindText(2, key.list).bindText(3, key.message);
            sent.bindText(4, address).exec();
        }
        const long long before = db().scalar("SELECT TotalSent FROM mainBroadGroup WHERE "
                                             "Message = 'm.txt'")
                                     .toLongLong();

        record.recordSent(address, 0, QDateTime::currentDateTime());

        EXPECT_EQ(record.sharedTotal(), before + (c.counts ? 1 : 0)) << c.what;
        EXPECT_EQ(db().scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message = 'm.txt'")
                      .toLongLong(),
                  record.sharedTotal())
            << c.what;
        EXPECT_EQ(record.claimWasLost(), c.claimedBy != "me") << c.what;
        EXPECT_EQ(count("SELECT count(*) FROM sendlist WHERE emailadd = ?1", address), 1) << c.what;
        // Another sender's claim stays: that sender still holds the member.
        EXPECT_EQ(count("SELECT count(*) FROM SendClaim WHERE EmailAdd = ?1", address),
                  c.claimedBy == "other" ? 1 : 0)
            << c.what;
    }
}
