/*
 * Drives the table model that shows a list's members and the scale that fits large counts into a
 * progress range. The model is loaded with a list, an optional search text and an order, after
 * which rows are read, edited, added and removed by row number. Edits are checked in the model and
 * in the database, and suppression marks must follow the suppression list without another load.
 * ProgressScale is a separate calculation that touches no list.
 */
#include "ListFixture.h"

#include "core/Progress.h"
#include "datastore/SuppressionList.h"
#include "lists/MemberColumns.h"
#include "lists/MemberTableModel.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

// These tests run once on each database engine.
class MemberTableModelOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(MemberTableModelOnEngines);
class ProgressScaleOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(ProgressScaleOnEngines);

TEST_P(MemberTableModelOnEngines, ShowsTheListPageByPageAndWritesEditsBack)
{
    // A member of another list must not be counted or shown among the rows of L.
    TestData::list(QStringLiteral("Other"), {{"other@x.com"}});
    TestData::list(QStringLiteral("L"));
    auto& db = Connections_DB::gConnection();
    // One transaction around the thousand inserts saves a commit for each of them.
    db.transaction([&] {
        for (int i = 0; i < 1000; ++i)
            MemberService::addMember(QStringLiteral("L"), {QStringLiteral("m%1@x.com").arg(i),
                                                           QStringLiteral("F%1").arg(i)});
    });
    MemberTableModel model;
    model.load(QStringLiteral("L"));
    ASSERT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.columnCount(), 14);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Email Address");
    EXPECT_EQ(model.headerData(13, Qt::Horizontal).toString(), "Data10");
    // Far apart rows, read in any order, beyond the pages kept.
    for (int row : {999, 0, 300, 998, 513, 1, 700}) {
        // Member i was added as the i-th with the address m<i>@x.com, so the row number alone
        // tells which address to expect.
        EXPECT_EQ(model.data(model.index(row, MemberColumns::EmailAdd)).toString(),
                  QStringLiteral("m%1@x.com").arg(row));
        EXPECT_EQ(model.text(row, MemberColumns::ListId), "L");
    }
    EXPECT_TRUE(model.setData(model.index(513, MemberColumns::LastName), "O'Hara"));
    EXPECT_EQ(model.text(513, MemberColumns::LastName), "O'Hara");
    // Reading through MemberService proves that the edit reached the database and not just the
    // rows the model holds.
    EXPECT_EQ(MemberService::member(model.memberId(513))[MemberColumns::LastName].toString(),
              "O'Hara");

    // The new member goes to the end and its row number is returned: rows 0 to 999 were taken, so
    // it gets 1000.
    const int added = model.addMember();
    EXPECT_EQ(added, 1000);
    EXPECT_EQ(model.text(added, MemberColumns::ListId), "L");
    EXPECT_TRUE(model.removeMember(0));
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.text(0, MemberColumns::EmailAdd), "m1@x.com");
    EXPECT_EQ(ListCatalog::memberCount(QStringLiteral("L")), 1000);

    model.load(QStringLiteral("L"), QStringLiteral("m99"));
    EXPECT_EQ(model.rowCount(), 11); // m99, m990 ... m999
    model.load(QStringLiteral("L"), {}, MemberService::Order::Name);
    // The added member has no address yet: it sorts first.
    EXPECT_EQ(model.text(0, MemberColumns::EmailAdd), "");
    EXPECT_EQ(model.text(1, MemberColumns::EmailAdd), "m100@x.com");
}

// Suppressed members are marked, whatever the letter case of their address, and the marks
// follow the suppression list as it changes.
TEST_P(MemberTableModelOnEngines, MarksSuppressedMembers)
{
    TestData::list(QStringLiteral("L"), {{"ann@x.com"}, {" BOB@x.com"}, {"carl@x.com"}});
    SuppressionList::add({QStringLiteral("bob@X.com")}, SuppressionReason::Unsubscribed);
    MemberTableModel model;
    model.load(QStringLiteral("L"));
    // Asks the model afresh on each call, so the second use shows whether the marks changed
    // without a reload.
    const auto marks = [&model] {
        QList<bool> result;
        for (int row = 0; row < model.rowCount(); ++row)
            result << model
                          .data(model.index(row, MemberColumns::FirstName),
                                MemberTableModel::SuppressedRole)
                          .toBool();
        return result;
    };
    EXPECT_EQ(marks(), QList<bool>({false, true, false}));
    // The explanation is there for suppressed rows only. Other rows return an invalid value, not
    // an empty text.
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::ToolTipRole).toString().isEmpty());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());

    // There is no load between these changes and the next check, so the model has to notice them
    // itself.
    SuppressionList::add({QStringLiteral("CARL@x.com")}, SuppressionReason::Manual);
    SuppressionList::remove({QStringLiteral("bob@x.com")});
    EXPECT_EQ(marks(), QList<bool>({false, false, true}));
}

TEST_P(ProgressScaleOnEngines, DividesByTheSmallestPowerOfTenReachingTenThousand)
{
    struct Case
    {
        long long count, divisor, maximum;
    };
    // The count is divided by 1, 10, 100 and so on until the rounded result is at most 10000.
    // 1234567 gives 12346 with 100, which is too much, and 1235 with 1000. A half goes to the even
    // number: 100005 / 10 = 10000.5 becomes 10000 and fits, while 100015 / 10 = 10001.5 does not,
    // so its divisor is 100.
    const Case cases[] = {{0, 1, 0},
                          {10000, 1, 10000},
                          {10001, 10, 1000},
                          {1000000, 100, 10000},
                          {1234567, 1000, 1235},
                          {100004, 10, 10000},
                          {100005, 10, 10000},
                          {100015, 100, 1000}};
    for (const Case& c : cases) {
        const ProgressScale scale(c.count);
        EXPECT_EQ(scale.divisor(), c.divisor) << c.count;
        EXPECT_EQ(scale.maximum(), c.maximum) << c.count;
    }
}
