/*
 * Checks the cleaning of a list in two steps: scan reads the members and returns a plan with the
 * counts of invalid and repeated addresses, and apply carries that plan out. Only apply may change
 * the database, and it must do so completely or not at all. The scan reports progress for each
 * member and can be stopped through the callback. What is left in the list afterwards is read back
 * with plain SQL.
 */
#include "ListFixture.h"

#include "core/Error.h"
#include "lists/ValidationService.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

struct Case
{
    const char* name;
    QList<TestData::Member> members;
    // Counts rows, not different addresses: "bad" stored twice counts as two.
    long long invalid;
    // Counts the rows beyond the first of each valid address, so three spellings of one address
    // give 2.
    long long duplicates;
    QStringList remaining; // "address|first name", sorted
};

QStringList remainingOf(const QString& list)
{
    QStringList rows = rowsOf(QStringLiteral("SELECT ifnull(EmailAdd,'<null>'), "
                                             "ifnull(FirstName,'') FROM Emails WHERE List_ID=%1")
                                  .arg(Connections_DB::Quote(list)));
    rows.sort();
    return rows;
}

} // namespace

// These tests run once on each database engine.
class ValidationServiceOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(ValidationServiceOnEngines);

TEST_P(ValidationServiceOnEngines, CountsAndNetEffect)
{
    const QList<Case> cases = {
        {"clean", {{"a@b.com", "A"}, {"c@d.com", "C"}}, 0, 0, {"a@b.com|A", "c@d.com|C"}},
        {"empty", {}, 0, 0, {}},
        {"case-different repeats",
         {{"Ann@x.com", "1"}, {"ann@x.com", "2"}, {"ANN@x.com", "3"}, {"b@x.com", "B"}},
         0,
         2,
         {"ANN@x.com|3", "b@x.com|B"}},
        {"empty address", {{"", "E"}, {"a@b.com", "A"}}, 1, 0, {"a@b.com|A"}},
        {"longer address ending in the same text",
         {{"b@c.com", "1"}, {"ab@c.com", "L"}, {"b@c.com", "2"}},
         0,
         1,
         {"ab@c.com|L", "b@c.com|2"}},
        {"invalid ones, repeated",
         {{"bad", "1"}, {"bad", "2"}, {"x@y", "3"}, {"a@b.com", "A"}},
         3,
         0,
         {"a@b.com|A"}},
        {"surrounding spaces", {{" a@b.com", "1"}, {"a@b.com ", "2"}}, 0, 1, {"a@b.com|2"}},
        {"quotes",
         {{"o'neil@x.com", "1"}, {"O'Neil@x.com", "2"}, {"it's bad", "3"}},
         1,
         1,
         {"O'Neil@x.com|2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each needs a list name of its own.
        const QString list = QStringLiteral("L ") + QString::fromLatin1(c.name);
        TestData::list(list, c.members);
        // This list has an invalid and a repeated address itself. If apply reached beyond the
        // scanned list, its count would fall below 3.
        TestData::listOf(QStringLiteral("Bystander ") + c.name, {"bad", "ann@x.com", "ann@x.com"});
        const ValidationPlan plan = ValidationService::scan(list);
        EXPECT_EQ(plan.invalid, c.invalid);
        EXPECT_EQ(plan.duplicates, c.duplicates);
        EXPECT_EQ(plan.scanned, c.members.size());
        EXPECT_EQ(plan.hasProblems(), c.invalid + c.duplicates > 0);
        // Plans without problems are applied too and must leave the list as it is.
        ValidationService::apply(plan);
        EXPECT_EQ(remainingOf(list), c.remaining);
        EXPECT_EQ(ListCatalog::memberCount(QStringLiteral("Bystander ") + c.name), 3);
    }
}

TEST_P(ValidationServiceOnEngines, SurvivorCarriesEveryFieldOfTheLastOfTheRun)
{
    // The second member differs from the first only in letter case and has no Data1, while the
    // first has "d1" there.
    TestData::list(QStringLiteral("L"),
                   {{"a@b.com", "F1", "L1", "d1"},
                    {"A@B.COM", "F2", "L2", "", "e2", "", "", "", "", "", "", "", " ten "}});
    ValidationService::apply(ValidationService::scan(QStringLiteral("L")));
    // The survivor is the last row as a whole: Data1 is NULL and is not filled up from the first
    // row. The text " ten " reads back without its outer spaces.
    EXPECT_EQ(rowsOf("SELECT * FROM Emails"),
              QStringList{"L|A@B.COM|F2|L2|<null>|e2|<null>|<null>|<null>|<null>|<null>|<null>|"
                          "<null>|ten"});
}

TEST_P(ValidationServiceOnEngines, ScanAloneChangesNothing)
{
    TestData::listOf(QStringLiteral("L"), {"bad", "a@b.com", "a@b.com"});
    const ValidationPlan plan = ValidationService::scan(QStringLiteral("L"));
    EXPECT_EQ(plan.invalid, 1);
    EXPECT_EQ(plan.duplicates, 1);
    EXPECT_EQ(addressesOf(QStringLiteral("L")), (QStringList{"bad", "a@b.com", "a@b.com"}));
}

TEST_P(ValidationServiceOnEngines, ProgressReportsAndStopEndsTheScan)
{
    TestData::listOf(QStringLiteral("L"), {"a@b.com", "bad", "c@d.com", "bad2"});
    QStringList seen;
    long long total = -1;
    Progress progress;
    progress.start = [&](long long maximum) { total = maximum; };
    progress.step = [&](long long done, const QString& text) {
        seen << QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(text);
        // The answer is true after the first member and false after the second, which stops the
        // scan there.
        return done < 2;
    };
    const ValidationPlan plan = ValidationService::scan(QStringLiteral("L"), progress);
    EXPECT_EQ(seen, (QStringList{"1/4 a@b.com...", "2/4 bad..."}));
    EXPECT_TRUE(plan.stopped);
    EXPECT_EQ(plan.scanned, 2);
    // The member at which the scan stops still counts, so "bad" is in the result and "bad2" is
    // not.
    EXPECT_EQ(plan.invalid, 1);
}

TEST_P(ValidationServiceOnEngines, FailedBatchDeletesNothing)
{
    TestData::listOf(QStringLiteral("L"), {"bad", "a@b.com", "a@b.com"});
    const ValidationPlan plan = ValidationService::scan(QStringLiteral("L"));
    // Inserts are blocked only now, since building the list needs them. Deletes are still allowed,
    // so the full list below shows that apply takes back its deletions when a later write fails.
    refuseWrites("Emails", "INSERT", "no");
    EXPECT_THROW(ValidationService::apply(plan), Error);
    EXPECT_EQ(addressesOf(QStringLiteral("L")), (QStringList{"bad", "a@b.com", "a@b.com"}));
}
