#include "broadcast/PlanRules.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <vector>

using namespace corvane;

namespace {

// Monday 4 January 2027, noon UTC.
const QDateTime Base(QDate(2027, 1, 4), QTime(12, 0), Qt::UTC);

QDateTime at(qint64 seconds)
{
    return Base.addSecs(seconds);
}

std::vector<qint64> times(std::initializer_list<qint64> seconds)
{
    std::vector<qint64> out;
    for (qint64 s : seconds)
        out.push_back(at(s).toMSecsSinceEpoch());
    return out;
}

// n copies, one a second, the last at lastSecond.
std::vector<qint64> burst(int n, qint64 lastSecond)
{
    std::vector<qint64> out;
    for (int i = n - 1; i >= 0; --i)
        out.push_back(at(lastSecond - i).toMSecsSinceEpoch());
    return out;
}

SendingPlan rates(int perMinute, int perHour, long long perDay)
{
    SendingPlan plan;
    plan.perMinute = perMinute;
    plan.perHour = perHour;
    plan.perDay = perDay;
    plan.zone = "UTC";
    return plan;
}

} // namespace

TEST(PlanRules, RatesAndQuotaAgainstTheClock)
{
    struct Case
    {
        const char* what;
        SendingPlan plan;
        std::vector<qint64> sent;
        qint64 now;
        PlanHold hold;
        qint64 until; // seconds from Base, when held
    };
    const Case cases[] = {
        {"nothing sent", rates(5, 0, 12), {}, 0, PlanHold::None, 0},
        {"no limits", rates(0, 0, 0), burst(500, 0), 0, PlanHold::None, 0},
        // A burst of five may go at once; the sixth waits until the first is a minute old.
        {"four in the minute", rates(5, 0, 0), burst(4, 0), 0, PlanHold::None, 0},
        {"five in the minute", rates(5, 0, 0), burst(5, 0), 0, PlanHold::MinuteRate, 56},
        {"the first is a minute old", rates(5, 0, 0), burst(5, 0), 56, PlanHold::None, 0},
        {"a second before", rates(5, 0, 0), burst(5, 0), 55, PlanHold::MinuteRate, 56},
        {"hour rate", rates(0, 10, 0), times({-3000, -10, -9, -8, -7, -6, -5, -4, -3, -2}), 0,
         PlanHold::HourRate, 600},
        // The quota: until the oldest copy of the 24 hours counted is 24 hours old.
        {"quota used", rates(0, 0, 3), times({-80000, -70000, -5}), 0, PlanHold::DailyQuota,
         86400 - 80000},
        {"quota with older copies", rates(0, 0, 3), times({-90000, -80000, -70000, -5}), 0,
         PlanHold::DailyQuota, 86400 - 80000},
        {"quota not used", rates(0, 0, 3), times({-90000, -70000, -5}), 0, PlanHold::None, 0},
        // The quota frees a place later than the rate would: the later one counts.
        {"quota and rate", rates(2, 0, 2), times({-100, -1}), 0, PlanHold::DailyQuota, 86400 - 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlanVerdict verdict = PlanRules::check(c.plan, {c.sent, {}}, at(c.now));
        EXPECT_EQ(verdict.hold, c.hold);
        if (c.hold != PlanHold::None) {
            EXPECT_EQ(verdict.until, at(c.until));
            // At the moment given, the plan lets the copy go.
            EXPECT_TRUE(PlanRules::check(c.plan, {c.sent, {}}, verdict.until).allows());
        }
    }
}

TEST(PlanRules, DomainRateHoldsOnlyThatDomain)
{
    SendingPlan plan = rates(0, 0, 0);
    plan.perDomainMinute = 2;
    const std::vector<qint64> all = times({-50, -40, -30, -20});
    // Two of them went to the member's domain, at -40 and -20.
    const PlanVerdict held = PlanRules::check(plan, {all, times({-40, -20})}, at(0));
    EXPECT_EQ(held.hold, PlanHold::Domain);
    EXPECT_EQ(held.until, at(20));
    EXPECT_TRUE(PlanRules::check(plan, {all, times({-20})}, at(0)).allows());
}

TEST(PlanRules, WindowEdgesInTheNamedZoneAcrossSummerTime)
{
    SendingPlan plan;
    ASSERT_TRUE(SendingPlans::parseWindow("Mon-Fri 08:00-18:00", plan));
    plan.zone = "Europe/Paris";
    const QTimeZone paris("Europe/Paris");
    const auto paris_ = [&](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2027, month, day), QTime(hour, minute), paris);
    };
    struct Case
    {
        const char* what;
        QDateTime now;
        QDateTime until; // invalid: open
    };
    const Case cases[] = {
        {"inside", paris_(3, 24, 12, 0), {}},
        {"at the opening", paris_(3, 24, 8, 0), {}},
        {"a minute before", paris_(3, 24, 7, 59), paris_(3, 24, 8, 0)},
        {"at the close", paris_(3, 24, 18, 0), paris_(3, 25, 8, 0)},
        // Friday evening to Monday morning, over the night the clocks go forward (28 March):
        // Monday 08:00 in Paris is 06:00 UTC, no longer 07:00.
        {"over the change to summer time", paris_(3, 26, 18, 30), paris_(3, 29, 8, 0)},
        {"over the change back (31 October)", paris_(10, 29, 19, 0), paris_(11, 1, 8, 0)},
        {"Sunday", paris_(3, 28, 12, 0), paris_(3, 29, 8, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlanVerdict verdict = PlanRules::check(plan, {}, c.now.toUTC());
        if (!c.until.isValid()) {
            EXPECT_TRUE(verdict.allows());
            continue;
        }
        EXPECT_EQ(verdict.hold, PlanHold::Window);
        EXPECT_EQ(verdict.until.toMSecsSinceEpoch(), c.until.toMSecsSinceEpoch());
    }
    EXPECT_EQ(paris_(3, 29, 8, 0).toUTC().time(), QTime(6, 0));
    EXPECT_EQ(paris_(3, 26, 8, 0).toUTC().time(), QTime(7, 0));

    // A window that opens at a time the change to summer time skips opens at the first
    // moment after it, and one running past midnight holds the next morning too.
    SendingPlan night;
    ASSERT_TRUE(SendingPlans::parseWindow("Sun 02:30-05:00", night));
    night.zone = "Europe/Paris";
    const PlanVerdict skipped = PlanRules::check(night, {}, paris_(3, 28, 1, 0).toUTC());
    EXPECT_EQ(skipped.hold, PlanHold::Window);
    EXPECT_EQ(skipped.until.toMSecsSinceEpoch(), paris_(3, 28, 3, 0).toMSecsSinceEpoch());
    ASSERT_TRUE(SendingPlans::parseWindow("Fri 22:00-06:00", night));
    EXPECT_TRUE(PlanRules::check(night, {}, paris_(3, 27, 5, 59).toUTC()).allows());
    EXPECT_FALSE(PlanRules::check(night, {}, paris_(3, 27, 6, 0).toUTC()).allows());
}

TEST(PlanRules, WarmUpGrowsDayByDayToTheQuota)
{
    SendingPlan plan = rates(0, 0, 300);
    plan.zone = "Europe/Paris";
    plan.warmupStart = QDate(2027, 1, 4);
    plan.warmup = SendingPlans::defaultWarmup();
    const QTimeZone paris("Europe/Paris");
    const auto day = [&](int d) {
        return QDateTime(QDate(2027, 1, 4).addDays(d), QTime(10, 0), paris).toUTC();
    };
    struct Case
    {
        int day;
        long long cap;
        long long limit;
    };
    // 50, then doubling; from 400 on, the quota of 300 holds alone.
    const Case cases[] = {{-2, 50, 50},  {0, 50, 50}, {1, 100, 100},
                          {2, 200, 200}, {3, 0, 300}, {40, 0, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(PlanRules::warmupCap(plan, day(c.day)), c.cap);
        EXPECT_EQ(PlanRules::dailyLimit(plan, day(c.day)), c.limit);
    }
    SendingPlan given = plan;
    given.warmup = {10, 15};
    EXPECT_EQ(PlanRules::warmupCap(given, day(1)), 15);
    EXPECT_EQ(PlanRules::warmupCap(given, day(2)), 30);

    // The first day's 50 are used in the morning: the next copy waits for the next day in
    // Paris (its cap is 100), not for the first copy to be 24 hours old.
    std::vector<qint64> sent;
    sent.reserve(50);
    for (int i = 0; i < 50; ++i)
        sent.push_back(day(0).addSecs(i).toMSecsSinceEpoch());
    const PlanVerdict verdict = PlanRules::check(plan, {sent, {}}, day(0).addSecs(3600));
    EXPECT_EQ(verdict.hold, PlanHold::WarmUp);
    EXPECT_EQ(verdict.limit, 50);
    EXPECT_EQ(verdict.until, QDateTime(QDate(2027, 1, 5), QTime(0, 0), paris).toUTC());
    EXPECT_EQ(PlanRules::waitingText(plan, verdict, day(0)),
              "Waiting: today's warm-up cap of this account (50) is used; sending resumes on "
              "Tue 00:00");
}

TEST(PlanRules, WaitingTextNamesTheRuleAndTheMoment)
{
    SendingPlan plan = SendingPlans::preset(SendingPlans::Preset::Microsoft365);
    plan.zone = "Europe/Paris";
    PlanVerdict verdict;
    verdict.hold = PlanHold::DailyQuota;
    verdict.limit = 10000;
    verdict.until = QDateTime(QDate(2027, 1, 5), QTime(9, 14), QTimeZone("Europe/Paris"));
    EXPECT_EQ(PlanRules::waitingText(plan, verdict, at(0)),
              "Waiting: the daily quota of Microsoft 365 (10,000) is used; sending resumes on "
              "Tue 09:14");
    EXPECT_EQ(PlanRules::stampText(plan, verdict.until), "2027-01-05 09:14:00 Europe/Paris");
    EXPECT_EQ(PlanRules::momentText(plan, verdict.until, at(-30 * 86400)), "2027-01-05 09:14");
}

TEST(PlanRules, FinishTimeCountsTheWaits)
{
    // 5 a minute, 12 a day, nothing sent yet: 20 copies at once go as 5, 5, 2 over three
    // minutes, then 5 at the first one's day, 3 a minute later.
    const SendingPlan plan = rates(5, 0, 12);
    EXPECT_EQ(PlanRules::finishTime(plan, {}, at(0), 20, 0), at(86400 + 60));
    EXPECT_EQ(PlanRules::finishTime(plan, {}, at(0), 3, 1000), at(2));
    EXPECT_EQ(PlanRules::finishTime(plan, {}, at(0), 0, 1000), at(0));
    EXPECT_EQ(PlanRules::finishText(plan, at(86400 + 60), at(0)), "Finishes on Tue about 12:01");
    EXPECT_EQ(PlanRules::finishText(plan, at(30 * 86400), at(0)),
              "Finishes on 2027-02-03 about 12:00");
}
