#pragma once

#include <string_view>

namespace corvane {

/// Appends many rows to one table of a connection in the engine's fastest way: prepared
/// inserts on SQLite, one COPY ... FROM STDIN on PostgreSQL. Made by Database::bulkInsert
/// inside a transaction; the rows belong to that transaction. Every value is stored as text
/// exactly as given (tabs, line breaks, backslashes, quotes and any UTF-8 included), an empty
/// value as an empty text and never as NULL; the columns not named keep their defaults.
class BulkInsert
{
public:
    virtual ~BulkInsert() = default;

    /// The next value of the current row (UTF-8). The bytes must stay valid until endRow.
    virtual void add(std::string_view value) = 0;
    /// Writes the current row; it must hold one value per column named.
    virtual void endRow() = 0;
    /// Sends what is left and reports any failure: every row is in the table once it
    /// returns. A bulk insert dropped without finish (an exception on the way) abandons its
    /// rows; on PostgreSQL the transaction then fails, so the caller must roll it back.
    virtual void finish() = 0;
};

} // namespace corvane
