// A returns mailbox that signs in with OAuth 2.0: Dovecot's IMAP checks the token at the test
// issuer's introspection endpoint; bounces logs in with it, renews a refused one, and says to
// sign in again when there is none.
#include "signin/OAuthGrantStore.h"
#include "support/CliRunner.h"
#include "support/ImapTestServer.h"
#include "support/OAuthTestServer.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Runs an IMAP server that accepts tokens from a local OAuth issuer, and drives the command line
// through a mailbox's sign-in, use, token renewal and sign-out. The fixture starts both servers
// and creates the account, which leaves a grant for the mailbox that is not yet signed in. The
// tests then look at the stored grants, the issuer's request count and the IMAP server's log to
// see what really happened. One user name serves the issuer, the mailbox and the account, so that
// the token belongs to the mailbox being opened.
constexpr const char* User = "returns@example.test";

ImapTestServer::Options dovecotFor(const OAuthTestServer& issuer)
{
    ImapTestServer::Options options;
    options.user = User;
    options.oauthIntrospection = issuer.introspectionUrl();
    return options;
}

OAuthTestServer::Options issuerFor()
{
    OAuthTestServer::Options options;
    options.user = User;
    return options;
}

// A grant can exist without being signed in, as it does right after account-create, so both
// conditions are needed.
bool signedIn(SignInPurpose purpose)
{
    const auto grant = OAuthGrantStore::find("Club", purpose);
    return grant && grant->isSignedIn();
}

class ReturnsSignIn : public testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on both servers
    // and the account being there.
    void SetUp() override
    {
        ASSERT_TRUE(m_issuer.isRunning()) << m_issuer.error().toStdString();
        ASSERT_TRUE(m_dovecot.isRunning()) << m_dovecot.error().toStdString();
        m_dovecot.trustCertificate();
        // With no display and a script as the browser, the sign-in needs neither a desktop nor a
        // person.
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("BROWSER", CORVANE_TEST_SCRIPTS_DIR "/browser_agent.py");
        const CliRun run = runCli({"account-create",
                                   "Club",
                                   "--from",
                                   "news@club.example",
                                   "--reply",
                                   "help@club.example",
                                   "--server",
                                   "127.0.0.1",
                                   "--user",
                                   User,
                                   "--oauth",
                                   m_issuer.issuer(),
                                   "--client-id",
                                   m_issuer.client(),
                                   "--imap-oauth",
                                   "--imap-server",
                                   "127.0.0.1",
                                   "--imap-port",
                                   QString::number(m_dovecot.plainPort()),
                                   "--imap-user",
                                   User});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
    }
    // Environment variables belong to the whole test process and outlive the fixture; left set,
    // they would reach later tests.
    void TearDown() override
    {
        qunsetenv("BROWSER");
        qunsetenv("CURL_CA_BUNDLE");
    }

    // The order of these two members matters: they are initialised as declared, and dovecotFor
    // asks m_issuer for its introspection address.
    OAuthTestServer m_issuer{issuerFor()};
    ImapTestServer m_dovecot{dovecotFor(m_issuer)};
};

} // namespace

TEST_F(ReturnsSignIn, MailboxLogsInWithItsOwnSignIn)
{
    // The grant is there but holds no sign-in, so bounces must fail with advice to sign in.
    ASSERT_TRUE(OAuthGrantStore::find("Club", SignInPurpose::Returns));
    CliRun run = runCli({"bounces", "Club", "--dry-run"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("The sign-in for Club has expired or was withdrawn. Sign in "
                                 "again."))
        << run.err.toStdString();

    run = runCli({"account-signin", "Club", "--imap"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("signed in: %1\n").arg(User));
    EXPECT_TRUE(signedIn(SignInPurpose::Returns));
    EXPECT_FALSE(signedIn(SignInPurpose::Sending)); // each purpose signs in on its own

    run = runCli({"bounces", "Club", "--dry-run"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString() << m_dovecot.log().toStdString();
    EXPECT_TRUE(run.out.contains("hard: 0")) << run.out.toStdString();
    // The server's own log proves the login took place, and the check for PLAIN below shows that
    // it was not made with a password.
    EXPECT_TRUE(m_dovecot.log().contains(QStringLiteral("imap-login: Info: Login: user=<%1>, "
                                                        "method=")
                                             .arg(User)))
        << m_dovecot.log().toStdString();
    EXPECT_FALSE(m_dovecot.log().contains("method=PLAIN"));

    // A token the server no longer takes is renewed once.
    ASSERT_TRUE(m_issuer.post("expire"));
    // The issuer has expired the token, so the IMAP server refuses it at first. Exactly one
    // refresh request also shows that the runs before this one did not renew.
    run = runCli({"bounces", "Club", "--dry-run"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(m_issuer.tokenRequests("refresh_token"), 1);

    run = runCli({"account-signout", "Club", "--imap"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_FALSE(signedIn(SignInPurpose::Returns));
}

TEST_F(ReturnsSignIn, ImapOAuthGoesWithOAuth)
{
    // --imap-oauth without --oauth is a usage error, status 2. Signing in to an account that does
    // not exist is a failure of well-formed words, status 1.
    const CliRun run = runCli({"account-create", "Other", "--from", "news@club.example", "--reply",
                               "help@club.example", "--server", "127.0.0.1", "--imap-oauth",
                               "--imap-server", "127.0.0.1", "--imap-user", User});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(runCli({"account-signin", "Club2", "--imap"}).status, 1);
}
