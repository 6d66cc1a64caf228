// Two programs renewing one sign-in's token at once, on the team database: the second waits for
// the first and renews with the refresh token the first was given, so that neither spends a
// refresh token the issuer already rotated.
#include "broadcast/AccountService.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "signin/DeviceSignIn.h"
#include "signin/OAuthGrantStore.h"
#include "signin/SignInTokens.h"
#include "support/DatabaseEngines.h"
#include "support/EventWait.h"
#include "support/OAuthTestServer.h"
#include "support/TestData.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

long long lockWaiters()
{
    Connections_DB::OpenDatabase();
    return Connections_DB::gConnection()
        .scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                "pid <> pg_backend_pid() AND wait_event_type = 'Lock'")
        .toLongLong();
}

// account-test renews the account's token before it connects (the server is not there; only
// the renewal matters).
std::unique_ptr<QProcess> renewing()
{
    auto cli = std::make_unique<QProcess>();
    cli->start(CORVANE_CLI_PATH, {"account-test", "club"});
    return cli;
}

} // namespace

TEST(ConcurrentSignIn, SecondProgramWaitsAndRenewsWithTheRotatedToken)
{
    useEngine(Engine::Postgres);
    OAuthTestServer issuer;
    ASSERT_TRUE(issuer.isRunning()) << issuer.error().toStdString();
    TestData::storedAccount("club");
    OAuthGrant grant;
    grant.account = "club";
    grant.provider = issuer.issuer();
    grant.clientId = issuer.client();
    OAuthGrantStore::saveSettings(grant);
    // Tokens that live half a minute: every program renews before it connects.
    ASSERT_TRUE(issuer.post("lifetime?seconds=30"));
    DeviceSignIn([](const QString&, const QString&) {},
                 [&](qint64) { issuer.post("approve-device"); })
        .run("club", SignInPurpose::Sending, "sender@example.test");
    Connections_DB::CloseDatabase();

    // The first program's renewal is held at the issuer while it holds the sign-in...
    ASSERT_TRUE(issuer.post("hold"));
    const auto first = renewing();
    ASSERT_TRUE(waitForEvents([&] { return issuer.tokenRequests("refresh_token") == 1; }));
    // ...and the second one waits for it (or, were it not to, asks the issuer too).
    const auto second = renewing();
    ASSERT_TRUE(waitForEvents(
        [&] { return lockWaiters() == 1 || issuer.tokenRequests("refresh_token") == 2; }));
    ASSERT_TRUE(issuer.post("release"));
    ASSERT_TRUE(first->waitForFinished(60000));
    ASSERT_TRUE(second->waitForFinished(60000));
    const QString firstErr = QString::fromUtf8(first->readAllStandardError());
    const QString secondErr = QString::fromUtf8(second->readAllStandardError());
    EXPECT_FALSE(firstErr.contains("Sign in again")) << firstErr.toStdString();
    EXPECT_FALSE(secondErr.contains("Sign in again")) << secondErr.toStdString();
    EXPECT_EQ(issuer.tokenRequests("refresh_token"), 2);

    // What is kept is the newest refresh token: it renews again.
    EXPECT_FALSE(SignInTokens().accessToken("club", SignInPurpose::Sending).isEmpty());
    EXPECT_EQ(issuer.tokenRequests("refresh_token"), 3);
}
