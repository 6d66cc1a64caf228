/*
 * Checks number reading, formatting and conversion to other notations: grouped decimals, base 36,
 * Roman numerals, arbitrary bases and English words. Malformed text is part of the input, and the
 * expected answer to it is 0, an empty string or an error sentence rather than an exception.
 * Formatting depends on the process locale, so the expected separators hold under the C locale.
 */
#include "quillet/Numbers.h"

#include <gtest/gtest.h>

namespace N = quillet::Numbers;

TEST(Numbers, ToDoubleIsLenientAndClamped)
{
    // Spaces and commas are skipped and reading stops at the first character that cannot belong to
    // the number, so "-12 34abc" is -1234. Large values stop at 900000000000000 either way, yet
    // "1e999" gives 0 and not that limit. D works as an exponent letter like E, and &H and &O
    // start hexadecimal and octal.
    const std::pair<std::string, double> cases[] = {
        {"1,234.5", 1234.5},
        {"  -12 34abc", -1234},
        {"12345678901234567890", 900000000000000.0},
        {"-12345678901234567890", -900000000000000.0},
        {"1.5E3", 1500},
        {"2D2", 200},
        {"&HFF", 255},
        {"&O17", 15},
        {"abc", 0},
        {"", 0},
        {"1e999", 0},
        {".5", 0.5},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(N::ToDouble(text), value) << text;
}

TEST(Numbers, GetNumberRoundsHalvesAwayFromZero)
{
    // 1.005 and 9.995 are stored in binary as slightly less, so rounding the raw double would give
    // 1.00 and 9.99; the decimal digits have to decide. A result that rounds to zero loses its
    // minus sign, as -0.004 does.
    const struct
    {
        const char* text;
        int precision;
        const char* expected;
    } cases[] = {
        {"2.5", 0, "3"},         {"-2.5", 0, "-3"},      {"3.5", 0, "4"},
        {"0.125", 2, "0.13"},    {"-0.125", 2, "-0.13"}, {"1.005", 2, "1.01"},
        {"0.124999", 2, "0.12"}, {"9.995", 2, "10.00"},  {"999,999.5", 0, "1,000,000"},
        {"-0.005", 2, "-0.01"},  {"-0.004", 2, "0.00"},  {"1234.5678", 3, "1,234.568"},
        {"0.5", 0, "1"},         {"1e-7", 2, "0.00"},    {"12", 3, "12.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(N::GetNumber(c.text, c.precision), c.expected) << c.text << " / " << c.precision;
}

TEST(Numbers, GetNumberAndGetCurrencyUseTheLocaleSeparators)
{
    // The tests run with LC_ALL=C: "," groups thousands and "." marks decimals.
    EXPECT_EQ(N::GetNumber("1234567.891"), "1,234,567.89");
    EXPECT_EQ(N::GetNumber("1,234", 0), "1,234");
    EXPECT_EQ(N::GetNumber("999.999", 2), "1,000.00");
    EXPECT_EQ(N::GetNumber("-0.001", 2), "0.00");
    EXPECT_EQ(N::GetNumber("abc", 3), "0.000");
    EXPECT_EQ(N::GetNumber("5", -1), "");
    EXPECT_EQ(N::GetCurrency("$1,234.5"), "1,234.50");
    EXPECT_EQ(N::GetCurrency("-$1,234.5"), "-1,234.50");
    EXPECT_EQ(N::GetCurrency("7"), "7.00");
}

TEST(Numbers, Base36)
{
    EXPECT_EQ(N::ToB36String(35), "Z");
    EXPECT_EQ(N::ToB36String(36), "10");
    EXPECT_EQ(N::ToB36String(0), "0");
    EXPECT_EQ(N::ToB36String(-5), "0");
    EXPECT_DOUBLE_EQ(N::ToB36Number("z"), 35);
    EXPECT_DOUBLE_EQ(N::ToB36Number("10"), 36);
    // 1295 is 35*36+35, written ZZ, and 1296 is the first value with three digits, 100.
    for (const std::int64_t n : {1, 35, 36, 1295, 1296, 123456789})
        EXPECT_DOUBLE_EQ(N::ToB36Number(N::ToB36String(n)), static_cast<double>(n));
}

TEST(Numbers, RomanBothWays)
{
    const std::pair<std::int64_t, std::string> cases[] = {
        {1994, "MCMXCIV"}, {4, "IV"},   {9, "IX"},           {14, "XIV"},    {40, "XL"},
        {90, "XC"},        {400, "CD"}, {3999, "MMMCMXCIX"}, {4000, "MMMM"}, {1, "I"},
    };
    for (const auto& [value, numeral] : cases) {
        EXPECT_EQ(N::Roman(value), numeral);
        EXPECT_EQ(N::RomanToNumber(numeral), value);
    }
    EXPECT_EQ(N::Roman(0), "");
    EXPECT_EQ(N::Roman(-3), "");
    // Lower case or a stray character makes the whole numeral count as 0; "XIVa" does not give 14.
    EXPECT_EQ(N::RomanToNumber("iv"), 0);
    EXPECT_EQ(N::RomanToNumber(""), 0);
    EXPECT_EQ(N::RomanToNumber("XIVa"), 0);
    for (std::int64_t v = 1; v <= 5000; ++v)
        ASSERT_EQ(N::RomanToNumber(N::Roman(v)), v) << v;
}

TEST(Numbers, NewGUIDHasTheStandardForm)
{
    const std::string a = N::NewGUID();
    const std::string b = N::NewGUID();
    // 32 digits, 4 dashes and 2 braces make 38. The test stops here if that fails, since the loop
    // below indexes into the string.
    ASSERT_EQ(a.size(), 38u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.front(), '{');
    EXPECT_EQ(a.back(), '}');
    // The opening brace shifts the groups of 8, 4, 4, 4 and 12 digits by one, putting the first
    // dash at 9.
    for (const std::size_t dash : {9u, 14u, 19u, 24u})
        EXPECT_EQ(a[dash], '-');
    EXPECT_EQ(a.find_first_not_of("{}-0123456789ABCDEF"), std::string::npos);
}

TEST(Numbers, BaseConvert)
{
    struct Case
    {
        std::string value;
        int base;
        int outputBase;
        std::string expected;
    };
    // Bases run from 2 to 36, and a digit outside the input base refuses the whole value. With
    // equal bases a valid value comes back as it is, zeros and letter case included, whereas
    // "0010" from base 2 to 10 becomes "2". Up to 14 digits are accepted.
    const Case cases[] = {
        {"FF", 16, 2, "11111111"},
        {"ff", 16, 10, "255"},
        {"0", 16, 2, "0"},
        {"G", 16, 2, ""},
        {"12", 2, 10, ""},
        {" 255 ", 10, 16, "FF"},
        {"0010", 2, 10, "2"},
        {"zz", 36, 10, "1295"},
        {"x", 16, 16, ""},
        {"00ab", 16, 16, "00ab"},
        {"10", 1, 10, ""},
        {"10", 10, 37, ""},
        {"123456789012345", 10, 16, ""}, // more than 14 digits
        {"99999999999999", 10, 36, "ZG3D62R5R"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(N::BaseConvert(c.value, c.base, c.outputBase), c.expected)
            << c.value << " " << c.base << "->" << c.outputBase;
}

TEST(Numbers, NumberToTextInEachStyle)
{
    struct Case
    {
        std::string value;
        std::string style;
        std::string expected;
    };
    // The "and" style adds the word before a last part under one hundred that follows something
    // larger: 105 has it, 100 and 99 do not. The "check" style rounds to hundredths and carries,
    // so 1.995 becomes two and 00/100. Eighteen digits are accepted and nineteen refused; commas
    // must part groups of three and may not follow the decimal point.
    const Case cases[] = {
        {"105", "and", "One Hundred and Five "},
        {"100", "and", "One Hundred "},
        {"99", "and", "Ninety Nine "},
        {"1005", "AND", "One Thousand and Five "},
        {"105", "", "One Hundred Five "},
        {"20", "", "Twenty "},
        {"0", "", "Zero "},
        {"2.5", "dollar", "Two Dollars and Five Cents"},
        {"2.5", "", "Two Point Five"},
        {"2.5", "text", "Two Point Five"},
        {"7", "dollar", "Seven Dollars "},
        {"12.345", "check", "Twelve and 35/100"},
        {"12", "check", "Twelve and 00/100"},
        {"1.995", "check", "Two and 00/100"},
        {"-42", "", "Minus Forty Two "},
        {"+3", "", "Plus Three "},
        {"1,234,567", "", "One Million Two Hundred Thirty Four Thousand Five Hundred Sixty Seven "},
        {"1000000000", "", "One Billion "},
        {"123456789012345678", "",
         "One Hundred Twenty Three Quadrillion Four Hundred Fifty Six Trillion Seven Hundred "
         "Eighty Nine Billion Twelve Million Three Hundred Forty Five Thousand Six Hundred "
         "Seventy Eight "},
        {"1234567890123456789", "", "Error - Number too large"},
        {"12,34", "", "Error - Improper use of commas"},
        {"1,234.5,6", "", "Error - Improper use of commas"},
        {"1,,234", "", "Error - Improper use of commas"},
        {"abc", "", "Error - Number improperly formed"},
        {"", "", "Error - Number improperly formed"},
        {"1e5", "", "Error - Number improperly formed"},
        {" 42 ", "", "Forty Two "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(N::NumberToText(c.value, c.style), c.expected) << c.value << " / " << c.style;
}
