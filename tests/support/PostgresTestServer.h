#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace corvane::test {

/// A PostgreSQL 15 server of the tests: a cluster made by initdb in a new folder under /tmp,
/// started by pg_ctl on 127.0.0.1 and a free port (as the unprivileged user postgres when the
/// tests run as root, which the server refuses), trusted logins from the loopback address
/// only, except for the members of the role PasswordGroup, which must give their password (SCRAM);
/// no Unix socket. One server per test run: the CTest fixture starts it (startShared) and names it
/// to the test programs through $CORVANE_TEST_POSTGRES; a test program run by hand without that
/// starts a server of its own on first use and stops it by its process id when it ends. Each test
/// gets a database of its own, named after its process so that programs sharing the server never
/// meet.
class PostgresTestServer
{
public:
    /// The running server of this process (started when needed); throws std::runtime_error
    /// with the server's log when it cannot start.
    static PostgresTestServer& instance();

    /// Creates a new empty database and returns its URL (postgresql://corvane@127.0.0.1:P/N).
    QString createDatabase();
    /// Drops the databases this process made for the test that has just ended (if any).
    static void dropTestDatabases();
    /// The group whose members' logins need a password.
    static constexpr const char* PasswordGroup = "corvane_pw";
    /// This process's role whose logins need a password (a member of PasswordGroup).
    static QString passwordUser();
    /// Gives passwordUser() the password and creates a new empty database it owns; returns its
    /// URL without the password (postgresql://corvane_pw@127.0.0.1:P/N).
    QString createPasswordDatabase(const QString& password);
    /// Runs one statement on the database of url outside the program's own layer; throws
    /// std::runtime_error when it fails.
    static void execute(const QString& url, const QString& sql);
    /// A URL of the server's maintenance database.
    QString adminUrl() const;
    int port() const { return m_port; }

    /// A server of the calling test's own, apart from the run's, which the test may stop and
    /// start again (a test never stops the run's server); stopped by its process id, and its
    /// folder removed, when the object ends. Throws std::runtime_error when it cannot start.
    static std::unique_ptr<PostgresTestServer> startPrivate();
    /// Stops a server of startPrivate (a fast shutdown: every session is ended).
    void halt();
    /// Starts it again, on the same port with the same databases.
    void resume();

    /// Starts a server that outlives this process (the test run's fixture) and writes where it
    /// listens to infoFile; throws std::runtime_error when it cannot start.
    static void startShared(const QString& infoFile);
    /// Stops the server that startShared wrote to infoFile, by its process id, and removes it.
    static void stopShared(const QString& infoFile);

    ~PostgresTestServer();
    PostgresTestServer(const PostgresTestServer&) = delete;
    PostgresTestServer& operator=(const PostgresTestServer&) = delete;

private:
    PostgresTestServer() = default;
    void create();
    void start();
    void launch();
    void stop();
    bool attach(const QString& infoFile);
    QString nextDatabaseName();

    QString m_folder;
    int m_port = 0;
    long long m_pid = 0;
    int m_databases = 0;
    QStringList m_created; // databases this process made, the last one still in use
    bool m_passwordUser = false;
    bool m_owned = true; // started by this process, so stopped by it
};

} // namespace corvane::test
