#include "support/PostgresTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

#include <libpq-fe.h>

namespace corvane::test {
namespace {

constexpr const char* ServerUser = "postgres"; // the unprivileged account of the package
constexpr const char* DatabaseUser = "corvane";

QString binary(const QString& name)
{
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

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return probe.serverPort();
}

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
    const std::string message = PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error("PostgreSQL: " + message);
}

namespace {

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
        std::atexit(stopAtExit);
    }
    return *current();
}

PostgresTestServer::PostgresTestServer()
{
    QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/corvane-pg-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a folder for the PostgreSQL server");
    m_folder = QString::fromLocal8Bit(pattern);
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    giveToServerUser(m_folder);
    start();
}

PostgresTestServer::~PostgresTestServer()
{
    stop();
    QDir(m_folder).removeRecursively();
}

void PostgresTestServer::start()
{
    const QString data = m_folder + QStringLiteral("/data");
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
    hba.write("host all " + QByteArray(PasswordUser) + " 127.0.0.1/32 scram-sha-256\n" + trusted);
    hba.close();
    // The configuration is written by root into the folder postgres owns; the server reads it.
    for (int attempt = 0; attempt < 3 && m_pid == 0; ++attempt) {
        m_port = freePort();
        QFile config(data + QStringLiteral("/postgresql.auto.conf"));
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        config.write(QStringLiteral("listen_addresses = '127.0.0.1'\nport = %1\n"
                                    "unix_socket_directories = ''\nfsync = off\n"
                                    "synchronous_commit = off\nfull_page_writes = off\n"
                                    "max_connections = 50\n")
                         .arg(m_port)
                         .toUtf8());
        config.close();
        giveToServerUser(config.fileName());
        try {
            run(binary(QStringLiteral("pg_ctl")),
                {QStringLiteral("-D"), data, QStringLiteral("-l"), m_folder + "/server.log",
                 QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                 QStringLiteral("start")});
        } catch (const std::runtime_error&) {
            continue; // the port was taken in between: another one
        }
        QFile pidFile(data + QStringLiteral("/postmaster.pid"));
        if (pidFile.open(QIODevice::ReadOnly))
            m_pid = pidFile.readLine().trimmed().toLongLong();
    }
    if (m_pid == 0) {
        QFile log(m_folder + "/server.log");
        log.open(QIODevice::ReadOnly);
        throw std::runtime_error("the PostgreSQL test server did not start: " +
                                 log.readAll().toStdString());
    }
}

void PostgresTestServer::stop()
{
    if (m_pid <= 0)
        return;
    // SIGINT is the server's fast shutdown: it ends the sessions and stops.
    ::kill(pid_t(m_pid), SIGINT);
    QDeadlineTimer deadline(60000);
    while (::kill(pid_t(m_pid), 0) == 0 && !deadline.hasExpired())
        QThread::msleep(20);
    if (::kill(pid_t(m_pid), 0) == 0)
        ::kill(pid_t(m_pid), SIGKILL);
    m_pid = 0;
}

QString PostgresTestServer::adminUrl() const
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/postgres")
        .arg(QString::fromLatin1(DatabaseUser))
        .arg(m_port);
}

QString PostgresTestServer::createDatabase()
{
    const QString name = QStringLiteral("corvane_test_%1").arg(++m_databases);
    execute(adminUrl(), QStringLiteral("CREATE DATABASE %1").arg(name));
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
        .arg(QString::fromLatin1(DatabaseUser))
        .arg(m_port)
        .arg(name);
}

QString PostgresTestServer::createPasswordDatabase(const QString& password)
{
    const QString user = QString::fromLatin1(PasswordUser);
    if (!m_passwordUser) {
        execute(adminUrl(), QStringLiteral("CREATE ROLE %1 LOGIN").arg(user));
        m_passwordUser = true;
    }
    QString quoted = password;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    execute(adminUrl(), QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(user, quoted));
    const QString name = QStringLiteral("corvane_test_%1").arg(++m_databases);
    execute(adminUrl(), QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, user));
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user).arg(m_port).arg(name);
}

} // namespace corvane::test
