/*
 * Declares the SQLite form of StatementEngine: one compiled statement, finalized together with its
 * object.
 */
#pragma once

#include "datastore/StatementEngine.h"

struct sqlite3;
struct sqlite3_stmt;

namespace corvane {

/// A prepared statement on a SQLite connection.
class SqliteStatement : public StatementEngine
{
public:
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement() override;
    // A copy would finalize the same sqlite3_stmt a second time.
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, const QVariant& value) override;
    // Unlike bind(), this takes no copy of the bytes, which saves time on large inserts.
    void bindUtf8(int index, std::string_view value) override;
    void bindInt(int index, long long value) override;
    int parameterCount() const override;
    bool step() override;
    void exec() override;
    void reset() override;

    int columnCount() const override;
    QString columnName(int column) const override;
    QString columnDeclaredType(int column) const override;
    QVariant value(int column) const override;
    std::string_view utf8(int column) const override;
    long long integer(int column) const override;
    bool isNull(int column) const override;

private:
    [[noreturn]] void fail() const;

    // Borrowed from the connection and never closed here; the error code and text are read from
    // it.
    sqlite3* m_db = nullptr;
    // Owned, and not null once the constructor has finished.
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace corvane
