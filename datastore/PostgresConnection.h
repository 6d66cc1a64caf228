#pragma once

#include "datastore/DatabaseEngine.h"

#include <QHash>
#include <QString>

#include <functional>

#include <vector>

struct pg_conn;
struct pg_result;

namespace corvane {

/// A connection to a PostgreSQL database through libpq, named by a URL
/// (postgresql://user@host:port/name). The password comes from the URL, else from libpq's own
/// sources (~/.pgpass, PGPASSWORD), else from the password stored for the database
/// (DatabasePassword); a missing or refused password fails with ErrorCode::DatabasePassword.
/// The scheme may be written in any letter case. A URL that libpq cannot read, or reads
/// otherwise than written (a password holding "/", "?", "#" or "@" without percent-encoding),
/// fails with ErrorCode::DatabaseOpen and a message of the program's own, which quotes
/// nothing of the URL. SQL texts
/// are translated from the program's dialect (PostgresDialect); values are always bound
/// parameters. Engine errors become corvane::Error with SQLite's numbers for the conditions
/// the services test for (a unique name taken, a lock held too long) and PostgreSQL's message.
class PostgresConnection : public DatabaseEngine
{
public:
    explicit PostgresConnection(const QString& url);
    /// Connects with this password only (it wins over one in the URL), to try a typed one.
    PostgresConnection(const QString& url, const QString& password);
    ~PostgresConnection() override;

    Kind kind() const override { return Kind::Postgres; }
    void exec(const QString& sql) override;
    void execQuietly(const QString& sql) override;
    std::unique_ptr<StatementEngine> prepare(const QString& sql) override;
    std::unique_ptr<StatementEngine> prepareStreaming(const QString& sql) override;
    std::unique_ptr<BulkInsert> bulkInsert(const QString& table,
                                           const QStringList& columns) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    long long changes() const override { return m_changes; }
    int lockWait() override { return m_lockWait; }
    /// Costs no round trip: the wait travels to the server with the next statement.
    void setLockWait(int milliseconds) override;
    bool isLockedOut(const Error& error) const override;
    bool isEmpty() override;
    int schemaVersion() override;
    void setSchemaVersion(int version) override;
    void prepareSchema() override;
    void createScratchCopy(const QString& table) override;
    void dropScratchCopy(const QString& table) override;
    QStringList tables() override;

    /// What the catalogue says of a result column that comes from a table.
    struct ColumnInfo
    {
        QString table;        // as stored (lower case)
        QString name;         // the original spelling, or the stored name
        QString declaredType; // the original SQLite declaration, or PostgreSQL's type
    };
    const ColumnInfo* column(unsigned table, int column);

    pg_conn* handle() const { return m_conn; }
    /// Runs raw PostgreSQL text (no translation); throws on failure.
    void execNative(const QString& sql);
    /// Throws the error of a failed result (and clears it).
    [[noreturn]] void fail(pg_result* result) const;
    void noteChanges(pg_result* result);
    /// A new name for a server-side prepared statement.
    QByteArray nextStatementName();

    /// True when the lock wait last set is not (or not surely) the server's yet.
    bool lockWaitPending() const { return m_appliedLockWait != m_lockWait; }
    /// Sends a pending lock wait on its own, before a statement that cannot carry it.
    void applyLockWait();
    /// Runs the statement that send queues (PQsendQueryParams or PQsendQueryPrepared) right
    /// after the pending lock wait, both in one round trip (a pipeline) and in one implicit
    /// transaction, so the wait holds for the statement. Returns the statement's result for the
    /// caller to check and clear, or nullptr when the pipeline could not be used (the wait is
    /// then applied on its own and the caller runs the statement as usual).
    pg_result* runAfterLockWait(const std::function<int(pg_conn*)>& send);
    /// After a statement ran: a roll back (to a savepoint too) undoes a lock wait set since.
    void noteRollBack(const QString& sql);

private:
    /// Fails with the reason when the connection did not open; else sets the session up.
    void finishOpening(const QString& url);

    pg_conn* m_conn = nullptr;
    long long m_changes = 0;
    int m_lockWait = 10 * 60 * 1000;
    // The lock wait the server has: -1 when not known, as after a failure or a roll back, which
    // undo a SET made in their transaction.
    mutable int m_appliedLockWait = -1;
    unsigned long long m_statements = 0;
    QHash<unsigned, std::vector<ColumnInfo>> m_columns;
};

} // namespace corvane
