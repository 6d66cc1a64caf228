// corvane-cli send prints each line of the delivery log as one line: a result text made of two
// sentences reads as two sentences.
#include "support/SendFixture.h"

#include "support/CliRunner.h"
#include "support/ScratchFiles.h"
#include "support/SmtpTestServer.h"
#include "support/TestHome.h"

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

// A server's reply is anyone's text: its control characters are shown escaped in the printed
// log and in the session log file, so it can neither forge a line nor drive the terminal.
TEST(SendLogCli, ShowsAServerReplyWithItsControlCharactersEscaped)
{
    SmtpTestServer::Options options;
    options.refuseRecipients = {"m0@x.org"};
    options.refusal = QStringLiteral("5.1.1 \x1b[2J\x1b]0;owned\x07gone\rok\tforged");
    SmtpTestServer server(options);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    SendFixture::makeList("L", SendFixture::numbered(1));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), server.port());

    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 1);
    const QString shown =
        QStringLiteral("< 550 5.1.1 \\x1b[2J\\x1b]0;owned\\x07gone\\rok\\tforged");
    EXPECT_TRUE(run.out.contains(shown + "\n")) << run.out.toStdString();
    for (const QChar c : {QChar(0x1b), QChar(0x07), QChar('\r'), QChar('\t')})
        EXPECT_FALSE(run.out.contains(c)) << run.out.toStdString();

    const QByteArray log = readBytes(TestHome::appFolder() + "/emaillog.txt");
    EXPECT_TRUE(log.contains(shown.toUtf8() + '\n')) << log.toStdString();
    EXPECT_FALSE(log.contains('\x1b') || log.contains('\x07') || log.contains('\r'));
}

// An address in a list came from an imported file or a form: printed by the command line (the
// send log, validation) its control characters are shown escaped too.
TEST(SendLogCli, ShowsAnAddressWithControlCharactersEscaped)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    SendFixture::makeList("L", {{"m0@x.org", "F", "L", ""},
                                {QStringLiteral("evil\x1b[2J\nok\tforged"), "F", "L", ""}});
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), server.port());
    const QString shown = QStringLiteral("evil\\x1b[2J\\nok\\tforged");

    const CliRun sent = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_TRUE(sent.out.contains(shown + "\n")) << sent.out.toStdString();
    const CliRun checked = runCli({"validate", "L", "--show"});
    EXPECT_TRUE(checked.out.contains(shown + "\t")) << checked.out.toStdString();
    for (const CliRun& run : {sent, checked}) {
        EXPECT_FALSE(run.out.contains(QChar(0x1b))) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains("\nok")) << run.out.toStdString();
    }
}
