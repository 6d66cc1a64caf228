#pragma once

#include "datastore/DatabaseEngine.h"

struct sqlite3;

namespace corvane {

/// The program's SQLite file, opened (and created when missing) with write-ahead logging and
/// the program's SQL functions registered.
class SqliteConnection : public DatabaseEngine
{
public:
    explicit SqliteConnection(const QString& filePath);
    ~SqliteConnection() override;

    Kind kind() const override { return Kind::Sqlite; }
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
    long long changes() const override;
    int lockWait() override;
    void setLockWait(int milliseconds) override;
    bool isLockedOut(const Error& error) const override;
    bool isEmpty() override;
    int schemaVersion() override;
    void setSchemaVersion(int version) override;
    void prepareSchema() override {}
    void createScratchCopy(const QString& table) override;
    void dropScratchCopy(const QString& table) override;
    QStringList tables() override;

    /// True when the file did not exist before it was opened.
    bool isNew() const { return m_new; }

private:
    void configure();
    QVariant scalar(const QString& sql);

    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_new = false;
    // Kept prepared: a broadcast commits once per member sent.
    std::unique_ptr<StatementEngine> m_begin;
    std::unique_ptr<StatementEngine> m_commit;
};

} // namespace corvane
