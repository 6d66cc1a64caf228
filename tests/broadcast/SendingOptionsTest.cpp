/*
 * Checks the sending options: their seed values, the validation of the typed numbers, saving, and
 * the rules that tie the three tick boxes together. The number and tick rules are tested with
 * tables of cases that call the service directly, without a window. Ticks are written in the order
 * blocks, delay, "no time delays", and the last one excludes the other two.
 */
#include "broadcast/SendingOptions.h"
#include "BroadcastFixtures.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using Box = SendingOptionsService::Box;

// These tests run once on each database engine.
class SendingOptionsOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(SendingOptionsOnEngines);

TEST_P(SendingOptionsOnEngines, NewDatabaseHoldsTheSeedOptions)
{
    EXPECT_EQ(SendingOptionsService::read(),
              (SendingOptions{25, 60, 0, 0, 0, {false, false, true}}));
}

TEST_P(SendingOptionsOnEngines, NumbersAreChecked)
{
    struct Case
    {
        OptionTexts texts;
        // Position of the first bad text, counted from 0 in the order port, time-out, block,
        // pause, delay; -1 means that all five pass.
        int firstWrong;
    };
    // The cases sit on the limits: 65535 passes as a port and 65536 fails, 3600 passes as a
    // time-out and 3601 fails, and 0 fails for both. Blanks around a number are accepted, while
    // 99999999999 does not fit a 32-bit integer and must be refused rather than wrap. With three
    // bad texts in the last case, the first one (0) is reported.
    const Case cases[] = {
        {{"25", "60", "0", "0", "0"}, -1},   {{"65535", "3600", "100", "10", "500"}, -1},
        {{" 25 ", "60", "0", "0", "0"}, -1}, {{"0", "60", "0", "0", "0"}, 0},
        {{"65536", "60", "0", "0", "0"}, 0}, {{"", "60", "0", "0", "0"}, 0},
        {{"25", "0", "0", "0", "0"}, 1},     {{"25", "3601", "0", "0", "0"}, 1},
        {{"25", "60", "-1", "0", "0"}, 2},   {{"25", "60", "1.5", "0", "0"}, 2},
        {{"25", "60", "0", "ten", "0"}, 3},  {{"25", "60", "0", "0", "99999999999"}, 4},
        {{"x", "y", "0", "0", "z"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.port.toStdString() + "/" + c.texts.delay.toStdString());
        EXPECT_EQ(SendingOptionsService::firstInvalid(c.texts), c.firstWrong);
    }
    EXPECT_EQ(SendingOptionsService::invalidMessage(),
              "Please enter whole numbers for the port, time-out, block, pause and delay.");
}

TEST_P(SendingOptionsOnEngines, SaveAndReadBack)
{
    // Every value differs from the seed options, so a save that skipped a field would fail the
    // comparison.
    const SendingOptions options{2525, 30, 100, 10, 750, {true, true, false}};
    SendingOptionsService::save(options);
    EXPECT_EQ(SendingOptionsService::read(), options);
    // Saving replaces the one options row instead of adding another beside the seed row.
    EXPECT_EQ(corvane::test::BroadcastFixtures::count("SELECT count(*) FROM SMTPoption"), 1);
}

TEST_P(SendingOptionsOnEngines, TickRules)
{
    struct Case
    {
        OptionTicks before;
        Box box;
        bool ticked;
        OptionTicks after;
    };
    // Ticking blocks or delay clears the third box, and ticking the third clears both. Unticking
    // blocks in {true, true, false} leaves delay on, so the third stays clear; in {true, false,
    // false} nothing else is on, so the third comes back. Unticking the third itself leaves all
    // three clear.
    const Case cases[] = {
        {{false, false, true}, Box::BlockOp, true, {true, false, false}},
        {{false, false, true}, Box::DelayOp, true, {false, true, false}},
        {{true, false, false}, Box::BlockOp, false, {false, false, true}},
        {{true, true, false}, Box::BlockOp, false, {false, true, false}},
        {{true, true, false}, Box::DelayOp, false, {true, false, false}},
        {{false, true, false}, Box::DelayOp, false, {false, false, true}},
        {{true, true, false}, Box::TimeDelay, true, {false, false, true}},
        {{false, false, true}, Box::TimeDelay, false, {false, false, false}},
        // A box set to the state it has changes nothing.
        {{false, false, false}, Box::BlockOp, false, {false, false, false}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(SendingOptionsService::applyTick(c.before, c.box, c.ticked), c.after);
    }
}

TEST_P(SendingOptionsOnEngines, LoadingAppliesTheRulesInOrder)
{
    using SendingOptionsService::loadTicks;
    // A stored third tick wins over the other two.
    EXPECT_EQ(loadTicks({true, true, true}), (OptionTicks{false, false, true}));
    EXPECT_EQ(loadTicks({true, false, true}), (OptionTicks{false, false, true}));
    EXPECT_EQ(loadTicks({true, true, false}), (OptionTicks{true, true, false}));
    EXPECT_EQ(loadTicks({false, true, false}), (OptionTicks{false, true, false}));
    // Three clear ticks stay clear; loading does not fill in the third.
    EXPECT_EQ(loadTicks({false, false, false}), (OptionTicks{false, false, false}));
}

TEST_P(SendingOptionsOnEngines, ModeWords)
{
    // Turning a word into ticks and back must give the same word, so the two functions have to
    // agree on all four modes.
    for (const QString mode : {"none", "delay", "blocks", "blocks+delay"}) {
        OptionTicks ticks;
        ASSERT_TRUE(SendingOptionsService::ticksForMode(mode, ticks));
        EXPECT_EQ(SendingOptionsService::modeOf(ticks), mode);
    }
    OptionTicks ticks;
    EXPECT_FALSE(SendingOptionsService::ticksForMode("fast", ticks));
}
