/*
 * Creates, shares and stops throwaway PostgreSQL clusters, and makes databases in them for the
 * tests. A server object either owns its cluster, and then stops it and removes its folder when
 * destroyed, or is attached to one described in an info file and leaves it running. An owned
 * cluster goes through folder creation, initdb, configuration and launch in that order, while
 * halting and resuming repeat only the stop and the launch. One object per process is kept for
 * general use, and the databases made through it are recorded so that they can be dropped after
 * each test.
 */
#include "support/PostgresTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>

#include <libpq-fe.h>

namespace corvane::test {
namespace {

constexpr const char* ServerUser = "postgres"; // the unprivileged account of the package
constexpr const char* DatabaseUser = "corvane";

QString binary(const QString& name)
{
    // The first executable found wins, so version 15 is preferred to 16, and both to whatever lies
    // in the general folders.
    for (const char* folder : {"/usr/lib/postgresql/15/bin", "/usr/lib/postgresql/16/bin",
                               "/usr/local/bin", "/usr/bin"}) {
        const QString path = QString::fromLatin1(folder) + QLatin1Char('/') + name;
        if (QFileInfo(path).isExecutable())
            return path;
    }
    throw std::runtime_error("PostgreSQL's " + name.toStdString() +
                             " is missing: run scripts/install-deps.sh");
}

bool runningAsRoot()
{
    return geteuid() == 0;
}

// Runs a server program, as the unprivileged user when the tests run as root.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    if (runningAsRoot()) {
        // The "--" ends runuser's own options, so that arguments such as -D reach the server
        // program.
        process.start(QStringLiteral("/usr/sbin/runuser"),
                      QStringList{QStringLiteral("-u"), QString::fromLatin1(ServerUser),
                                  QStringLiteral("--"), program} +
                          arguments);
    } else {
        process.start(program, arguments);
    }
    process.waitForFinished(120000);
    const QString output =
        QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error(program.toStdString() + " failed: " + output.toStdString());
    }
    return output;
}

// Port 0 lets the system pick a free port. The probe closes on return, so another process can take
// the port before the server binds it; start() therefore tries up to three times.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return probe.serverPort();
}

// When the tests run as root, the folder and the configuration file are made by root, but initdb
// and the server run as postgres and must be able to use them. For any other user there is nothing
// to hand over.
void giveToServerUser(const QString& path)
{
    if (!runningAsRoot())
        return;
    const passwd* account = getpwnam(ServerUser);
    if (!account)
        throw std::runtime_error("the user postgres is missing: install postgresql-15");
    if (chown(QFile::encodeName(path).constData(), account->pw_uid, account->pw_gid) != 0)
        throw std::runtime_error("cannot hand the server folder to postgres");
}

} // namespace

void PostgresTestServer::execute(const QString& url, const QString& sql)
{
    PGconn* conn = PQconnectdb(url.toUtf8().constData());
    PGresult* result = PQexec(conn, sql.toUtf8().constData());
    const bool ok =
        PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    // The text lives inside the connection, so it is copied before PQfinish frees it. A failed
    // connection ends here too: PQexec then yields no usable result, its status is neither of the
    // two accepted ones, and the connection's message is thrown.
    const std::string message = PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error("PostgreSQL: " + message);
}

namespace {

// Holds the one server object that instance(), dropTestDatabases() and stopAtExit() share; it is
// empty until instance() is first called.
std::unique_ptr<PostgresTestServer>& current()
{
    static std::unique_ptr<PostgresTestServer> server;
    return server;
}

void stopAtExit()
{
    current().reset();
}

} // namespace

PostgresTestServer& PostgresTestServer::instance()
{
    if (!current()) {
        current().reset(new PostgresTestServer());
        const QString shared = qEnvironmentVariable("CORVANE_TEST_POSTGRES");
        if (shared.isEmpty() || !current()->attach(shared))
            current()->create();
        // Registered after the static pointer was constructed, so at exit the handler runs before
        // that pointer is destroyed. Resetting it stops the server only if this process owns it.
        std::atexit(stopAtExit);
    }
    return *current();
}

void PostgresTestServer::create()
{
    QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/corvane-pg-XXXXXX";
    // mkdtemp replaces the X letters in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a folder for the PostgreSQL server");
    m_folder = QString::fromLocal8Bit(pattern);
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Must come before start(), whose initdb creates the data folder in here as postgres.
    giveToServerUser(m_folder);
    start();
}

// The fixture's server: its folder, port and process id, a line each.
bool PostgresTestServer::attach(const QString& infoFile)
{
    QFile info(infoFile);
    if (!info.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = info.readAll().split('\n');
    if (lines.size() < 3)
        return false;
    m_folder = QString::fromLocal8Bit(lines[0]);
    m_port = lines[1].toInt();
    m_pid = lines[2].toLongLong();
    // A borrowed server: the destructor leaves it alone and halt() refuses to stop it.
    m_owned = false;
    // Signal 0 delivers nothing and only checks that the process exists and may be signalled, so
    // an info file left over from a server that has ended is normally turned down.
    return m_port > 0 && m_pid > 0 && ::kill(pid_t(m_pid), 0) == 0;
}

void PostgresTestServer::startShared(const QString& infoFile)
{
    PostgresTestServer server;
    server.create();
    QFile info(infoFile);
    if (!info.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + infoFile.toStdString());
    info.write(QStringLiteral("%1\n%2\n%3\n")
                   .arg(server.m_folder)
                   .arg(server.m_port)
                   .arg(server.m_pid)
                   .toLocal8Bit());
    // Cleared only after the file is written: if an earlier step throws, the object still owns the
    // server and its destructor stops it.
    server.m_owned = false; // the run's last step stops it
}

void PostgresTestServer::stopShared(const QString& infoFile)
{
    PostgresTestServer server;
    if (!server.attach(infoFile))
        return;
    // attach() marked the server as borrowed. Taking ownership makes the destructor, at the end of
    // this function, stop it and remove its folder.
    server.m_owned = true;
    QFile::remove(infoFile);
}

PostgresTestServer::~PostgresTestServer()
{
    if (!m_owned)
        return;
    // The server must be down before its folder is deleted, and pg_ctl needs the data folder to
    // find it.
    stop();
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

void PostgresTestServer::start()
{
    const QString data = m_folder + QStringLiteral("/data");
    // Trust lets the corvane role log in without a password, and --no-sync skips flushing a
    // cluster that is thrown away anyway.
    run(binary(QStringLiteral("initdb")),
        {QStringLiteral("-D"), data, QStringLiteral("-U"), QString::fromLatin1(DatabaseUser),
         QStringLiteral("--auth=trust"), QStringLiteral("--encoding=UTF8"),
         QStringLiteral("--locale=C"), QStringLiteral("--no-sync")});
    // One role must log in with its password: its line comes before initdb's trust lines, and
    // the first line that matches decides.
    QFile hba(data + QStringLiteral("/pg_hba.conf"));
    hba.open(QIODevice::ReadOnly);
    const QByteArray trusted = hba.readAll();
    hba.close();
    hba.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The plus sign makes the line apply to members of the group rather than to a role of that
    // name. The group itself is created at the end of start(), once the server can run SQL.
    hba.write("host all +" + QByteArray(PasswordGroup) + " 127.0.0.1/32 scram-sha-256\n" + trusted);
    hba.close();
    // The configuration is written by root into the folder postgres owns; the server reads it.
    for (int attempt = 0; attempt < 3 && m_pid == 0; ++attempt) {
        m_port = freePort();
        // The server reads this file after postgresql.conf, so these values win. Turning off fsync
        // and the related settings gives up durability after a crash in exchange for speed.
        QFile config(data + QStringLiteral("/postgresql.auto.conf"));
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        config.write(QStringLiteral("listen_addresses = '127.0.0.1'\nport = %1\n"
                                    "unix_socket_directories = ''\nfsync = off\n"
                                    "synchronous_commit = off\nfull_page_writes = off\n"
                                    "max_connections = 200\n")
                         .arg(m_port)
                         .toUtf8());
        config.close();
        giveToServerUser(config.fileName());
        try {
            // Success sets m_pid, which ends the loop; a failure leaves it at 0, so the next round
            // rewrites the configuration with a new port.
            launch();
        } catch (const std::runtime_error&) {
            continue; // the port was taken in between: another one
        }
    }
    if (m_pid == 0) {
        QFile log(m_folder + "/server.log");
        log.open(QIODevice::ReadOnly);
        throw std::runtime_error("the PostgreSQL test server did not start: " +
                                 log.readAll().toStdString());
    }
    execute(adminUrl(), QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(PasswordGroup));
}

// Waits up to 60 seconds for the server to accept connections, then takes the process id from the
// first line of postmaster.pid. The configuration is left as it is, which is why resume() comes
// back on the same port.
void PostgresTestServer::launch()
{
    const QString data = m_folder + QStringLiteral("/data");
    run(binary(QStringLiteral("pg_ctl")),
        {QStringLiteral("-D"), data, QStringLiteral("-l"), m_folder + "/server.log",
         QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
         QStringLiteral("start")});
    QFile pidFile(data + QStringLiteral("/postmaster.pid"));
    if (pidFile.open(QIODevice::ReadOnly))
        m_pid = pidFile.readLine().trimmed().toLongLong();
}

std::unique_ptr<PostgresTestServer> PostgresTestServer::startPrivate()
{
    // This object is not the one instance() hands out, so dropTestDatabases() passes it by; its
    // databases go with its folder when the caller releases it.
    std::unique_ptr<PostgresTestServer> server(new PostgresTestServer());
    server->create();
    return server;
}

void PostgresTestServer::halt()
{
    if (!m_owned)
        throw std::runtime_error("only a server of the test's own may be stopped");
    stop();
}

void PostgresTestServer::resume()
{
    // stop() sets m_pid to 0, so that value marks a halted server; resuming one that still runs is
    // refused.
    if (!m_owned || m_pid != 0)
        throw std::runtime_error("only a stopped server of the test's own may be started");
    launch();
    if (m_pid == 0)
        throw std::runtime_error("the PostgreSQL test server did not start again");
}

void PostgresTestServer::stop()
{
    // Makes a second stop harmless, as when a halted server is later destroyed.
    if (m_pid <= 0)
        return;
    // pg_ctl's fast shutdown ends the sessions and waits until the server has removed its pid
    // file. Waiting on the process id instead would wait for nothing but a zombie where no init
    // reaps the orphaned server.
    try {
        run(binary(QStringLiteral("pg_ctl")),
            {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-m"),
             QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("-t"),
             QStringLiteral("60"), QStringLiteral("stop")});
    } catch (const std::runtime_error&) {
        ::kill(pid_t(m_pid), SIGKILL);
    }
    m_pid = 0;
}

QString PostgresTestServer::adminUrl() const
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/postgres")
        .arg(QString::fromLatin1(DatabaseUser))
        .arg(m_port);
}

QString PostgresTestServer::passwordUser()
{
    // Process 4711 gets the role corvane_pw_4711, so programs sharing a server do not change each
    // other's passwords.
    return QStringLiteral("%1_%2").arg(QString::fromLatin1(PasswordGroup)).arg(getpid());
}

// Unique on a server that several test programs share.
QString PostgresTestServer::nextDatabaseName()
{
    // Process 4711 gets corvane_test_4711_1, then corvane_test_4711_2. The counter is not reset
    // when databases are dropped, so a name does not come back. The name is recorded before the
    // database exists, which is why the later drop says IF EXISTS.
    m_created << QStringLiteral("corvane_test_%1_%2").arg(getpid()).arg(++m_databases);
    return m_created.last();
}

// Dropped as each test ends, the run's server keeps only the databases of the tests under way:
// its folder stays small, and it stops at once instead of writing out and removing gigabytes
// of finished tests' databases.
void PostgresTestServer::dropTestDatabases()
{
    if (!current())
        return;
    // The list is emptied before the first drop, so a database that could not be dropped is not
    // tried again after the next test. FORCE ends sessions that are still open, which would
    // otherwise block the drop.
    for (const QString& name : std::exchange(current()->m_created, {})) {
        try {
            execute(current()->adminUrl(),
                    QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } catch (const std::runtime_error&) {
            // A database left behind only costs room on the test run's server.
        }
    }
}

QString PostgresTestServer::createDatabase()
{
    const QString name = nextDatabaseName();
    execute(adminUrl(), QStringLiteral("CREATE DATABASE %1").arg(name));
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
        .arg(QString::fromLatin1(DatabaseUser))
        .arg(m_port)
        .arg(name);
}

QString PostgresTestServer::createPasswordDatabase(const QString& password)
{
    const QString user = passwordUser();
    // The role is made once per server object, but each call sets its password anew, so the latest
    // password also applies to the databases made by earlier calls.
    if (!m_passwordUser) {
        execute(adminUrl(),
                QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2").arg(user, PasswordGroup));
        m_passwordUser = true;
    }
    QString quoted = password;
    // Doubling the quotes keeps the password inside its SQL literal: it's becomes it''s.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    // Both values are filled in by one arg call, so a "%1" within the password stays as it is; two
    // chained calls could replace it.
    execute(adminUrl(), QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(user, quoted));
    const QString name = nextDatabaseName();
    // As owner, the role may create its tables there without further grants.
    execute(adminUrl(), QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, user));
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user).arg(m_port).arg(name);
}

} // namespace corvane::test
