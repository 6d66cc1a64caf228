// Sending with an account that signs in with OAuth 2.0: Dovecot's submission service checks
// each token at the test issuer's introspection endpoint and relays to the tests' SMTP server.
#include "support/SendFixture.h"

#include "core/AppFolder.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "signin/DeviceSignIn.h"
#include "signin/OAuthGrantStore.h"
#include "signin/SignInTokens.h"
#include "support/CliRunner.h"
#include "support/ImapTestServer.h"
#include "support/OAuthTestServer.h"
#include "support/SmtpTestServer.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr const char* User = "sender@example.test";

ImapTestServer::Options dovecotFor(const OAuthTestServer& issuer, const SmtpTestServer& relay)
{
    ImapTestServer::Options options;
    options.user = User;
    options.oauthIntrospection = issuer.introspectionUrl();
    options.relayPort = relay.port();
    return options;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class OAuthSend : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_issuer.isRunning()) << m_issuer.error().toStdString();
        ASSERT_TRUE(m_relay.isRunning());
        ASSERT_TRUE(m_dovecot.isRunning()) << m_dovecot.error().toStdString();
        m_dovecot.trustCertificate();
        SendFixture::makeList("L", SendFixture::numbered(3));
        SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi <<FirstName>>"),
                               m_dovecot.submissionPort(), "<<FirstName>>", "News", QString(), User,
                               QString());
        OAuthGrant grant;
        grant.account = "Office";
        grant.provider = m_issuer.issuer();
        grant.clientId = m_issuer.client();
        OAuthGrantStore::saveSettings(grant);
        signIn();
        m_firstToken = SignInTokens().accessToken("Office", SignInPurpose::Sending);
    }
    void TearDown() override { qunsetenv("CURL_CA_BUNDLE"); }

    void signIn()
    {
        DeviceSignIn device([](const QString&, const QString&) {},
                            [this](qint64) { m_issuer.post("approve-device"); });
        device.run("Office", SignInPurpose::Sending, User);
    }

    // Every place a token could leak to: the session log, the CLI's output, the database.
    void expectNoTokenIn(const CliRun& run)
    {
        Connections_DB::CloseDatabase();
        QByteArray everything = run.out.toUtf8() + run.err.toUtf8();
        everything += fileBytes(AppFolder::file("emaillog.txt"));
        everything += fileBytes(Connections_DB::databaseFile());
        everything += fileBytes(Connections_DB::databaseFile() + "-wal");
        ASSERT_FALSE(fileBytes(AppFolder::file("emaillog.txt")).isEmpty());
        const QString current = SignInTokens().accessToken("Office", SignInPurpose::Sending);
        for (const QString& token : {m_firstToken, current}) {
            EXPECT_FALSE(everything.contains(token.toUtf8()));
            EXPECT_FALSE(everything.contains(token.toUtf8().toBase64()));
        }
    }

    OAuthTestServer m_issuer;
    SmtpTestServer m_relay;
    ImapTestServer m_dovecot{dovecotFor(m_issuer, m_relay)};
    QString m_firstToken;
};

} // namespace

TEST_F(OAuthSend, CopiesGoOutThroughALoginWithTheToken)
{
    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString() << m_dovecot.log().toStdString();
    EXPECT_TRUE(run.out.endsWith("sent: 3\nskipped: 0\n")) << run.out.toStdString();
    EXPECT_EQ(m_relay.messages().size(), 3);
    EXPECT_TRUE(
        m_dovecot.log().contains(QStringLiteral("user=<%1>, method=OAUTHBEARER").arg(User)) ||
        m_dovecot.log().contains(QStringLiteral("user=<%1>, method=XOAUTH2").arg(User)))
        << m_dovecot.log().toStdString();
    EXPECT_EQ(m_issuer.tokenRequests("refresh_token"), 0);
    expectNoTokenIn(run);
}

TEST_F(OAuthSend, RefusedTokenIsRenewedAndTheRunGoesOn)
{
    // The issuer no longer takes the token the program still holds as good.
    ASSERT_TRUE(m_issuer.post("expire"));
    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString() << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("sent: 3\nskipped: 0\n")) << run.out.toStdString();
    EXPECT_EQ(m_relay.messages().size(), 3);
    EXPECT_EQ(m_issuer.tokenRequests("refresh_token"), 1);
    EXPECT_TRUE(run.out.contains("connecting again with a new one"));
    expectNoTokenIn(run);
}

// The server refuses the token, and renewing it shows that the grant was withdrawn (a token
// that lives long); or the token is too close to its end to use, and renewing it before the
// connect shows it (a token that lives half a minute).
class OAuthSendWithdrawn : public OAuthSend, public testing::WithParamInterface<int>
{
};
INSTANTIATE_TEST_SUITE_P(TokenLifetimes, OAuthSendWithdrawn, testing::Values(3600, 30));

TEST_P(OAuthSendWithdrawn, StopsTheRunWithoutCountingAFailure)
{
    ASSERT_TRUE(m_issuer.post(QStringLiteral("lifetime?seconds=%1").arg(GetParam())));
    signIn();
    ASSERT_TRUE(m_issuer.post("withdraw"));
    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 1);
    // The program's own words, not an error number: nothing is wrong with the member.
    EXPECT_EQ(run.err, "The sign-in for Office has expired or was withdrawn. Sign in again.\n");
    EXPECT_TRUE(run.out.endsWith("sent: 0\nskipped: 0\n")) << run.out.toStdString();
    EXPECT_EQ(m_relay.messages().size(), 0);
    EXPECT_EQ(Connections_DB::gConnection().scalar("SELECT count(*) FROM sendlist").toInt(), 0);

    // Signed in again, the run sends to everyone: nobody was taken as sent or skipped.
    signIn();
    const CliRun again = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.endsWith("sent: 3\nskipped: 0\n")) << again.out.toStdString();
    EXPECT_EQ(m_relay.messages().size(), 3);
}

TEST_F(OAuthSend, AccountTestLogsInWithTheToken)
{
    CliRun run = runCli({"account-test", "Office"});
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("ok\tlogin\tLogged in as %1 with the sign-in's token.").arg(User)))
        << run.out.toStdString();
    ASSERT_TRUE(m_issuer.post("withdraw"));
    run = runCli({"account-test", "Office"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("Sign in again.")) << run.err.toStdString();
}

// Any command that needs the token says to sign in again in the program's words.
TEST_F(OAuthSend, TestCopyWithoutASignInSaysSignInAgain)
{
    ASSERT_EQ(runCli({"account-signout", "Office"}).status, 0);
    const CliRun run = runCli({"send-test", "Club", "L", "m.txt", "--to", "me@example.test"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "The sign-in for Office has expired or was withdrawn. Sign in again.\n");
    EXPECT_TRUE(m_relay.messages().isEmpty());
}
