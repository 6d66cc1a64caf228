#pragma once

#include "quillet/Export.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;

namespace quillet {

/// An ordered set of key/value texts with unique keys (compared without regard to letter
/// case), kept in the order added. It turns itself into one pair text (for every pair with a
/// non-empty key "[" key "]" CR LF value CR LF, brackets doubled, without the final CR LF) and
/// back, and stores that text in a file, a display list or a document table.
class QUILLET_API Pairs
{
public:
    /// Formats of ListPairs.
    enum ListFormat { fmCSV = 1, fmTSV = 2 };

    Pairs() = default;

    /// Adds a pair at the end. Throws Error 457 (nothing changes) when the key is present.
    void Add(const std::string& key, const std::string& value = {});

    /// Removes every pair.
    void Clear();

    /// Removes the pair of `key`. Throws Error 5 (nothing changes) when it is not present.
    void Remove(std::string_view key);

    /// Number of pairs.
    std::int64_t Count() const noexcept { return static_cast<std::int64_t>(m_pairs.size()); }

    /// Every key, in order.
    std::vector<std::string> Keys() const;

    /// Sum of the lengths, in characters, of all keys and values.
    std::int64_t Length() const noexcept { return m_length; }

    /// The value of `key`; throws Error 5 when it is not present.
    const std::string& Item(std::string_view key) const;

    /// The value at 1-based `position`; throws Error 9 when there is none.
    const std::string& Item(std::size_t position) const;

    /// Replaces the value of `key`, the pair keeping its place; throws Error 5 when absent.
    void SetItem(std::string_view key, const std::string& value);

    /// With pairs, writes the pair text and one CR LF to the file (created or overwritten);
    /// without pairs, does nothing. Throws Error 75 when the file cannot be written.
    void FileSave(const std::string& filePath) const;

    /// Replaces the pairs by those of the file (its non-empty lines joined by CR LF; so an
    /// empty line inside a value is not kept). Throws Error 53/75 when the file cannot be read
    /// and Error 457 at a repeated key (the pairs before it are loaded). Returns true.
    bool FileLoad(const std::string& filePath);

    /// "key, value" (fmCSV) or "key<TAB>value" (fmTSV) lines joined by CR LF; another format
    /// or no pairs gives "". Values are not quoted.
    std::string ListPairs(ListFormat format) const;

    /// The pair text; "" without pairs.
    std::string SQLChunks() const;

    /// Replaces the pairs by those of a pair text ("" clears). Throws Error 457 at a repeated
    /// key.
    void SetSQLChunks(std::string_view pairText);

    /// The pair text cut into pieces of `chunkSize` characters (an empty last piece dropped).
    /// `sqlDelimiter` is accepted for compatibility and has no effect. Throws Error 11 for a
    /// size of 0 and Error 9 when there are no pairs.
    std::vector<std::string> ToSQLChunks(std::size_t chunkSize,
                                         const std::string& sqlDelimiter = "'") const;

    /// Replaces the pairs by those stored under `docId` (first three table columns DocID,
    /// DocNo, Text); with no rows the pairs stay. Returns true; throws Error 3000 on a
    /// database error and Error 457 at a repeated key.
    bool SQLLoad(const std::string& tableName, const std::string& docId, sqlite3* connection);

    /// Replaces the rows of `docId` by the pair text in chunks of `maxLength` characters (no
    /// rows without pairs), in one transaction. Returns false (see LastError) on any error.
    bool SQLSave(const std::string& tableName, const std::string& docId, std::size_t maxLength,
                 sqlite3* connection);

    /// Why the last SQLSave failed; empty after a success.
    const std::string& LastError() const noexcept { return m_lastError; }

private:
    std::size_t indexOf(std::string_view key) const;
    void addDecoded(std::string_view pairText);

    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::unordered_map<std::string, std::size_t> m_index; // folded key -> position
    std::int64_t m_length = 0;
    std::string m_lastError;
};

} // namespace quillet
