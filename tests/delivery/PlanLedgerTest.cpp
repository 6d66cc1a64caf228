#include "broadcast/PlanLedger.h"
#include "broadcast/SendingPlan.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "support/DatabaseEngines.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

const QDateTime Noon(QDate(2027, 1, 4), QTime(12, 0), Qt::UTC);

SendingPlan quota(long long perDay)
{
    SendingPlan plan;
    plan.perDay = perDay;
    plan.zone = "UTC";
    return plan;
}

} // namespace

// Two programs (two connections) on one database file, or two senders on one database
// server: the quota counts the copies of both.
class PlanLedgerOnEngines : public corvane::test::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Connections_DB::OpenDatabase();
        m_other = std::make_unique<Database>(m_location);
    }
    std::unique_ptr<Database> m_other;
};
CORVANE_ON_BOTH_ENGINES(PlanLedgerOnEngines);

TEST_P(PlanLedgerOnEngines, QuotaHoldsForTwoSendersTogether)
{
    PlanLedger first;
    PlanLedger second(*m_other);
    const SendingPlan plan = quota(12);
    int granted = 0;
    // The two take turns, a minute apart, until neither may send.
    for (int minute = 0; minute < 20; ++minute) {
        PlanLedger& ledger = minute % 2 == 0 ? first : second;
        const QDateTime now = Noon.addSecs(minute * 60);
        if (ledger.reserve("club", plan, "example.org", now).granted())
            ++granted;
    }
    EXPECT_EQ(granted, 12);
    const QDateTime later = Noon.addSecs(20 * 60);
    EXPECT_EQ(first.sentInDay("club", later), 12);
    EXPECT_EQ(second.sentInDay("CLUB", later), 12);
    // The thirteenth waits until the first copy is 24 hours old; another account is free.
    const PlanLedger::Grant held = second.reserve("club", plan, "example.org", later);
    EXPECT_EQ(held.verdict.hold, PlanHold::DailyQuota);
    EXPECT_EQ(held.verdict.until, Noon.addDays(1));
    EXPECT_TRUE(first.reserve("other", plan, "example.org", later).granted());
    EXPECT_TRUE(first.reserve("club", plan, "example.org", Noon.addDays(1)).granted());
}

TEST_P(PlanLedgerOnEngines, SenderThatLooksMeanwhileWaitsForTheRecord)
{
    // The first sender has read the account's copies (11 of 12) and not yet recorded its own:
    // the second may not read them meanwhile, else both would send the twelfth.
    PlanLedger first;
    PlanLedger second(*m_other);
    const SendingPlan plan = quota(12);
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(first.reserve("club", plan, "", Noon.addSecs(i)).granted());
    bool secondRefusedMeanwhile = false;
    bool secondGrantedMeanwhile = false;
    first.setBeforeRecord([&] {
        m_other->setLockWait(100);
        try {
            secondGrantedMeanwhile = second.reserve("club", plan, "", Noon.addSecs(30)).granted();
        } catch (const Error& error) {
            secondRefusedMeanwhile = m_other->isLockedOut(error);
        }
    });
    EXPECT_TRUE(first.reserve("club", plan, "", Noon.addSecs(20)).granted());
    EXPECT_TRUE(secondRefusedMeanwhile);
    EXPECT_FALSE(secondGrantedMeanwhile);
    EXPECT_FALSE(second.reserve("club", plan, "", Noon.addSecs(40)).granted());
    EXPECT_EQ(second.sentInDay("club", Noon.addSecs(40)), 12);
}

TEST_P(PlanLedgerOnEngines, ReleasedCopyNoLongerCounts)
{
    PlanLedger ledger;
    const SendingPlan plan = quota(1);
    const PlanLedger::Grant grant = ledger.reserve("club", plan, "a.example", Noon);
    ASSERT_TRUE(grant.granted());
    EXPECT_FALSE(ledger.reserve("club", plan, "a.example", Noon).granted());
    ledger.release(grant.token);
    EXPECT_TRUE(ledger.reserve("club", plan, "a.example", Noon).granted());
    // A test copy counts whatever the plan says.
    ledger.record("club", "b.example", Noon.addSecs(1));
    EXPECT_EQ(ledger.sentInDay("club", Noon.addSecs(2)), 2);
    // The history keeps the domain's copies of the last minute apart.
    const PlanHistory history = ledger.history("club", "B.example", Noon.addSecs(2));
    EXPECT_EQ(history.sent.size(), 2u);
    EXPECT_EQ(history.domainSent.size(), 1u);
}
