/*
 * Checks general string routines such as padding, stripping, word search, splitting and wrapping,
 * along with temporary files and the conversion between bytes and text. Many cases sit in tables
 * and expect widths and positions in characters, not bytes, which the accented samples bring out.
 * The wrapping check leans on SeparateString and CountOccurence, so a change to either can show up
 * there too.
 */
#include "quillet/Error.h"
#include "quillet/General.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace G = quillet::General;

TEST(AlignData, PadsAndCuts)
{
    struct Case
    {
        std::string data;
        std::int64_t width;
        int justification;
        std::string expected;
    };
    // Justification 0 aligns left, 1 right and 2 centres, while 3 and -1 give an empty string.
    // Cutting drops characters from the far side, so right alignment keeps "def". Centred in 8,
    // "abc" has 5 spare spaces, 2 before and 3 after; centred in 4, "abcdef" loses one character
    // from each end.
    const Case cases[] = {
        {"abc", 8, 2, "  abc   "},
        {"abc", 6, 0, "abc   "},
        {"abc", 6, 1, "   abc"},
        {"abc", 3, 2, "abc"},
        {"abcdef", 3, 0, "abc"},
        {"abcdef", 3, 1, "def"},
        {"abcdef", 4, 2, "bcde"},
        {"abc", 5, 3, ""},
        {"abc", 5, -1, ""},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, 0, "\xC3\xA9\xC3\xA9"},
        {"\xC3\xA9", 3, 1, "  \xC3\xA9"},
        {"", 0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G::AlignData(c.data, c.width, c.justification), c.expected)
            << c.data << " " << c.width << " " << c.justification;
    EXPECT_THROW(G::AlignData("x", -1), quillet::Error);
    EXPECT_EQ(G::AlignData(std::string(40000, 'x'), 40001).size(), 40001u);
}

TEST(FillSpace, PadsButNeverCuts)
{
    struct Case
    {
        std::string str;
        int position;
        std::int64_t length;
        std::optional<std::string> expected;
    };
    // When centring, half the spare space goes before the text, with halves rounded to the even
    // number. An unknown position gives no result, but text that already fills the length comes
    // back whatever the position.
    const Case cases[] = {
        {"x", 2, 4, "  x "},     // 1.5 rounds to 2
        {"x", 2, 6, "  x   "},   // 2.5 rounds to 2
        {"x", 2, 8, "    x   "}, // 3.5 rounds to 4
        {"x", 2, 5, "  x  "},
        {"x", 0, 4, "x   "},
        {"x", 1, 4, "   x"},
        {"x", 7, 4, std::nullopt},
        {"longer than", 0, 4, "longer than"},
        {"longer than", 9, 4, "longer than"},
        {"\xC3\xA9", 1, 3, "  \xC3\xA9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G::FillSpace(c.str, c.position, c.length), c.expected) << c.str;
    EXPECT_EQ(G::FillSpace("abc")->size(), 14u);
}

TEST(CountOccurence, CountsOverlapping)
{
    // The search moves on one character after a match, so "aaa" holds "aa" at positions 1 and 2.
    EXPECT_EQ(G::CountOccurence("aaa", "aa"), 2);
    EXPECT_EQ(G::CountOccurence("abcabc", "bc"), 2);
    EXPECT_EQ(G::CountOccurence("abc", "x"), 0);
    EXPECT_EQ(G::CountOccurence("abc", ""), 0);
    EXPECT_EQ(G::CountOccurence("\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"), 2);
}

TEST(StripChar, RemovesUntilNoneLeft)
{
    // Removal repeats, since taking a match out can form a new one: "aabb" becomes "ab" and then
    // nothing.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"aabb", "ab", ""},
        {"a-b-c", "-", "abc"},
        {"xaabbx", "ab", "xx"},
        {"abc", "", "abc"},
        {"aaa", "aa", "a"},
        {"hello", "xyz", "hello"},
        {"\xC3\xA9x\xC3\xA9", "x", "\xC3\xA9\xC3\xA9"},
    };
    for (const auto& [text, pattern, expected] : cases)
        EXPECT_EQ(G::StripChar(text, pattern), expected) << text << " / " << pattern;
}

TEST(StrRepeat, RepeatsOrRefuses)
{
    EXPECT_EQ(G::StrRepeat(3, "ab"), "ababab");
    EXPECT_EQ(G::StrRepeat(0, "ab"), "");
    EXPECT_EQ(G::StrRepeat(5, ""), "");
    EXPECT_THROW(G::StrRepeat(-1, "x"), quillet::Error);
}

TEST(SearchWord, PositionWithinTheTextFromTheStartWord)
{
    const std::string fox = "the quick brown fox";
    struct Case
    {
        std::string text;
        std::string word;
        std::int64_t skip;
        bool caseSensitive;
        std::int64_t expected;
    };
    // Positions are 1-based and counted from the first word searched, so after skipping three
    // words "brown" is at 1. Skipping more words than there are searches the whole text, which
    // gives 11 again. Matching without regard to case covers accented letters too.
    const Case cases[] = {
        {fox, "brown", 0, false, 11},
        {fox, "brown", 3, false, 1},
        {fox, "brown", 4, false, 0},
        {fox, "brown", 99, false, 11},
        {fox, "BROWN", 0, false, 11},
        {fox, "BROWN", 0, true, 0},
        {fox, "the", 0, false, 1},
        {fox, "cat", 0, false, 0},
        {"a  b", "b", 0, false, 4},
        {"\xC3\xA9t\xC3\xA9 fox", "fox", 0, false, 5},
        {"\xC3\x89T\xC3\x89 fox", "\xC3\xA9t\xC3\xA9", 0, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G::SearchWord(c.text, c.word, c.skip, c.caseSensitive), c.expected)
            << c.text << " / " << c.word << " / " << c.skip;
}

TEST(SeparateString, KeepsEmptyPieces)
{
    // The stale entry shows that the list is replaced, not extended.
    std::vector<std::string> result{"stale"};
    G::SeparateString(result, "a,,b,", ",");
    EXPECT_EQ(result, (std::vector<std::string>{"a", "", "b", ""}));
    G::SeparateString(result, "", ",");
    EXPECT_EQ(result, (std::vector<std::string>{""}));
    G::SeparateString(result, "a::b", "::");
    EXPECT_EQ(result, (std::vector<std::string>{"a", "b"}));
    G::SeparateString(result, "abc", "");
    EXPECT_EQ(result, (std::vector<std::string>{"abc"}));
}

TEST(WordWrap, LinesNeverExceedTheWidthAndNothingIsLost)
{
    // The space at a break starts the next line rather than vanishing, so no character is lost.
    EXPECT_EQ(G::WordWrap("the quick brown fox", 10), "the quick\r\n brown fox");
    EXPECT_EQ(G::WordWrap("abcdefghij", 4), "abcd\r\nefgh\r\nij");
    // A word too long for a line is cut, and its first part fills the rest of the current line.
    EXPECT_EQ(G::WordWrap("ab cdefghij", 4), "ab c\r\ndefg\r\nhij");
    EXPECT_EQ(G::WordWrap("abcd ef", 4), "abcd\r\n ef");
    EXPECT_EQ(G::WordWrap("", 4), "");
    EXPECT_THROW(G::WordWrap("x", 0), quillet::Error);
    const std::string text = "Lorem ipsum dolor sit amet, consectetur  adipiscing elit, sed do "
                             "eiusmod tempor incididunt ut labore \xC3\xA9t dolore magna aliqua";
    for (std::int64_t width : {1, 3, 7, 12, 80}) {
        const std::string wrapped = G::WordWrap(text, width);
        std::string joined;
        std::vector<std::string> lines;
        G::SeparateString(lines, wrapped, "\r\n");
        for (const std::string& line : lines) {
            // The accented letter takes two bytes, so taking off the number of times it occurs
            // turns the byte length into a character count.
            EXPECT_LE(static_cast<std::int64_t>(std::string(line).size() -
                                                G::CountOccurence(line, "\xC3\xA9")),
                      width)
                << line;
            // Joining without separators gives the input back, as the sample has no CR LF of its
            // own.
            joined += line;
        }
        EXPECT_EQ(joined, text) << width;
    }
}

TEST(TempFiles, TempFileIsNewPrivateAndInTempPath)
{
    const std::string folder = G::TempPath();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    const std::string a = G::TempFile();
    const std::string b = G::TempFile();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind(folder, 0), 0u);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}

TEST(ByteArrays, Windows1252BothWays)
{
    // 0x81 has no character in Windows-1252 and is carried as U+0081, so that the way back gives
    // the same byte.
    const std::vector<std::uint8_t> bytes = {'A', 0xE9, 0x80, 0x9C, 0x81, 0xFF};
    const std::string text = G::BA2S(bytes);
    EXPECT_EQ(text, "A\xC3\xA9\xE2\x82\xAC\xC5\x93\xC2\x81\xC3\xBF");
    EXPECT_EQ(G::S2BA(text), bytes);
    // One "?" replaces each character that has no byte: the three-byte character as a whole, and
    // the lone invalid byte.
    EXPECT_EQ(G::S2BA("\xE4\xB8\xAD\xFF"), (std::vector<std::uint8_t>{'?', '?'}));
    EXPECT_TRUE(G::S2BA("").empty());
    EXPECT_EQ(G::BA2S({}), "");
}
