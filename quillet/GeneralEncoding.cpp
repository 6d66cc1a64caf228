// General: byte arrays, run-length coding and the pair text.

#include "quillet/General.h"

#include "quillet/PairText.h"
#include "quillet/Utf8.h"

namespace quillet::General {

namespace {

// Converts between UTF-8 text and Windows-1252 bytes, run-length codes repeated characters, hands
// lists of pairs to the pair text helpers and searches by character position. RLEEncode and
// RLEDecode depend on each other: both treat the marker as an escape, doubled for itself and
// otherwise followed by one character whose code point is the repeat count. Changing the marker or
// the count rules in one of them breaks the other.
constexpr std::string_view kMarker = "~";
constexpr char32_t kMaxRun = 254;

} // namespace

std::string BA2S(const std::vector<std::uint8_t>& data)
{
    return utf8::fromWindows1252(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::vector<std::uint8_t> S2BA(std::string_view data)
{
    std::vector<std::uint8_t> out;
    // Each decoded character yields one byte, so the UTF-8 size is room enough.
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size();) {
        std::size_t len = 1;
        const char32_t cp = utf8::decode(data, i, len);
        out.push_back(cp == utf8::kInvalid ? '?' : utf8::toWindows1252(cp));
        i += len;
    }
    return out;
}

std::string RLEEncode(std::string_view input)
{
    const std::vector<std::string_view> units = utf8::chars(input);
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < units.size();) {
        const std::string_view unit = units[i];
        std::size_t run = 1;
        while (i + run < units.size() && units[i + run] == unit)
            ++run;
        i += run;
        if (unit == kMarker) {
            for (std::size_t k = 0; k < run; ++k)
                out += "~~";
            continue;
        }
        // Each repeat marker is preceded by the character written plainly, because after a
        // marker the decoder repeats "~" rather than the character.
        std::size_t remaining = run;
        // A run of 5 "a" becomes "a", the marker and U+0004: one plain character and four repeats.
        // A run of 300 needs two rounds, 1 + 254 and then 1 + 44.
        while (remaining > 0) {
            out += unit;
            --remaining;
            if (remaining == 0)
                break;
            // A single leftover is written plainly, which is shorter than a marker and a count, so
            // the counts written here start at 2.
            if (remaining == 1) {
                out += unit;
                break;
            }
            char32_t count = remaining < kMaxRun ? static_cast<char32_t>(remaining) : kMaxRun;
            if (count == U'~')
                --count; // a count of 126 would read as a literal "~"
            out += kMarker;
            utf8::append(out, count);
            remaining -= count;
        }
    }
    return out;
}

std::string RLEDecode(std::string_view input)
{
    const std::vector<std::string_view> units = utf8::chars(input);
    std::string out;
    out.reserve(input.size());
    // Empty until a character has been read, so a count at the very start of the text repeats
    // nothing.
    std::string_view previous;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::string_view unit = units[i];
        if (unit != kMarker) {
            out += unit;
            previous = unit;
            continue;
        }
        if (i + 1 >= units.size()) {
            out += unit; // a marker at the very end stands for itself
            break;
        }
        const std::string_view next = units[++i];
        if (next == kMarker) {
            out += kMarker;
            previous = kMarker;
            continue;
        }
        std::size_t len = 1;
        const char32_t count = utf8::decode(next, 0, len);
        if (count == utf8::kInvalid || count > 255) {
            // Not a count this coder writes: keep both characters.
            out += unit;
            out += next;
            previous = next;
            continue;
        }
        for (char32_t k = 0; k < count; ++k)
            out += previous;
        // This must match the encoder, which writes the character again before each further
        // marker.
        previous = kMarker;
    }
    return out;
}

std::string PairEncode(const std::vector<std::string>& header, const std::vector<std::string>& data)
{
    // Names and values are matched by index, so lists of different sizes give an empty text.
    if (header.size() != data.size())
        return {};
    std::string out;
    for (std::size_t i = 0; i < header.size(); ++i)
        detail::appendPair(out, header[i], data[i]);
    return out;
}

void PairDecode(std::string_view inputStr, std::vector<std::string>& header,
                std::vector<std::string>& data)
{
    // PairEncode ends its text with CR LF; that one belongs to no value.
    if (inputStr.size() >= 2 && inputStr.substr(inputStr.size() - 2) == "\r\n")
        inputStr.remove_suffix(2);
    detail::decodePairs(inputStr, header, data);
}

std::int64_t GetPos(std::string_view expression, std::string_view find, std::int64_t startPos,
                    bool returnFirstPos)
{
    if (find.empty() || expression.empty())
        return 0;
    if (startPos < 1)
        startPos = 1;
    // Callers count characters from 1 while the search counts bytes, so the start is converted
    // here and the hit is converted back below.
    const std::size_t startByte =
        utf8::advance(expression, 0, static_cast<std::size_t>(startPos - 1));
    if (startByte >= expression.size())
        return 0;
    // The helper takes a byte position counted from 1, hence the added 1.
    const std::int64_t hit = detail::findSingle(
        expression, find, static_cast<std::int64_t>(startByte) + 1, returnFirstPos);
    if (hit == 0)
        return 0;
    // Counts the characters before the hit: a hit at byte 3 of "éa" has the two bytes of "é"
    // before it, which is one character, so the result is 2.
    return static_cast<std::int64_t>(
               utf8::length(expression.substr(0, static_cast<std::size_t>(hit - 1)))) +
           1;
}

} // namespace quillet::General
