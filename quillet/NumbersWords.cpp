// Numbers: NumberToText, numbers written out in English words.

#include "quillet/Numbers.h"

#include "quillet/Utf8.h"

#include <array>

namespace quillet::Numbers {

namespace {

// The index is the number itself up to 20; from there each entry stands for a full ten, so a tens
// digit t finds its word at t + 18: 30 is at 3 + 18 = 21 and 90 at 27. Reordering the table breaks
// group() and the digit words after the decimal point.
constexpr std::array<std::string_view, 28> kWords = {
    "Zero",     "One",     "Two",     "Three",     "Four",     "Five",     "Six",
    "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",   "Thirteen",
    "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen", "Twenty",
    "Thirty",   "Forty",   "Fifty",   "Sixty",     "Seventy",  "Eighty",   "Ninety",
};

const std::string kImproper = "Error - Number improperly formed";
const std::string kCommas = "Error - Improper use of commas";
const std::string kTooLarge = "Error - Number too large";

// True for an empty text as well, which lets NumberToText accept ".5" (no whole part) and "5" (no
// decimals).
bool allDigits(std::string_view s)
{
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

/// A numeric text as the number test accepts it: sign, currency sign, digits with commas, a
/// decimal point, an exponent; or a "&H"/"&O" literal.
bool isNumeric(std::string_view s)
{
    if (s.size() > 2 && s[0] == '&') {
        // Setting bit 0x20 lower-cases an ASCII letter and leaves a digit as it is, so "&h1f" and
        // "&H1F" are tested alike. NumberToText still answers kImproper for such a literal,
        // because its "&" fails allDigits.
        const char kind = static_cast<char>(s[1] | 0x20);
        if (kind != 'h' && kind != 'o')
            return false;
        for (std::size_t i = 2; i < s.size(); ++i) {
            const char c = static_cast<char>(s[i] | 0x20);
            const bool ok = kind == 'h' ? ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))
                                        : (c >= '0' && c <= '7');
            if (!ok)
                return false;
        }
        return true;
    }
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    if (i < s.size() && s[i] == '$')
        ++i;
    // At least one real digit must turn up on either side of the point: "5." and ".5" pass, while
    // "$", "." and "," do not.
    bool digits = false;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ',')) {
        digits = digits || s[i] != ',';
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ',')) {
            digits = digits || s[i] != ',';
            ++i;
        }
    }
    if (!digits)
        return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        // An exponent mark must be followed by at least one digit, so "1E" and "1E+" are refused.
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == start)
            return false;
    }
    return i == s.size();
}

/// Three digits in words; "and" before the tens and units when something stands before them.
std::string group(int value, bool useAnd, bool somethingBefore)
{
    // Each word is added with a blank after it, so a caller can append "Million " or the next
    // group directly. A value of 0 gives an empty text.
    std::string out;
    const int hundreds = value / 100;
    if (hundreds > 0)
        out += std::string(kWords[static_cast<std::size_t>(hundreds)]) + " Hundred ";
    const int tens = value % 100;
    if (useAnd && (hundreds > 0 || somethingBefore) && tens > 0)
        out += "and ";
    int rest = tens;
    // Exactly 20 skips this branch and is found directly in kWords, like 1 to 19. For 45 the
    // branch adds kWords[22], "Forty", and leaves 5 for the next step; for 30 it leaves 0, which
    // adds nothing.
    if (tens > 20) {
        out += std::string(kWords[static_cast<std::size_t>(tens / 10) + 18]) + " ";
        rest = tens % 10;
    }
    if (rest > 0)
        out += std::string(kWords[static_cast<std::size_t>(rest)]) + " ";
    return out;
}

/// Adds one to a text of decimal digits.
std::string incremented(std::string digits)
{
    // Walks from the last digit to the first, turning each 9 into 0 until a digit can take the
    // carry: "199" becomes "200". When all are 9 the loop runs out and a 1 is put in front: "999"
    // becomes "1000".
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

} // namespace

// Works on text rather than on a floating-point value, so no digit is lost to rounding. The order
// matters: the checks first narrow the input to plain digits, then cents are rounded, and only
// then is the whole part measured and split into groups of three.
std::string NumberToText(std::string_view valueIn, std::string_view formatStyle)
{
    const std::string style = utf8::fold(formatStyle);
    const bool andStyle = style == "and";
    const bool checkStyle = style == "check";
    const bool dollarStyle = style == "dollar";

    std::string_view value = valueIn;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    if (!isNumeric(value))
        return kImproper;

    const std::size_t point = value.find('.');
    std::string whole(value.substr(0, point));
    const bool hasPoint = point != std::string_view::npos;
    const std::string decimals = hasPoint ? std::string(value.substr(point + 1)) : std::string();

    // isNumeric lets commas through on both sides of the point, so misplaced ones are caught here
    // and in the loop over the whole part.
    if (decimals.find(',') != std::string::npos || value.find(",.") != std::string_view::npos ||
        value.find(".,") != std::string_view::npos || value.find(",,") != std::string_view::npos)
        return kCommas;

    std::string prefix;
    if (!whole.empty() && (whole[0] == '+' || whole[0] == '-')) {
        prefix = whole[0] == '+' ? "Plus " : "Minus ";
        whole.erase(0, 1);
    }
    if (whole.find(',') != std::string::npos) {
        std::string plain;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (whole[i] != ',') {
                plain.push_back(whole[i]);
                continue;
            }
            // Counts the digits to the right of this comma, other commas left out; the count must
            // be a multiple of three. In "1,234,567" the commas see 6 and 3 digits and pass, while
            // the one in "12,34" sees 2 and gives kCommas.
            std::size_t digitsAfter = 0;
            for (std::size_t k = i + 1; k < whole.size(); ++k)
                digitsAfter += whole[k] != ',';
            if (digitsAfter == 0 || digitsAfter % 3 != 0)
                return kCommas;
        }
        whole = plain;
    }
    // Turns away what isNumeric accepts but cannot be spelled here, such as "$5" or "1E5". From
    // this point std::stoll and the kWords lookups rely on having digits only.
    if (!allDigits(whole) || !allDigits(decimals))
        return kImproper;
    // Leading zeros must go before the length is measured, or they would count towards kTooLarge.
    // A text of zeros, or the empty whole part of ".5", is erased completely and becomes "0".
    whole.erase(0, whole.find_first_not_of('0'));
    if (whole.empty())
        whole = "0";

    // Cheque amounts keep two cents digits, rounded half up; a carry reaches the whole part.
    std::string cents;
    if (checkStyle) {
        // Padding makes three digits available: "5" becomes "500" and gives 50 cents. For "1.995"
        // the sum is 99 + 1 = 100, so the cents become 00 and the whole part 2. Decimals after the
        // third have no influence.
        const std::string d = (decimals + "000").substr(0, 3);
        int c = (d[0] - '0') * 10 + (d[1] - '0') + (d[2] >= '5' ? 1 : 0);
        if (c == 100) {
            c = 0;
            whole = incremented(whole);
        }
        cents = {static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10)};
    }

    std::string high;
    std::string low = whole;
    // Cuts the number into its last nine digits and up to nine before them, so 18 digits is the
    // limit. As this follows the cents carry, a cheque amount of eighteen nines and ".995" grows
    // to 19 digits and is refused.
    if (whole.size() >= 10) {
        high = whole.substr(0, whole.size() - 9);
        low = whole.substr(whole.size() - 9);
        if (high.size() > 9)
            return kTooLarge;
    }
    const long long highValue = high.empty() ? 0 : std::stoll(high);
    const long long lowValue = std::stoll(low);

    std::string words;
    // For 1234567890123 the high part is 1234, read as 1 trillion and 234 billion, and the low
    // part 567890123, read as 567 million, 890 thousand and 123. A group of zero is skipped
    // together with its scale word.
    if (highValue > 0) {
        if (highValue / 1000000 > 0)
            words += group(static_cast<int>(highValue / 1000000), false, false) + "Quadrillion ";
        if (highValue / 1000 % 1000 > 0)
            words += group(static_cast<int>(highValue / 1000 % 1000), false, false) + "Trillion ";
        if (highValue % 1000 > 0)
            words += group(static_cast<int>(highValue % 1000), false, false) + "Billion ";
    }
    if (highValue == 0 && lowValue == 0)
        words += "Zero ";
    if (lowValue / 1000000 > 0)
        words += group(static_cast<int>(lowValue / 1000000), false, false) + "Million ";
    if (lowValue / 1000 % 1000 > 0)
        words += group(static_cast<int>(lowValue / 1000 % 1000), false, false) + "Thousand ";
    // Only this last group can receive "and": in the "and" style 1005 reads "One Thousand and
    // Five", while 5 alone stays "Five".
    if (lowValue % 1000 > 0)
        words +=
            group(static_cast<int>(lowValue % 1000), andStyle, highValue > 0 || lowValue >= 1000);

    if (dollarStyle)
        words += "Dollars ";
    if (checkStyle) {
        words += "and " + cents + "/100";
    } else if (!decimals.empty()) {
        // Decimals are read digit by digit and never rounded: 3.14 gives "Three Point One Four",
        // or "Three Dollars and One Four Cents" in the dollar style.
        words += dollarStyle ? "and" : "Point";
        for (const char d : decimals)
            words += " " + std::string(kWords[static_cast<std::size_t>(d - '0')]);
        if (dollarStyle)
            words += " Cents";
    }
    return prefix + words;
}

} // namespace quillet::Numbers
