/*
 * Writes key/value pairs as one text and reads them back. Brackets inside keys and values are
 * doubled on writing, so a bracket left over after pairing marks the edge of a key. Reading
 * depends on findSingle to locate those edges, and on unescapeBrackets to undo the doubling once a
 * piece has been cut out.
 */
#include "quillet/PairText.h"

namespace quillet::detail {

namespace {

// A negative length must be caught here, since the cast would turn it into a huge one and return
// the rest of the text.
std::string_view safeSub(std::string_view text, std::int64_t start, std::int64_t length)
{
    if (start < 0 || length <= 0 || static_cast<std::size_t>(start) >= text.size())
        return {};
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

std::string unescapeBrackets(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if ((text[i] == '[' || text[i] == ']') && i + 1 < text.size() && text[i + 1] == text[i])
            ++i;
    }
    return out;
}

} // namespace

std::string escapeBrackets(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 4);
    for (const char c : text) {
        out.push_back(c);
        if (c == '[' || c == ']')
            out.push_back(c);
    }
    return out;
}

void appendPair(std::string& out, std::string_view key, std::string_view value)
{
    // A pair with an empty key is left out together with its value.
    if (key.empty())
        return;
    out += '[';
    out += escapeBrackets(key);
    out += "]\r\n";
    out += escapeBrackets(value);
    out += "\r\n";
}

std::int64_t findSingle(std::string_view expression, std::string_view find, std::int64_t startPos,
                        bool returnFirstPos)
{
    constexpr auto npos = std::string_view::npos;
    if (find.empty())
        return 0;
    if (startPos < 1)
        startPos = 1;
    std::size_t i = static_cast<std::size_t>(startPos - 1);
    std::size_t runStart = npos;
    std::size_t runEnd = npos;
    while (i < expression.size()) {
        const std::size_t p = expression.find(find, i);
        if (p == npos)
            return 0;
        const std::size_t next = p + find.size();
        // Two copies side by side are an escaped bracket and are stepped over together, while the
        // run they form is remembered.
        if (expression.substr(next, find.size()) == find) {
            if (runStart == npos || runEnd != p)
                runStart = p;
            runEnd = next + find.size();
            i = runEnd;
            continue;
        }
        // In an odd run the caller decides which copy is the single one. For "[[[a" the opening
        // bracket is the first, as the key starts with an escaped one; for "a]]]" the closing
        // bracket is the last.
        if (returnFirstPos && runStart != npos && runEnd == p)
            return static_cast<std::int64_t>(runStart) + 1;
        return static_cast<std::int64_t>(p) + 1;
    }
    return 0;
}

void decodePairs(std::string_view text, std::vector<std::string>& keys,
                 std::vector<std::string>& values)
{
    std::size_t count = 0;
    for (std::int64_t p = 1;;) {
        const std::int64_t pos = findSingle(text, "]", p, false);
        if (pos == 0)
            break;
        ++count;
        p = pos + 1;
    }
    // Both lists get their full size first, so entries the loop below does not reach stay empty.
    keys.assign(count, {});
    values.assign(count, {});
    const auto length = static_cast<std::int64_t>(text.size());
    std::int64_t p = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const std::int64_t c = findSingle(text, "[", p + 1, true);
        if (c == 0)
            break;
        const std::int64_t d = findSingle(text, "]", c + 1, false);
        if (d == 0)
            break;
        // Positions are 1-based, p is an offset. In "[a]" CR LF "x" CR LF "[b]", d is 3 and e is
        // 9, so the value piece has 9 - 3 - 3 = 3 bytes: CR LF and "x". The last value has no CR
        // LF after it, hence length + 3.
        std::int64_t e = findSingle(text, "[", d + 2, true);
        if (e == 0)
            e = length + 3;
        std::string key = unescapeBrackets(safeSub(text, p, d - c + 1));
        std::string value = unescapeBrackets(safeSub(text, d, e - d - 3));
        key = key.size() >= 2 ? key.substr(1, key.size() - 2) : std::string();
        // The piece is empty when a pair has no value line at all, as after Pairs::FileLoad has
        // dropped an empty one.
        if (value.size() > 1)
            value.erase(0, 2);
        keys[j] = std::move(key);
        values[j] = std::move(value);
        if (e - 1 <= p)
            break;
        p = e - 1;
    }
}

} // namespace quillet::detail
