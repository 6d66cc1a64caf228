/*
 * Checks the text hash, the checksum and the password transform of the General module against
 * fixed values and round trips.
 */
#include "quillet/General.h"

#include <gtest/gtest.h>

#include <cctype>

namespace G = quillet::General;

TEST(Hash, KnownValues)
{
    EXPECT_EQ(G::Hash("abc"), "4FDCB708");
    const std::string empty = G::Hash("");
    // The empty string still yields a full-width result: eight upper-case hexadecimal digits, with
    // no shortened or empty form.
    EXPECT_EQ(empty.size(), 8u);
    EXPECT_EQ(empty.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_NE(G::Hash("abd"), G::Hash("abc"));
    EXPECT_EQ(G::Hash("\xC3\xA9"), G::Hash("\xC3\xA9"));
}

TEST(CRC32, IsTheSixteenBitBuypassCheck)
{
    // 65256 is above 32767, so the 16-bit result must come back unsigned in the wider integer, not
    // as a negative number.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"123456789", 65256},
        {"abc", 51931},
        {"", 0},
    };
    for (const auto& [text, crc] : cases)
        EXPECT_EQ(G::CRC32(text), crc) << text;
}

TEST(Process, TwiceRestoresAndOnlyAlphabetCharactersChange)
{
    const std::string texts[] = {
        "Hello, World! 123",    "", "only blanks    ", "caf\xC3\xA9 \xE2\x82\xAC-_ mixed",
        std::string(5000, 'z'),
    };
    for (const std::string password : {"secret", "", "\xC3\xA9l\xC3\xA8ve"}) {
        for (const std::string& text : texts) {
            const std::string once = G::Process(text, password);
            EXPECT_EQ(G::Process(once, password), text);
            // Stops the test on a length mismatch, because the loop below indexes both strings
            // with the same i.
            ASSERT_EQ(once.size(), text.size());
            for (std::size_t i = 0; i < text.size(); ++i) {
                // isalnum needs a non-negative value; the UTF-8 bytes in the texts would be
                // negative where char is signed.
                const auto c = static_cast<unsigned char>(text[i]);
                if (!std::isalnum(c) && c != '-' && c != '_') {
                    EXPECT_EQ(once[i], text[i]) << i;
                }
            }
        }
    }
    EXPECT_NE(G::Process("Attack at dawn", "key"), "Attack at dawn");
    EXPECT_NE(G::Process("Attack at dawn", "key"), G::Process("Attack at dawn", "other"));
}
