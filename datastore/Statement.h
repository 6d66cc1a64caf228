#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace corvane {

/// A prepared SQL statement on an open connection: bind values, step through rows, read
/// columns. Used where rows are walked without holding them all in memory (large lists).
/// Failures throw corvane::Error with SQLite's error code and message.
class Statement
{
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    /// Binds a value to the 1-based parameter; a null QVariant binds NULL.
    Statement& bind(int index, const QVariant& value);
    Statement& bindText(int index, const QString& value);
    Statement& bindInt(int index, long long value);
    /// Advances to the next row; false when there is none (the statement has finished).
    bool step();
    /// Runs a statement that returns no rows.
    void exec();
    /// Clears bindings and rewinds, so the statement can run again with new values.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    /// The column's declared type in its table ("" for an expression).
    QString columnDeclaredType(int column) const;
    /// The value of the current row's column; a null QVariant for NULL.
    QVariant value(int column) const;
    /// The value as text ("" for NULL).
    QString text(int column) const;
    long long integer(int column) const;
    bool isNull(int column) const;

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    [[noreturn]] void fail() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace corvane
