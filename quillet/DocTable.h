#pragma once

// Internal storage of a text in a document table (DocID, DocNo, Text as its first three
// columns), shared by Text and Pairs.

#include <string>
#include <vector>

struct sqlite3;

namespace quillet::detail {

/// Deletes the rows of `docId` and, when `chunks` is not empty, inserts one row per chunk
/// numbered from 0, all in one transaction (a savepoint, so it nests in the caller's).
/// Throws Error(Error::Database) and leaves the table as it was on failure.
void saveChunks(sqlite3* db, const std::string& table, const std::string& docId,
                const std::vector<std::string>& chunks);

/// Reads the Text column of the rows of `docId` ordered by DocNo (NULL reads as empty).
/// Throws Error(Error::Database) on failure.
std::vector<std::string> loadChunks(sqlite3* db, const std::string& table,
                                    const std::string& docId);

} // namespace quillet::detail
