/*
 * Checks the sending limits kept for a delivery account: storing them by account name, refusing
 * invalid plans, turning window and warm-up text into values and back, and the ready-made plans
 * for known mail providers. The storage tests run on the database engines and start from a preset
 * plan that save writes and read must return equal. The text and preset tests work on plain values
 * and need no database.
 */
#include "broadcast/SendingPlan.h"
#include "BroadcastFixtures.h"
#include "broadcast/AccountService.h"
#include "core/Error.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using SendingPlans::Preset;

class SendingPlanOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(SendingPlanOnEngines);

TEST_P(SendingPlanOnEngines, PlanIsKeptPerAccountAndGoesWithIt)
{
    test::BroadcastFixtures::db();
    // An account without a stored plan reads as one without limits, not as an error.
    EXPECT_FALSE(SendingPlans::read("club").hasLimits());

    SendingPlan plan = SendingPlans::preset(Preset::Microsoft365);
    // parseWindow writes the days and hours into the plan passed in; the limits set by the preset
    // stay beside them.
    ASSERT_TRUE(SendingPlans::parseWindow("Mon-Fri 08:00-18:00", plan));
    plan.zone = "Europe/Paris";
    plan.warmupStart = QDate(2027, 2, 1);
    plan.warmup = {50, 120};
    plan.perDomainMinute = 4;
    plan.perHour = 900;
    SendingPlans::save("club", plan);

    // Names compare without regard to case, as account names do.
    EXPECT_EQ(SendingPlans::read("CLUB"), plan);
    SendingPlan changed = plan;
    changed.perDay = 0;
    // Saving under another case replaces the stored plan, so reading "club" returns the changed
    // one.
    SendingPlans::save("Club", changed);
    EXPECT_EQ(SendingPlans::read("club"), changed);

    // Removing the account must take the plan along, or a later account of the same name would
    // inherit its limits. Reading then gives a default plan again.
    AccountService::remove("club");
    EXPECT_EQ(SendingPlans::read("club"), SendingPlan());
}

TEST_P(SendingPlanOnEngines, WrongPlanIsNotStored)
{
    test::BroadcastFixtures::db();
    SendingPlan good = SendingPlans::preset(Preset::Gmail);
    // A valid plan is stored first, so that each refused save can be shown to leave it untouched.
    SendingPlans::save("club", good);
    struct Case
    {
        const char* what;
        SendingPlan plan;
    };
    // Each plan below breaks one rule and is otherwise at its defaults, so a refusal can only come
    // from that rule: a negative limit, an unknown time zone, a warm-up start without caps, and a
    // cap of zero.
    SendingPlan negative;
    negative.perMinute = -1;
    SendingPlan zone;
    zone.zone = "Mars/Olympus";
    SendingPlan warmup;
    warmup.warmupStart = QDate(2027, 1, 1);
    SendingPlan caps;
    caps.warmupStart = QDate(2027, 1, 1);
    caps.warmup = {50, 0};
    for (const Case& c : {Case{"negative", negative}, Case{"zone", zone},
                          Case{"warm-up without caps", warmup}, Case{"zero cap", caps}}) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(SendingPlans::problem(c.plan).isEmpty());
        // save throws for the same plans for which problem returns a text.
        EXPECT_THROW(SendingPlans::save("club", c.plan), Error);
        EXPECT_EQ(SendingPlans::read("club"), good);
    }
}

TEST(SendingPlanText, WindowsAreReadAndWritten)
{
    struct Case
    {
        const char* typed;
        bool valid;
        // One bit per weekday, with Monday lowest: 0b0100101 has bits 0, 2 and 5 set, which is
        // Monday, Wednesday and Saturday.
        int days;
        const char* written;
    };
    // Days may wrap around the week and hours past midnight. "Fri-Mon" sets bits 4, 5, 6 and 0 and
    // is written back from Monday on, as "Mon,Fri-Sun". An end of 24:00 is written as 00:00. Equal
    // start and end times are refused, while an empty text is valid and means no window.
    const Case cases[] = {
        {"Mon-Fri 08:00-18:00", true, 0b0011111, "Mon-Fri 08:00-18:00"},
        {"mon,wed,sat 9:30-12:00", true, 0b0100101, "Mon,Wed,Sat 09:30-12:00"},
        {"Fri-Mon 22:00-06:00", true, 0b1110001, "Mon,Fri-Sun 22:00-06:00"},
        {"Sat-Sun 10:00-24:00", true, 0b1100000, "Sat-Sun 10:00-00:00"},
        {"Mon-Fri", false, 0, ""},
        {"Mon-Fri 08:00-08:00", false, 0, ""},
        {"Xyz 08:00-09:00", false, 0, ""},
        {"Mon 25:00-26:00", false, 0, ""},
        {"", true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SendingPlan plan;
        EXPECT_EQ(SendingPlans::parseWindow(c.typed, plan), c.valid);
        if (c.valid) {
            EXPECT_EQ(plan.windowDays, c.days);
            EXPECT_EQ(SendingPlans::windowText(plan), QString(c.written));
        }
    }
    QList<long long> caps;
    EXPECT_TRUE(SendingPlans::parseWarmup("50, 100,200", caps));
    EXPECT_EQ(caps, (QList<long long>{50, 100, 200}));
    EXPECT_EQ(SendingPlans::warmupText(caps), "50,100,200");
    // One bad item refuses the whole text, even when the first number is good.
    EXPECT_FALSE(SendingPlans::parseWarmup("50,x", caps));
    EXPECT_FALSE(SendingPlans::parseWarmup("50,-3", caps));
}

TEST(SendingPlanPresets, PublishedLimitsAndServers)
{
    struct Case
    {
        Preset preset;
        // The word is what presetFromWord accepts; the name is what the plan itself carries.
        const char* word;
        const char* name;
        int perMinute;
        long long perDay;
    };
    const Case cases[] = {
        {Preset::Microsoft365, "microsoft365", "Microsoft 365", 30, 10000},
        {Preset::Outlook, "outlook", "Outlook.com", 30, 300},
        {Preset::Workspace, "workspace", "Google Workspace", 30, 2000},
        {Preset::Gmail, "gmail", "Gmail", 20, 500},
        {Preset::None, "none", "No limits", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SendingPlan plan = SendingPlans::preset(c.preset);
        EXPECT_EQ(plan.preset, QString(c.name));
        EXPECT_EQ(plan.perMinute, c.perMinute);
        EXPECT_EQ(plan.perDay, c.perDay);
        EXPECT_EQ(SendingPlans::presetFromWord(c.word), c.preset);
    }
    EXPECT_FALSE(SendingPlans::preset(Preset::None).hasLimits());
    // Server names match without regard to case. The relay host gives the Workspace limits
    // although it shares the gmail.com domain with the Gmail host, and an unknown server gives no
    // preset at all.
    EXPECT_EQ(SendingPlans::presetForServer("SMTP.Office365.com"), Preset::Microsoft365);
    EXPECT_EQ(SendingPlans::presetForServer("smtp-mail.outlook.com"), Preset::Outlook);
    EXPECT_EQ(SendingPlans::presetForServer("smtp.gmail.com"), Preset::Gmail);
    EXPECT_EQ(SendingPlans::presetForServer("smtp-relay.gmail.com"), Preset::Workspace);
    EXPECT_EQ(SendingPlans::presetForServer("mail.example.org"), std::nullopt);
}
