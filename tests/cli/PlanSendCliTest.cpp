// corvane-cli send under an account's sending plan: --no-wait ends a run the plan holds back
// with status 0 and the moment it may go on; a blocked account ends it with status 1.
#include "support/SendFixture.h"

#include "broadcast/SendingPlan.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"
#include "support/SmtpTestServer.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

QStringList recipientsOf(const SmtpTestServer& server)
{
    QStringList out;
    for (const auto& message : server.messages())
        out << message.rcptTos;
    return out;
}

} // namespace

class PlanSendCli : public EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(PlanSendCli);

TEST_P(PlanSendCli, NoWaitEndsWhereThePlanHoldsTheRunBack)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(4));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi <<FirstName>>"),
                           server.port());
    SendingPlan plan;
    plan.perDay = 2;
    plan.zone = "UTC";
    SendingPlans::save("Office", plan);
    Connections_DB::CloseDatabase();

    const QDateTime before = QDateTime::currentDateTimeUtc();
    const CliRun run = runCli({"send", "Club", "L", "m.txt", "--no-wait"});
    const QDateTime after = QDateTime::currentDateTimeUtc();
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QRegularExpression tail(
        "sent: 2\nskipped: 0\nwaiting: (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) UTC\n$");
    const QRegularExpressionMatch match = tail.match(run.out);
    ASSERT_TRUE(match.hasMatch()) << run.out.toStdString();
    // The third copy may go when the first is a day old.
    QDateTime until = QDateTime::fromString(match.captured(1), "yyyy-MM-dd HH:mm:ss");
    until.setTimeZone(QTimeZone::utc());
    EXPECT_GE(until, before.addDays(1).addSecs(-1));
    EXPECT_LE(until, after.addDays(1));
    EXPECT_EQ(recipientsOf(server), (QStringList{"m0@x.org", "m1@x.org"}));

    // Called again, it sends nothing, skips nobody and says the same moment.
    const CliRun again = runCli({"send", "Club", "L", "m.txt", "--no-wait"});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.out.endsWith("sent: 0\nskipped: 0\nwaiting: " + match.captured(1) + " UTC\n"))
        << again.out.toStdString();
    EXPECT_EQ(server.messages().size(), 2);
}

TEST_P(PlanSendCli, BlockedAccountEndsWithTheServersWords)
{
    SmtpTestServer::Options options;
    options.answerDataOnce = {"m1@x.org=550 5.1.8 Access denied, bad outbound sender"};
    SmtpTestServer server(options);
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(3));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), server.port());
    Connections_DB::CloseDatabase();
    const CliRun blocked = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(blocked.err, "The account Office is blocked by its server, which refuses to send "
                           "for it: 550 5.1.8 Access denied, bad outbound sender\n");
    EXPECT_TRUE(blocked.out.endsWith("sent: 1\nskipped: 0\n")) << blocked.out.toStdString();
    // Nothing was held against the member: the next run sends him.
    const CliRun next = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(next.status, 0) << next.err.toStdString();
    EXPECT_EQ(recipientsOf(server), (QStringList{"m0@x.org", "m1@x.org", "m2@x.org"}));
}

// Two programs send two entries through one account at once: together they send no more than
// the account's quota, and each stops where its plan holds it back.
TEST_P(PlanSendCli, TwoProgramsTogetherKeepTheQuota)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(6));
    SendFixture::makeList("M", SendFixture::numbered(6));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi"), server.port());
    SendFixture::addEntry("M", SendFixture::writeMessage("n.txt", "Ho"));
    SendingPlan plan;
    plan.perDay = 5;
    SendingPlans::save("Office", plan);
    Connections_DB::CloseDatabase();

    QProcess first;
    QProcess second;
    first.start(CORVANE_CLI_PATH,
                {"--home", TestHome::appFolder(), "send", "Club", "L", "m.txt", "--no-wait"});
    second.start(CORVANE_CLI_PATH,
                 {"--home", TestHome::appFolder(), "send", "Club", "M", "n.txt", "--no-wait"});
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(server.messages().size(), 5);
    for (QProcess* program : {&first, &second})
        EXPECT_TRUE(program->readAllStandardOutput().contains("\nwaiting: "));
}
