/*
 * Merges two lists into a new one that holds each address once, and checks the counts, the
 * progress reports and the surviving fields. All tests start from the lists First and Second made
 * in SetUp. When an address occurs more than once, the member met first wins, with First read
 * before Second. A merge that fails, early or half way, must leave the catalogue, the members and
 * the temporary table as they were.
 */
#include "ListFixture.h"

#include "core/Error.h"
#include "lists/MergeService.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

class MergeTest : public corvane::test::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        TestData::list(QStringLiteral("First"),
                       {{"a@x.com", "A1", "", "d-a1"}, {"b@x.com", "B1"}, {"c@x.com", "C1"}});
        TestData::list(QStringLiteral("Second"),
                       {{"B@X.com", "B2"},
                        {"c@x.com", "C2"},
                        {"d@x.com", "D2", "Last", "", "", "", "", "", "", "", "", "", "data10"},
                        {"e@x.com", "E2"}});
    }

    // The rows are sorted, so the tests do not depend on the order of insertion, and NULL fields
    // read as empty texts.
    static QStringList newList(const QString& name)
    {
        QStringList rows = rowsOf(QStringLiteral("SELECT List_ID, EmailAdd, ifnull(FirstName,''), "
                                                 "ifnull(LastName,''), ifnull(Data1,''), "
                                                 "ifnull(Data10,'') FROM Emails WHERE List_ID=%1")
                                      .arg(Connections_DB::Quote(name)));
        rows.sort();
        return rows;
    }
};

// These tests run once on each database engine.
CORVANE_ON_BOTH_ENGINES(MergeTest);

TEST_P(MergeTest, CountsOfTwoListsWithTwoShared)
{
    const MergeService::Counts counts = MergeService::counts("First", "Second");
    EXPECT_EQ(counts.first, 3);
    EXPECT_EQ(counts.second, 4);
    // The total counts members, 3 + 4 = 7. Taking off the two shared addresses leaves 5 distinct
    // ones.
    EXPECT_EQ(counts.total, 7);
    EXPECT_EQ(counts.distinct, 5);
}

TEST_P(MergeTest, NewListHoldsEachAddressOnceWithItsFields)
{
    QList<long long> steps;
    QStringList texts;
    // Starting at -1 makes a missing call to start show up in the check below.
    long long total = -1;
    Progress progress;
    progress.start = [&](long long maximum) { total = maximum; };
    progress.step = [&](long long done, const QString& t) {
        steps << done;
        texts << t;
        return false; // a merge cannot be stopped
    };
    const long long entries = MergeService::merge("First", "Second", "Both's", "merged", progress);
    EXPECT_EQ(total, 10);
    EXPECT_EQ(entries, 5);
    // The reported position does not only rise: it goes from 8 back to 7 before it ends at the
    // announced maximum of 10. Whatever displays it must accept a smaller value.
    EXPECT_EQ(steps, (QList<long long>{1, 2, 3, 4, 5, 6, 8, 7, 8, 10}));
    EXPECT_EQ(texts[3], "Copying lists  to temporary file...");
    EXPECT_EQ(texts.last(), "Deleting temporary data...");
    EXPECT_EQ(
        newList("Both's"),
        (QStringList{"Both's|a@x.com|A1||d-a1|", "Both's|b@x.com|B1|||", "Both's|c@x.com|C1|||",
                     "Both's|d@x.com|D2|Last||data10", "Both's|e@x.com|E2|||"}));
    EXPECT_EQ(ListCatalog::description("Both's"), "merged");
    EXPECT_EQ(ListCatalog::memberCount("First"), 3);
    EXPECT_EQ(ListCatalog::memberCount("Second"), 4);
    EXPECT_EQ(countOf("SELECT count(*) FROM emailtmp"), 0);
}

TEST_P(MergeTest, RepeatedAddressesInASourceListGiveOneMember)
{
    // Three rows that must not add a member: a repeat in other letter case, a repeat with outer
    // spaces, and one without an address.
    MemberService::addMember("First", {"A@x.com", "again"});
    MemberService::addMember("Second", {" e@x.com ", "spaced"});
    MemberService::addMember("Second", {"", "no address"});
    EXPECT_EQ(MergeService::counts("First", "Second").distinct, 5);
    EXPECT_EQ(MergeService::merge("First", "Second", "New", "d"), 5);
    // The row added first keeps its place, so the name is A1 and not "again".
    EXPECT_EQ(rowsOf("SELECT FirstName FROM Emails WHERE List_ID='New' AND EmailAdd='a@x.com'"),
              QStringList{"A1"});
}

TEST_P(MergeTest, SameListTwiceGivesACopyWithoutRepeats)
{
    MemberService::addMember("First", {"B@x.COM", "again"});
    // First now has four rows for three addresses, and merging it with itself drops the repeat.
    EXPECT_EQ(MergeService::merge("First", "First", "Unique", "d"), 3);
    EXPECT_EQ(newList("Unique"), (QStringList{"Unique|a@x.com|A1||d-a1|", "Unique|b@x.com|B1|||",
                                              "Unique|c@x.com|C1|||"}));
}

TEST_P(MergeTest, TakenNameInAnyCaseWritesNothing)
{
    try {
        MergeService::merge("First", "Second", "second", "d");
        FAIL();
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), ListError::NameTaken);
        EXPECT_EQ(error.description(), "The list name you typed already exists in the the "
                                       "database.\r\nPlease enter a new name.");
    }
    EXPECT_EQ(ListCatalog::names(), (QStringList{"First", "Second"}));
    // The seven members are the three and four from SetUp, so nothing was copied before the name
    // was refused.
    EXPECT_EQ(countOf("SELECT count(*) FROM Emails"), 7);
}

TEST_P(MergeTest, FailureHalfWayLeavesNothing)
{
    refuseWrites("Emails", "INSERT", "no", "NEW.EmailAdd='e@x.com'");
    EXPECT_THROW(MergeService::merge("First", "Second", "New", "d"), Error);
    EXPECT_EQ(ListCatalog::names(), (QStringList{"First", "Second"}));
    EXPECT_EQ(countOf("SELECT count(*) FROM Emails"), 7);
    EXPECT_EQ(countOf("SELECT count(*) FROM emailtmp"), 0);
}
