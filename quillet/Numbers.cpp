// Numbers: parsing, formatting, bases, Roman numerals and GUIDs. The English words are in
// NumbersWords.cpp.

#include "quillet/Numbers.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <random>

namespace quillet::Numbers {

namespace {

constexpr double kClamp = 900000000000000.0;
constexpr std::string_view kDigits36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string withoutCommas(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != ',')
            out.push_back(c);
    }
    return out;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives 0 to 35, with letters in either case, or -1. It knows no base, so callers must compare the
// result with theirs.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return -1;
}

/// The lenient reading rule: the leading number of `text`; no value when it cannot be
/// represented.
std::optional<double> readLeading(std::string_view text)
{
    // Blanks, tabs and line feeds are dropped even between digits, so "1 2" reads as 12.
    std::string s;
    s.reserve(text.size());
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n')
            s.push_back(c);
    }
    // Setting bit 0x20 turns "H" and "O" into lower case, so one test covers both cases.
    const char kind = s.size() >= 2 && s[0] == '&' ? static_cast<char>(s[1] | 0x20) : '\0';
    if (kind == 'h' || kind == 'o') {
        const int radix = kind == 'h' ? 16 : 8;
        // Reading stops at the first digit that does not fit the radix: "&HFG" gives 15, and "&H"
        // alone gives 0.
        double value = 0;
        for (std::size_t i = 2; i < s.size(); ++i) {
            const int d = digitValue(s[i]);
            if (d < 0 || d >= radix)
                break;
            value = value * radix + d;
        }
        return value;
    }
    std::string number;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            number.push_back('-');
        ++i;
    }
    // Set by digits on either side of the point, so ".5" and "5." are numbers, while "-" or "."
    // alone gives 0.
    bool digits = false;
    while (i < s.size() && isDigit(s[i])) {
        number.push_back(s[i++]);
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        number.push_back('.');
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            number.push_back(s[i++]);
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    // "D" is accepted as an exponent letter and rewritten as "e", the form from_chars reads: "1D3"
    // gives 1000.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent.push_back(s[j++]);
        bool expDigits = false;
        while (j < s.size() && isDigit(s[j])) {
            exponent.push_back(s[j++]);
            expDigits = true;
        }
        // Without digits the exponent is left out, so "12e" still reads as 12.
        if (expDigits)
            number += exponent;
    }
    double value = 0;
    const char* first = number.data();
    if (number[0] == '-')
        ++first; // from_chars reads no '+' but does read '-'; keep it simple and symmetric
    const auto [ptr, ec] = std::from_chars(first, number.data() + number.size(), value);
    // A number too large for a double, such as "1E400", yields no value; each caller picks its own
    // fallback.
    if (ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return number[0] == '-' ? -value : value;
}

struct Separators
{
    std::string thousands = ",";
    std::string decimal = ".";
};

Separators userSeparators()
{
    Separators seps;
    // Loads the locale named by the environment into a separate object, so the process-wide locale
    // stays untouched. On failure the defaults "," and "." apply.
    const locale_t loc = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc)
        return seps;
    const char* decimal = ::nl_langinfo_l(RADIXCHAR, loc);
    const char* thousands = ::nl_langinfo_l(THOUSEP, loc);
    // The texts are copied into seps because the returned pointers may not outlive the locale
    // freed below.
    if (decimal && *decimal)
        seps.decimal = decimal;
    if (thousands && *thousands)
        seps.thousands = thousands;
    ::freelocale(loc);
    // A locale with a decimal comma and no thousands separator would leave "," in both roles; the
    // thousands separator then becomes ".".
    if (seps.thousands == seps.decimal)
        seps.thousands.assign(1, seps.decimal == "," ? '.' : ',');
    return seps;
}

// The magnitude of value with exactly precision decimals, rounded half away from zero on the
// number as it is written (its shortest decimal form), as a "#,##0.00" format rounds: 2.5
// gives 3 and 0.125 gives 0.13.
std::string roundedFixed(double value, int precision)
{
    // 400 characters hold any finite double in fixed form: the largest have 309 digits, and the
    // smallest need fewer than 330 characters.
    std::string buffer(400, '\0');
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                         std::fabs(value), std::chars_format::fixed);
    if (ec != std::errc())
        return {};
    const std::string shortest(buffer.data(), end);
    const std::size_t point = shortest.find('.');
    std::string digits = shortest.substr(0, point);
    std::string decimals = point == std::string::npos ? std::string() : shortest.substr(point + 1);
    const auto places = static_cast<std::size_t>(precision);
    // The deciding digit must be read before the resize, which cuts it off.
    const bool roundUp = decimals.size() > places && decimals[places] >= '5';
    decimals.resize(places, '0');
    digits += decimals;
    if (roundUp) {
        // Carries through trailing nines. For 9.99 with one decimal, "99" turns into "00" and
        // gains a leading 1, giving "100".
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    // Counted from the right after the carry, since that may have added a digit: "100" with one
    // place splits into "10" and "0".
    const std::size_t whole = digits.size() - places;
    return places == 0 ? digits : digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string formatGrouped(double value, int precision)
{
    const std::string plain = roundedFixed(value, precision);
    if (plain.empty())
        return {};
    const std::size_t point = plain.find('.');
    const std::string whole = plain.substr(0, point);
    const Separators seps = userSeparators();
    std::string out;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains: in 1234567 before the 2
        // and the 5. The test on i prevents one in front of "123".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += seps.thousands;
        out.push_back(whole[i]);
    }
    if (point != std::string::npos)
        out += seps.decimal + plain.substr(point + 1);
    // Tested on the rounded text, so -0.001 with two decimals gives "0.00" without a minus sign.
    const bool zero = plain.find_first_not_of("0.") == std::string::npos;
    return (value < 0 && !zero) ? "-" + out : out;
}

std::string_view trimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

double ToDouble(std::string_view text)
{
    const std::string plain = withoutCommas(text);
    if (plain.empty())
        return 0;
    // Text without a representable value gives 0 rather than the bound: "1E400" yields 0, "1E300"
    // the upper bound.
    const std::optional<double> value = readLeading(plain);
    if (!value)
        return 0;
    return std::clamp(*value, -kClamp, kClamp);
}

std::string GetNumber(std::string_view text, int precision)
{
    if (precision < 0 || precision > 100)
        return {};
    // Text without a leading number counts as 0 and is formatted, so an empty text with precision
    // 2 gives a zero with two decimals. An empty result means a bad precision or an
    // unrepresentable number.
    const std::optional<double> value = readLeading(withoutCommas(text));
    if (!value)
        return {};
    return formatGrouped(*value, precision);
}

std::string GetCurrency(std::string_view text)
{
    std::string s(trimBlanks(text));
    // The sign has to go because readLeading would stop at it and return 0. "$5", "-$5" and "$-5"
    // are all handled.
    if (!s.empty() && s[0] == '$')
        s.erase(0, 1);
    else if (s.size() >= 2 && s[0] == '-' && s[1] == '$')
        s.erase(1, 1);
    return GetNumber(s, 2);
}

double ToB36Number(std::string_view str)
{
    double value = 0;
    double place = 1;
    // Works from the last character, with place growing by a factor of 36: "1Z" is 35 + 1 * 36 =
    // 71.
    for (std::size_t k = str.size(); k-- > 0;) {
        char c = str[k];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        const int code = static_cast<unsigned char>(c);
        value += (isDigit(c) ? c - '0' : code - 55) * place;
        place *= 36;
    }
    return value;
}

std::string ToB36String(std::int64_t number)
{
    if (number <= 0)
        return "0";
    std::string out;
    // The remainders come out lowest digit first, so each is put in front: 71 gives "Z", then
    // "1Z". Zero would produce no digits and is answered above.
    for (; number > 0; number /= 36)
        out.insert(out.begin(), kDigits36[static_cast<std::size_t>(number % 36)]);
    return out;
}

std::string Roman(std::int64_t value)
{
    // A billion already needs a million "M"s; larger values give no numeral.
    if (value < 1 || value > 1000000000)
        return {};
    std::string out(static_cast<std::size_t>(value / 1000), 'M');
    const char letters[3][3] = {{'C', 'D', 'M'}, {'X', 'L', 'C'}, {'I', 'V', 'X'}};
    const std::int64_t digits[3] = {value / 100 % 10, value / 10 % 10, value % 10};
    // Hundreds, tens and units follow one pattern with different letters; a zero digit adds
    // nothing. 1994 is "M", then 9, 9 and 4 as "CM", "XC" and "IV".
    for (int k = 0; k < 3; ++k) {
        const auto d = static_cast<int>(digits[k]);
        const char one = letters[k][0], five = letters[k][1], ten = letters[k][2];
        if (d >= 1 && d <= 3)
            out.append(static_cast<std::size_t>(d), one);
        else if (d == 4)
            out += {one, five};
        else if (d >= 5 && d <= 8)
            out += five + std::string(static_cast<std::size_t>(d - 5), one);
        else if (d == 9)
            out += {one, ten};
    }
    return out;
}

std::int64_t RomanToNumber(std::string_view roman)
{
    auto letterValue = [](char c) -> std::int64_t {
        switch (c) {
        case 'M':
            return 1000;
        case 'D':
            return 500;
        case 'C':
            return 100;
        case 'L':
            return 50;
        case 'X':
            return 10;
        case 'V':
            return 5;
        case 'I':
            return 1;
        default:
            return 0;
        }
    };
    std::int64_t total = 0;
    for (std::size_t i = 0; i < roman.size(); ++i) {
        const std::int64_t v = letterValue(roman[i]);
        // One unknown character, lower-case letters included, makes the whole result 0.
        if (v == 0)
            return 0;
        const std::int64_t next = i + 1 < roman.size() ? letterValue(roman[i + 1]) : 0;
        // A letter before a larger one is subtracted: "XIV" is 10 - 1 + 5 = 14. The order of
        // letters is not checked, so "IIX" gives 1 - 1 + 10 = 10.
        total += next > v ? -v : v;
    }
    return total;
}

std::string NewGUID()
{
    // random_device may throw when no random source is available; the caller then gets an empty
    // string.
    try {
        std::random_device device;
        unsigned char bytes[16];
        for (int i = 0; i < 16; i += 4) {
            const auto word = static_cast<std::uint32_t>(device());
            for (int k = 0; k < 4; ++k)
                bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
        }
        // Fixes the four version bits to 4 and, in byte 8, the two variant bits to binary 10, as a
        // random GUID requires. The other 122 bits stay random.
        bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
        bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
        std::string out = "{";
        for (int i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10)
                out.push_back('-');
            out.push_back(kDigits36[bytes[i] >> 4]);
            out.push_back(kDigits36[bytes[i] & 0xF]);
        }
        out.push_back('}');
        return out;
    } catch (...) {
        return {};
    }
}

std::string BaseConvert(std::string_view value, int base, int outputBase)
{
    if (base < 2 || base > 36 || outputBase < 2 || outputBase > 36)
        return {};
    const std::string_view trimmed = trimBlanks(value);
    if (trimmed.empty())
        return {};
    // The whole text is checked before any conversion, so a sign, a point or an inner blank gives
    // an empty result.
    for (const char c : trimmed) {
        const int d = digitValue(c);
        if (d < 0 || d >= base)
            return {};
    }
    // An equal base returns the trimmed text as written, with its letter case and leading zeros,
    // and is not subject to the length limit below.
    if (base == outputBase)
        return std::string(trimmed);
    // The number of characters times log10 of the base bounds the value by 10^14, so the loop
    // below cannot overflow. In base 16, 11 characters (13.2) pass and 12 (14.4) do not; leading
    // zeros count too.
    if (static_cast<double>(trimmed.size()) * std::log(base) / std::log(10.0) > 14)
        return {};
    std::int64_t number = 0;
    for (const char c : trimmed)
        number = number * base + digitValue(c);
    if (outputBase == 10)
        return std::to_string(number);
    std::string out;
    for (; number > 0; number /= outputBase)
        out.insert(out.begin(), kDigits36[static_cast<std::size_t>(number % outputBase)]);
    // Zero leaves the loop without a digit, so it is written here.
    return out.empty() ? "0" : out;
}

} // namespace quillet::Numbers
