// A run that follows its account's sending plan, against the real test server, on a clock the
// test moves: it waits (never fails, skips or suppresses a member) when the plan or the server
// says "not now", resumes by itself, and stops for a blocked account with the server's words.
#include "support/SendFixture.h"

#include "EngineRun.h"
#include "ManualClock.h"
#include "broadcast/SendingPlan.h"
#include "broadcast/SendingPolicy.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "run/SendEngine.h"
#include "support/SmtpTestServer.h"
#include "transport/SmtpSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

QStringList recipientsOf(const QList<SmtpTestServer::Received>& messages)
{
    QStringList out;
    for (const SmtpTestServer::Received& message : messages)
        out << message.rcptTos;
    return out;
}

// Runs the engine's real conversations and, whenever it waits for its plan with nothing in
// flight, moves the clock to its next timer (the wait's end); timers due now fire at once.
// The bound only keeps a broken engine from hanging the test program.
bool runWithClock(SendEngine& engine, ManualClock& clock,
                  const std::function<void()>& eachTurn = {})
{
    const QDeadlineTimer bound(120000);
    while (engine.isRunning()) {
        if (bound.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (eachTurn)
            eachTurn();
        if (clock.fireDue())
            continue;
        if (engine.state() == SendState::Waiting)
            clock.advance();
    }
    return true;
}

// The times (ms since 1970) of the account's copies as the plan counted them.
std::vector<qint64> countedTimes()
{
    Statement rows = Connections_DB::gConnection().prepare(
        "SELECT SentAt FROM AccountSend WHERE BroadAccount='Office' ORDER BY SentAt");
    std::vector<qint64> times;
    while (rows.step())
        times.push_back(rows.integer(0));
    return times;
}

// The most of times within any span (each window ending at one of them).
int mostWithin(const std::vector<qint64>& times, qint64 spanMs)
{
    int most = 0;
    for (std::size_t end = 0; end < times.size(); ++end) {
        int n = 0;
        for (std::size_t i = 0; i <= end; ++i)
            n += times[i] > times[end] - spanMs ? 1 : 0;
        most = std::max(most, n);
    }
    return most;
}

long long count(const QString& sql)
{
    return Connections_DB::gConnection().scalar(sql).toLongLong();
}

// m0@x.org … m(n-1)@x.org, as SendFixture::numbered names them.
QStringList everyone(int n)
{
    QStringList addresses;
    for (int i = 0; i < n; ++i)
        addresses << QStringLiteral("m%1@x.org").arg(i);
    return addresses;
}

// A run of the entry on a clock of the test's, with what it announced and the waits it began.
struct PlannedRun
{
    PlannedRun(const EntryKey& key, SendMode mode)
        : engine(key, mode, &SmtpSession::makeTransport, clock)
    {
        watch(engine, run);
        QObject::connect(&engine, &SendEngine::planWaiting, &engine,
                         [this](const QString&, const QDateTime& until) { waits << until; });
        engine.load();
    }
    // Start, then the run to its end (or until it waits for nothing it can reach).
    bool go()
    {
        engine.start();
        return runWithClock(engine, clock, eachTurn);
    }
    // The wall time at which the clock began.
    QDateTime started() const { return clock.wallTime().addMSecs(-clock.nowMs()); }
    std::string log() const { return run.log.join("\n").toStdString(); }

    ManualClock clock;
    SendEngine engine;
    RunLog run;
    QList<QDateTime> waits;
    std::function<void()> eachTurn; // called between the turns of the event loop
};

EntryKey entryFor(const SmtpTestServer& server, int members)
{
    SendFixture::makeList("Club", SendFixture::numbered(members));
    const QString file = SendFixture::writeMessage("news.txt", "Hello <<FirstName>>");
    const EntryKey key = SendFixture::makeEntry("Club", file, server.port());
    // A refusal for good would be suppressed and skipped with this policy: the sender's
    // refusals below must never be.
    SendingPolicyService::save({1, {}, true});
    return key;
}

} // namespace

TEST(PlanRun, WaitsForRateAndQuotaAndResumesByItself)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const EntryKey key = entryFor(server, 15);
    SendingPlan plan;
    plan.perMinute = 5;
    plan.perDay = 12;
    plan.zone = "UTC";
    SendingPlans::save("Office", plan);

    PlannedRun r(key, SendMode::FromFirst);
    ASSERT_TRUE(r.go()) << r.log();
    EXPECT_EQ(r.engine.state(), SendState::Completed) << r.log();
    EXPECT_EQ(recipientsOf(server.messages()), everyone(15));
    EXPECT_TRUE(r.run.skipped.isEmpty());
    EXPECT_TRUE(r.run.errors.isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM sendlist"), 15);
    EXPECT_EQ(count("SELECT count(*) FROM Suppression"), 0);

    // 5 at once, 5 a minute later, 2 more, then the day's quota: the 13th goes when the
    // first is a day old.
    const std::vector<qint64> times = countedTimes();
    ASSERT_EQ(times.size(), 15u);
    EXPECT_EQ(mostWithin(times, 24 * 3600 * 1000), 12);
    EXPECT_EQ(mostWithin(times, 60 * 1000), 5);
    const QDateTime start = r.started();
    ASSERT_GE(r.waits.size(), 3);
    EXPECT_EQ(r.waits[0], start.addSecs(60));
    EXPECT_EQ(r.waits[1], start.addSecs(120));
    EXPECT_EQ(r.waits[2], start.addDays(1));
    EXPECT_EQ(times[12], start.addDays(1).toMSecsSinceEpoch());
    EXPECT_TRUE(r.run.log.contains("Waiting: the daily quota of this account (12) is used; "
                                   "sending resumes on Tue 09:00"))
        << r.log();
    EXPECT_TRUE(r.run.states.contains(SendState::Waiting));
}

TEST(PlanRun, QuotaRefusalOfTheServerWaitsAndSendsTheMemberLater)
{
    SmtpTestServer::Options options;
    options.answerDataOnce = {"m6@x.org=550 5.4.5 Daily user sending quota exceeded."};
    SmtpTestServer server(options);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const EntryKey key = entryFor(server, 9);

    PlannedRun r(key, SendMode::FromFirst);
    ASSERT_TRUE(r.go()) << r.log();
    EXPECT_EQ(r.engine.state(), SendState::Completed) << r.log();
    EXPECT_EQ(recipientsOf(server.messages()), everyone(9));
    EXPECT_TRUE(r.run.skipped.isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM Suppression"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM BroadcastEvent WHERE Kind='refused'"), 0);
    // Without a plan the copies of the day are not known: the run waits an hour.
    ASSERT_EQ(r.waits.size(), 1);
    EXPECT_GE(r.waits[0], r.started().addSecs(3600));
    EXPECT_LE(r.waits[0], r.started().addSecs(3600 + 60));
    EXPECT_TRUE(r.run.log.contains("The server refused m6@x.org for the account, not for the "
                                   "member: 550 5.4.5 Daily user sending quota exceeded."))
        << r.log();
}

TEST(PlanRun, BlockedAccountStopsTheRunWithTheServersWords)
{
    SmtpTestServer::Options options;
    options.answerDataOnce = {"m3@x.org=550 5.7.708 Service unavailable. Access denied, traffic "
                              "not accepted from this IP."};
    SmtpTestServer server(options);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const EntryKey key = entryFor(server, 6);

    PlannedRun r(key, SendMode::Continue);
    ASSERT_TRUE(r.go()) << r.log();
    EXPECT_EQ(r.engine.state(), SendState::Failed);
    ASSERT_EQ(r.run.errors.size(), 1) << r.log();
    EXPECT_EQ(r.run.errors.front(),
              "The account Office is blocked by its server, which refuses to send for it: 550 "
              "5.7.708 Service unavailable. Access denied, traffic not accepted from this IP.");
    EXPECT_EQ(recipientsOf(server.messages()), everyone(3));
    EXPECT_TRUE(r.run.skipped.isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM Suppression"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM sendlist"), 3);

    // The block lifted, Start goes on with that member.
    ASSERT_TRUE(r.go()) << r.log();
    EXPECT_EQ(r.engine.state(), SendState::Completed);
    EXPECT_EQ(recipientsOf(server.messages()), everyone(6));
}

TEST(PlanRun, StopWorksWhileWaiting)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const EntryKey key = entryFor(server, 4);
    SendingPlan plan;
    plan.perDay = 2;
    SendingPlans::save("Office", plan);

    PlannedRun r(key, SendMode::Continue);
    r.engine.start();
    const QDeadlineTimer bound(60000);
    while (r.engine.state() != SendState::Waiting && r.engine.isRunning() && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        r.clock.fireDue();
    }
    ASSERT_EQ(r.engine.state(), SendState::Waiting) << r.log();
    EXPECT_TRUE(r.engine.canStop());
    r.engine.stop();
    EXPECT_EQ(r.engine.state(), SendState::Stopped);
    EXPECT_EQ(recipientsOf(server.messages()), everyone(2));
    // The member held back was not counted, and goes first at the next Start.
    EXPECT_EQ(countedTimes().size(), 2u);
    EXPECT_EQ(count("SELECT count(*) FROM sendlist"), 2);
}

TEST(PlanRun, DomainRateInterleavesTheOtherDomains)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    SendFixture::makeList("Club", {{"a1@a.example", "A", "", ""},
                                   {"a2@a.example", "B", "", ""},
                                   {"a3@a.example", "C", "", ""},
                                   {"a4@a.example", "D", "", ""},
                                   {"b1@b.example", "E", "", ""},
                                   {"c1@c.example", "F", "", ""},
                                   {"b2@b.example", "G", "", ""}});
    const EntryKey key = SendFixture::makeEntry(
        "Club", SendFixture::writeMessage("news.txt", "Hello <<FirstName>>"), server.port());
    SendingPlan plan;
    plan.perDomainMinute = 2;
    SendingPlans::save("Office", plan);

    PlannedRun r(key, SendMode::Continue);
    ASSERT_TRUE(r.go()) << r.log();
    EXPECT_EQ(r.engine.state(), SendState::Completed) << r.log();
    // The third and fourth of a.example wait aside while the other domains go; then the run
    // waits once, for a.example's minute.
    EXPECT_EQ(recipientsOf(server.messages()),
              (QStringList{"a1@a.example", "a2@a.example", "b1@b.example", "c1@c.example",
                           "b2@b.example", "a3@a.example", "a4@a.example"}));
    EXPECT_EQ(r.waits, (QList<QDateTime>{r.started().addSecs(60)}));
    EXPECT_TRUE(r.run.skipped.isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM sendlist"), 7);
}

// Another program holds the database when the next copy is to be counted: the run waits for it
// instead of failing, and counts and sends the copy once the database is free.
TEST(PlanRun, CountingWaitsForAnotherProgramsWrite)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const EntryKey key = entryFor(server, 2);
    SendingPlan plan;
    plan.perDay = 10;
    SendingPlans::save("Office", plan);
    Database& db = Connections_DB::gConnection();
    const int usualWait = db.lockWait();
    db.setLockWait(50);
    Database other(db.filePath());
    other.exec("BEGIN IMMEDIATE");

    PlannedRun r(key, SendMode::Continue);
    bool released = false;
    QObject::connect(&r.engine, &SendEngine::waitingForDatabase, &r.engine, [&] {
        if (!released)
            other.exec("COMMIT");
        released = true;
    });
    r.engine.start();
    const QDeadlineTimer bound(60000);
    while (r.engine.isRunning() && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!r.clock.fireDue() && released)
            r.clock.advance(); // the next look at the database
    }
    db.setLockWait(usualWait);
    EXPECT_TRUE(released);
    EXPECT_EQ(r.engine.state(), SendState::Completed) << r.log();
    EXPECT_TRUE(r.run.errors.isEmpty());
    EXPECT_EQ(recipientsOf(server.messages()), everyone(2));
    EXPECT_EQ(countedTimes().size(), 2u);
}

// Two connections; a member waits to retry a "try later" when the plan makes the run wait: he
// stays the run's and goes once the wait is over.
TEST(PlanRun, MemberWaitingToRetryGoesAfterThePlansWait)
{
    SmtpTestServer::Options options;
    options.tempFailOnce = {"m1@x.org"};
    options.holdDataOnce = {"m0@x.org"}; // answered once m1 waits to retry
    SmtpTestServer server(options);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const EntryKey key = entryFor(server, 4);
    SendingPolicyService::save({2, {30}, true});
    SendingPlan plan;
    plan.perMinute = 2;
    SendingPlans::save("Office", plan);

    PlannedRun r(key, SendMode::Continue);
    // m0's copy is answered once both are certain: his end of data held, m1 waiting to retry.
    bool released = false;
    r.eachTurn = [&] {
        if (released || !server.heldRecipients().contains("m0@x.org") ||
            !r.run.log.join('\n').contains("Temporary failure for m1@x.org"))
            return;
        released = true;
        server.releaseHeld();
    };
    ASSERT_TRUE(r.go()) << r.log();
    EXPECT_EQ(r.engine.state(), SendState::Completed) << r.log();
    QStringList received = recipientsOf(server.messages());
    received.sort();
    EXPECT_EQ(received, everyone(4)) << r.log();
    EXPECT_TRUE(r.run.skipped.isEmpty());
    // The wait began with m1 waiting to retry: his try no longer counts, and he went after it.
    ASSERT_FALSE(r.waits.isEmpty());
    EXPECT_EQ(r.waits.front(), r.started().addSecs(60));
    EXPECT_EQ(countedTimes().size(), 4u);
    EXPECT_LE(mostWithin(countedTimes(), 60 * 1000), 2);
}
