// The session transcript hides the login and follows the dialogue's steps.
#include "transport/SmtpTranscript.h"

#include <gtest/gtest.h>

using namespace corvane;
using Direction = SmtpTranscript::Direction;

namespace {

// One piece of the dialogue as the client library would report it, paired with the single log line
// it must turn into. The bytes are a C string, so they can't contain a NUL.
struct Step
{
    Direction direction;
    const char* data;
    const char* shown; // the line logged
};

// Feeds the steps to one transcript in order, since what is hidden depends on the steps before.
// Each step must give exactly one line; the ASSERT leaves play at the first that doesn't, but the
// calling test goes on.
void play(SmtpTranscript& transcript, std::initializer_list<Step> steps)
{
    for (const Step& step : steps) {
        const QStringList lines = transcript.lines(step.direction, QByteArray(step.data));
        ASSERT_EQ(lines.size(), 1) << step.data;
        EXPECT_EQ(lines.first(), QString::fromUtf8(step.shown)) << step.data;
    }
}

} // namespace

TEST(SmtpTranscriptTest, HidesPlainLoginWithInitialResponse)
{
    SmtpTranscript t;
    // Only the argument after the mechanism is replaced, so the log still tells which kind of
    // login was tried. The server's replies and the command after the login stay readable.
    play(t, {{Direction::FromServer, "220 mail ready\r\n", "< 220 mail ready"},
             {Direction::ToServer, "EHLO host\r\n", "> EHLO host"},
             {Direction::FromServer, "250 AUTH LOGIN PLAIN\r\n", "< 250 AUTH LOGIN PLAIN"},
             {Direction::ToServer, "AUTH PLAIN AHVzZXIAc2VjcmV0\r\n", "> AUTH PLAIN ****"},
             {Direction::FromServer, "235 2.7.0 Authentication successful\r\n",
              "< 235 2.7.0 Authentication successful"},
             {Direction::ToServer, "MAIL FROM:<a@b.c>\r\n", "> MAIL FROM:<a@b.c>"}});
    EXPECT_TRUE(t.authSent());
}

TEST(SmtpTranscriptTest, HidesEveryAnswerToAChallenge)
{
    SmtpTranscript t;
    // The command is recognised in lower case too and logged as written. A 334 reply makes the
    // next client line secret, and only that one: NOOP is shown although no server reply came
    // before it. AUTH LOGIN without an argument has nothing to hide.
    play(t, {{Direction::ToServer, "auth login dXNlcg==\r\n", "> auth login ****"},
             {Direction::FromServer, "334 UGFzc3dvcmQ6\r\n", "< 334 UGFzc3dvcmQ6"},
             {Direction::ToServer, "c2VjcmV0\r\n", "> ****"},
             {Direction::ToServer, "NOOP\r\n", "> NOOP"},
             {Direction::ToServer, "AUTH LOGIN\r\n", "> AUTH LOGIN"},
             {Direction::FromServer, "334 VXNlcm5hbWU6\r\n", "< 334 VXNlcm5hbWU6"},
             {Direction::ToServer, "dXNlcg==\r\n", "> ****"},
             {Direction::FromServer, "334 UGFzc3dvcmQ6\r\n", "< 334 UGFzc3dvcmQ6"},
             {Direction::ToServer, "c2VjcmV0\r\n", "> ****"},
             {Direction::FromServer, "535 5.7.8 Authentication failed\r\n",
              "< 535 5.7.8 Authentication failed"},
             {Direction::ToServer, "QUIT\r\n", "> QUIT"}});
}

TEST(SmtpTranscriptTest, SecretNeverShown)
{
    SmtpTranscript t;
    // Notes are not part of the dialogue, so no AUTH or 334 marks what to hide in them; the text
    // itself has to be known.
    t.setSecret(QStringLiteral("hunter22"));
    // One note can hold several lines: it is split at LF and at CRLF, the empty line is dropped,
    // and each remaining line gets its own mark.
    const QStringList lines =
        t.lines(Direction::Note, QByteArray("first hunter22\nsecond\r\n\r\nthird hunter22"));
    EXPECT_EQ(lines, QStringList({QStringLiteral("* first ****"), QStringLiteral("* second"),
                                  QStringLiteral("* third ****")}));
}

TEST(SmtpTranscriptTest, LeavesOutTlsRecordNotes)
{
    SmtpTranscript t;
    EXPECT_TRUE(
        t.lines(Direction::Note, "TLSv1.3 (OUT), TLS handshake, Client hello (1):\n").isEmpty());
    // The summary of protocol and cipher is kept, while the note on a single handshake record
    // above gives no line at all.
    EXPECT_EQ(
        t.lines(Direction::Note, "SSL connection using TLSv1.3 / TLS_AES_256_GCM_SHA384\n"),
        QStringList{QStringLiteral("* SSL connection using TLSv1.3 / TLS_AES_256_GCM_SHA384")});
}

TEST(SmtpTranscriptTest, FollowsTheStepAServerAnswers)
{
    using Command = SmtpResult::CurlOutcome::Command;
    SmtpTranscript t;
    t.lines(Direction::FromServer, "220 ready\r\n");
    EXPECT_EQ(t.lastCommand(), Command::Greeting);
    t.lines(Direction::ToServer, "MAIL FROM:<a@b.c>\r\n");
    EXPECT_EQ(t.lastCommand(), Command::Mail);
    t.lines(Direction::ToServer, "RCPT TO:<x@y.z>\r\n");
    // A server reply sets the reply code but leaves the command as it is, so the 550 can be
    // matched to RCPT.
    t.lines(Direction::FromServer, "550 5.1.1 Mailbox unavailable\r\n");
    EXPECT_EQ(t.lastCommand(), Command::Rcpt);
    EXPECT_EQ(t.lastReplyCode(), 550);
    t.beginOperation();
    t.lines(Direction::ToServer, "DATA\r\n");
    t.lines(Direction::FromServer, "354 go ahead\r\n");
    // After the 354 the client sends content and no further command, so the next reply is counted
    // as the answer to the end of the data, not to DATA.
    t.lines(Direction::FromServer, "554 rejected\r\n");
    EXPECT_EQ(t.lastCommand(), Command::EndOfData);
    EXPECT_EQ(t.lastReplyCode(), 554);
    EXPECT_FALSE(t.authSent());
}

TEST(SmtpTranscriptTest, KeepsTheLastReplysText)
{
    SmtpTranscript t;
    // The lines of a reply are joined with spaces and the code is kept once. In the longer reply
    // below, the status 5.7.708 is part of the text and so appears for both lines.
    t.lines(Direction::FromServer, "250-mail.example\r\n250 PIPELINING\r\n");
    EXPECT_EQ(t.lastReply(), "250 mail.example PIPELINING");
    t.lines(Direction::ToServer, "DATA\r\n");
    t.lines(Direction::FromServer, "550-5.7.708 Service unavailable.\r\n550 5.7.708 Access "
                                   "denied, traffic not accepted from this IP.\r\n");
    EXPECT_EQ(t.lastReplyCode(), 550);
    EXPECT_EQ(t.lastReply(), "550 5.7.708 Service unavailable. 5.7.708 Access denied, "
                             "traffic not accepted from this IP.");
    // Clears the reply text, so a failure of the next operation can't be reported with the words
    // of this one.
    t.beginOperation();
    EXPECT_EQ(t.lastReply(), "");
}
