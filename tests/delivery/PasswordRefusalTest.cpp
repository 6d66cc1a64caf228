// The replies of providers that take no passwords any more, told apart from a wrong password.
#include "transport/PasswordRefusal.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(PasswordRefusal, NamesTheSignInThatReplacesThePassword)
{
    const QString microsoft = "This server no longer accepts passwords. Use Sign in with "
                              "Microsoft in the account's settings.";
    const QString google = "This server no longer accepts passwords. Use Sign in with Google in "
                           "the account's settings.";
    // The lines are in transcript form: "< " marks a reply and "> " what was sent, and only
    // replies count. Either a space or a hyphen may follow the reply code. The enhanced code must
    // match whole, so 5.7.1390 is not 5.7.139 and 5.7.300 is not 5.7.30, and after 250 it means
    // nothing.
    const struct
    {
        const char* line;
        QString expected; // "" for none
    } cases[] = {
        {"< 535 5.7.139 Authentication unsuccessful, basic authentication is disabled.", microsoft},
        {"< 535-5.7.139 Authentication unsuccessful, the user credentials were incorrect.",
         microsoft},
        {"< 550 5.7.30 Basic authentication is not supported for Client Submission.", microsoft},
        {"< 534-5.7.9 Application-specific password required. Learn more at", google},
        {"< 534 5.7.9 https://support.google.com/mail/?p=InvalidSecondFactor", google},
        // A wrong password, and look-alikes.
        {"< 535 5.7.8 Authentication credentials invalid", ""},
        {"< 535 5.7.1390 something else", ""},
        {"< 550 5.7.300 no", ""},
        {"> AUTH PLAIN ****", ""},
        {"* 535 5.7.139 in a note", ""},
        {"< 250 5.7.139", ""},
    };
    for (const auto& c : cases) {
        // No message becomes a null string, which Qt compares as equal to the empty one in the
        // table. An empty message would therefore pass as none.
        const auto message = PasswordRefusal::messageFor(QString::fromUtf8(c.line));
        EXPECT_EQ(message.value_or(QString()), c.expected) << c.line;
    }
}
