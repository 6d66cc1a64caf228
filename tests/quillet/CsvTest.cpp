/*
 * Checks how single fields are written into a delimited line and read back out of it. CSVProcess
 * and AppendCSVField must produce the same field; ParseStr takes the field at a given position.
 * The two sides are not full opposites: writing doubles an inner quote, while reading drops
 * quotes, so the round trip at the end uses values without any.
 */
#include "quillet/General.h"

#include <gtest/gtest.h>

namespace G = quillet::General;

TEST(CSVProcess, QuotesOnlyWhenNeeded)
{
    // A comma, a quote, a CR or an LF makes the field quoted; an apostrophe does not. A lone quote
    // becomes four: itself doubled, plus the enclosing pair.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"cr\ronly", "\"cr\ronly\""},
        {"O'Brien", "O'Brien"},
        {"\"", "\"\"\"\""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(G::CSVProcess(in), out) << in;
        // Appending writes the same field after what the line holds.
        std::string line = "x,";
        // The separator is already in the line, so the call must add the field alone.
        G::AppendCSVField(line, in);
        EXPECT_EQ(line, "x," + out) << in;
    }
}

TEST(ParseStr, FieldRule)
{
    struct Case
    {
        std::string line;
        std::int64_t token;
        std::string delimiter;
        std::string encap;
        std::string expected;
    };
    const std::string abcd = "a,\"b,c\",d";
    // Positions count from 1, and 0 reads as the first. Negative positions and those past the end
    // give an empty string. Without an enclosing character the quoted comma splits too, and
    // without a delimiter the whole line is field 1. A quote that is never closed does not hide
    // the delimiter after it.
    const Case cases[] = {
        {abcd, 0, ",", "\"", "a"},
        {abcd, 1, ",", "\"", "a"},
        {abcd, 2, ",", "\"", "b,c"},
        {abcd, 3, ",", "\"", "d"},
        {abcd, 4, ",", "\"", ""},
        {abcd, 2, ",", "", "\"b"},
        {abcd, 3, ",", "", "c\""},
        {abcd, 0, ",", "", "a"},
        {abcd, -1, ",", "\"", ""},
        {"", 1, ",", "\"", ""},
        {"\"Smith, John\",john@example.com", 1, ",", "\"", "Smith, John"},
        {"\"Smith, John\",john@example.com", 2, ",", "\"", "john@example.com"},
        {"a,,c", 2, ",", "\"", ""},
        {"a,,c", 3, ",", "\"", "c"},
        {"a,b,", 3, ",", "\"", ""},
        {"one", 1, ",", "\"", "one"},
        {"say \"\"hi\"\",x", 1, ",", "\"", "say hi"}, // doubled quotes are not an escape
        {"\"unclosed,x", 2, ",", "\"", "x"},
        {"a;\"b;c\";d", 2, ";", "\"", "b;c"},
        {"a\tb", 2, "\t", "", "b"},
        {"x,y", 1, "", "", "x,y"},
        {"x,y", 2, "", "", ""},
        {"caf\xC3\xA9,\xC3\xA9t\xC3\xA9", 2, ",", "\"", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G::ParseStr(c.line, c.token, c.delimiter, c.encap), c.expected)
            << c.line << " token " << c.token;
}

TEST(ParseStr, ReadsBackWhatCSVProcessWritesWhenNoQuotesInside)
{
    const std::vector<std::string> values = {"alice@example.com", "Smith, Jr.", "", "x"};
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i)
        line += (i ? "," : "") + G::CSVProcess(values[i]);
    // The index is moved up by one because ParseStr counts fields from 1.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(G::ParseStr(line, static_cast<std::int64_t>(i + 1), ",", "\""), values[i]);
}
