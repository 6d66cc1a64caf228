#include "broadcast/EntrySchedule.h"
#include "broadcast/EntryService.h"
#include "broadcast/GroupService.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "support/DatabaseEngines.h"
#include "support/TestData.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;
using State = EntrySchedule::State;

namespace {

const QDateTime Nine(QDate(2027, 2, 1), QTime(8, 0), Qt::UTC); // 09:00 in Paris

class EntryScheduleOnEngines : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        TestData::numberedList("L", 2);
        TestData::storedAccount("acc");
        TestData::group("G");
        ASSERT_EQ(EntryService::addList("G", "L"), EntryService::AddOutcome::Added);
        for (const char* file : {"a.txt", "b.txt"})
            ASSERT_EQ(EntryService::addMessage(TestData::entry("G", "L", file, "acc")),
                      EntryService::AddOutcome::Added);
    }
    const EntryKey a{"G", "L", "a.txt"};
    const EntryKey b{"G", "L", "b.txt"};
};

} // namespace

CORVANE_ON_BOTH_ENGINES(EntryScheduleOnEngines);

TEST_P(EntryScheduleOnEngines, EntryWaitsIsDueAndIsDoneOnce)
{
    QDateTime at;
    ASSERT_TRUE(EntrySchedule::parseTime("2027-02-01 09:00", "Europe/Paris", at));
    EXPECT_EQ(at, Nine);
    EntrySchedule::schedule(a, at, "Europe/Paris");
    EntrySchedule::schedule(b, Nine.addDays(1), "UTC");
    EXPECT_THROW(EntrySchedule::schedule({"G", "L", "none.txt"}, at, "UTC"), Error);
    EXPECT_THROW(EntrySchedule::schedule(a, at, "Mars/Olympus"), Error);

    const QList<ScheduledStart> starts = EntrySchedule::all();
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(EntrySchedule::timeText(starts[0]), "2027-02-01 09:00 Europe/Paris");
    EXPECT_EQ(EntrySchedule::timeText(starts[1]), "2027-02-02 08:00 UTC");
    EXPECT_EQ(EntrySchedule::stateOf(starts[0], Nine.addSecs(-1)), State::Waiting);
    EXPECT_EQ(EntrySchedule::stateOf(starts[0], Nine), State::Due);

    // Before its time nothing is claimed; at its time once, whoever asks again.
    EXPECT_TRUE(EntrySchedule::claimDue(Nine.addSecs(-1), "one", Nine.addSecs(600)).isEmpty());
    const QList<EntryKey> claimed = EntrySchedule::claimDue(Nine, "one", Nine.addSecs(600));
    ASSERT_EQ(claimed.size(), 1);
    EXPECT_EQ(claimed[0].message, "a.txt");
    EXPECT_TRUE(EntrySchedule::claimDue(Nine.addSecs(60), "two", Nine.addSecs(600)).isEmpty());
    EXPECT_EQ(EntrySchedule::stateOf(*EntrySchedule::find(a), Nine), State::Started);
    // A run that waits for its plan is taken up again after that moment; a done one never.
    EntrySchedule::releaseUntil(a, Nine.addSecs(3600));
    EXPECT_TRUE(EntrySchedule::claimDue(Nine.addSecs(60), "two", Nine.addSecs(600)).isEmpty());
    EXPECT_EQ(EntrySchedule::claimDue(Nine.addSecs(3600), "two", Nine.addSecs(4000)).size(), 1);
    EntrySchedule::markDone(a);
    EXPECT_TRUE(EntrySchedule::claimDue(Nine.addSecs(7200), "three", Nine.addSecs(8000)).isEmpty());
    EXPECT_EQ(EntrySchedule::stateOf(*EntrySchedule::find(a), Nine), State::Done);

    // A new time makes it wait again; cancel and removing the entry forget it.
    EntrySchedule::schedule(a, Nine.addDays(2), "UTC");
    EXPECT_EQ(EntrySchedule::stateOf(*EntrySchedule::find(a), Nine), State::Waiting);
    EXPECT_TRUE(EntrySchedule::cancel(a));
    EXPECT_FALSE(EntrySchedule::cancel(a));
    EntryService::removeMessage(b);
    EXPECT_TRUE(EntrySchedule::all().isEmpty());
}

TEST_P(EntryScheduleOnEngines, TwoProgramsClaimingAtOnceStartEachEntryOnce)
{
    EntrySchedule::schedule(a, Nine, "UTC");
    EntrySchedule::schedule(b, Nine, "UTC");
    Database other(m_location);
    // This program has found both entries due; before it claims them, the other program
    // claims them.
    QList<EntryKey> otherClaimed;
    EntrySchedule::setBeforeClaims([&] {
        EntrySchedule::setBeforeClaims({});
        otherClaimed = EntrySchedule::claimDue(Nine, "other", Nine.addSecs(600), &other);
    });
    const QList<EntryKey> claimed = EntrySchedule::claimDue(Nine, "this", Nine.addSecs(600));
    EntrySchedule::setBeforeClaims({});
    EXPECT_EQ(otherClaimed.size(), 2);
    EXPECT_TRUE(claimed.isEmpty());
}

TEST(EntrySchedule, TimesOfTheZone)
{
    struct Case
    {
        const char* text;
        const char* zone;
        bool valid;
        QDateTime utc;
    };
    const Case cases[] = {
        {"2027-02-01 09:00", "Europe/Paris", true, Nine},
        {"2027-07-01 09:00", "Europe/Paris", true,
         QDateTime(QDate(2027, 7, 1), QTime(7, 0), Qt::UTC)},
        {"2027-02-01 09:00", "UTC", true, Nine.addSecs(3600)},
        // Skipped by the change to summer time in Paris.
        {"2027-03-28 02:30", "Europe/Paris", false, {}},
        {"2027-02-30 09:00", "UTC", false, {}},
        {"1 Feb 2027", "UTC", false, {}},
        {"2027-02-01 09:00", "Mars/Olympus", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.zone);
        QDateTime at;
        EXPECT_EQ(EntrySchedule::parseTime(c.text, c.zone, at), c.valid);
        if (c.valid) {
            EXPECT_EQ(at, c.utc);
        }
    }
}
