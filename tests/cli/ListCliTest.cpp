// corvane-cli list commands, run as a separate program on the test's application folder.
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "lists/ListCatalog.h"
#include "lists/MemberService.h"
#include "support/TestData.h"
#include "support/TestHome.h"

#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Fills lists inside the test's process, runs one command after another on the same database and
// compares the exact output and exit status. The lists command serves as the check after a change,
// since it prints each name with its number of members. Status 1 stands for a request that was
// understood and refused, 2 for wrong usage.
void listWith(const QString& name, const QList<QStringList>& members)
{
    TestData::describedList(name, QString(), members);
}

} // namespace

// These tests run once on each database engine.
class ListCliOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(ListCliOnEngines);

TEST_P(ListCliOnEngines, CreateListAndDelete)
{
    // The apostrophe makes sure that a name is passed to the database as a value and cannot end an
    // SQL string early.
    EXPECT_EQ(runCli({"list-create", "O'Brien's", "--description", "d"}).status, 0);
    // Differs from the first name in case only, which is enough to count as taken.
    const CliRun taken = runCli({"list-create", "o'brien's"});
    EXPECT_EQ(taken.status, 1);
    EXPECT_EQ(taken.err.trimmed(),
              "Error 3022: This list already exists, please enter a new list name.");
    listWith("Empty", {});
    listWith("Two", {{"a@x.com"}, {"b@x.com"}});
    // The lists come in the order of their creation: sorted by name, Empty would stand first.
    EXPECT_EQ(runCli({"lists"}).out, "O'Brien's\t0\nEmpty\t0\nTwo\t2\n");
    EXPECT_EQ(runCli({"list-delete", "two"}).status, 0);
    EXPECT_EQ(runCli({"lists"}).out, "O'Brien's\t0\nEmpty\t0\n");
    EXPECT_EQ(runCli({"list-delete", "Nothing"}).status, 1);
    EXPECT_EQ(runCli({"list-create"}).status, 2);
}

TEST_P(ListCliOnEngines, ListNamesWithControlCharactersAreRefused)
{
    // lists prints a name, a tab and a count on one line, so a name holding a tab or a line feed
    // would break that form.
    for (const char* name : {"tab\there", "line\nfeed"}) {
        const CliRun refused = runCli({"list-create", name});
        EXPECT_EQ(refused.status, 1) << name;
        EXPECT_EQ(refused.err.trimmed(), "Error 5: A list name cannot hold control characters "
                                         "such as tab or line feed.");
    }
    EXPECT_EQ(runCli({"lists"}).out, "");
}

TEST_P(ListCliOnEngines, MembersAsCsv)
{
    listWith("L", {{"a@x.com", "Ann, Jr", "Lee"}, {"b@x.com"}});
    const CliRun run = runCli({"members", "L"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "EmailAdd,FirstName,LastName,data1,data2,data3,data4,data5,data6,data7,"
                       "data8,data9,data10\r\na@x.com,\"Ann, Jr\",Lee,,,,,,,,,,\r\n"
                       "b@x.com,,,,,,,,,,,,");
}

TEST_P(ListCliOnEngines, ValidateReportsAndApplies)
{
    // One entry is no address, and two differ only in case, which makes one of them a duplicate.
    listWith("L", {{"bad"}, {"a@x.com"}, {"A@x.com"}, {"c@x.com"}});
    EXPECT_EQ(runCli({"validate", "L"}).out, "invalid: 1\nduplicates: 1\n");
    // --show lists what would go and deletes nothing. Which spelling of a@x.com is the
    // repeat depends on the engine's order of equal addresses.
    const QStringList shown = runCli({"validate", "L", "--show"}).out.split('\n');
    // Two counts and two entries make four lines; the line feed after the last one adds an empty
    // fifth part to the split.
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown.mid(0, 2), QStringList({"invalid: 1", "duplicates: 1"}));
    EXPECT_TRUE(shown[2] == "a@x.com\tduplicate" || shown[2] == "A@x.com\tduplicate")
        << shown[2].toStdString();
    EXPECT_EQ(shown[3], "bad\tnot an address");
    EXPECT_EQ(runCli({"lists"}).out, "L\t4\n");
    EXPECT_EQ(runCli({"validate", "L", "--apply"}).out, "invalid: 1\nduplicates: 1\n");
    // Of four members the invalid one and one of the two equal addresses are gone: 4 - 1 - 1 = 2.
    EXPECT_EQ(runCli({"lists"}).out, "L\t2\n");
    EXPECT_EQ(runCli({"validate", "L"}).out, "invalid: 0\nduplicates: 0\n");
}

TEST_P(ListCliOnEngines, SearchAndDeleteAddress)
{
    listWith("Friends", {{"ann@x.com"}, {"bob@x.com"}});
    listWith("Work", {{"ann@x.com"}});
    // An address gets a FOUND line for each list that holds it, and after these comes one summary
    // line for each address asked for.
    EXPECT_EQ(runCli({"search", "ann@x.com", "zed@x.com"}).out,
              "FOUND: ann@x.com -- [ Friends ]\nFOUND: ann@x.com -- [ Work ]\n"
              "ann@x.com\tFOUND\nzed@x.com\tNON\n");
    EXPECT_EQ(runCli({"search", "bob@x.com", "--list", "Work"}).out, "bob@x.com\tNON\n");
    // Works across all lists and without regard to case: Friends goes from 2 to 1 and Work from 1
    // to 0.
    EXPECT_EQ(runCli({"delete-address", "ANN@x.com"}).status, 0);
    EXPECT_EQ(runCli({"lists"}).out, "Friends\t1\nWork\t0\n");
}

TEST_P(ListCliOnEngines, MergePrintsTheEntries)
{
    listWith("A", {{"a@x.com"}, {"b@x.com"}, {"c@x.com"}});
    listWith("B", {{"b@x.com"}, {"c@x.com"}, {"d@x.com"}, {"e@x.com"}});
    // 3 and 4 members with b and c in both lists: 3 + 4 - 2 = 5.
    EXPECT_EQ(runCli({"merge", "A", "B", "C", "--description", "both"}).out, "5\n");
    // The new name c collides with the list C made just before. The call after it lacks
    // --description, which is wrong usage and not a refusal, and the final lists output shows that
    // neither call changed anything.
    EXPECT_EQ(runCli({"merge", "A", "B", "c", "--description", "both"}).status, 1);
    EXPECT_EQ(runCli({"merge", "A", "B", "D"}).status, 2);
    EXPECT_EQ(runCli({"lists"}).out, "A\t3\nB\t4\nC\t5\n");
}
