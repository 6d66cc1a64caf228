/*
 * Checks GroupService against a real database, both through the service's own calls and with raw
 * counts on the tables behind it. The tests expect to start without any groups, since they compare
 * exact group counts after creating their own. The delete test also builds entries, an account and
 * send records around two groups, to show which rows go with a group and which stay.
 */
#include "BroadcastFixtures.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::BroadcastFixtures;
namespace TestData = corvane::test::TestData;
using Outcome = GroupService::CreateOutcome;

// These tests run once on each database engine.
class GroupServiceOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(GroupServiceOnEngines);

TEST_P(GroupServiceOnEngines, CreateStoresNameAndDescriptionExactly)
{
    // 10000 letters outside ASCII take 20000 bytes in UTF-8, so a column that cuts long text or
    // counts bytes would show up in the comparison below.
    const QString longText(10000, QChar(u'é'));
    EXPECT_EQ(GroupService::create("O'Brien's  ", "line one\r\nline two"), Outcome::Created);
    EXPECT_EQ(GroupService::create("Grüße 日本", longText), Outcome::Created);

    // The indexes rely on creation order: sorted by name, "Grüße" would come before "O'Brien's".
    const QList<BroadcastGroup> groups = GroupService::groups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].name, "O'Brien's  ");
    EXPECT_EQ(groups[0].description, "line one\r\nline two");
    EXPECT_EQ(groups[1].name, "Grüße 日本");
    EXPECT_EQ(groups[1].description, longText);
}

TEST_P(GroupServiceOnEngines, DuplicateNamesAreRefusedWithoutRegardToCase)
{
    ASSERT_EQ(GroupService::create("Customers", "first"), Outcome::Created);
    EXPECT_EQ(GroupService::create("Customers", "second"), Outcome::Duplicate);
    EXPECT_EQ(GroupService::create("CUSTOMERS", "third"), Outcome::Duplicate);
    EXPECT_EQ(GroupService::create("", "empty"), Outcome::EmptyName);
    // One row that still says "first" rules out both a second row and an overwrite by the refused
    // calls.
    ASSERT_EQ(GroupService::groups().size(), 1);
    EXPECT_EQ(GroupService::groups()[0].description, "first");
    EXPECT_EQ(GroupService::duplicateMessage(),
              "This broadcast group already exists, please enter a new list name.");
}

TEST_P(GroupServiceOnEngines, QuotedNameIsFoundDescribedAndDeleted)
{
    // One quote sits inside a word and one stands alone, so a name pasted unescaped into SQL would
    // break the statement.
    const QString name = "Bob's ' group";
    ASSERT_EQ(GroupService::create(name, "old"), Outcome::Created);
    EXPECT_TRUE(GroupService::exists(name));
    EXPECT_TRUE(GroupService::describe(name, "new"));
    EXPECT_EQ(GroupService::groups()[0].description, "new");
    GroupService::remove(name);
    EXPECT_FALSE(GroupService::exists(name));
    // After the removal describe returns false, so its result tells an update from a name that was
    // not found.
    EXPECT_FALSE(GroupService::describe(name, "gone"));
}

TEST_P(GroupServiceOnEngines, DeleteRemovesItsEntriesAndSendRecordsOnly)
{
    TestData::numberedList("L1", 3);
    ASSERT_EQ(AccountService::create(TestData::account("acc")), AccountService::SaveOutcome::Saved);
    for (const QString group : {"A", "B"}) {
        // Each group gets a list entry and a message entry under it, which is why load("B") must
        // still return 2 at the end.
        ASSERT_EQ(GroupService::create(group, ""), Outcome::Created);
        ASSERT_EQ(EntryService::addList(group, "L1"), EntryService::AddOutcome::Added);
        ASSERT_EQ(EntryService::addMessage(TestData::entry(group, "L1", "m.txt", "acc")),
                  EntryService::AddOutcome::Added);
        BroadcastFixtures::addSendRecord(group, "L1", "m.txt", "m1@example.com");
    }

    // The group is stored as "A"; removing "a" shows that deletion ignores case just as creation
    // does.
    GroupService::remove("a");

    EXPECT_EQ(GroupService::groupNames(), QStringList{"B"});
    EXPECT_EQ(BroadcastFixtures::count("SELECT count(*) FROM mainBroadGroup WHERE BroadGroup='A'"),
              0);
    EXPECT_EQ(BroadcastFixtures::count("SELECT count(*) FROM sendlist WHERE broadgroup='A'"), 0);
    EXPECT_EQ(EntryService::load("B").size(), 2);
    EXPECT_EQ(BroadcastFixtures::count("SELECT count(*) FROM sendlist WHERE broadgroup='B'"), 1);
    // The list and the account are used by both groups, so they must survive the removal of one of
    // them.
    EXPECT_EQ(EntryService::memberCount("L1"), 3);
    EXPECT_TRUE(AccountService::exists("acc"));
}
