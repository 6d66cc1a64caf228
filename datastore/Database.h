#pragma once

#include "datastore/DatabaseEngine.h"

#include <QString>

#include <functional>
#include <memory>

namespace corvane {

class BulkInsert;
class Error;
class Statement;

/// One open connection to the program's database: the SQLite file in the application folder,
/// or a PostgreSQL database named by a URL (postgresql://user@host:port/name). Opening a
/// missing file or an empty PostgreSQL database creates every table and its seed rows; an
/// existing database is opened as it is and never recreated; a file that is not a database,
/// or a PostgreSQL database that holds another program's tables, fails with an error that
/// names it. SQL texts are written in one dialect (SQLite's); the PostgreSQL connection
/// translates them.
class Database
{
public:
    /// location: a file path, or a postgresql:// URL.
    explicit Database(const QString& location);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// The file path, or the URL (never with a password).
    const QString& filePath() const { return m_location; }
    DatabaseEngine::Kind kind() const { return m_engine->kind(); }
    bool isPostgres() const { return kind() == DatabaseEngine::Kind::Postgres; }
    DatabaseEngine& engine() const { return *m_engine; }

    /// Runs one or more statements that return no rows (no transaction of its own).
    void exec(const QString& sql);
    /// Prepares a statement on this connection.
    Statement prepare(const QString& sql);
    /// Prepares a query whose rows are walked once, in order, without holding them all in
    /// memory at any point, however many there are (an export): on PostgreSQL the rows stream
    /// through COPY TO STDOUT, its parameters are texts compared without regard to case, its
    /// values come back as texts and its column names are unknown; nothing else may run on
    /// the connection until the last row was read or the statement is gone.
    Statement prepareStreaming(const QString& sql);
    /// Starts appending many rows to the columns of a table, inside a transaction, in the
    /// engine's fastest way (see BulkInsert).
    std::unique_ptr<BulkInsert> bulkInsert(const QString& table, const QStringList& columns);
    /// The first column of the first row of a query, or a null QVariant when there is none.
    QVariant scalar(const QString& sql);
    /// Runs work inside one transaction: committed when it returns, rolled back when it throws
    /// (the exception goes on to the caller).
    void transaction(const std::function<void()>& work);
    bool inTransaction() const;
    /// Rows changed by the last INSERT, UPDATE or DELETE.
    long long changes() const;
    /// How long a statement waits for another connection's lock, in milliseconds.
    int lockWait() const;
    void setLockWait(int milliseconds);
    /// True when the error says that another connection held a lock too long.
    bool isLockedOut(const Error& error) const;

private:
    QString m_location;
    std::unique_ptr<DatabaseEngine> m_engine;
};

} // namespace corvane
