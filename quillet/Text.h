#pragma once

#include "quillet/Export.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace quillet {

/// One piece of UTF-8 text, offered line by line (lines end at CR LF), loaded from and saved
/// to a text file, and stored in or read from a document table in fixed-size chunks.
/// Counts and positions are 64-bit: any number of lines works.
class QUILLET_API Text
{
public:
    Text() = default;

    /// The held text (empty for a new object).
    const std::string& Data() const noexcept { return m_data; }

    /// Replaces the held text; the line cache is rebuilt on the next use of Lines/Line.
    void SetData(std::string data);

    /// Creates or overwrites the file with the text followed by one CR LF (UTF-8, no
    /// byte-order mark). Throws Error 75 when the file cannot be written.
    void FileSave(const std::string& filePath) const;

    /// Reads the file (UTF-8, a byte-order mark skipped, Windows-1252 when it is not valid
    /// UTF-8); its lines, which end at CR or CR LF, are joined by CR LF without a final one.
    /// Returns false and leaves the text unchanged when the file cannot be read.
    bool FileLoad(const std::string& filePath);

    /// Every line of the text in order: split at each CR LF pair (a lone CR or LF does not
    /// split); an empty text has no lines, a text ending with CR LF has a last, empty line.
    std::vector<std::string> Lines() const;

    /// Line `lineNo` (the first is 1), or no value when there is no such line (also for 0).
    std::optional<std::string> Line(std::size_t lineNo) const;

    /// The number of lines Lines() returns.
    std::size_t LineCount() const;

    /// Sets the text to the concatenation of `chunkData` in order.
    void FromSQLChunk(const std::vector<std::string>& chunkData);

    /// Cuts the text into pieces of `chunkSize` characters (code points): length / chunkSize
    /// + 1 elements, the last one shorter or empty. With a delimiter, every occurrence of it in
    /// the pieces is doubled. Throws Error 11 when chunkSize is 0.
    std::vector<std::string> ToSQLChunks(std::size_t chunkSize,
                                         const std::string& sqlDelimiter = {}) const;

    /// Replaces the rows of `docId` in the table (first three columns DocID, DocNo, Text) by
    /// the text cut into chunks of `maxLength` characters, in one transaction. Returns false
    /// (and keeps the table as it was; see LastError) on any error.
    bool SQLSave(const std::string& tableName, const std::string& docId, std::size_t maxLength,
                 sqlite3* connection);

    /// Sets the text to the chunks of `docId` joined in DocNo order. Returns false and keeps
    /// the text when there is no such row or on any error (see LastError).
    bool SQLLoad(const std::string& tableName, const std::string& docId, sqlite3* connection);

    /// Description of the last failure of SQLSave/SQLLoad; empty after a success.
    const std::string& LastError() const noexcept { return m_lastError; }

private:
    void buildCache() const;

    std::string m_data;
    mutable std::vector<std::string> m_lineCache;
    mutable bool m_cacheValid = false;
    std::string m_lastError;
};

} // namespace quillet
