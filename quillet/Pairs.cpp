/*
 * Keeps pairs in the order added, with an index from folded key to position and a running
 * character count beside them; each change must update all three. Saving to a file or a table goes
 * through the single pair text that SQLChunks builds. Loading goes the other way: the stored
 * pieces are joined, the old pairs cleared, and addDecoded feeds the decoded pairs to Add, which
 * is where repeated keys are refused.
 */
#include "quillet/Pairs.h"

#include "quillet/DocTable.h"
#include "quillet/Error.h"
#include "quillet/FastCat.h"
#include "quillet/FileIo.h"
#include "quillet/PairText.h"
#include "quillet/Utf8.h"

#include <exception>

namespace quillet {

namespace {

// Can't clash with a real position, as it is the largest std::size_t.
constexpr std::size_t kMissing = static_cast<std::size_t>(-1);

std::int64_t charCount(std::string_view text)
{
    return static_cast<std::int64_t>(utf8::length(text));
}

[[noreturn]] void missingKey(std::string_view key)
{
    throw Error(Error::InvalidArgument, "No pair with the key '" + std::string(key) + "'");
}

} // namespace

std::size_t Pairs::indexOf(std::string_view key) const
{
    const auto it = m_index.find(utf8::fold(key));
    return it == m_index.end() ? kMissing : it->second;
}

void Pairs::Add(const std::string& key, const std::string& value)
{
    std::string folded = utf8::fold(key);
    if (m_index.count(folded))
        throw Error(Error::DuplicateKey, "The key '" + key + "' is already present");
    // The index entry is made first, so the current size is the position the new pair is about to
    // take.
    m_index.emplace(std::move(folded), m_pairs.size());
    m_pairs.emplace_back(key, value);
    m_length += charCount(key) + charCount(value);
}

void Pairs::Clear()
{
    m_pairs.clear();
    m_index.clear();
    m_length = 0;
}

void Pairs::Remove(std::string_view key)
{
    const std::size_t at = indexOf(key);
    if (at == kMissing)
        missingKey(key);
    // The lengths are taken while the pair still exists; the erase below destroys both texts.
    m_length -= charCount(m_pairs[at].first) + charCount(m_pairs[at].second);
    m_index.erase(utf8::fold(key));
    m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(at));
    // Pairs behind the gap have moved up by one, so their positions must follow: after removing
    // position 1, 2 becomes 1 and 3 becomes 2. This visits the whole index, so a removal costs
    // time in proportion to the number of pairs.
    for (auto& entry : m_index) {
        if (entry.second > at)
            --entry.second;
    }
}

std::vector<std::string> Pairs::Keys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_pairs.size());
    for (const auto& pair : m_pairs)
        keys.push_back(pair.first);
    return keys;
}

const std::string& Pairs::Item(std::string_view key) const
{
    const std::size_t at = indexOf(key);
    if (at == kMissing)
        missingKey(key);
    // The reference points into m_pairs, so it must not be kept across a call that adds, removes
    // or replaces pairs.
    return m_pairs[at].second;
}

const std::string& Pairs::Item(std::size_t position) const
{
    // Position 0 has to be refused explicitly, as position - 1 would wrap around.
    if (position < 1 || position > m_pairs.size())
        throw Error(Error::OutOfRange, "No pair at position " + std::to_string(position));
    return m_pairs[position - 1].second;
}

void Pairs::SetItem(std::string_view key, const std::string& value)
{
    const std::size_t at = indexOf(key);
    if (at == kMissing)
        missingKey(key);
    // The old value is measured before it is overwritten, so the total changes by the difference
    // only.
    m_length += charCount(value) - charCount(m_pairs[at].second);
    m_pairs[at].second = value;
}

std::string Pairs::SQLChunks() const
{
    FastCat acc;
    std::string piece;
    for (const auto& [key, value] : m_pairs) {
        piece.clear();
        detail::appendPair(piece, key, value);
        acc.Concatenate(piece);
    }
    std::string text = acc.Data();
    // The text can be empty although pairs exist, when their keys are all empty, so the size is
    // tested before the final CR LF is cut off.
    if (text.size() >= 2)
        text.resize(text.size() - 2);
    return text;
}

void Pairs::addDecoded(std::string_view pairText)
{
    std::vector<std::string> keys;
    std::vector<std::string> values;
    detail::decodePairs(pairText, keys, values);
    // Add throws at the first repeated key and leaves the earlier pairs in place. Nothing is
    // cleared here, so callers do that first.
    for (std::size_t i = 0; i < keys.size(); ++i)
        Add(keys[i], values[i]);
}

void Pairs::SetSQLChunks(std::string_view pairText)
{
    Clear();
    if (!pairText.empty())
        addDecoded(pairText);
}

void Pairs::FileSave(const std::string& filePath) const
{
    if (m_pairs.empty())
        return;
    // Puts back the final CR LF that SQLChunks cut off.
    detail::writeFileBytes(filePath, SQLChunks() + "\r\n");
}

bool Pairs::FileLoad(const std::string& filePath)
{
    const std::string text = utf8::fromFileBytes(detail::readFileBytes(filePath));
    FastCat acc;
    for (const std::string_view line : detail::splitFileLines(text)) {
        if (!line.empty())
            acc.Cat(line, true);
    }
    std::string joined = acc.Data();
    if (joined.size() >= 2)
        joined.resize(joined.size() - 2);
    // Clearing waits until the file has been read, so an exception while reading leaves the old
    // pairs untouched.
    Clear();
    addDecoded(joined);
    return true;
}

std::string Pairs::ListPairs(ListFormat format) const
{
    if (format != fmCSV && format != fmTSV)
        return {};
    const std::string_view separator = format == fmCSV ? ", " : "\t";
    std::string out;
    for (const auto& [key, value] : m_pairs) {
        // The separator is never empty, so out has content after the first pair even if its key
        // and value are empty.
        if (!out.empty())
            out += "\r\n";
        out += key;
        out += separator;
        out += value;
    }
    return out;
}

std::vector<std::string> Pairs::ToSQLChunks(std::size_t chunkSize, const std::string&) const
{
    // A step of 0 characters would never move the loop below forward.
    if (chunkSize == 0)
        throw Error(Error::DivisionByZero, "Division by zero: the chunk size is 0");
    if (m_pairs.empty())
        throw Error(Error::OutOfRange, "There are no pairs to cut into chunks");
    const std::string text = SQLChunks();
    const std::string_view view = text;
    std::vector<std::string> chunks;
    for (std::size_t pos = 0; pos < view.size();) {
        // Cuts fall between characters, not bytes. With a size of 4, a text of 10 characters gives
        // 4, 4 and 2, and one of 8 gives just 4 and 4.
        const std::size_t end = utf8::advance(view, pos, chunkSize);
        chunks.emplace_back(view.substr(pos, end - pos));
        pos = end;
    }
    if (chunks.empty())
        chunks.emplace_back(); // only pairs with empty keys: one empty chunk
    return chunks;
}

bool Pairs::SQLLoad(const std::string& tableName, const std::string& docId, sqlite3* connection)
{
    const std::vector<std::string> rows = detail::loadChunks(connection, tableName, docId);
    if (rows.empty())
        return true;
    // The rows are joined before decoding because a cut may fall inside a key or between two
    // doubled brackets.
    std::string text;
    for (const std::string& row : rows)
        text += row;
    SetSQLChunks(text);
    return true;
}

bool Pairs::SQLSave(const std::string& tableName, const std::string& docId, std::size_t maxLength,
                    sqlite3* connection)
{
    try {
        std::vector<std::string> chunks;
        // ToSQLChunks throws when there are no pairs, so an empty set passes an empty list
        // instead. A maxLength of 0 is therefore reported only when there are pairs.
        if (!m_pairs.empty())
            chunks = ToSQLChunks(maxLength);
        detail::saveChunks(connection, tableName, docId, chunks);
    } catch (const std::exception& e) {
        m_lastError = e.what();
        return false;
    }
    m_lastError.clear();
    return true;
}

} // namespace quillet
