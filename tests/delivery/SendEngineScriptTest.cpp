// The send engine's decisions on the server's answers, as tables: each case scripts how the
// (in-process) server answers each member and says what must come of the run, or of a Stop
// pressed at a given moment. Time is a clock the test moves, so retry pauses of minutes take
// none.
#include "support/SendFixture.h"

#include "EngineRun.h"
#include "FakeTransport.h"
#include "ManualClock.h"
#include "broadcast/SendingPolicy.h"
#include "datastore/SuppressionList.h"
#include "run/SendEngine.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

using Reply = FakeTransport::Reply;

// One row of the table: what the server and the policy are told first, then what the run must
// give. The rows are filled by position, so a field added or moved here shifts the values in them;
// only the last field may be left out, which gives one connection.
struct Case
{
    const char* name;
    // A member with no entry, or whose answers are used up, is accepted.
    QHash<QString, QList<Reply>> replies; // per member, his sends' answers in turn
    QList<int> connectCodes;              // answers to the connects in turn (0 once used up)
    // The length is also the number of retries a member gets: {60, 600} allows two.
    QList<int> pauses;                    // the policy's retry pauses, seconds
    bool skipRefused;
    // What must come of it:
    SendState end;
    // A retried member appears once per attempt that reached the server, so a failed connect adds
    // nothing here.
    QStringList handedOver; // recipients of the messages the server was handed, in order
    QStringList recorded;   // addresses in the entry's record
    QStringList logged;     // lines the log holds
    // Stays "0" in the rows that fail, even where m0 was accepted and recorded.
    QString sentTotal;
    qint64 tookMs;       // the run's time on the clock
    int connections = 1; // lanes of the run
};

// Must match the addresses that SendFixture::numbered(3) puts in the list. It stands before the
// table because the rows copy it while they are initialised, and that happens in the order of
// definition.
const QStringList All = {"m0@x.org", "m1@x.org", "m2@x.org"};

// The restarting server shows how the numbers come about. The first connect answers 0 and m0 is
// sent; m1's connection drops, which costs the 60 s pause. The second connect answers 9, which
// counts as m1's next temporary failure and costs 600 s. The third answers 0 and m1 goes through,
// so the clock stands at 60000 + 600000 = 660000 ms. The same code 9 at the very first connect is
// not retried: the last row fails at 0 ms with nothing handed over.
const Case Cases[] = {
    {"every member accepted", {}, {}, {60}, false, SendState::Completed, All, All, {}, "3", 0},
    {"try later, then accepted",
     {{"m1@x.org", {Reply::tryLater(), Reply::accepted()}}},
     {},
     {60, 600},
     false,
     SendState::Completed,
     {"m0@x.org", "m1@x.org", "m1@x.org", "m2@x.org"},
     All,
     {"Temporary failure for m1@x.org (the server answered 451); trying again in 60 s (retry 1 "
      "of 2)."},
     "3",
     60000},
    {"dropped connection, tried again on a new one",
     {{"m1@x.org", {Reply::dropped(), Reply::accepted()}}},
     {},
     {60},
     false,
     SendState::Completed,
     {"m0@x.org", "m1@x.org", "m1@x.org", "m2@x.org"},
     All,
     {"Temporary failure for m1@x.org (result 16); trying again in 60 s (retry 1 of 1)."},
     "3",
     60000},
    {"server restarting: unreachable once the run had reached it",
     {{"m1@x.org", {Reply::dropped(), Reply::accepted()}}},
     {0, 9, 0},
     {60, 600},
     false,
     SendState::Completed,
     {"m0@x.org", "m1@x.org", "m1@x.org", "m2@x.org"},
     All,
     {"9 Error connecting to the SMTP mail server.",
      "Temporary failure for m1@x.org (result 9); trying again in 600 s (retry 2 of 2)."},
     "3",
     660000},
    {"try later until no retry is left",
     {{"m1@x.org", {Reply::tryLater(), Reply::tryLater()}}},
     {},
     {60},
     false,
     SendState::Failed,
     {"m0@x.org", "m1@x.org", "m1@x.org"},
     {"m0@x.org"},
     {"Temporary failure for m1@x.org (the server answered 451); no retries left."},
     "0",
     60000},
    {"permanent refusal ends the run",
     {{"m1@x.org", {Reply::refused()}}},
     {},
     {60},
     false,
     SendState::Failed,
     {"m0@x.org", "m1@x.org"},
     {"m0@x.org"},
     {"8 An error was reported in response to a recipient address."},
     "0",
     0},
    {"permanent refusal skipped and suppressed",
     {{"m1@x.org", {Reply::refused()}}},
     {},
     {60},
     true,
     SendState::Completed,
     All,
     {"m0@x.org", "m2@x.org"},
     {"Skipped (refused, now suppressed): m1@x.org"},
     "2",
     0},
    {"time-out fails the member",
     {{"m1@x.org", {Reply::timedOut()}}},
     {},
     {60},
     false,
     SendState::Failed,
     {"m0@x.org", "m1@x.org"},
     {"m0@x.org"},
     {"27 Socket Timeout Error."},
     "0",
     0},
    {"two connections: one waits to retry while the other goes on",
     {{"m0@x.org", {Reply::tryLater(), Reply::accepted()}}},
     {},
     {60},
     false,
     SendState::Completed,
     {"m0@x.org", "m1@x.org", "m2@x.org", "m0@x.org"},
     All,
     {"Temporary failure for m0@x.org (the server answered 451); trying again in 60 s (retry 1 "
      "of 1)."},
     "3",
     60000,
     2},
    {"two connections: a refusal ends the run once the other copy is recorded",
     {{"m1@x.org", {Reply::refused()}}},
     {},
     {60},
     false,
     SendState::Failed,
     {"m0@x.org", "m1@x.org", "m2@x.org"},
     {"m0@x.org", "m2@x.org"},
     {"8 An error was reported in response to a recipient address."},
     "0",
     0,
     2},
    {"server unreachable at the first connect",
     {},
     {9},
     {60},
     false,
     SendState::Failed,
     {},
     {},
     {"9 Error connecting to the SMTP mail server."},
     "0",
     0},
};

// Asks the record about each known member in turn, so the result is in list order, not in the
// order of sending. An address is included only when it has exactly one row: a copy recorded twice
// drops out and makes the comparison fail.
QStringList recordedAddresses()
{
    QStringList all;
    for (int i = 0; i < All.size(); ++i) {
        if (scalar(
                QStringLiteral("SELECT count(*) FROM sendlist WHERE emailadd='%1'").arg(All[i])) ==
            "1")
            all << All[i];
    }
    return all;
}

// A case's name as GoogleTest takes it.
std::string testName(const char* name)
{
    // GoogleTest takes only letters, digits and underscores here, so each run of other characters
    // becomes one underscore: "try later, then accepted" gives "try_later_then_accepted". Two
    // names in a table that differ only in punctuation would collide.
    return QString::fromLatin1(name)
        .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"))
        .toStdString();
}

class ScriptedServer : public ::testing::TestWithParam<Case>
{
};

// Runs one row from start to finish on a fresh list of three, then compares the end state, the
// traffic, the record, the log and the clock with it.
TEST_P(ScriptedServer, RunEndsAsTheAnswersSay)
{
    const Case& c = GetParam();
    SendFixture::makeList("L", SendFixture::numbered(3));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    SendingPolicyService::save({c.connections, c.pauses, c.skipRefused});
    ManualClock clock;
    auto server = std::make_shared<FakeTransport::Script>();
    // The script keeps a bare pointer and the engine is given the same clock, so the clock is
    // declared before both and outlives them.
    server->clock = &clock;
    server->replies = c.replies;
    server->connectCodes = c.connectCodes;
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server), clock);
    RunLog run;
    // Connected before load and start, so that the log also holds what the engine reports first.
    watch(engine, run);
    engine.load();
    engine.start();
    // The run advances only as the clock is moved, which is why a pause of 600 s costs the test no
    // waiting.
    ASSERT_TRUE(clock.runUntil([&] { return !engine.isRunning(); }));

    EXPECT_EQ(engine.state(), c.end);
    EXPECT_EQ(recipients(*server), c.handedOver);
    EXPECT_EQ(recordedAddresses(), c.recorded);
    // Each expected text must equal a whole line of the log; further lines are allowed.
    for (const QString& line : c.logged)
        EXPECT_TRUE(run.log.contains(line)) << line.toStdString() << "\n"
                                            << run.log.join('\n').toStdString();
    EXPECT_EQ(engine.sentTotal(), c.sentTotal);
    // Compared without subtracting a start time, as the manual clock begins at 0.
    EXPECT_EQ(clock.nowMs(), c.tookMs);
    if (c.end != SendState::Completed) {
        EXPECT_FALSE(server->connected); // a failure closes the session
    }
    // Holds for a row in which exactly one member is refused; a row with skipRefused and two
    // refusals would need another count.
    if (c.skipRefused) {
        ASSERT_EQ(SuppressionList::all().size(), 1);
        EXPECT_EQ(SuppressionList::all().first().reason, SuppressionReason::HardBounce);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ScriptedServer, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& caseInfo) {
                             return testName(caseInfo.param.name);
                         });

// Stop pressed at a moment of the run: how the run ends, and where the next Start begins.
struct StopCase
{
    const char* name;
    QHash<QString, QList<Reply>> replies;
    int connections;
    const char* stopWhen; // "retry": a retry pause begins; "m0 sent": m0's copy was accepted
    SendState end;
    // Also shows that a stop does not sit out the pause: 0 here, not 60000.
    qint64 stoppedAtMs;
    QStringList recorded;
    QStringList nextRun; // recipients handed over by the following Start
};

// In the first row m0 is accepted, m1 is put off, and the stop comes as the 60 s pause begins, so
// m1 and m2 are left for the next Start. In the second, two lanes have m0 and m1 under way
// together; the stop comes with m0's acceptance, yet m1's refusal still makes the run Failed
// instead of Stopped, and m2 is not begun.
const StopCase StopCases[] = {
    {"while a member waits to retry, at once",
     {{"m1@x.org", {Reply::tryLater()}}},
     1,
     "retry",
     SendState::Stopped,
     0,
     {"m0@x.org"},
     {"m1@x.org", "m2@x.org"}},
    {"a member refused while stopping fails the run",
     {{"m1@x.org", {Reply::refused()}}},
     2,
     "m0 sent",
     SendState::Failed,
     0,
     {"m0@x.org"},
     {"m1@x.org", "m2@x.org"}},
};

class StopAt : public ::testing::TestWithParam<StopCase>
{
};

// Uses one engine for two runs: the first is stopped from within one of its own signals, the
// second must send just what the first left over.
TEST_P(StopAt, RunEndsAndTheNextStartGoesOn)
{
    const StopCase& c = GetParam();
    SendFixture::makeList("L", SendFixture::numbered(3));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    // One retry after 60 s, and refusals are not skipped, so a refused member fails the run.
    SendingPolicyService::save({c.connections, {60}, false});
    ManualClock clock;
    auto server = std::make_shared<FakeTransport::Script>();
    server->clock = &clock;
    server->replies = c.replies;
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server), clock);
    // Wrapped in QByteArray to compare the text, not the pointers. Any value other than "retry"
    // takes the m0 branch, so a new moment needs a branch of its own.
    if (QByteArray(c.stopWhen) == "retry") {
        QObject::connect(&engine, &SendEngine::retryCountdown, &engine, [&engine](int seconds) {
            // The stop is called while the engine is still emitting the signal; a countdown of 0
            // is no longer a pause and is passed over.
            if (seconds > 0)
                engine.stop();
        });
    } else {
        QObject::connect(&engine, &SendEngine::memberSent, &engine, [&engine](const QString& a) {
            if (a == "m0@x.org")
                engine.stop();
        });
    }
    engine.load();
    engine.start();
    ASSERT_TRUE(clock.runUntil([&] { return !engine.isRunning(); }));
    EXPECT_EQ(engine.state(), c.end);
    EXPECT_EQ(clock.nowMs(), c.stoppedAtMs);
    EXPECT_EQ(recordedAddresses(), c.recorded);

    // The lambdas were connected with the engine as their context object, so this removes them and
    // the second run cannot be stopped by the same trigger.
    QObject::disconnect(&engine, nullptr, &engine, nullptr);
    // Leaves only the second run's messages to compare. The replies stay as they are: m1's single
    // answer is used up, so it is now accepted.
    server->sent.clear();
    engine.start();
    ASSERT_TRUE(clock.runUntil([&] { return !engine.isRunning(); }));
    EXPECT_EQ(engine.state(), SendState::Completed);
    // Although the engine was made with FromFirst, the second Start goes on behind the recorded
    // members: m0 must not get a second copy.
    EXPECT_EQ(recipients(*server), c.nextRun);
    EXPECT_EQ(recordedAddresses(), All);
}

INSTANTIATE_TEST_SUITE_P(Moments, StopAt, ::testing::ValuesIn(StopCases),
                         [](const ::testing::TestParamInfo<StopCase>& caseInfo) {
                             return testName(caseInfo.param.name);
                         });

} // namespace
