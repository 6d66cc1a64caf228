// The send engine: a few whole runs against the real test server, and its states, pacing,
// stop, resume and recording against a scripted transport.
#include "support/SendFixture.h"

#include "broadcast/SendingPolicy.h"

#include "EngineRun.h"
#include "FakeTransport.h"
#include "ManualClock.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "run/PacingPolicy.h"
#include "run/SendEngine.h"
#include "support/SmtpTestServer.h"
#include "support/TestHome.h"
#include "transport/SmtpResult.h"
#include "transport/SmtpSession.h"

#include "support/DatabaseEngines.h"
#include "support/EventWait.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Runs the event loop until done() holds; the bound only keeps a broken engine from hanging
// the test program.
bool waitFor(const std::function<bool()>& done)
{
    return corvane::test::waitForEvents(done);
}

using Script = FakeTransport::Script;

std::shared_ptr<Script> script()
{
    return std::make_shared<Script>();
}

// Starts the engine and waits (bounded) until the run ends.
void runToEnd(SendEngine& engine)
{
    QEventLoop loop;
    QObject::connect(&engine, &SendEngine::runningChanged, &loop, [&loop](bool running) {
        if (!running)
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    engine.start();
    if (engine.isRunning())
        loop.exec();
}

} // namespace

TEST(PacingPolicy, Decisions)
{
    struct Case
    {
        OptionTicks ticks;
        int block, blockSeconds, delay;
        bool noDelay;
        int interval;
        QList<int> pauses; // pause after members 1, 2, 3, ...
    };
    const Case cases[] = {
        {{false, false, true}, 3, 10, 500, true, 1, {0, 0, 0, 0}},
        {{true, true, false}, 3, 10, 500, false, 500, {0, 0, 10, 0, 0, 10}},
        {{false, true, false}, 3, 10, 500, false, 500, {0, 0, 0, 0}},
        {{true, false, false}, 2, 5, 500, false, 1, {0, 5, 0, 5}},
        {{true, false, false}, 0, 5, 0, false, 1, {0, 0, 0}},
        {{false, true, false}, 0, 0, 0, false, 1, {0}},
    };
    for (const Case& c : cases) {
        SendingOptions options;
        options.ticks = c.ticks;
        options.block = c.block;
        options.blockSeconds = c.blockSeconds;
        options.delay = c.delay;
        PacingPolicy policy(options);
        EXPECT_EQ(policy.noDelay(), c.noDelay);
        EXPECT_EQ(policy.intervalMs(), c.interval);
        QList<int> pauses;
        for (int i = 0; i < c.pauses.size(); ++i)
            pauses << policy.afterMember();
        EXPECT_EQ(pauses, c.pauses);
    }
}

TEST(SendEngine, SendsOnePersonalCopyPerMemberAndRecordsEach)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    SendFixture::makeList("Friends", {{"ann@x.org", "Ann", "Lee", "gold"},
                                      {"bob@x.org", "Bob", "", ""},
                                      {"cy@x.org", "", "", ""}});
    const QString file = SendFixture::writeMessage(
        "news.txt", "Dear <<FirstName>> <<LastName>>,\r\nyour level: <<Data1>>.\r\n");
    const EntryKey key = SendFixture::makeEntry("Friends", file, server.port());

    SendEngine engine(key, SendMode::FromFirst, &SmtpSession::makeTransport);
    RunLog run;
    watch(engine, run);
    engine.load();
    EXPECT_EQ(engine.listCount(), 3);
    EXPECT_EQ(engine.sentTotal(), "0");
    runToEnd(engine);

    EXPECT_EQ(run.completed, 1);
    EXPECT_EQ(run.sent, QStringList({"ann@x.org", "bob@x.org", "cy@x.org"}));
    EXPECT_EQ(engine.sentTotal(), "3");
    EXPECT_EQ(engine.balance(), 0);
    const auto messages = server.messages();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].rcptTos, QStringList({"ann@x.org"}));
    EXPECT_TRUE(messages[0].data.contains("Subject: News for Ann"));
    EXPECT_TRUE(messages[0].data.contains("To: \"Ann Lee\" <ann@x.org>"));
    EXPECT_TRUE(messages[0].data.contains("your level: gold."));
    EXPECT_TRUE(messages[2].data.contains("To: cy@x.org") ||
                messages[2].data.contains("To: <cy@x.org>"));
    // Every copy one connection: the session is reused for the whole run.
    EXPECT_EQ(messages[0].connection, messages[2].connection);

    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist WHERE broadgroup='Club'"), "3");
    EXPECT_EQ(scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='news.txt'"), "3");
    EXPECT_FALSE(scalar("SELECT [Date] FROM mainBroadGroup WHERE Message='news.txt'").isEmpty());
    EXPECT_TRUE(QDir(TestHome::appFolder() + "/temp").entryList(QDir::Files).isEmpty());

    // A second Start after completion sends nothing and completes again.
    runToEnd(engine);
    EXPECT_EQ(run.completed, 2);
    EXPECT_EQ(server.messages().size(), 3);
}

TEST(SendEngine, EmptyListCompletesAtOnce)
{
    SmtpTestServer server;
    SendFixture::makeList("Empty", {});
    const EntryKey key =
        SendFixture::makeEntry("Empty", SendFixture::writeMessage("m.txt", "x"), server.port());
    SendEngine engine(key, SendMode::FromFirst, &SmtpSession::makeTransport);
    RunLog run;
    watch(engine, run);
    engine.load();
    runToEnd(engine);
    EXPECT_EQ(run.completed, 1);
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST(SendEngine, UnsupportedMessageFileSendsNothing)
{
    SmtpTestServer server;
    SendFixture::makeList("L", {{"a@x.org", "", "", ""}});
    const EntryKey key =
        SendFixture::makeEntry("L", SendFixture::writeMessage("m.rtf", "x"), server.port());
    SendEngine engine(key, SendMode::FromFirst, &SmtpSession::makeTransport);
    RunLog run;
    watch(engine, run);
    engine.load();
    runToEnd(engine);
    EXPECT_EQ(run.unsupported, 1);
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_FALSE(engine.isRunning());
}

TEST(SendEngine, ConnectionRefusedLogsItsCodeAndStops)
{
    SendFixture::makeList("L", {{"a@x.org", "", "", ""}});
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"),
                                                SmtpTestServer::closedPort());
    SendEngine engine(key, SendMode::FromFirst, &SmtpSession::makeTransport);
    RunLog run;
    watch(engine, run);
    engine.load();
    runToEnd(engine);
    EXPECT_TRUE(run.log.contains("9 Error connecting to the SMTP mail server."))
        << run.log.join("\n").toStdString();
    EXPECT_TRUE(run.sent.isEmpty());
    EXPECT_FALSE(engine.isRunning());
}

// --- Against the scripted transport -----------------------------------------------------

TEST(SendEngine, RefusedRecipientStopsTheRunAndIsRetriedFirst)
{
    SendFixture::makeList(
        "L", {{"a@x.org", "A", "", ""}, {"bad@x.org", "B", "", ""}, {"c@x.org", "C", "", ""}});
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "hi"), 25);
    auto server = script();
    server->sendCodes = {0, 8};
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    RunLog run;
    watch(engine, run);
    engine.load();
    runToEnd(engine);

    EXPECT_EQ(run.sent, QStringList({"a@x.org"}));
    EXPECT_EQ(run.completed, 0);
    EXPECT_EQ(engine.state(), SendState::Failed);
    EXPECT_TRUE(run.log.contains("8 An error was reported in response to a recipient address."))
        << run.log.join("\n").toStdString();
    EXPECT_EQ(engine.sentTotal(), "0");
    EXPECT_EQ(scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='m.txt'"), "1");
    EXPECT_FALSE(server->connected); // a failure closes the session

    // The next Start begins with the refused member.
    runToEnd(engine);
    EXPECT_EQ(recipients(*server), QStringList({"a@x.org", "bad@x.org", "bad@x.org", "c@x.org"}));
    EXPECT_EQ(engine.state(), SendState::Completed);
    EXPECT_EQ(scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='m.txt'"), "3");
}

TEST(SendEngine, ContinueSendsOnlyToAddressesNotYetRecorded)
{
    SendFixture::makeList("L", {{"a@x.org", "", "", ""},
                                {"b@x.org", "", "", ""},
                                {"a@x.org", "", "", ""},
                                {"d@x.org", "", "", ""}});
    const EntryKey key =
        SendFixture::makeEntry("L", SendFixture::writeMessage("m.html", "<p>x</p>"), 25);
    Connections_DB::Execute("INSERT INTO sendlist (broadgroup, list_id, message, emailadd, status) "
                            "VALUES ('Club', 'L', 'm.html', 'b@x.org', '1')");
    auto server = script();
    SendEngine engine(key, SendMode::Continue, FakeTransport::factory(server));
    engine.load();
    EXPECT_EQ(engine.sentTotal(), "1");
    EXPECT_EQ(engine.balance(), 3);
    runToEnd(engine);
    // b is recorded already; the repeated a is sent once. Sent counts the addresses that
    // received the message (b before, a and d now), not the last place reached in the list.
    EXPECT_EQ(recipients(*server), QStringList({"a@x.org", "d@x.org"}));
    EXPECT_EQ(engine.sentTotal(), "3");
    EXPECT_EQ(scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='m.html'"), "3");
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist"), "3");
}

TEST(SendEngine, FailureToRecordStopsTheRunAndSaysSo)
{
    SendFixture::makeList("L", {{"a@x.org", "", "", ""}, {"b@x.org", "", "", ""}});
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    Connections_DB::Execute("CREATE TRIGGER refuse BEFORE INSERT ON sendlist BEGIN "
                            "SELECT RAISE(ABORT, 'the disk is full'); END");
    auto server = script();
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    RunLog run;
    watch(engine, run);
    engine.load();
    runToEnd(engine);
    // b's copy went to the session behind a's, its end held; the failed record of a's
    // abandoned it before its end, so the server got a's copy only.
    EXPECT_EQ(recipients(*server), QStringList({"a@x.org"}));
    EXPECT_EQ(server->abandonedAhead, QStringList({"b@x.org"}));
    EXPECT_FALSE(server->heldAnswered);
    EXPECT_EQ(engine.state(), SendState::Failed);
    ASSERT_EQ(run.errors.size(), 1);
    EXPECT_TRUE(run.errors[0].startsWith("Error "));
    EXPECT_TRUE(run.errors[0].contains("the disk is full"));
    EXPECT_TRUE(run.log.join("\n").contains("a@x.org")) << run.log.join("\n").toStdString();
    EXPECT_EQ(run.waiting, 0); // a refusal is not a lock: no waiting
    // Nothing half-recorded: the batch was rolled back.
    EXPECT_EQ(scalar("SELECT ifnull(TotalSent, '') FROM mainBroadGroup WHERE Message='m.txt'"), "");
}

// Without a delay, each copy goes to the server while the one before is recorded, but its end
// (and so its acceptance) is let go only once that record is written: a kill at any moment
// leaves at most one accepted copy unrecorded.
TEST(SendEngine, EachCopyEndsOnlyOnceTheOneBeforeIsRecorded)
{
    SendFixture::makeList("L", SendFixture::numbered(5));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    auto server = script();
    QList<int> recordedAtRelease;
    server->onRelease = [&] {
        recordedAtRelease << scalar("SELECT count(*) FROM sendlist").toInt();
    };
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    engine.load();
    runToEnd(engine);
    EXPECT_EQ(engine.state(), SendState::Completed);
    EXPECT_EQ(recipients(*server),
              QStringList({"m0@x.org", "m1@x.org", "m2@x.org", "m3@x.org", "m4@x.org"}));
    EXPECT_EQ(server->heldSends, 4);
    EXPECT_EQ(recordedAtRelease, QList<int>({1, 2, 3, 4}));
    EXPECT_FALSE(server->heldAnswered);
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist"), "5");
}

// Copies accepted while the engine was busy with another (two connections answering on the same
// turn) are recorded in one transaction: the rows of both are written before the entry's
// TotalSent, which a trigger notes as each row goes in.
TEST(SendEngine, CopiesAcceptedTogetherAreRecordedTogether)
{
    SendFixture::makeList("L", SendFixture::numbered(4));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    SendingPolicyService::save({2, {}, false});
    Connections_DB::Execute("CREATE TABLE seen (total TEXT)");
    Connections_DB::Execute("CREATE TRIGGER note AFTER INSERT ON sendlist BEGIN INSERT INTO seen "
                            "SELECT ifnull(TotalSent, '') FROM mainBroadGroup WHERE "
                            "Message='m.txt'; END");
    auto server = script();
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    engine.load();
    runToEnd(engine);
    EXPECT_EQ(engine.state(), SendState::Completed);
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist"), "4");
    EXPECT_EQ(scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='m.txt'"), "4");
    // The first two copies were answered on the same turn: one transaction, so both rows saw
    // the total from before it.
    EXPECT_EQ(scalar("SELECT group_concat(total, '/') FROM (SELECT total FROM seen LIMIT 2)"), "/");
    EXPECT_FALSE(server->heldAnswered);
}

// A block of two: the session closes after it and the pause follows, on a clock the test
// moves, so the delays are exact and take no time.
TEST(SendEngine, BlocksCloseTheSessionAndPause)
{
    SendFixture::makeList("L", SendFixture::numbered(3));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    SendFixture::setPacing({true, true, false}, 2, 1, 10);
    ManualClock clock;
    auto server = script();
    server->clock = &clock;
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server), clock);
    RunLog run;
    watch(engine, run);
    QList<qint64> startedAt;
    QObject::connect(&engine, &SendEngine::memberStarted, &engine,
                     [&](const QString&) { startedAt << clock.nowMs(); });
    engine.load();
    engine.start();
    ASSERT_TRUE(clock.runUntil([&] { return !engine.isRunning(); }));
    ASSERT_EQ(server->sent.size(), 3);
    EXPECT_EQ(server->sent[0].connection, server->sent[1].connection);
    EXPECT_NE(server->sent[1].connection, server->sent[2].connection);
    EXPECT_TRUE(run.states.contains(SendState::Pausing));
    EXPECT_EQ(run.states.last(), SendState::Completed);
    // The delay before each member; one second of pause, then the delay, before the third.
    EXPECT_EQ(startedAt, QList<qint64>({10, 20, 1030}));
}

TEST(SendEngine, StatesOfARun)
{
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    auto server = script();
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    RunLog run;
    watch(engine, run);
    engine.load();
    EXPECT_EQ(engine.state(), SendState::Idle);
    EXPECT_TRUE(engine.canStart());
    EXPECT_FALSE(engine.canStop());
    runToEnd(engine);
    EXPECT_EQ(run.states, QList<SendState>({SendState::Sending, SendState::Connecting,
                                            SendState::Sending, SendState::Completed}));
    EXPECT_EQ(server->connects, 1);
}

TEST(SendEngine, StopDuringAMemberKeepsTheNextMemberCurrent)
{
    SendFixture::makeList("L", SendFixture::numbered(5));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    SendFixture::setPacing({false, true, false}, 0, 0, 5);
    auto server = script();
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    RunLog run;
    watch(engine, run);
    QObject::connect(&engine, &SendEngine::memberSent, &engine, [&engine](const QString& a) {
        if (a == "m1@x.org")
            engine.stop();
    });
    engine.load();
    runToEnd(engine);
    EXPECT_EQ(run.sent, QStringList({"m0@x.org", "m1@x.org"}));
    EXPECT_EQ(engine.state(), SendState::Stopped);
    EXPECT_TRUE(engine.isResuming());
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist"), "2"); // m1 recorded before the stop
    runToEnd(engine);
    EXPECT_EQ(recipients(*server),
              QStringList({"m0@x.org", "m1@x.org", "m2@x.org", "m3@x.org", "m4@x.org"}));
}

TEST(SendEngine, StopIsAnsweredDuringABlockPause)
{
    SendFixture::makeList("L", SendFixture::numbered(3));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    SendFixture::setPacing({true, false, false}, 1, 3600, 0);
    auto server = script();
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    QObject::connect(&engine, &SendEngine::stateChanged, &engine, [&engine](SendState state) {
        if (state == SendState::Pausing)
            engine.stop();
    });
    engine.load();
    runToEnd(engine);
    EXPECT_EQ(engine.state(), SendState::Stopped);
    EXPECT_EQ(recipients(*server), QStringList({"m0@x.org"}));
    EXPECT_EQ(engine.sentTotal(), "1");
}

// Stop while the server has the message: the stop waits for its answer. An accepted message is
// recorded and counted and the status lines stay; a time-out fails the member, which the next
// Start sends first.
struct StopCase
{
    int answer;
    SendState after;
    QString sentTotal;
    QString recorded;
    int cleared;         // status-list clearings: the one at Start, and one after a failure
    QStringList nextRun; // recipients of the following Start
};

void stopDuringATransfer(const StopCase& c)
{
    SendFixture::makeList("L", SendFixture::numbered(3));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    auto server = script();
    server->holdSends = true;
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    RunLog run;
    watch(engine, run);
    engine.load();
    engine.start();
    ASSERT_TRUE(waitFor([&] { return server->sent.size() == 1; }));

    engine.stop();
    EXPECT_EQ(engine.state(), SendState::Stopping);
    EXPECT_EQ(server->cancels, 0); // the transfer is not abandoned
    EXPECT_TRUE(engine.isRunning());
    EXPECT_FALSE(engine.canStop());
    server->live->answer(c.answer);
    ASSERT_TRUE(waitFor([&] { return !engine.isRunning(); }));

    EXPECT_EQ(engine.state(), c.after);
    EXPECT_EQ(engine.sentTotal(), c.sentTotal);
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist"), c.recorded);
    EXPECT_EQ(run.cleared, c.cleared);
    EXPECT_FALSE(server->connected);

    server->holdSends = false;
    server->sent.clear();
    runToEnd(engine);
    EXPECT_EQ(recipients(*server), c.nextRun);
    EXPECT_EQ(engine.state(), SendState::Completed);
    EXPECT_EQ(scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='m.txt'"), "3");
}

TEST(SendEngine, StopDuringATransferRecordsTheAcceptedMessage)
{
    stopDuringATransfer({0, SendState::Stopped, "1", "1", 1, {"m1@x.org", "m2@x.org"}});
}

TEST(SendEngine, StopDuringATransferThatTimesOutRetriesTheMember)
{
    stopDuringATransfer({27, SendState::Failed, "0", "0", 2, {"m0@x.org", "m1@x.org", "m2@x.org"}});
}

// Stop pressed while a failure winds down (a member refused, another copy still with the
// server): the run still ends as failed once that copy is in, and the copy is recorded.
TEST(SendEngine, StopWhileAFailureWindsDownEndsFailed)
{
    SendFixture::makeList("L", SendFixture::numbered(3));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    SendingPolicyService::save({2, {60}, false});
    auto server = script();
    server->holdSends = true;
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    RunLog run;
    watch(engine, run);
    engine.load();
    engine.start();
    ASSERT_TRUE(waitFor([&] { return server->sent.size() == 2; }));
    ASSERT_EQ(server->transports.size(), 2);

    // One copy refused for good: the run fails once the other copy is in.
    server->transports[0]->answer(SmtpResult::RecipientRefused);
    ASSERT_TRUE(waitFor([&] {
        return run.log.contains("8 An error was reported in response to a recipient address.");
    }));
    EXPECT_TRUE(engine.isRunning()); // the other copy is still with the server
    engine.stop();
    server->transports[1]->answer(SmtpResult::Ok);
    ASSERT_TRUE(waitFor([&] { return !engine.isRunning(); }));

    EXPECT_EQ(engine.state(), SendState::Failed);
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist"), "1");
}

// With several connections the copies accepted together are recorded in one transaction on
// the database file, one by one on a database server: each record leaves TotalSent equal to
// the members recorded.
class RecordedTotals : public EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(RecordedTotals);

TEST_P(RecordedTotals, CopiesAcceptedTogetherWriteTheRightTotal)
{
    SendFixture::makeList("L", SendFixture::numbered(12));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    SendingPolicyService::save({4, {60}, false});
    auto server = script();
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    QStringList mismatches;
    long long recorded = 0;
    long long accepted = 0;
    bool together = false;
    QObject::connect(&engine, &SendEngine::memberSent, &engine, [&accepted] { ++accepted; });
    QObject receiver;
    QObject::connect(&ChangeNotifier::instance(), &ChangeNotifier::entriesChanged, &receiver, [&] {
        const long long now = scalar("SELECT count(*) FROM sendlist").toLongLong();
        // Several copies recorded at once, or accepted copies still waiting for their record.
        together = together || now - recorded > 1 || accepted > now;
        recorded = now;
        const QString total = scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='m.txt'");
        if (total != QString::number(now))
            mismatches << QStringLiteral("%1 recorded, TotalSent %2").arg(now).arg(total);
    });
    engine.load();
    runToEnd(engine);

    EXPECT_EQ(engine.state(), SendState::Completed);
    EXPECT_TRUE(together); // several copies were accepted while the engine was busy
    EXPECT_EQ(recorded, 12);
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join('\n').toStdString();
}

// Start pressed while a stop waits for the message in flight cannot begin a second run: each
// member gets one copy and the counters end right.
TEST(SendEngine, StartWhileStoppingIsRefused)
{
    SendFixture::makeList("L", SendFixture::numbered(3));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    auto server = script();
    server->holdSends = true;
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    engine.load();
    engine.start();
    ASSERT_TRUE(waitFor([&] { return server->sent.size() == 1; }));
    engine.stop();
    EXPECT_FALSE(engine.canStart());
    engine.start();
    engine.start();
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.state(), SendState::Stopping);
    EXPECT_EQ(server->sent.size(), 1);

    server->holdSends = false;
    server->live->answer(0);
    ASSERT_TRUE(waitFor([&] { return engine.state() == SendState::Stopped; }));
    EXPECT_EQ(server->sent.size(), 1);
    runToEnd(engine);
    EXPECT_EQ(recipients(*server), QStringList({"m0@x.org", "m1@x.org", "m2@x.org"}));
    EXPECT_EQ(engine.sentTotal(), "3");
    EXPECT_EQ(engine.sentThisSession(), 3);
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist"), "3");
}

TEST(SendEngine, StopDuringAConnectAbandonsIt)
{
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    auto server = script();
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    QObject::connect(&engine, &SendEngine::stateChanged, &engine, [&engine](SendState state) {
        if (state == SendState::Connecting)
            engine.stop();
    });
    engine.load();
    runToEnd(engine);
    EXPECT_EQ(engine.state(), SendState::Stopped);
    EXPECT_TRUE(server->sent.isEmpty());
    EXPECT_TRUE(QDir(TestHome::appFolder() + "/temp").entryList(QDir::Files).isEmpty());
}
