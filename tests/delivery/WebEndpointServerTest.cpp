// The web endpoint's server in this process, asked over HTTP on 127.0.0.1, with its time on a
// clock the test moves: a GET while a POST waits for another program's write lock, a POST that
// cannot get the lock, a PostgreSQL server of the test's own stopped and started again under
// it, the end of a server whose database stays away, and a request that trickles in.
#include "web/WebEndpointServer.h"
#include "broadcast/CopyTokens.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/SuppressionList.h"
#include "support/DatabaseEngines.h"
#include "support/EventWait.h"
#include "support/PostgresTestServer.h"
#include "support/TestData.h"
#include "web/EndpointConnections.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString Group = QStringLiteral("Club");
const QByteArray OneClick = "List-Unsubscribe=One-Click";

// The server on a free port, run() on a thread of its own, its log kept; time stands still
// until the test moves it.
class RunningServer
{
public:
    explicit RunningServer(WebEndpointLimits limits)
    {
        limits.clock = [this] { return m_now.load(); };
        m_server = std::make_unique<WebEndpointServer>(
            QStringLiteral("127.0.0.1:0"),
            [this](const QString& line) {
                const std::lock_guard lock(m_mutex);
                m_log << line;
            },
            limits);
        if (::pipe2(m_stop, O_CLOEXEC) != 0)
            std::abort();
        m_runner = std::thread([this] {
            try {
                m_server->run(m_stop[0]);
            } catch (const Error& error) {
                const std::lock_guard lock(m_mutex);
                m_error = error.description();
            }
            m_ended = true;
        });
    }
    ~RunningServer()
    {
        [[maybe_unused]] const ssize_t written = ::write(m_stop[1], "s", 1);
        m_runner.join();
        m_server.reset();
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }
    QString url() const { return m_server->url(); }
    void advance(qint64 milliseconds) { m_now += milliseconds; }
    QString log()
    {
        const std::lock_guard lock(m_mutex);
        return m_log.join('\n');
    }
    bool ended() const { return m_ended; }
    QString error()
    {
        const std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    std::atomic<qint64> m_now = 1000000;
    std::unique_ptr<WebEndpointServer> m_server;
    int m_stop[2] = {-1, -1};
    std::thread m_runner;
    std::mutex m_mutex;
    QStringList m_log;
    QString m_error;
    std::atomic<bool> m_ended = false;
};

QNetworkReply* send(QNetworkAccessManager& web, const QByteArray& method, const QString& url,
                    const QByteArray& body = {})
{
    QNetworkRequest request{QUrl(url)};
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    return web.sendCustomRequest(request, method, body);
}

struct Answer
{
    int status = 0;
    QByteArray retryAfter;
};

Answer finish(QNetworkReply* reply)
{
    waitForEvents([reply] { return reply->isFinished(); }, 60000);
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  reply->rawHeader("Retry-After")};
    reply->deleteLater();
    return answer;
}

Answer ask(QNetworkAccessManager& web, const QByteArray& method, const QString& url,
           const QByteArray& body = {})
{
    return finish(send(web, method, url, body));
}

// The unsubscribe tokens of copies recorded in the group.
QStringList tokensFor(const QStringList& members)
{
    TestData::group(Group);
    CopyTokens tokens;
    QStringList all;
    for (const QString& member : members) {
        tokens.record(member, Group);
        all << tokens.token(member, Group, TokenKind::Unsubscribe);
    }
    return all;
}

class EndpointOnEngines : public EngineTest
{
protected:
    // Another program's connection takes the write lock and keeps it until release().
    void holdWriteLock()
    {
        m_other = std::make_unique<Database>(m_location);
        if (onPostgres()) {
            m_other->exec("BEGIN");
            m_other->exec("LOCK TABLE Suppression IN EXCLUSIVE MODE");
        } else {
            m_other->exec("BEGIN IMMEDIATE");
        }
    }
    void release() { m_other->exec("ROLLBACK"); }
    // True once a statement of another connection waits for the lock. PostgreSQL shows it;
    // on SQLite the POST is sent first and merely expected to be waiting.
    bool someoneWaitsForTheLock()
    {
        if (!onPostgres())
            return true;
        // Asked on a connection of its own: inside a transaction the view would not change.
        Database watcher(m_location);
        return watcher
                   .scalar("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = "
                           "'Lock' AND datname = current_database()")
                   .toInt() > 0;
    }
    std::unique_ptr<Database> m_other;
};
CORVANE_ON_BOTH_ENGINES(EndpointOnEngines);

} // namespace

TEST_P(EndpointOnEngines, AGetIsAnsweredWhileAPostWaitsForAnotherProgramsWriteLock)
{
    const QStringList tokens = tokensFor({"ann@example.org", "bob@example.org"});
    WebEndpointLimits limits;
    limits.lockWaitMs = 120 * 1000; // the POST waits for as long as the test holds the lock
    RunningServer server(limits);
    const QString base = server.url() + "/u/";
    QNetworkAccessManager web;

    holdWriteLock();
    QNetworkReply* post = send(web, "POST", base + tokens[0], OneClick);
    ASSERT_TRUE(waitForEvents([&] { return someoneWaitsForTheLock(); }, 60000));
    // Readers are answered meanwhile, a link that is no token too.
    EXPECT_EQ(ask(web, "GET", base + tokens[1]).status, 200);
    EXPECT_EQ(ask(web, "GET", base + "x").status, 404);
    EXPECT_FALSE(post->isFinished());
    release();
    EXPECT_EQ(finish(post).status, 200);
    EXPECT_TRUE(SuppressionList::contains("ann@example.org"));
}

TEST_P(EndpointOnEngines, APostThatCannotGetTheWriteLockSoonAnswers503)
{
    const QStringList tokens = tokensFor({"ann@example.org"});
    WebEndpointLimits limits;
    limits.lockWaitMs = 200;
    RunningServer server(limits);
    const QString url = server.url() + "/u/" + tokens[0];
    QNetworkAccessManager web;

    holdWriteLock();
    const Answer refused = ask(web, "POST", url, OneClick);
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.retryAfter, "1");
    release();
    EXPECT_EQ(SuppressionList::count(), 0);
    EXPECT_TRUE(server.log().contains(" 503 database unavailable: the database is locked"))
        << server.log().toStdString();
    // The lock was no fault of the database: the next POST goes through at once.
    EXPECT_EQ(ask(web, "POST", url, OneClick).status, 200);
    EXPECT_TRUE(SuppressionList::contains("ann@example.org"));
}

TEST(EndpointDatabase, APostgresServerRestartedUnderTheEndpointIsUsedAgain)
{
    const std::unique_ptr<PostgresTestServer> postgres = PostgresTestServer::startPrivate();
    Connections_DB::CloseDatabase();
    setenv("CORVANE_DATABASE", postgres->createDatabase().toUtf8().constData(), 1);
    const QStringList tokens = tokensFor({"ann@example.org", "bob@example.org"});
    WebEndpointLimits limits;
    limits.outageMs = 5 * 60 * 1000;
    RunningServer server(limits);
    const QString base = server.url() + "/u/";
    QNetworkAccessManager web;
    ASSERT_EQ(ask(web, "GET", base + tokens[0]).status, 200); // a connection is open

    // Restarted between two requests: the next one finds its connection broken and opens
    // another.
    Connections_DB::CloseDatabase();
    postgres->halt();
    postgres->resume();
    EXPECT_EQ(ask(web, "POST", base + tokens[0], OneClick).status, 200);

    // Away: each request is answered 503 with when to come back, and logged.
    postgres->halt();
    const Answer away = ask(web, "GET", base + tokens[1]);
    EXPECT_EQ(away.status, 503);
    EXPECT_GE(away.retryAfter.toInt(), 1);
    // Within the back-off no connection is tried: the answer comes at once, the same.
    EXPECT_EQ(ask(web, "POST", base + tokens[1], OneClick).status, 503);
    EXPECT_GE(server.log().count(" 503 database unavailable: "), 2) << server.log().toStdString();
    postgres->resume();
    server.advance(EndpointConnections::FirstBackOffMs);
    EXPECT_EQ(ask(web, "POST", base + tokens[1], OneClick).status, 200);
    EXPECT_FALSE(server.ended());
    EXPECT_EQ(SuppressionList::count(), 2);

    // Away for longer than the server may go without its database: run() ends with an error.
    Connections_DB::CloseDatabase();
    postgres->halt();
    EXPECT_EQ(ask(web, "GET", base + tokens[1]).status, 503);
    server.advance(limits.outageMs - 1000);
    EXPECT_EQ(ask(web, "GET", base + tokens[1]).status, 503);
    EXPECT_FALSE(server.ended());
    server.advance(2000);
    ASSERT_TRUE(waitForEvents([&] { return server.ended(); }, 60000));
    EXPECT_TRUE(server.error().contains("database has been out of reach"))
        << server.error().toStdString();
}

namespace {

// A raw connection to the server that writes what the test gives it.
class RawClient
{
public:
    explicit RawClient(const QString& url)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(url).port()));
        m_socket.waitForConnected(10000);
    }
    void write(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(10000);
    }
    // Sends a whole request and reads its whole answer (the pages end their last line).
    QByteArray exchange(const QByteArray& request)
    {
        write(request);
        QByteArray answer;
        waitForEvents([&] {
            answer += m_socket.readAll();
            return answer.endsWith("</html>\n") || !isOpen();
        });
        return answer;
    }
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool waitUntilClosed()
    {
        return waitForEvents([&] {
            m_socket.readAll();
            return !isOpen();
        });
    }

private:
    QTcpSocket m_socket;
};

} // namespace

TEST(EndpointVisitors, ARequestThatTricklesInIsEndedAtItsTimeLimitAsAWhole)
{
    WebEndpointLimits limits;
    limits.requestMs = 10 * 1000;
    RunningServer server(limits);
    const QByteArray request = "GET /u/x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    // Each connection's first request shows that the server holds it, and its answer starts
    // the time of the next one.
    RawClient trickling(server.url());
    ASSERT_TRUE(trickling.exchange(request).startsWith("HTTP/1.1 404 "));
    trickling.write("GET /u/y HTTP/1.1\r\n");
    server.advance(6000);
    RawClient later(server.url());
    ASSERT_TRUE(later.exchange(request).startsWith("HTTP/1.1 404 "));
    later.write("GET /u/y HTTP/1.1\r\n");
    // A byte more does not give the trickling request more time: 12 s since it began.
    trickling.write("Host: 127.0.0.1\r\n");
    server.advance(6000);
    EXPECT_TRUE(trickling.waitUntilClosed());
    ASSERT_TRUE(waitForEvents([&] { return server.log().contains("closed 1 connection(s)"); }))
        << server.log().toStdString();
    // The request that began 6 s ago goes on.
    EXPECT_TRUE(later.isOpen());
    EXPECT_TRUE(later.exchange("Host: 127.0.0.1\r\n\r\n").startsWith("HTTP/1.1 404 "));
}
