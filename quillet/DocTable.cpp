/*
 * Keeps a text as numbered rows in a SQLite table and reads it back in order. Saving replaces a
 * document as a whole: its old rows are deleted and one row per chunk is inserted, inside a
 * savepoint that is released on success and rolled back on an exception. Failed SQLite calls
 * become exceptions through fail(), and Statement finalizes each prepared statement when its block
 * ends. Loading relies on the numbering that saving gave the rows.
 */
#include "quillet/DocTable.h"

#include "quillet/Error.h"

#include <sqlite3.h>

namespace quillet::detail {

namespace {

// SQLite cannot bind a table or column name as a parameter, so names are spliced into the SQL.
// Doubling inner quotes keeps a name from ending early: a"b becomes "a""b".
std::string quoteIdentifier(const std::string& name)
{
    std::string out = "\"";
    for (const char c : name) {
        out.push_back(c);
        if (c == '"')
            out.push_back('"');
    }
    out.push_back('"');
    return out;
}

// The message belongs to the connection's latest call, so call this before any other call on db.
[[noreturn]] void fail(sqlite3* db, const std::string& what)
{
    throw Error(Error::Database, what + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

/// Owns a prepared statement.
class Statement
{
public:
    Statement(sqlite3* db, const std::string& sql)
    {
        // The destructor does not run when a constructor throws, but SQLite leaves m_stmt null on
        // failure, so there is nothing to finalize.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK)
            fail(db, "Cannot prepare \"" + sql + "\"");
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, sql);
}

void bindText(sqlite3* db, sqlite3_stmt* stmt, int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so text need not outlive the call.
    if (sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
        fail(db, "Cannot bind a value");
}

void step(sqlite3* db, sqlite3_stmt* stmt)
{
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(db, "Statement failed");
}

} // namespace

void saveChunks(sqlite3* db, const std::string& table, const std::string& docId,
                const std::vector<std::string>& chunks)
{
    if (!db)
        fail(db, "Cannot save");
    const std::string quoted = quoteIdentifier(table);
    // Stands outside the try block: if the savepoint cannot be set, there is nothing to roll back.
    exec(db, "SAVEPOINT quillet_doc");
    try {
        {
            Statement del(db, "DELETE FROM " + quoted + " WHERE DocID = ?1");
            bindText(db, del.get(), 1, docId);
            step(db, del.get());
        }
        // With no chunks the document simply has no rows, and loadChunks() then returns an empty
        // vector.
        if (!chunks.empty()) {
            // The chunks go into the table's first three columns, whatever they are named.
            std::string columns;
            {
                // This statement is prepared but never stepped; it only supplies the column names,
                // which must be copied before it is finalized.
                Statement probe(db, "SELECT * FROM " + quoted + " LIMIT 0");
                if (sqlite3_column_count(probe.get()) < 3)
                    throw Error(Error::Database, "Table " + table + " has fewer than 3 columns");
                for (int c = 0; c < 3; ++c) {
                    columns += c ? "," : "";
                    columns += quoteIdentifier(sqlite3_column_name(probe.get(), c));
                }
            }
            Statement ins(db, "INSERT INTO " + quoted + "(" + columns + ") VALUES(?1, ?2, ?3)");
            for (std::size_t i = 0; i < chunks.size(); ++i) {
                // SQLite refuses new bindings on a statement that has been stepped until it is
                // reset.
                sqlite3_reset(ins.get());
                bindText(db, ins.get(), 1, docId);
                sqlite3_bind_int64(ins.get(), 2, static_cast<sqlite3_int64>(i));
                bindText(db, ins.get(), 3, chunks[i]);
                step(db, ins.get());
            }
        }
        exec(db, "RELEASE quillet_doc");
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow.
        // Their results are ignored so that the first error reaches the caller.
        sqlite3_exec(db, "ROLLBACK TO quillet_doc", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE quillet_doc", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<std::string> loadChunks(sqlite3* db, const std::string& table, const std::string& docId)
{
    if (!db)
        fail(db, "Cannot load");
    Statement sel(db, "SELECT Text FROM " + quoteIdentifier(table) +
                          " WHERE DocID = ?1 ORDER BY DocNo");
    bindText(db, sel.get(), 1, docId);
    std::vector<std::string> rows;
    for (;;) {
        const int rc = sqlite3_step(sel.get());
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(db, "Cannot read " + table);
        // Ask for the text before its size, so that the byte count refers to the UTF-8 form. The
        // pointer is null for an SQL NULL.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(sel.get(), 0));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(sel.get(), 0));
        rows.emplace_back(text ? std::string(text, size) : std::string());
    }
    return rows;
}

} // namespace quillet::detail
