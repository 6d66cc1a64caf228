#pragma once

#include <QString>

namespace corvane::test {

/// A PostgreSQL 15 server of the tests: a cluster made by initdb in a new folder under /tmp,
/// started by pg_ctl on 127.0.0.1 and a free port (as the unprivileged user postgres when the
/// tests run as root, which the server refuses), trusted logins from the loopback address
/// only, except for the role PasswordUser, which must give its password (SCRAM); no Unix socket.
/// One server per test process, started on first use and stopped by its process id when the process
/// ends; each test gets a database of its own.
class PostgresTestServer
{
public:
    /// The running server of this process (started when needed); throws std::runtime_error
    /// with the server's log when it cannot start.
    static PostgresTestServer& instance();

    /// Creates a new empty database and returns its URL (postgresql://corvane@127.0.0.1:P/N).
    QString createDatabase();
    /// The role whose logins need a password.
    static constexpr const char* PasswordUser = "corvane_pw";
    /// Gives PasswordUser the password and creates a new empty database it owns; returns its
    /// URL without the password (postgresql://corvane_pw@127.0.0.1:P/N).
    QString createPasswordDatabase(const QString& password);
    /// Runs one statement on the database of url outside the program's own layer; throws
    /// std::runtime_error when it fails.
    static void execute(const QString& url, const QString& sql);
    /// A URL of the server's maintenance database.
    QString adminUrl() const;
    int port() const { return m_port; }

    ~PostgresTestServer();
    PostgresTestServer(const PostgresTestServer&) = delete;
    PostgresTestServer& operator=(const PostgresTestServer&) = delete;

private:
    PostgresTestServer();
    void start();
    void stop();

    QString m_folder;
    int m_port = 0;
    long long m_pid = 0;
    int m_databases = 0;
    bool m_passwordUser = false;
};

} // namespace corvane::test
