// A provider that no longer takes passwords is named as such, in account-test and in a run.
#include "support/SendFixture.h"

#include "support/CliRunner.h"
#include "support/SmtpTestServer.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Plays replies by which a provider refuses password logins to the command line program, and
// checks that the user is told to sign in with that provider. Each Refusal pairs a reply with the
// provider expected in the message; the local SMTP server gives the reply at login, and both
// account-test and send must turn it into the same sentence. A separate test logs in with a wrong
// password, where the ordinary login error has to stay.
struct Refusal
{
    const char* reply;
    const char* provider;
};

class PasswordRefusalCli : public testing::TestWithParam<Refusal>
{
};

// The reply codes differ (535, 550 and 534), and two of them lead to the same provider, so the
// first three digits alone do not settle the message.
INSTANTIATE_TEST_SUITE_P(
    Providers, PasswordRefusalCli,
    testing::Values(
        Refusal{"535 5.7.139 Authentication unsuccessful, basic authentication is disabled.",
                "Microsoft"},
        Refusal{"550 5.7.30 Basic authentication is not supported for Client Submission.",
                "Microsoft"},
        Refusal{"534 5.7.9 Application-specific password required.", "Google"}));

} // namespace

TEST_P(PasswordRefusalCli, SaysToSignInInsteadOfTheLoginError)
{
    SmtpTestServer::Options options;
    options.user = "news";
    options.password = "secret";
    // The entry below uses the server's own user and password, so the refusal comes from this
    // reply and not from a mismatch.
    options.authRefusal = GetParam().reply;
    SmtpTestServer server(options);
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(2));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), server.port(),
                           "<<FirstName>>", "News", QString(), "news", "secret");
    const QString message = QStringLiteral("This server no longer accepts passwords. Use Sign in "
                                           "with %1 in the account's settings.")
                                .arg(GetParam().provider);

    const CliRun test = runCli({"account-test", "Office"});
    EXPECT_EQ(test.status, 1);
    EXPECT_TRUE(test.out.contains("fail\tlogin\t" + message + "\n")) << test.out.toStdString();

    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, message + "\n");
    EXPECT_FALSE(run.out.contains("ESMTP Authentication failed")) << run.out.toStdString();
    // Both members stay uncounted: a refused login ends the run before either is sent to or
    // skipped.
    EXPECT_TRUE(run.out.endsWith("sent: 0\nskipped: 0\n")) << run.out.toStdString();
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST(PasswordRefusalCliWrongPassword, KeepsTheLoginError)
{
    SmtpTestServer::Options options;
    options.user = "news";
    options.password = "secret";
    SmtpTestServer server(options);
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(1));
    // The server expects "secret" and has no authRefusal set, so "wrong" gets its normal answer to
    // a bad password.
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), server.port(),
                           "<<FirstName>>", "News", QString(), "news", "wrong");
    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains("ESMTP Authentication failed")) << run.out.toStdString();
    EXPECT_FALSE(run.err.contains("no longer accepts passwords"));
}
