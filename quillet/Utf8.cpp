/*
 * Walks UTF-8 text one code point at a time and converts between it and Windows-1252. decode alone
 * judges whether a sequence is well formed; the counting, slicing and splitting functions reach it
 * through charLength, so they agree on where each character ends. Offsets are in bytes while
 * counts are in characters, and advance turns one into the other. Functions that return views
 * point into the caller's buffer, which has to outlive the result.
 */
#include "quillet/Utf8.h"

namespace quillet::utf8 {

namespace {

// Indexed by byte minus 0x80, for the bytes 0x80 to 0x9F. fromWindows1252 reads it forwards and
// toWindows1252 searches it backwards, so the position of an entry is its meaning.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isContinuation(unsigned char c) noexcept
{
    return (c & 0xC0) == 0x80;
}

} // namespace

// The lead byte gives the number of continuation bytes and the first bits; each continuation byte
// adds six more. For E2 82 AC, cp goes 0x2, 0x82, 0x20AC and len becomes 3.
char32_t decode(std::string_view s, std::size_t i, std::size_t& len) noexcept
{
    // Set before any check, so each failing return still lets the caller step one byte and its
    // loop ends.
    len = 1;
    const auto c0 = static_cast<unsigned char>(s[i]);
    if (c0 < 0x80)
        return c0;
    std::size_t need = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // C0 and C1 could only begin overlong forms of ASCII, so the range starts at C2; lead bytes
    // above F4 would pass U+10FFFF.
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        need = 1;
        cp = c0 & 0x1F;
        min = 0x80;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        need = 2;
        cp = c0 & 0x0F;
        min = 0x800;
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        need = 3;
        cp = c0 & 0x07;
        min = 0x10000;
    } else {
        return kInvalid;
    }
    // The last byte needed is at i + need, so a sequence cut off by the end of the text is
    // rejected before it is read.
    if (i + need >= s.size())
        return kInvalid;
    for (std::size_t k = 1; k <= need; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if (!isContinuation(c))
            return kInvalid;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Well-shaped bytes can still be wrong: E0 80 80 gives 0, below min, and F4 90 80 80 gives
    // 0x110000. Surrogates are refused as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kInvalid;
    len = need + 1;
    return cp;
}

std::size_t charLength(std::string_view s, std::size_t i) noexcept
{
    if (static_cast<unsigned char>(s[i]) < 0x80)
        return 1;
    std::size_t len = 1;
    decode(s, i, len);
    return len;
}

std::size_t length(std::string_view s) noexcept
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += charLength(s, i))
        ++n;
    return n;
}

std::size_t advance(std::string_view s, std::size_t from, std::size_t count) noexcept
{
    std::size_t i = from;
    while (count > 0 && i < s.size()) {
        i += charLength(s, i);
        --count;
    }
    // Steps from inside the text stop at its end at the latest; the clamp is for a `from` that
    // already lies beyond it.
    return i < s.size() ? i : s.size();
}

// advance clamps both offsets, so b never exceeds the size and substr cannot throw out of this
// noexcept function. A count larger than the rest simply runs to the end.
std::string_view mid(std::string_view s, std::size_t start, std::size_t count) noexcept
{
    const std::size_t b = advance(s, 0, start);
    const std::size_t e = advance(s, b, count);
    return s.substr(b, e - b);
}

std::string_view left(std::string_view s, std::size_t count) noexcept
{
    return s.substr(0, advance(s, 0, count));
}

std::string_view right(std::string_view s, std::size_t count)
{
    const std::size_t n = length(s);
    // The comparison comes first because n - count is unsigned and would wrap for a larger count.
    return count >= n ? s : mid(s, n - count, count);
}

std::vector<std::string_view> chars(std::string_view s)
{
    std::vector<std::string_view> out;
    // One entry per byte is the upper limit, reached by pure ASCII, so the vector does not grow in
    // the loop.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = charLength(s, i);
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

// Does not check cp, so callers filter out kInvalid first, as fold does. U+00E9 takes the two-byte
// branch and becomes C3 A9.
void append(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool isValid(std::string_view s) noexcept
{
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = 1;
        if (decode(s, i, len) == kInvalid)
            return false;
        i += len;
    }
    return true;
}

char32_t foldCase(char32_t cp) noexcept
{
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no small form.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 32;
    // The small form of U+0178 lies in Latin-1. This has to precede the block below, whose parity
    // rule would give 0x179.
    if (cp == 0x178)
        return 0xFF;
    if (cp >= 0x100 && cp <= 0x17F) {
        // Latin Extended-A pairs capitals and small letters; the block shifts its parity
        // between U+0139 and U+0148 and again from U+0179.
        const bool oddCapital = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        // These have no partner next to them in the block; by parity alone 0x130 would become
        // 0x131 and 0x138 would become 0x139.
        if (cp == 0x130 || cp == 0x131 || cp == 0x138 || cp == 0x149 || cp == 0x17F)
            return cp;
        // Here capitals are odd, so 0x141 becomes 0x142; elsewhere in the block they are even, so
        // 0x104 becomes 0x105.
        if (oddCapital)
            return (cp % 2 == 1) ? cp + 1 : cp;
        return (cp % 2 == 0) ? cp + 1 : cp;
    }
    if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2)
        return cp + 32;
    if (cp >= 0x410 && cp <= 0x42F)
        return cp + 32;
    // This row has its small letters 80 further on, not 32: 0x401 becomes 0x451.
    if (cp >= 0x400 && cp <= 0x40F)
        return cp + 80;
    return cp;
}

std::string fold(std::string_view s)
{
    std::string out;
    // foldCase keeps a character within the same UTF-8 length, so the result is exactly as long as
    // s.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = 1;
        const char32_t cp = decode(s, i, len);
        if (cp == kInvalid)
            out.push_back(s[i]);
        else
            append(out, foldCase(cp));
        i += len;
    }
    return out;
}

bool isLetterOrDigit(char32_t cp) noexcept
{
    if (cp < 0x80)
        return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    // The two exceptions are the multiplication and division signs. kInvalid matches no range and
    // yields false.
    if (cp >= 0xC0 && cp <= 0x24F)
        return cp != 0xD7 && cp != 0xF7;
    return (cp >= 0x386 && cp <= 0x3FF) || (cp >= 0x400 && cp <= 0x4FF);
}

std::string fromWindows1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out.push_back(ch);
        else if (b < 0xA0)
            append(out, kCp1252High[b - 0x80]);
        else
            append(out, b);
    }
    return out;
}

std::uint8_t toWindows1252(char32_t cp) noexcept
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<std::uint8_t>(cp);
    // The result is the entry's position plus 0x80: 0x20AC is found at 0 and gives 0x80.
    for (std::uint8_t k = 0; k < 32; ++k) {
        if (kCp1252High[k] == cp)
            return static_cast<std::uint8_t>(0x80 + k);
    }
    return '?';
}

std::string fromFileBytes(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    // The text is judged as a whole: one malformed byte sends all of it through Windows-1252,
    // where C3 A9 becomes two characters.
    if (isValid(bytes))
        return std::string(bytes);
    return fromWindows1252(bytes);
}

} // namespace quillet::utf8
