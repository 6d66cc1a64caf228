// corvane-cli send prints each line of the delivery log as one line: a result text made of two
// sentences reads as two sentences.
#include "support/SendFixture.h"

#include "support/CliRunner.h"
#include "support/SmtpTestServer.h"

#include <gtest/gtest.h>

using namespace corvane::test;

// A server whose certificate the sender does not trust: the conversation cannot begin, and
// the log says so in two sentences with a space between them.
TEST(SendLogCli, ATwoSentenceResultKeepsTheSpaceBetweenThem)
{
    SmtpTestServer::Options options;
    options.security = SmtpTestServer::Security::StartTls;
    SmtpTestServer server(options); // its certificate authority is not trusted here
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    qunsetenv("CURL_CA_BUNDLE");
    SendFixture::makeList("L", SendFixture::numbered(1));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), server.port());

    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains("5 Error initiating the conversation with the mail server. "
                                 "Please ensure that you had entered the correct domain.\n"))
        << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(".Please")) << run.out.toStdString();
    EXPECT_TRUE(server.messages().isEmpty());
}
