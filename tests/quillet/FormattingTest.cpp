/*
 * Checks templates in which digits and letters stand for numbered slots, 0 to 9 and then A to Z
 * for 10 to 35, while other characters are literal. Encoding lays slot texts into the template and
 * decoding takes them out again.
 */
#include "quillet/Formatting.h"
#include "quillet/Error.h"

#include <gtest/gtest.h>

using quillet::Formatting;

TEST(Formatting, KeyEncode)
{
    Formatting f;
    f.SetFormat("0000-1111");
    EXPECT_EQ(f.KeyEncode({"ABCD", "WXYZ"}), "ABCD-WXYZ");
    EXPECT_EQ(f.KeyEncode({"ABC", "WXYZ"}), "ABC -WXYZ");
    EXPECT_EQ(f.KeyEncode({}), "    -    ");
    // A slot longer than its places is cut, and a shorter one is padded with spaces.
    EXPECT_EQ(f.KeyEncode({"ABCDEFG", "W"}), "ABCD-W   ");
    EXPECT_EQ(f.KeyEncode({"12", "34"}, "a0b1"), " 1 3"); // a, b: slots 10, 11 (empty)
    EXPECT_EQ(f.KeyEncode({"AB", "CD"}, "0a1b"), f.KeyEncode({"AB", "CD"}, "0A1B"));
    std::vector<std::string> many(40, "x");
    many[35] = "Z";
    EXPECT_EQ(f.KeyEncode(many, "Z"), "Z");
    EXPECT_EQ(f.KeyEncode({"\xC3\xA9\xC3\xA8"}, "00"), "\xC3\xA9\xC3\xA8");
}

TEST(Formatting, KeyDecode)
{
    Formatting f;
    f.SetFormat("0000-1111");
    EXPECT_EQ(f.KeyDecode("ABCD-WXYZ"), (std::vector<std::string>{"ABCD", "WXYZ"}));
    EXPECT_EQ(f.KeyDecode("ABCD-WXYZ", "1111-0000"), (std::vector<std::string>{"WXYZ", "ABCD"}));
    EXPECT_EQ(f.KeyDecode("ABC -WXYZ"), (std::vector<std::string>{"ABC", "WXYZ"}));
    EXPECT_EQ(f.KeyDecode("ABCD-WXYZ-EXTRA"), (std::vector<std::string>{"ABCD", "WXYZ"}));
    // The "E" stands where the template has "-", so it is not dropped as a literal but joins slot
    // 0.
    EXPECT_EQ(f.KeyDecode("ABCDEWXYZ"), (std::vector<std::string>{"ABCDE", "WXYZ"}));
    // The list reaches up to the highest slot named: a is slot 10, so there are 11 entries.
    std::vector<std::string> expected(11);
    expected[10] = "A";
    expected[2] = "B";
    EXPECT_EQ(f.KeyDecode("AB", "a2"), expected);
    // Both are refused: input shorter than the template, and a template that names no slot.
    EXPECT_THROW(f.KeyDecode("ABC"), quillet::Error);
    EXPECT_THROW(f.KeyDecode("ABC", "---"), quillet::Error);
}

TEST(Formatting, EncodeThenDecodeGivesBackTheSlots)
{
    Formatting f;
    // The slots encode to "WXYZ-1234-QR9 ", and decoding trims the space that padded the 9.
    const std::string templ = "AAAA-0000-BB11";
    const std::vector<std::string> slots = {"1234", "9", "", "", "",     "",
                                            "",     "",  "", "", "WXYZ", "QR"};
    std::vector<std::string> decoded = f.KeyDecode(f.KeyEncode(slots, templ), templ);
    EXPECT_EQ(decoded, slots);
}
