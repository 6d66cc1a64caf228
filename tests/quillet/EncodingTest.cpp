/*
 * Exercises run-length coding, the bracketed key and value text, and the position search that
 * tells single characters from doubled ones. The coders are mostly checked by decoding their own
 * output, with a few literal strings that pin the stored form itself. The search is driven by a
 * table of 1-based positions.
 */
#include "quillet/General.h"

#include <gtest/gtest.h>

namespace G = quillet::General;

TEST(RLE, RunsOfEveryAwkwardLengthRoundTrip)
{
    // The lengths sit around the limits of a one-byte count: "~" is itself byte 126, so a count of
    // 126 would look like a second marker, and 255 is the largest byte.
    for (const std::size_t run : {1, 2, 3, 126, 127, 128, 253, 254, 255, 300, 509, 1000}) {
        for (const std::string unit : {"a", "~", "\xC3\xA9", "\x7F"}) {
            std::string text;
            for (std::size_t i = 0; i < run; ++i)
                text += unit;
            const std::string encoded = G::RLEEncode(text);
            EXPECT_EQ(G::RLEDecode(encoded), text) << run << " x " << unit;
            // A run of "a" takes three bytes, the letter, the marker and a count, so four is the
            // shortest run that has to shrink.
            if (unit == "a" && run >= 4) {
                EXPECT_LT(encoded.size(), text.size()) << run;
            }
        }
    }
}

TEST(RLE, MixedTextsRoundTrip)
{
    const std::string texts[] = {
        "",
        "~",
        "~~~x~",
        "aaa~bbb",
        "aaaa~~~~aaaa",
        "ab~" + std::string(300, 'b') + "~" + std::string(126, '~'),
        std::string(127, 'x') + "~" + std::string(3, 'x'),
        "hello   world\r\n\r\n\r\n",
        "\xFF\xFF\xFF\xFE invalid bytes \xC3",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(G::RLEDecode(G::RLEEncode(text)), text) << text;
}

TEST(RLE, DecodesTheMarkerForms)
{
    EXPECT_EQ(G::RLEDecode("a~\x03"), "aaaa");
    EXPECT_EQ(G::RLEDecode("~~"), "~");
    EXPECT_EQ(G::RLEDecode("a~\x02~\x02"), "aaa~~"); // after a marker "~" is repeated
    EXPECT_EQ(G::RLEDecode("x~"), "x~");
}

TEST(PairText, EncodeEscapesBracketsAndSkipsEmptyKeys)
{
    // The key [x] gets its brackets doubled before the outer pair is added, giving [[[x]]], and
    // the empty key takes its value "lost" out with it.
    EXPECT_EQ(G::PairEncode({"k", "", "[x]"}, {"v", "lost", "a]b"}),
              "[k]\r\nv\r\n[[[x]]]\r\na]]b\r\n");
    EXPECT_EQ(G::PairEncode({"a"}, {}), "");
}

TEST(PairText, DecodeGivesBackWhatEncodeWrote)
{
    const std::vector<std::vector<std::string>> keySets = {
        {"name"},
        {"a", "b", "c"},
        {"[", "]", "[]", "]]x[[", "k\r\ney"},
    };
    const std::vector<std::vector<std::string>> valueSets = {
        {"value"},
        {"", "two\r\nlines", "[bracketed]"},
        {"]", "[", "", "\r\n", "x\r\n[y]\r\nz"},
    };
    for (std::size_t s = 0; s < keySets.size(); ++s) {
        const std::string text = G::PairEncode(keySets[s], valueSets[s]);
        // The second variant lacks the final CR LF, which the decoder must accept as well.
        for (const std::string& variant : {text, text.substr(0, text.size() - 2)}) {
            std::vector<std::string> keys, values;
            G::PairDecode(variant, keys, values);
            EXPECT_EQ(keys, keySets[s]) << variant;
            EXPECT_EQ(values, valueSets[s]) << variant;
        }
    }
}

TEST(GetPos, SkipsDoubledAndFindsRunStarts)
{
    struct Case
    {
        std::string text;
        std::string find;
        std::int64_t start;
        bool first;
        std::int64_t expected;
    };
    // An odd run holds one unpaired character: in "a]]]" it is reported at 4, after the pair, or
    // at 2, the start of the run, when first is true. Even runs are skipped, 0 means not found,
    // and an accented letter counts as one position.
    const Case cases[] = {
        {"ab]cd", "]", 1, false, 3}, {"a]]b]", "]", 1, false, 5},     {"a]]b]", "]", 1, true, 5},
        {"a]]]", "]", 1, false, 4},  {"a]]]", "]", 1, true, 2},       {"a]]]]]", "]", 1, true, 2},
        {"]]", "]", 1, false, 0},    {"x]y]", "]", 3, false, 4},      {"x]", "]", 9, false, 0},
        {"", "]", 1, false, 0},      {"\xC3\xA9]", "]", 1, false, 2}, {"[[[k]", "[", 1, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G::GetPos(c.text, c.find, c.start, c.first), c.expected)
            << c.text << " from " << c.start;
}
