#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace corvane {

class BulkInsert;
class Error;
class StatementEngine;

/// One open connection of a database engine (the SQLite file or a PostgreSQL server). SQL
/// texts reach it in the program's own dialect (SQLite's); an engine that speaks another
/// dialect translates them. Database forwards to it.
class DatabaseEngine
{
public:
    enum class Kind { Sqlite, Postgres };

    virtual ~DatabaseEngine() = default;

    virtual Kind kind() const = 0;
    /// Runs one or more statements that return no rows.
    virtual void exec(const QString& sql) = 0;
    /// Runs one statement and ignores any failure (cleaning up).
    virtual void execQuietly(const QString& sql) = 0;
    virtual std::unique_ptr<StatementEngine> prepare(const QString& sql) = 0;
    /// Prepares a query whose rows are walked once, in order, however many there are (see
    /// Database::prepareStreaming).
    virtual std::unique_ptr<StatementEngine> prepareStreaming(const QString& sql) = 0;
    /// Starts appending rows to the columns of a table (see BulkInsert).
    virtual std::unique_ptr<BulkInsert> bulkInsert(const QString& table,
                                                   const QStringList& columns) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    virtual long long changes() const = 0;

    /// How long a statement waits for a lock another connection holds, in milliseconds.
    virtual int lockWait() = 0;
    virtual void setLockWait(int milliseconds) = 0;
    /// True when the error says that another connection held a lock too long.
    virtual bool isLockedOut(const Error& error) const = 0;

    /// True when the database holds no tables at all.
    virtual bool isEmpty() = 0;
    /// The schema version stored in the database (0 when none is).
    virtual int schemaVersion() = 0;
    virtual void setSchemaVersion(int version) = 0;
    /// Called before the schema's tables are created in an empty database or brought up to
    /// date: makes (again) what they rely on, such as the SQL functions. Safe to repeat.
    virtual void prepareSchema() = 0;
    /// Makes a connection-private empty copy of a permanent table, under the same name.
    virtual void createScratchCopy(const QString& table) = 0;
    virtual void dropScratchCopy(const QString& table) = 0;
    /// The names of the permanent tables (the engine's own bookkeeping left out).
    virtual QStringList tables() = 0;
};

} // namespace corvane
