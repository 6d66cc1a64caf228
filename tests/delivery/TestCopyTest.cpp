// corvane-cli send-test: one copy built and signed as the broadcast builds its copies, sent
// through the real SMTP test server to the given address, with nothing recorded.
#include "broadcast/AccountDeliverability.h"
#include "broadcast/EntryService.h"
#include "broadcast/PlanLedger.h"
#include "broadcast/SendingPlan.h"
#include "compose/DkimSigner.h"
#include "datastore/Connections_DB.h"
#include "run/SendRecord.h"
#include "support/CliRunner.h"
#include "support/DkimTestKeys.h"
#include "support/ScratchFiles.h"
#include "support/SendFixture.h"
#include "support/SmtpTestServer.h"
#include "support/TestScript.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Prepares what send-test needs: a list of two members, an entry for it on the given port, and
// signing settings on the account Office. Tests that want no signing pass an empty key file and
// then save blank settings over these.
EntryKey makeSignedEntry(int port, const QString& keyFile)
{
    SendFixture::makeList(
        "L", {{"ann@x.org", "Ann", "Lee", "gold"}, {"bob@x.org", "Bob", "Ray", "silver"}});
    // The text mixes fields so that a copy shows where each value came from: the name and Data1
    // from the member, the address from --to.
    const EntryKey key = SendFixture::makeEntry(
        "L", SendFixture::writeMessage("m.txt", "Hi <<FirstName>>, <<Data1>> for <<EmailAdd>>.\n"),
        port);
    Deliverability settings;
    settings.unsubscribeUrl = "https://club.example/leave?e=<<EmailAdd>>";
    settings.dkimDomain = "club.example";
    settings.dkimSelector = "sel";
    settings.dkimKeyFile = keyFile;
    AccountDeliverability::save("Office", settings);
    return key;
}

} // namespace

TEST(SendTestCli, SendsOneSignedCopyForTheMemberAndRecordsNothing)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    const QString keyFile = scratchPath("dkim.pem");
    // The key must exist before the command runs, because the account's settings hold only its
    // path.
    ASSERT_TRUE(DkimTestKeys::write(DkimTestKeys::Kind::Rsa2048, keyFile));
    const EntryKey key = makeSignedEntry(server.port(), keyFile);

    // Without --member the copy is made for the first member of the list, here Ann.
    const CliRun first = runCli({"send-test", "Club", "L", "m.txt", "--to", "me@sender.example"});
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.endsWith("Test copy for ann@x.org sent to me@sender.example.\n"))
        << first.out.toStdString();
    const CliRun chosen = runCli(
        {"send-test", "Club", "L", "m.txt", "--to", "me@sender.example", "--member", "BOB@x.org"});
    EXPECT_EQ(chosen.status, 0) << chosen.err.toStdString();

    const auto messages = server.messages();
    // Stops here unless both copies arrived, as the lines below index into the list.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].rcptTos, QStringList{"me@sender.example"});
    const QByteArray ann = messages[0].data;
    const QByteArray bob = messages[1].data;
    EXPECT_TRUE(ann.contains("Hi Ann, gold for me@sender.example.")) << ann.constData();
    EXPECT_TRUE(bob.contains("Hi Bob, silver for me@sender.example.")) << bob.constData();
    EXPECT_TRUE(ann.contains("Subject: News for Ann"));
    // The unsubscribe address is the test address's: clicking it never acts on the member.
    EXPECT_TRUE(ann.contains("leave?e=me%40sender.example")) << ann.constData();
    // Searches the whole message, headers included, so the member's address may not appear in any
    // of them.
    EXPECT_FALSE(ann.contains("ann@x.org"));

    const QString copy = scratchPath("copy.eml");
    // The bytes are written as the server received them, since a changed byte in the signed parts
    // would break the signature. The script gets the public key record as an argument, so no DNS
    // entry has to exist.
    writeBytes(copy, ann);
    const auto signer = DkimSigner::load("club.example", "sel", keyFile);
    QByteArray verdict;
    runTestScript("dkim_verify.py", {copy, signer->dnsName(), signer->dnsRecord()}, &verdict);
    EXPECT_EQ(verdict.trimmed(), "valid");

    BroadcastEntry entry;
    ASSERT_TRUE(EntryService::find(key, entry));
    // An entry that was never broadcast has an empty total, not "0", so the test copy must leave
    // it empty.
    EXPECT_EQ(entry.totalSent, "");
    EXPECT_EQ(SendRecord(key).sentCount(), 0);
    // A later broadcast still sends to every member.
    EXPECT_TRUE(runCli({"send", "Club", "L", "m.txt"}).out.endsWith("sent: 2\nskipped: 0\n"));
}

TEST(SendTestCli, RefusesUnknownMembersAndBadAddresses)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    makeSignedEntry(server.port(), QString());
    // Must follow makeSignedEntry, which saves settings that name a key file for the same account.
    // The blank ones replace them, so the failures below come from the arguments and not from a
    // missing key.
    AccountDeliverability::save("Office", Deliverability());

    const CliRun unknown =
        runCli({"send-test", "Club", "L", "m.txt", "--to", "me@x.org", "--member", "zed@x.org"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.err.contains("The list L has no member zed@x.org."))
        << unknown.err.toStdString();
    // A bad value for --to ends with status 1, like the unknown member, while leaving the option
    // out ends with status 2.
    EXPECT_EQ(runCli({"send-test", "Club", "L", "m.txt", "--to", "not an address"}).status, 1);
    EXPECT_EQ(runCli({"send-test", "Club", "L", "m.txt"}).status, 2);
    // Covers the three commands above: each was refused before a message reached the server.
    EXPECT_EQ(server.messages().size(), 0);
}

TEST(SendTestCli, ServerRefusalFails)
{
    SmtpTestServer::Options refusing;
    // The address is well formed and the member exists, so the only thing left to fail is the
    // server's answer to the recipient.
    refusing.refuseRecipients = {"me@x.org"};
    SmtpTestServer server(refusing);
    ASSERT_TRUE(server.isRunning());
    makeSignedEntry(server.port(), QString());
    AccountDeliverability::save("Office", Deliverability());

    const CliRun run = runCli({"send-test", "Club", "L", "m.txt", "--to", "me@x.org"});
    EXPECT_EQ(run.status, 1);
    // The server's reply code appears in the command's normal output, not in its error text.
    EXPECT_TRUE(run.out.contains("550")) << run.out.toStdString();
}

// The provider counts a test copy against the account: so does the account's sending plan.
TEST(SendTestCli, TestCopyCountsAgainstTheSendingPlan)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key =
        SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi"), server.port());
    SendingPlan plan;
    // Two copies a day for a list of two members: the plan would let the whole broadcast through
    // if the test copy were not counted.
    plan.perDay = 2;
    SendingPlans::save("Office", plan);
    const CliRun test = runCli({"send-test", "Club", "L", "m.txt", "--to", "me@sender.example"});
    ASSERT_EQ(test.status, 0) << test.err.toStdString();
    // The ledger is read in this process although the command did the sending, so the count must
    // have been stored.
    EXPECT_EQ(PlanLedger().sentInDay("Office", QDateTime::currentDateTimeUtc()), 1);
    // One copy of the day's two is left for the broadcast.
    const CliRun run = runCli({"send", "Club", "L", "m.txt", "--no-wait"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Of the day's 2 copies the test took 1, so 1 member is sent to and the other waits. A waiting
    // member is not counted as skipped, and with --no-wait the command still ends with status 0.
    EXPECT_TRUE(run.out.contains("sent: 1\nskipped: 0\nwaiting: ")) << run.out.toStdString();
}
