#pragma once

#include <QString>

#include <functional>
#include <memory>

struct sqlite3;

namespace corvane {

class Statement;

/// One open SQLite connection to the program's database file. Opening a missing file creates
/// it with every table and its seed rows; an existing file is opened as it is and never
/// recreated; a file that is not a database fails with an error that names the file.
class Database
{
public:
    explicit Database(const QString& filePath);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& filePath() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    /// Runs one or more statements that return no rows (no transaction of its own).
    void exec(const QString& sql);
    /// Prepares a statement on this connection.
    Statement prepare(const QString& sql);
    /// The first column of the first row of a query, or a null QVariant when there is none.
    QVariant scalar(const QString& sql);
    /// Runs work inside one transaction: committed when it returns, rolled back when it throws
    /// (the exception goes on to the caller).
    void transaction(const std::function<void()>& work);
    bool inTransaction() const;
    /// Rows changed by the last INSERT, UPDATE or DELETE.
    long long changes() const;

private:
    void configure();

    QString m_path;
    sqlite3* m_db = nullptr;
    // Kept prepared: a broadcast commits once per member sent.
    std::unique_ptr<Statement> m_begin;
    std::unique_ptr<Statement> m_commit;
};

} // namespace corvane
