// A mail server that goes away in the middle of a broadcast (restarted, or the network blinked):
// the real test server is stopped after the first copy and started again on the same port
// while the engine waits between its retries. The pauses are 0 s and the server is back before
// the engine's retry timer is even started, so nothing waits on the clock.
#include "support/SendFixture.h"

#include "broadcast/SendingPolicy.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "run/SendEngine.h"
#include "support/EventWait.h"
#include "support/SmtpTestServer.h"
#include "transport/SmtpSession.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

QStringList recipients(const QList<SmtpTestServer::Received>& messages)
{
    QStringList all;
    for (const auto& message : messages)
        all << message.rcptTos;
    return all;
}

} // namespace

TEST(SendRetries, AServerRestartedMidRunIsWaitedForWithThePauses)
{
    struct Case
    {
        const char* name;
        QList<int> pauses;
        int failedTries; // the server comes back after this many tries have failed
        SendState after;
        QStringList received;
    };
    const Case cases[] = {
        {"back at the first retry",
         {0, 0},
         1,
         SendState::Completed,
         {"m0@x.org", "m1@x.org", "m2@x.org"}},
        {"back at the second retry",
         {0, 0},
         2,
         SendState::Completed,
         {"m0@x.org", "m1@x.org", "m2@x.org"}},
        {"not back before the pauses are used up", {0}, 3, SendState::Failed, {"m0@x.org"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        auto server = std::make_unique<SmtpTestServer>();
        ASSERT_TRUE(server->isRunning()) << server->error().toStdString();
        const int port = server->port();
        const QString list = QStringLiteral("L%1").arg(n);
        SendFixture::makeList(list, SendFixture::numbered(3));
        const QString file = SendFixture::writeMessage(list + ".txt", "Hi <<FirstName>>");
        const EntryKey key =
            n == 1 ? SendFixture::makeEntry(list, file, port) : SendFixture::addEntry(list, file);
        SendingOptions sending = SendingOptionsService::read();
        sending.port = port;
        SendingOptionsService::save(sending);
        SendingPolicyService::save({1, c.pauses, false});

        SendEngine engine(key, SendMode::FromFirst, &SmtpSession::makeTransport);
        QStringList log;
        int failures = 0;
        QList<SmtpTestServer::Received> received;
        std::unique_ptr<SmtpTestServer> restarted;
        SmtpTestServer::Options second;
        second.port = port;
        // The first copy is in: the server goes away, and the session still holds its
        // connection, so the next send finds it dead and reconnects to a closed port.
        QObject::connect(&engine, &SendEngine::memberSent, &engine, [&](const QString& address) {
            if (address == "m0@x.org") {
                received = server->messages();
                server.reset();
            }
        });
        QObject::connect(&engine, &SendEngine::logLine, &engine, [&](const QString& line) {
            log << line;
            if (line.startsWith("Temporary failure for m1@x.org") && ++failures == c.failedTries)
                restarted = std::make_unique<SmtpTestServer>(second);
        });
        engine.load();
        engine.start();
        ASSERT_TRUE(waitForEvents([&] { return !engine.isRunning(); }));

        EXPECT_EQ(engine.state(), c.after) << log.join("\n").toStdString();
        const QString joined = log.join("\n");
        // m1's copy may already be on its way when the server goes (the connection resets,
        // 16) or go after (the reconnect fails, 9): either is waited for.
        EXPECT_TRUE(joined.contains(QRegularExpression(
            QStringLiteral("Temporary failure for m1@x.org \\(result (9|16)\\); trying again "
                           "in 0 s \\(retry 1 of"))))
            << joined.toStdString();
        if (c.after == SendState::Failed) {
            EXPECT_TRUE(joined.contains("Temporary failure for m1@x.org (result 9); no retries "
                                        "left."))
                << joined.toStdString();
        }
        if (restarted) {
            ASSERT_TRUE(restarted->isRunning()) << restarted->error().toStdString();
            received << restarted->messages();
        }
        EXPECT_EQ(recipients(received), c.received);
        EXPECT_EQ(Connections_DB::gConnection()
                      .scalar(QStringLiteral("SELECT count(*) FROM sendlist WHERE message='%1'")
                                  .arg(list + ".txt"))
                      .toString(),
                  QString::number(c.received.size()));
    }
}

// A server that cannot be reached at the run's first connect is a setting to correct (host,
// port): the run stops at once instead of waiting through the pauses.
TEST(SendRetries, AServerUnreachableFromTheStartStopsTheRunAtOnce)
{
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"),
                                                SmtpTestServer::closedPort());
    SendingPolicyService::save({1, {0, 0}, false});
    SendEngine engine(key, SendMode::FromFirst, &SmtpSession::makeTransport);
    QStringList log;
    QObject::connect(&engine, &SendEngine::logLine, &engine,
                     [&](const QString& line) { log << line; });
    engine.load();
    engine.start();
    ASSERT_TRUE(waitForEvents([&] { return !engine.isRunning(); }));
    EXPECT_EQ(engine.state(), SendState::Failed);
    EXPECT_TRUE(log.contains("9 Error connecting to the SMTP mail server."))
        << log.join("\n").toStdString();
    EXPECT_FALSE(log.join("\n").contains("Temporary failure")) << log.join("\n").toStdString();
}
