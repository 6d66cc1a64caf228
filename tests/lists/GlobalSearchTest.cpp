/*
 * Looks up typed addresses in the ticked lists and deletes addresses from all lists at once. A
 * search gives one state per input slot plus a text line for each match, while the delete calls
 * take no list selection and return how many members went.
 */
#include "ListFixture.h"

#include "lists/GlobalSearch.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;
using State = GlobalSearch::SlotState;

class GlobalSearchTest : public corvane::test::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        TestData::listOf(QStringLiteral("Friends"), {"ann@x.com", "o'neil@x.com"});
        TestData::listOf(QStringLiteral("Work"), {"ANN@x.com", "bob@x.com"});
        TestData::listOf(QStringLiteral("Hidden"), {"carl@x.com", "ann@x.com"});
    }
};

// These tests run once on each database engine.
CORVANE_ON_BOTH_ENGINES(GlobalSearchTest);

TEST_P(GlobalSearchTest, StatesAndHitsOverTickedLists)
{
    const auto result = GlobalSearch::search(
        {"Work", "Friends"}, {" ann@x.com ", "", "carl@x.com", "O'Neil@x.com", "nobody@x.com"});
    EXPECT_EQ(result.states, (QList<State>{State::Found, State::Skipped, State::NotFound,
                                           State::Found, State::NotFound}));
    EXPECT_EQ(result.hits,
              (QStringList{"FOUND: ann@x.com -- [ Friends ]", "FOUND: ann@x.com -- [ Work ]",
                           "FOUND: O'Neil@x.com -- [ Friends ]"}));
}

TEST_P(GlobalSearchTest, NoTickedListLeavesEverySlot)
{
    const auto result = GlobalSearch::search({}, {"ann@x.com", "bob@x.com"});
    EXPECT_EQ(result.states, (QList<State>{State::Skipped, State::Skipped}));
    EXPECT_TRUE(result.hits.isEmpty());
}

TEST_P(GlobalSearchTest, DeleteRemovesTheAddressFromEveryList)
{
    EXPECT_EQ(GlobalSearch::deleteAddress(QStringLiteral("Ann@X.com")), 3);
    EXPECT_EQ(addressesOf(QStringLiteral("Friends")), QStringList{"o'neil@x.com"});
    EXPECT_EQ(addressesOf(QStringLiteral("Work")), QStringList{"bob@x.com"});
    EXPECT_EQ(addressesOf(QStringLiteral("Hidden")), QStringList{"carl@x.com"});
    EXPECT_EQ(GlobalSearch::deleteAddresses({"o'neil@x.com", "", "bob@x.com"}), 2);
    EXPECT_EQ(countOf("SELECT count(*) FROM Emails"), 1);
}
