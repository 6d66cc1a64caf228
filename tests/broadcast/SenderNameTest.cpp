// The sender's name typed in the message header: the name apart from an address typed with it.
#include "broadcast/SenderName.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// One typed text and the two parts expected from it; an empty part means that split found none.
struct Typed
{
    const char* text;
    const char* name;
    const char* address;
};

} // namespace

TEST(SenderName, SplitsAnAddressTypedIntoTheName)
{
    // Quotes around the name and surplus spaces are dropped, and an address is recognised with or
    // without angle brackets. The lone @ in "Club @ Lyon" has no text directly beside it, so the
    // whole text remains a name.
    const Typed cases[] = {
        {"Lyon Tennis Club", "Lyon Tennis Club", ""},
        {"Lyon Tennis Club <secretary@club.example>", "Lyon Tennis Club", "secretary@club.example"},
        {"\"Lyon Tennis Club\" <secretary@club.example>", "Lyon Tennis Club",
         "secretary@club.example"},
        {"  Club   secretary@club.example ", "Club", "secretary@club.example"},
        {"<secretary@club.example>", "", "secretary@club.example"},
        {"secretary@club.example", "", "secretary@club.example"},
        {"Club @ Lyon", "Club @ Lyon", ""},
        {"", "", ""},
    };
    for (const Typed& typed : cases) {
        const SenderName parts = SenderName::split(QString::fromUtf8(typed.text));
        EXPECT_EQ(parts.name, QString::fromUtf8(typed.name)) << typed.text;
        EXPECT_EQ(parts.address, QString::fromUtf8(typed.address)) << typed.text;
    }
}

TEST(SenderName, NamesWhatToChange)
{
    // An empty result means there is nothing to change. A name alone passes, and so does a name
    // with the account's own address, whatever its case.
    EXPECT_EQ(SenderName::split("Club").problem("news@club.example"), "");
    EXPECT_EQ(SenderName::split("Club <NEWS@club.example>").problem("news@club.example"), "");
    // The address is the right one, but split leaves the name empty, so the message asks for a
    // name.
    EXPECT_EQ(SenderName::split("news@club.example").problem("news@club.example"),
              "\"From (name):\" is the name recipients see beside the sender's address, which "
              "comes from the delivery account (news@club.example). Please type a name there, "
              "for example: Tennis Club.");
    // Here the name is fine and the address differs from the account's, which gets the other
    // message.
    EXPECT_EQ(SenderName::split("Club <me@home.example>").problem("news@club.example"),
              "The sender's address comes from the delivery account: news@club.example, not "
              "me@home.example. Type only the name in \"From (name):\", or choose an account "
              "that sends from me@home.example.");
}
