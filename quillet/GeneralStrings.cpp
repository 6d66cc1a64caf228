// General: alignment, counting, searching, splitting and wrapping of texts.

#include "quillet/General.h"

#include "quillet/Error.h"
#include "quillet/Utf8.h"

namespace quillet::General {

namespace {

// Aligns, pads, searches, splits and wraps UTF-8 texts, measuring widths in characters rather than
// bytes. SearchWord, SeparateString and WordWrap are built on splitAt, which returns views that
// are valid only while the split text lives. It keeps empty pieces, so "a,,b" gives three, and an
// empty text or delimiter gives one piece holding the whole text. AlignData and FillSpace pad
// through blanks, but only AlignData shortens a text that is too long.
std::vector<std::string_view> splitAt(std::string_view data, std::string_view delimiter)
{
    std::vector<std::string_view> pieces;
    if (delimiter.empty()) {
        pieces.push_back(data);
        return pieces;
    }
    std::size_t start = 0;
    for (std::size_t hit; (hit = data.find(delimiter, start)) != std::string_view::npos;
         start = hit + delimiter.size())
        pieces.push_back(data.substr(start, hit - start));
    pieces.push_back(data.substr(start));
    return pieces;
}

std::string blanks(std::int64_t count)
{
    return std::string(count > 0 ? static_cast<std::size_t>(count) : 0, ' ');
}

} // namespace

std::string AlignData(std::string_view data, std::int64_t width, int justification)
{
    if (width < 0)
        throw Error(Error::InvalidArgument, "AlignData: the width is negative");
    // An unknown justification gives an empty string, while a negative width throws.
    if (justification < AlignLeft || justification > AlignCentre)
        return {};
    const auto length = static_cast<std::int64_t>(utf8::length(data));
    const auto w = static_cast<std::size_t>(width);
    if (length > width) {
        switch (justification) {
        case AlignLeft:
            return std::string(utf8::left(data, w));
        case AlignRight:
            return std::string(utf8::right(data, w));
        default:
            // Cuts both ends: 7 characters at width 4 use an offset of 3 / 2 = 1, so one is
            // dropped in front and two behind.
            return std::string(utf8::mid(data, static_cast<std::size_t>((length - width) / 2), w));
        }
    }
    const std::int64_t missing = width - length;
    switch (justification) {
    case AlignLeft:
        return std::string(data) + blanks(missing);
    case AlignRight:
        return blanks(missing) + std::string(data);
    default:
        // The odd blank goes to the right: 3 missing become 1 before and 2 after. FillSpace splits
        // the same 3 as 2 and 1.
        return blanks(missing / 2) + std::string(data) + blanks(missing - missing / 2);
    }
}

std::int64_t CountOccurence(std::string_view data, std::string_view search)
{
    if (search.empty())
        return 0;
    std::int64_t count = 0;
    // Moves on by one character instead of the whole match, so overlapping hits count: "aa" occurs
    // twice in "aaa". Using the character's length keeps the position off the middle of a UTF-8
    // sequence.
    for (std::size_t pos = data.find(search); pos != std::string_view::npos;
         pos = data.find(search, pos + utf8::charLength(data, pos)))
        ++count;
    return count;
}

std::optional<std::string> FillSpace(std::string_view str, int fillPosition, std::int64_t length)
{
    const auto have = static_cast<std::int64_t>(utf8::length(str));
    // This comes before the position is checked, so a text that is long enough is returned whole
    // even for an unknown fillPosition.
    if (have >= length)
        return std::string(str);
    const std::int64_t missing = length - have;
    switch (fillPosition) {
    case AlignLeft:
        return std::string(str) + blanks(missing);
    case AlignRight:
        return blanks(missing) + std::string(str);
    case AlignCentre: {
        // Half the missing count, a half rounded to the even neighbour.
        std::int64_t before = missing / 2;
        // With 3 missing, the half of 1.5 becomes 2; with 5 missing, 2.5 stays at 2 and the 3
        // other blanks follow the text.
        if (missing % 2 == 1 && before % 2 == 1)
            ++before;
        return blanks(before) + std::string(str) + blanks(missing - before);
    }
    default:
        return std::nullopt;
    }
}

std::string StripChar(std::string_view workStr, std::string_view pattern)
{
    if (pattern.empty())
        return std::string(workStr);
    // Removing the occurrence that ends first is removing the first one found from the start,
    // and a removal can only create new occurrences that end later: one pass suffices.
    std::string out;
    out.reserve(workStr.size());
    // Removing "ab" from "aabb" leaves nothing: the first removal brings the outer "a" and "b"
    // together, and the check on the tail of out catches the new pair.
    for (const char c : workStr) {
        out.push_back(c);
        if (out.size() >= pattern.size() &&
            std::string_view(out).substr(out.size() - pattern.size()) == pattern)
            out.resize(out.size() - pattern.size());
    }
    return out;
}

std::string StrRepeat(std::int64_t number, std::string_view str)
{
    if (number < 0)
        throw Error(Error::InvalidArgument, "StrRepeat: the count is negative");
    std::string out;
    if (str.empty() || number == 0)
        return out;
    out.reserve(str.size() * static_cast<std::size_t>(number));
    for (std::int64_t i = 0; i < number; ++i)
        out.append(str);
    return out;
}

std::int64_t SearchWord(std::string_view searchString, std::string_view word, std::int64_t skipWord,
                        bool caseSensitive)
{
    // Both strings are declared outside the branch because the parameters are redirected to them
    // and the word views below point into them.
    std::string folded;
    std::string foldedWord;
    if (!caseSensitive) {
        folded = utf8::fold(searchString);
        foldedWord = utf8::fold(word);
        searchString = folded;
        word = foldedWord;
    }
    const std::vector<std::string_view> words = splitAt(searchString, " ");
    std::size_t first = 0;
    // skipWord is the number, from 1, of the first word to compare; a value out of range starts at
    // the first word.
    if (skipWord >= 1 && static_cast<std::size_t>(skipWord) <= words.size())
        first = static_cast<std::size_t>(skipWord) - 1;
    std::int64_t position = 0;
    for (std::size_t i = first; i < words.size(); ++i) {
        if (words[i] == word)
            return position + 1;
        // The extra 1 stands for the blank after the word: with no words skipped, "two" in "one
        // two" is found at 3 + 1 + 1 = 5.
        position += static_cast<std::int64_t>(utf8::length(words[i])) + 1;
    }
    return 0;
}

void SeparateString(std::vector<std::string>& result, std::string_view data,
                    std::string_view delimiter)
{
    // The old contents go before the split, so data and delimiter must not point into result.
    result.clear();
    for (const std::string_view piece : splitAt(data, delimiter))
        result.emplace_back(piece);
}

std::string WordWrap(std::string_view data, std::int64_t width)
{
    if (width == 0)
        throw Error(Error::DivisionByZero, "WordWrap: the width is 0");
    if (width < 0)
        throw Error(Error::InvalidArgument, "WordWrap: the width is negative");
    if (data.empty())
        return {};
    const auto w = static_cast<std::size_t>(width);
    std::string out;
    std::string line;
    std::size_t lineLength = 0;
    bool anyLine = false;
    // The break is written before each line but the first, so the result does not end in one.
    auto flush = [&] {
        if (anyLine)
            out += "\r\n";
        out += line;
        anyLine = true;
        line.clear();
        lineLength = 0;
    };
    const std::vector<std::string_view> words = splitAt(data, " ");
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The blank before a word travels with it, so no character is lost.
        std::string piece;
        piece.reserve(words[i].size() + 1);
        if (i > 0)
            piece.push_back(' ');
        piece.append(words[i]);
        std::size_t pieceLength = utf8::length(piece);
        // At this point lineLength is below w, because a full line is flushed at the end of each
        // round.
        if (lineLength + pieceLength <= w) {
            line += piece;
            lineLength += pieceLength;
        } else if (pieceLength <= w) {
            // The line cannot be empty here, as the piece would have fitted an empty one. The new
            // line starts with the piece's blank: "ab cd" at width 3 gives "ab" and " cd".
            flush();
            line = std::move(piece);
            lineLength = pieceLength;
        } else {
            std::string_view rest = piece;
            // A piece longer than a line first fills what is left of the current one. At width 4,
            // "ab cdefgh" becomes "ab c", "defg" and "h". rest is a view of piece, so piece must
            // stay unchanged here.
            while (lineLength + pieceLength > w) {
                const std::size_t take = w - lineLength;
                const std::size_t cut = utf8::advance(rest, 0, take);
                line.append(rest.substr(0, cut));
                rest.remove_prefix(cut);
                pieceLength -= take;
                lineLength = w;
                flush();
            }
            line.append(rest);
            lineLength += pieceLength;
        }
        if (lineLength == w)
            flush();
    }
    // A last line that was exactly full has already been written, so no empty line is added for
    // it.
    if (lineLength > 0 || !line.empty() || !anyLine)
        flush();
    return out;
}

} // namespace quillet::General
