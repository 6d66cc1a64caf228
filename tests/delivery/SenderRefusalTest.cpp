#include "run/SenderRefusal.h"

#include <gtest/gtest.h>

using namespace corvane;
using Kind = SenderRefusal::Kind;

// One row per answer of the providers, and answers about the member that look alike.
TEST(SenderRefusal, ServersAnswersAboutTheSender)
{
    struct Case
    {
        int code;
        const char* text;
        Kind kind;
    };
    const Case cases[] = {
        {550, "550 5.4.5 Daily user sending quota exceeded. d9443c01a7336-1 - gsmtp", Kind::Quota},
        {421, "421 4.7.0 Try again later, closing connection. This account is rate limited.",
         Kind::Rate},
        {554,
         "554 5.2.0 STOREDRV.Submission.Exception:SubmissionQuotaExceededException; Failed to "
         "process message due to a permanent exception",
         Kind::Quota},
        {432, "432 4.3.2 STOREDRV.ClientSubmit; sender thread limit exceeded", Kind::Rate},
        {452, "452 4.5.3 Too many recipients", Kind::Rate},
        {550, "550 5.7.708 Service unavailable. Access denied, traffic not accepted from this IP.",
         Kind::Blocked},
        {550, "550 5.1.8 Access denied, bad outbound sender", Kind::Blocked},
        {550,
         "550 5.7.511 Access denied, banned sender. To request removal from this list, forward "
         "this message to delist@microsoft.com",
         Kind::Blocked},
        {554, "554 5.7.511 Access denied, banned sender", Kind::Blocked},
        // About the member, or about something else: not the sender's.
        {550, "550 5.1.1 The email account that you tried to reach does not exist.", Kind::None},
        {452, "452 4.2.2 The email account that you tried to reach is over quota.", Kind::None},
        {421, "421 4.7.0 TLS required", Kind::None},
        {550, "550 5.1.8 Sender address rejected: Domain not found", Kind::None},
        {550, "550 15.7.708 something else", Kind::None},
        {550, "550 5.4.50 quota of something", Kind::None},
        {250, "250 2.0.0 OK", Kind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SenderRefusals::classify(c.code, c.text).kind, c.kind);
    }
}

TEST(SenderRefusal, WaitsAndMessage)
{
    EXPECT_EQ(SenderRefusals::fallbackWaitSeconds(Kind::Quota), 3600);
    EXPECT_EQ(SenderRefusals::fallbackWaitSeconds(Kind::Rate), 60);
    EXPECT_TRUE(SenderRefusal{Kind::Rate}.isWait());
    EXPECT_FALSE(SenderRefusal{Kind::Blocked}.isWait());
    EXPECT_EQ(SenderRefusals::blockedMessage("Club", "550 5.7.708 Service unavailable.\r\n"),
              "The account Club is blocked by its server, which refuses to send for it: 550 "
              "5.7.708 Service unavailable.");
}
