// Members that are not sent (suppressed, without a usable address, refused for good),
// temporary failures tried again, and several connections at once, end to end: corvane-cli
// against the real test server, whose hooks answer 451 once, drop a connection in DATA,
// refuse an address or hold its answers.
#include "support/SendFixture.h"

#include "broadcast/SendingPolicy.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/SuppressionList.h"
#include "support/CliRunner.h"
#include "support/EventWait.h"
#include "support/SmtpTestServer.h"
#include "support/TestHome.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

QMap<QString, int> copiesPerAddress(const QList<const SmtpTestServer*>& servers)
{
    QMap<QString, int> copies;
    for (const SmtpTestServer* server : servers) {
        for (const auto& message : server->messages()) {
            for (const QString& to : message.rcptTos)
                ++copies[to];
        }
    }
    return copies;
}

QStringList recipients(const SmtpTestServer& server)
{
    QStringList all;
    for (const auto& message : server.messages())
        all << message.rcptTos;
    return all;
}

QString scalar(const QString& sql)
{
    return Connections_DB::gConnection().scalar(sql).toString();
}

void setPolicy(int connections, const QList<int>& pauses, bool skipRefused)
{
    SendingPolicyService::save({connections, pauses, skipRefused});
}

} // namespace

TEST(SendSkips, SuppressedAndInvalidMembersAreSkippedCountedAndLogged)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    SendFixture::makeList("L", {{"m0@x.org", "A", "", ""},
                                {"M1@X.ORG", "B", "", ""},
                                {"", "C", "", ""},
                                {"not-an-address", "D", "", ""},
                                {"two words@x.org", "E", "", ""},
                                {"m5@x.org", "F", "", ""}});
    SuppressionList::add(QStringList{"m1@x.org"}, SuppressionReason::Manual);
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi <<FirstName>>"),
                           server.port());

    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    for (const char* line : {"Skipped (suppressed): M1@X.ORG\n",
                             "Skipped (invalid address): member 3 has no address\n",
                             "Skipped (invalid address): not-an-address\n",
                             "Skipped (invalid address): two words@x.org\n"})
        EXPECT_TRUE(run.out.contains(line)) << line << "\n" << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("sent: 2\nskipped: 4\n")) << run.out.toStdString();
    EXPECT_EQ(recipients(server), QStringList({"m0@x.org", "m5@x.org"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist"), "2");
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist WHERE emailadd='m1@x.org'"), "0");

    // Continuing sends nothing more; the skipped members are skipped again, not recorded.
    EXPECT_TRUE(runCli({"send", "Club", "L", "m.txt"}).out.endsWith("sent: 0\nskipped: 4\n"));
    EXPECT_EQ(server.messages().size(), 2);
}

// A temporary failure (451 once, or a connection dropped in the middle of the data) is tried
// again after the policy's pause and the run goes on; with no retries left the run stops. The
// pauses are 0 s: that a pause is kept, and how long, the engine's scripted tests show on a
// clock of their own (ScriptedServer), without waiting for it here.
TEST(SendRetries, TemporaryFailuresAreTriedAgain)
{
    struct Case
    {
        const char* name;
        bool dropInData;
        QList<int> pauses;
        int status;
        const char* logged;
        QStringList received;
    };
    const Case cases[] = {
        {"451 once",
         false,
         {0},
         0,
         "Temporary failure for m1@x.org (the server answered 451); trying again in 0 s (retry 1 "
         "of 1).",
         {"m0@x.org", "m1@x.org", "m2@x.org"}},
        {"dropped in data",
         true,
         {0, 0},
         0,
         "Temporary failure for m1@x.org",
         {"m0@x.org", "m1@x.org", "m2@x.org"}},
        {"no retries",
         false,
         {},
         1,
         "Temporary failure for m1@x.org (the server answered 451); no retries left.",
         {"m0@x.org"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SmtpTestServer::Options options;
        (c.dropInData ? options.dropInData : options.tempFailOnce) = QStringList{"m1@x.org"};
        SmtpTestServer server(options);
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        const QString list = QStringLiteral("L%1").arg(++n);
        SendFixture::makeList(list, SendFixture::numbered(3));
        const QString file = SendFixture::writeMessage(list + ".txt", "x");
        if (n == 1)
            SendFixture::makeEntry(list, file, server.port());
        else
            SendFixture::addEntry(list, file);
        SendingOptions sending = SendingOptionsService::read();
        sending.port = server.port();
        SendingOptionsService::save(sending);
        setPolicy(1, c.pauses, false);

        const CliRun run = runCli({"send", "Club", list, list + ".txt"});
        EXPECT_EQ(run.status, c.status) << c.name << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(c.logged)) << c.name << "\n" << run.out.toStdString();
        EXPECT_EQ(recipients(server), c.received) << c.name;
    }
}

TEST(SendRefusals, SkipAndSuppressGoesOnAndSuppressesTheAddress)
{
    SmtpTestServer::Options refusing;
    refusing.refuseRecipients = {"m1@x.org"};
    SmtpTestServer server(refusing);
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(3));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), server.port());
    ASSERT_EQ(runCli({"options", "--on-refusal", "skip"}).status, 0);

    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Skipped (refused, now suppressed): m1@x.org"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("sent: 2\nskipped: 1\n")) << run.out.toStdString();
    EXPECT_EQ(recipients(server), QStringList({"m0@x.org", "m2@x.org"}));
    const QList<Suppression> suppressed = SuppressionList::all();
    ASSERT_EQ(suppressed.size(), 1);
    EXPECT_EQ(suppressed[0].address, "m1@x.org");
    EXPECT_EQ(suppressed[0].reason, SuppressionReason::HardBounce);

    // Sent again, the suppressed address is not offered to the server at all.
    const CliRun again = runCli({"send", "Club", "L", "m.txt", "--again"});
    EXPECT_TRUE(again.out.contains("Skipped (suppressed): m1@x.org")) << again.out.toStdString();
    EXPECT_TRUE(again.out.endsWith("sent: 2\nskipped: 1\n")) << again.out.toStdString();
}

TEST(SendConnections, FourConnectionsSendEveryMemberOnceAndRecordEach)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    const int members = 40;
    SendFixture::makeList("L", SendFixture::numbered(members));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi <<FirstName>>"),
                           server.port());
    setPolicy(4, {30, 120, 600}, false);

    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith(QString("sent: %1\nskipped: 0\n").arg(members)));
    const QMap<QString, int> copies = copiesPerAddress({&server});
    EXPECT_EQ(copies.size(), members);
    QSet<int> connections;
    for (const auto& message : server.messages()) {
        connections.insert(message.connection);
        // Each copy is its own member's.
        EXPECT_TRUE(message.data.contains(
            "Hi F" + message.rcptTos.value(0).section('@', 0, 0).mid(1).toUtf8()));
    }
    EXPECT_EQ(connections.size(), 4);
    for (int count : copies)
        EXPECT_EQ(count, 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist"), QString::number(members));
    EXPECT_EQ(scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='m.txt'"),
              QString::number(members));
}

// Killed while each of its four connections has a message with the server (kept there, its
// answer held back): the next run sends those four again and every other member once.
TEST(SendConnections, KilledRunWithFourConnectionsRepeatsAtMostOnePerConnection)
{
    const int members = 40;
    const int answered = 12;
    SmtpTestServer::Options holding;
    holding.holdAfter = answered;
    SmtpTestServer held(holding);
    ASSERT_TRUE(held.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(members));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), held.port());
    setPolicy(4, {30, 120, 600}, false);
    Connections_DB::CloseDatabase();

    QProcess sender;
    sender.start(CORVANE_CLI_PATH, {"--home", TestHome::appFolder(), "send", "Club", "L", "m.txt"});
    ASSERT_TRUE(sender.waitForStarted(10000));
    ASSERT_TRUE(waitForEvents([&] { return held.messages().size() >= answered + 4; }));
    ASSERT_EQ(held.messages().size(), answered + 4);
    sender.kill(); // SIGKILL: no chance to tidy up
    sender.waitForFinished(10000);

    SmtpTestServer answering;
    ASSERT_TRUE(answering.isRunning());
    SendingOptions sending = SendingOptionsService::read();
    sending.port = answering.port();
    SendingOptionsService::save(sending);
    const CliRun rest = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(rest.status, 0) << rest.err.toStdString();

    const QMap<QString, int> copies = copiesPerAddress({&held, &answering});
    EXPECT_EQ(copies.size(), members); // none skipped
    int repeated = 0;
    for (int count : copies)
        repeated += count - 1;
    EXPECT_LE(repeated, 4);
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist"), QString::number(members));
    EXPECT_TRUE(QDir(TestHome::appFolder() + "/temp").entryList(QDir::Files).isEmpty());
}
