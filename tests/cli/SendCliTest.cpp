// corvane-cli send: a broadcast sent by a separate program, also when that program is killed.
#include "support/SendFixture.h"

#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"
#include "support/SmtpTestServer.h"
#include "support/TestHome.h"

#include <QDir>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

// These tests run once on each database engine.
class SendCliOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(SendCliOnEngines);

TEST_P(SendCliOnEngines, SendsTheEntryAndPrintsTheLog)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(3));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi <<FirstName>>"),
                           server.port());
    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The two figures must be the last lines of the output; what the log prints before them is
    // left open here.
    EXPECT_TRUE(run.out.endsWith("sent: 3\nskipped: 0\n")) << run.out.toStdString();
    EXPECT_EQ(server.messages().size(), 3);

    // Continuing a complete entry sends nothing; --again sends to everyone again.
    EXPECT_TRUE(runCli({"send", "Club", "L", "m.txt"}).out.endsWith("sent: 0\nskipped: 0\n"));
    EXPECT_TRUE(
        runCli({"send", "Club", "L", "m.txt", "--again"}).out.endsWith("sent: 3\nskipped: 0\n"));
    // The server counts over the three runs: 3 messages from the first, none from the continued
    // one and 3 from --again.
    EXPECT_EQ(server.messages().size(), 6);
}

TEST_P(SendCliOnEngines, FailedSendExitsWithStatusOne)
{
    SmtpTestServer::Options refusing;
    // Of m0, m1 and m2 the middle one is refused, and the run ends there: m0 has its copy and m2
    // gets none, so the figure below is 1 and not 2.
    refusing.refuseRecipients = {"m1@x.org"};
    SmtpTestServer server(refusing);
    SendFixture::makeList("L", SendFixture::numbered(3));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), server.port());
    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains("8 An error was reported in response to a recipient address."));
    EXPECT_TRUE(run.out.endsWith("sent: 1\nskipped: 0\n"));
    // A list without an entry fails with status 1, as a failed send does; words missing from the
    // command give status 2.
    EXPECT_EQ(runCli({"send", "Club", "Nope", "m.txt"}).status, 1);
    EXPECT_EQ(runCli({"send", "Club"}).status, 2);
}

TEST_P(SendCliOnEngines, KilledRunContinuesWithoutSkippingOrRepeating)
{
    SmtpTestServer::Options slow;
    slow.delayAt = "data";
    // 40 members at 0.05 s each make the run last about two seconds, long enough to be killed
    // partway.
    slow.delaySeconds = 0.05;
    SmtpTestServer server(slow);
    ASSERT_TRUE(server.isRunning());
    const int members = 40;
    SendFixture::makeList("L", SendFixture::numbered(members));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), server.port());
    Connections_DB::CloseDatabase();

    QProcess sender;
    sender.start(CORVANE_CLI_PATH, {"--home", TestHome::appFolder(), "send", "Club", "L", "m.txt"});
    ASSERT_TRUE(sender.waitForStarted(10000));
    // Waits at most 600 x 50 ms = 30 s for eight messages; running out of time shows in the
    // ASSERT_GE below.
    for (int i = 0; i < 600 && server.messages().size() < 8; ++i)
        QThread::msleep(50);
    sender.kill(); // SIGKILL: no chance to tidy up
    sender.waitForFinished(10000);
    ASSERT_GE(server.messages().size(), 8);
    ASSERT_LT(server.messages().size(), members) << "the run ended before it could be killed";

    const CliRun rest = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(rest.status, 0) << rest.err.toStdString();
    const QMap<QString, int> copies = server.copiesPerAddress();
    EXPECT_EQ(copies.size(), members);
    // Counts the copies beyond the first: 39 addresses with one copy and one with two give 1.
    int repeated = 0;
    for (int count : copies)
        repeated += count - 1;
    // The kill can fall between the server taking a message and the sender recording it; the next
    // run then sends that one again.
    EXPECT_LE(repeated, 1);
    EXPECT_TRUE(QDir(TestHome::appFolder() + "/temp").entryList(QDir::Files).isEmpty());
}
