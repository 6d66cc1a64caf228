// corvane-cli's provider sign-in: accounts that sign in with OAuth 2.0, the browser flow (the
// test's browser follows the address to the loopback redirect), the device grant, sign-out.
#include "broadcast/AccountService.h"
#include "broadcast/ReturnsMailbox.h"
#include "signin/OAuthGrantStore.h"
#include "support/CliRunner.h"
#include "support/OAuthTestServer.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// gtest builds a new fixture object for each test, so every test talks to an OAuth server of its
// own and the request counts start afresh.
class SignInCli : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so a server that did not start
        // is reported once, with its own error.
        ASSERT_TRUE(m_issuer.isRunning()) << m_issuer.error().toStdString();
        // No desktop: the browser is the one the test names, or none.
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        // The device grant test depends on this being unset; the browser tests set it again
        // themselves.
        qunsetenv("BROWSER");
    }
    // The environment belongs to the whole process and outlives the fixture. TearDown also runs
    // after a failed assertion, so a browser named by one test cannot reach the next.
    void TearDown() override { qunsetenv("BROWSER"); }

    // An ASSERT that fails in here returns from this helper only. The calling test is marked as
    // failed but goes on to its next line.
    void createAccount()
    {
        // Here --oauth takes the address of the test server in place of a preset name, so server,
        // user and client ID are all given by hand.
        const CliRun run =
            runCli({"account-create", "club", "--from", "news@club.example", "--reply",
                    "help@club.example", "--server", "127.0.0.1", "--user", "sender@example.test",
                    "--oauth", m_issuer.issuer(), "--client-id", m_issuer.client()});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
    }

    // A missing grant counts as not signed in, so a false result alone does not tell an account
    // without tokens from one without a grant.
    static bool signedIn()
    {
        const auto grant = OAuthGrantStore::find("club", SignInPurpose::Sending);
        return grant && grant->isSignedIn();
    }

    OAuthTestServer m_issuer;
};

} // namespace

TEST_F(SignInCli, CreatesAnAccountThatSignsInWithoutTokensYet)
{
    createAccount();
    const std::optional<DeliveryAccount> account = AccountService::find("club");
    ASSERT_TRUE(account);
    EXPECT_TRUE(account->authentication);
    EXPECT_EQ(account->userName, "sender@example.test");
    // The account authenticates, yet no password is stored: the grant checked below takes its
    // place.
    EXPECT_TRUE(account->storedPassword.isEmpty());
    const auto grant = OAuthGrantStore::find("club", SignInPurpose::Sending);
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->provider, m_issuer.issuer());
    EXPECT_EQ(grant->clientId, m_issuer.client());
    EXPECT_FALSE(grant->isSignedIn());
}

TEST_F(SignInCli, PresetFillsInTheServerAndWantsAClientId)
{
    // No --server, port or --user is given, so the values expected below come from the preset, and
    // the login from the --from address.
    CliRun run = runCli({"account-create", "m365", "--from", "news@club.example", "--reply",
                         "help@club.example", "--oauth", "microsoft", "--tenant",
                         "contoso.onmicrosoft.com", "--client-id", "app-id", "--imap-oauth"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const std::optional<DeliveryAccount> account = AccountService::find("m365");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->smtp, "smtp.office365.com");
    EXPECT_EQ(account->port, 587);
    EXPECT_EQ(account->security, ConnectionSecurity::StartTls);
    EXPECT_EQ(account->userName, "news@club.example");
    EXPECT_EQ(OAuthGrantStore::find("m365", SignInPurpose::Sending)->tenant,
              "contoso.onmicrosoft.com");
    // The returns mailbox too: Microsoft's IMAP server, the account's login, its own sign-in.
    const std::optional<ReturnsMailboxSettings> mailbox = ReturnsMailbox::read("m365");
    ASSERT_TRUE(mailbox);
    EXPECT_EQ(mailbox->server, "outlook.office365.com");
    EXPECT_EQ(mailbox->port, 993);
    EXPECT_EQ(mailbox->user, "news@club.example");
    EXPECT_EQ(OAuthGrantStore::find("m365", SignInPurpose::Returns)->tenant,
              "contoso.onmicrosoft.com");

    // This build names no application of its own.
    run = runCli({"account-create", "g", "--from", "news@club.example", "--reply",
                  "help@club.example", "--oauth", "google"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("client ID")) << run.err.toStdString();
    // A refused command must not leave a half-made account behind.
    EXPECT_FALSE(AccountService::find("g"));
}

TEST_F(SignInCli, RefusesWrongSignInOptions)
{
    const QStringList base = {"account-create", "x",      "--from",   "news@club.example",
                              "--reply",        "h@c.ex", "--server", "127.0.0.1"};
    // Each row is added to the base options and must end with status 2: an unknown preset, a plain
    // http issuer, a tenant with google, a client ID without --oauth, and a password beside OAuth.
    const QList<QStringList> wrong = {
        {"--oauth", "yahoo"},
        {"--oauth", "http://192.0.2.1"}, // the tokens would travel in clear
        {"--oauth", "google", "--tenant", "common", "--client-id", "c"},
        {"--client-id", "c"},
        {"--oauth", "microsoft", "--client-id", "c", "--user", "u", "--password-stdin"},
    };
    for (const QStringList& extra : wrong) {
        const CliRun run = runCli(base + extra, "pw\n");
        EXPECT_EQ(run.status, 2) << extra.join(' ').toStdString();
    }
    // These options fit together and only the value is bad, hence status 1 and not 2. A tenant is
    // a path segment in Microsoft's sign-in addresses, where "../" could lead elsewhere.
    const CliRun run = runCli(
        base + QStringList{"--oauth", "microsoft", "--client-id", "c", "--tenant", "../other"});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(AccountService::find("x"));
}

TEST_F(SignInCli, SignsInThroughTheBrowserWithPkceAndALoopbackRedirect)
{
    createAccount();
    // Must come before the command runs, as the command finds its browser through this variable.
    qputenv("BROWSER", CORVANE_TEST_SCRIPTS_DIR "/browser_agent.py");
    const CliRun run = runCli({"account-signin", "club"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString() << m_issuer.log().toStdString();
    EXPECT_EQ(run.out, "signed in: sender@example.test\n");
    // The address it opened is shown, with the PKCE challenge and the state in it.
    EXPECT_TRUE(run.err.contains(m_issuer.issuer() + "/authorize?")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("code_challenge_method=S256"));
    EXPECT_TRUE(run.err.contains("state="));
    // The check stops at the colon, so it holds whatever port the loopback listener gets.
    EXPECT_TRUE(run.err.contains("redirect_uri=http://127.0.0.1:"));
    EXPECT_EQ(m_issuer.tokenRequests("authorization_code"), 1);
    EXPECT_TRUE(signedIn());
}

TEST_F(SignInCli, SignsInWithACodeWhereNoBrowserCanBeOpened)
{
    createAccount();
    // Started directly and not through runCli, because the test has to approve the device while
    // the command is still running.
    QProcess cli;
    cli.start(CORVANE_CLI_PATH, {"account-signin", "club"});
    ASSERT_TRUE(cli.waitForStarted());
    // waitForReadyRead watches the current read channel only, which is standard output by default;
    // without this the loop would not notice the prompt.
    cli.setReadChannel(QProcess::StandardError);
    QByteArray err;
    // The prompt may arrive in pieces, so they are gathered until the phrase is complete. The loop
    // also ends after 30 seconds without output or when the process exits; the assertion below
    // then fails.
    while (!err.contains("enter the code") && cli.waitForReadyRead(30000))
        err += cli.readAllStandardError();
    ASSERT_TRUE(err.contains(m_issuer.issuer().toUtf8() + "/device-login")) << err.data();
    // The user enters the code while the program polls.
    ASSERT_TRUE(m_issuer.post("approve-device"));
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().data();
    EXPECT_EQ(cli.readAllStandardOutput(), "signed in: sender@example.test\n");
    // The number of polls depends on timing, so only a lower bound can be checked.
    EXPECT_GE(m_issuer.tokenRequests("urn:ietf:params:oauth:grant-type:device_code"), 1);
    EXPECT_TRUE(signedIn());
}

TEST_F(SignInCli, SignOutForgetsTheTokens)
{
    createAccount();
    qputenv("BROWSER", CORVANE_TEST_SCRIPTS_DIR "/browser_agent.py");
    ASSERT_EQ(runCli({"account-signin", "club"}).status, 0);
    // Without this, the check after sign-out would also pass if the sign-in had never stored
    // anything.
    ASSERT_TRUE(signedIn());
    const CliRun run = runCli({"account-signout", "club"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_FALSE(signedIn());

    const CliRun unknown = runCli({"account-signin", "nobody"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.err.contains("does not exist"));
}
