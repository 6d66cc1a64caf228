// corvane-cli serve: the one-click unsubscribe endpoint, run as the program runs it and asked
// by a real HTTP client (Qt's) on 127.0.0.1, on both engines: the page a GET shows and whose
// button unsubscribes, POSTs with good, forged, cut and foreign tokens, bodies of the wrong
// form or size, oversized headers, a log without tokens, and SIGTERM.
#include "broadcast/CopyTokens.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/SuppressionList.h"
#include "support/DatabaseEngines.h"
#include "support/EventWait.h"
#include "support/TestData.h"
#include "support/TestHome.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString Group = QStringLiteral("Club");

// corvane-cli serve on a free port of 127.0.0.1, stopped with SIGTERM.
class Server
{
public:
    /// extra: more words for serve.
    explicit Server(const QStringList& extra = {})
    {
        // Standard error goes into the same stream, so output() also holds what the program says
        // when it fails to start.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system choose a free port, so servers can run side by side; the port
        // chosen is known only from the first line printed.
        m_process.start(
            QStringLiteral(CORVANE_CLI_PATH),
            QStringList{"--home", TestHome::appFolder(), "serve", "--listen", "127.0.0.1:0"} +
                extra);
        m_process.waitForStarted(10000);
        // Ends on a whole line or on the end of the process, so a start that fails does not use up
        // the 20 seconds.
        waitForEvents([this] { return m_process.canReadLine() || !isRunning(); }, 20000);
        const QString first = QString::fromUtf8(m_process.readLine()).trimmed();
        // readLine() has taken this line out of the process's buffer; it is put back here so that
        // output() returns the log from its beginning.
        m_output += first + '\n';
        static const QRegularExpression where(QStringLiteral("^Listening on (http://\\S+)$"));
        // Without a match captured(1) is empty, and so is url(): that is how a test sees that the
        // server did not report its address.
        m_url = where.match(first).captured(1);
    }
    ~Server()
    {
        // Reached with a running server when a test does not call stop() or an ASSERT leaves it
        // early; no process outlives its test.
        if (isRunning()) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QString url() const { return m_url; }
    /// Sends SIGTERM; the exit status, -1 when it did not end by itself.
    int stop()
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        // After -1 the process still runs; the destructor kills it.
        if (!m_process.waitForFinished(20000))
            return -1;
        // The exit code means nothing after a crash, so an end by a signal also counts as -1.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // Adds what has arrived since the last call and returns everything so far. Only after stop()
    // is the log sure to be complete, since a running server may still write.
    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output;
    }
    quint16 port() const { return quint16(QUrl(m_url).port()); }

private:
    QProcess m_process;
    QString m_url;
    QString m_output;
};

struct Answer
{
    // Stays 0 when no HTTP answer came: the reply's status attribute is then an invalid QVariant,
    // whose toInt() is 0.
    int status = 0;
    QByteArray body;
};

// Sends one request and waits for its end in the event loop, which QNetworkAccessManager needs to
// make progress. A refusal is no error here: the caller compares the status.
Answer ask(QNetworkAccessManager& web, const QString& method, const QString& url,
           const QByteArray& body = {},
           const QByteArray& type = "application/x-www-form-urlencoded")
{
    QNetworkRequest request{QUrl(url)};
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    // sendCustomRequest takes the method as text, so one function serves GET, POST and a method
    // the endpoint refuses, such as DELETE.
    QNetworkReply* reply = web.sendCustomRequest(request, method.toLatin1(), body);
    waitForEvents([reply] { return reply->isFinished(); }, 20000);
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  reply->readAll()};
    reply->deleteLater();
    return answer;
}

// The first entry for the address, compared without regard to case; nullopt when the list has
// none.
std::optional<Suppression> suppressionOf(const QString& address)
{
    for (const Suppression& s : SuppressionList::all()) {
        if (s.address.compare(address, Qt::CaseInsensitive) == 0)
            return s;
    }
    return std::nullopt;
}

// What a raw connection gets back for bytes written as they are: the status line, or "" when
// the server closed the connection without one. from: the client's own address.
QByteArray rawStatusLine(const QString& url, const QByteArray& bytes,
                         const QString& from = QStringLiteral("127.0.0.1"))
{
    const QUrl parsed(url);
    QTcpSocket socket;
    // Binding before connecting sets the address the server sees the client come from; the port is
    // left to the system.
    socket.bind(QHostAddress(from));
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(parsed.port()));
    // A text of its own, so that a failed connection is not taken for "", the answer of a server
    // that closed without a status line.
    if (!socket.waitForConnected(10000))
        return "no connection";
    socket.write(bytes);
    // The event loop also sends the bytes written above. A closed connection ends the wait as
    // well, and readLine() then returns what is left, possibly nothing.
    waitForEvents([&] {
        return socket.canReadLine() || socket.state() == QAbstractSocket::UnconnectedState;
    });
    return socket.readLine().trimmed();
}

// A connection made with the system's sockets (hundreds are opened at once) from a local
// address; -1 when it could not be made.
int connectFrom(const char* local, quint16 port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind() takes a free one. The same structure is filled again
    // below with the server's address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, local, &address.sin_addr);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    // The caller owns the descriptor and has to close it.
    return socket;
}

// The rows of every table of the open database.
long long allRows()
{
    // Goes through the tables the engine reports instead of a fixed list, so a row added in a
    // table no test names is noticed too.
    Database& db = Connections_DB::gConnection();
    long long rows = 0;
    for (const QString& table : db.engine().tables())
        rows += db.scalar("SELECT count(*) FROM " + table).toLongLong();
    return rows;
}

class ServeOnEngines : public EngineTest
{
protected:
    // A database of its own, on the same engine.
    void useAnotherDatabase()
    {
        // Only the SQLite location is a file to remove. Its -wal and -shm companions go with it,
        // because committed pages may still be in -wal and belong to the old database.
        const QString location = useEngine(GetParam());
        if (!onPostgres()) {
            for (const char* ending : {"", "-wal", "-shm"})
                QFile::remove(location + QLatin1String(ending));
        }
    }
};
CORVANE_ON_BOTH_ENGINES(ServeOnEngines);

} // namespace

TEST_P(ServeOnEngines, OnlyAGenuineOneClickPostOfTheLinkUnsubscribes)
{
    // A token of another database, for the same member and group.
    QString foreign;
    {
        // The block ends before the database is changed, so this CopyTokens is gone by then and
        // only the text of its token is kept.
        TestData::group(Group);
        CopyTokens other;
        other.record("ann@example.org", Group);
        foreign = other.token("ann@example.org", Group, TokenKind::Unsubscribe);
    }
    useAnotherDatabase();
    TestData::group(Group);
    CopyTokens tokens;
    for (const char* member : {"ann@example.org", "bob@example.org"})
        tokens.record(member, Group);
    const QString ann = tokens.token("ann@example.org", Group, TokenKind::Unsubscribe);
    const QString bob = tokens.token("bob@example.org", Group, TokenKind::Unsubscribe);
    QString forged = ann;
    // Changes one character and keeps the length. Choosing between q and r makes sure it differs:
    // a q becomes r, anything else becomes q.
    forged[10] = forged[10] == 'q' ? 'r' : 'q';
    // Same member, group and database as ann; only the kind differs, so its refusal below shows
    // that the kind counts.
    const QString returnPath = tokens.token("ann@example.org", Group, TokenKind::ReturnPath);
    // Were the two equal, the case "another database's" would post a genuine token and prove
    // nothing.
    ASSERT_NE(foreign, ann);

    Server server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    ASSERT_FALSE(server.url().isEmpty()) << server.output().toStdString();
    const QString base = server.url() + "/u/";
    QNetworkAccessManager web;

    const QByteArray oneClick = "List-Unsubscribe=One-Click";
    struct Case
    {
        const char* name;
        QString method;
        QString token;
        QByteArray body;
        int status;
    };
    // The first four have a good body and a wrong token. The next four have the genuine token, so
    // the body or the method alone is the reason. The oversized body even begins with the right
    // field: 26 + 3 + 8000 = 8029 bytes.
    const Case refused[] = {
        {"forged", "POST", forged, oneClick, 404},
        {"cut", "POST", ann.left(31), oneClick, 404},
        {"another database's", "POST", foreign, oneClick, 404},
        {"a return path's", "POST", returnPath, oneClick, 404},
        {"empty body", "POST", ann, {}, 400},
        {"other body", "POST", ann, "List-Unsubscribe=Later", 400},
        {"oversized body", "POST", ann, oneClick + "&x=" + QByteArray(8000, 'x'), 413},
        {"other method", "DELETE", ann, {}, 405},
        {"forged GET", "GET", forged, {}, 404},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(ask(web, c.method, base + c.token, c.body).status, c.status) << c.name;
        // Checked after each case, so a row is blamed on the request that added it. This works
        // only while nothing genuine has been posted, which is why the good requests come last.
        EXPECT_EQ(SuppressionList::count(), 0) << c.name;
    }
    // Headers beyond what a client needs are refused before they reach the page.
    const QByteArray longHeaders =
        "POST /u/" + ann.toLatin1() +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: " + QByteArray(20000, 'x') +
        "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: 26\r\n\r\n" +
        oneClick;
    // Token and body are genuine here; the filler header of 20000 bytes is the only reason to
    // refuse.
    EXPECT_TRUE(rawStatusLine(server.url(), longHeaders).startsWith("HTTP/1.1 431 "));
    // A body without a length is cut off once it is too long.
    const QByteArray chunked = "POST /u/" + ann.toLatin1() +
                               " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\n\r\n"
                               "1a\r\n" +
                               oneClick + "\r\n2000\r\n" + QByteArray(0x2000, 'x') +
                               "\r\n0\r\n\r\n";
    // The first chunk, 1a hexadecimal = 26 bytes, is already the complete right body; the second
    // adds 0x2000 = 8192 bytes. Nothing may be done on the strength of the first chunk alone. The
    // empty result means closed without a status line.
    EXPECT_EQ(rawStatusLine(server.url(), chunked), "");
    EXPECT_EQ(SuppressionList::count(), 0);

    // The page a link scanner fetches changes nothing; its button makes the one-click POST.
    const Answer page = ask(web, "GET", base + ann);
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(SuppressionList::count(), 0);
    // Reads the hidden field's name and value from the page, so the POST below sends what the
    // page's own button would send and not the constant used above.
    static const QRegularExpression form(
        QStringLiteral("<form method=\"post\"><input type=\"hidden\" name=\"([^\"]+)\" "
                       "value=\"([^\"]+)\">"));
    const QRegularExpressionMatch fields = form.match(QString::fromUtf8(page.body));
    ASSERT_TRUE(fields.hasMatch()) << page.body.constData();
    const QByteArray posted = fields.captured(1).toUtf8() + '=' + fields.captured(2).toUtf8();
    EXPECT_EQ(ask(web, "POST", base + ann, posted).status, 200);
    const auto gone = suppressionOf("ann@example.org");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->reason, SuppressionReason::Unsubscribed);
    EXPECT_EQ(gone->group, Group);
    // Upper case also shows that the token is accepted whatever its case. A repeat is answered 200
    // like the first, and the count stays 1.
    EXPECT_EQ(ask(web, "POST", base + ann.toUpper(), oneClick).status, 200); // once is enough
    EXPECT_EQ(SuppressionList::count(), 1);

    // The other form a mail provider may post: multipart/form-data.
    QHttpMultiPart multipart(QHttpMultiPart::FormDataType);
    QHttpPart field;
    field.setHeader(QNetworkRequest::ContentDispositionHeader,
                    QStringLiteral("form-data; name=\"List-Unsubscribe\""));
    field.setBody("One-Click");
    multipart.append(field);
    // No content type is set: post() takes it from the multipart, together with the boundary that
    // separates the parts.
    QNetworkRequest request{QUrl(base + bob)};
    QNetworkReply* reply = web.post(request, &multipart);
    waitForEvents([reply] { return reply->isFinished(); }, 20000);
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // The reply reads from multipart, which lives on the stack, so it is deleted at once, while
    // multipart still exists.
    delete reply;
    EXPECT_TRUE(SuppressionList::contains("bob@example.org"));

    // SIGTERM ends the server cleanly; its log has a line per request and no token.
    EXPECT_EQ(server.stop(), 0);
    const QString log = server.output();
    EXPECT_TRUE(log.endsWith("Stopped.\n")) << log.toStdString();
    // Compared without regard to case, since ann was also posted in upper case. The first 31
    // characters are looked for as well, so a token logged without its end would be found.
    for (const QString& token : {ann, bob, forged, foreign, returnPath, ann.left(31)})
        EXPECT_FALSE(log.contains(token, Qt::CaseInsensitive)) << log.toStdString();
    // Twelve POSTs were written to the server: seven in the refused table, two on raw connections
    // and three that succeeded. At least eleven must appear, with a placeholder where the token
    // was.
    EXPECT_GE(log.count(QStringLiteral(" POST /u/[token ")), 11) << log.toStdString();
    EXPECT_TRUE(log.contains(" 200 unsubscribed")) << log.toStdString();
}

TEST(ServeCli, WrongUsageAndAnAddressThatIsNone)
{
    Connections_DB::CloseDatabase();
    // The last three give a good address, so the value of --max-per-client is the only thing wrong
    // with them.
    for (const QStringList& words :
         {QStringList{"serve"}, QStringList{"serve", "--listen"}, QStringList{"serve", "x"},
          QStringList{"serve", "--listen", "127.0.0.1:0", "--max-per-client", "0"},
          QStringList{"serve", "--listen", "127.0.0.1:0", "--max-per-client", "257"},
          QStringList{"serve", "--listen", "127.0.0.1:0", "--max-per-client", "many"}}) {
        QProcess cli;
        cli.start(QStringLiteral(CORVANE_CLI_PATH),
                  QStringList{"--home", TestHome::appFolder()} + words);
        // A command that started serving instead of refusing would not end, and would fail here
        // after 20 seconds.
        ASSERT_TRUE(cli.waitForFinished(20000));
        EXPECT_EQ(cli.exitCode(), 2) << words.join(' ').toStdString();
    }
    QProcess cli;
    // The words are complete, so this is no usage error (status 2): a host name stands where an
    // address is wanted, and that gives status 1.
    cli.start(QStringLiteral(CORVANE_CLI_PATH),
              {"--home", TestHome::appFolder(), "serve", "--listen", "shop.example:80"});
    ASSERT_TRUE(cli.waitForFinished(20000));
    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_TRUE(cli.readAllStandardError().contains("is not an address and port to listen on"));
}

TEST_P(ServeOnEngines, APostRepeatedForAnAddressAlreadySuppressedAddsNoRow)
{
    TestData::group(Group);
    CopyTokens tokens;
    tokens.record("ann@example.org", Group);
    // Only the path; the server's address goes in front of it once its port is known.
    const QString url =
        QStringLiteral("/u/") + tokens.token("ann@example.org", Group, TokenKind::Unsubscribe);
    Server server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    QNetworkAccessManager web;
    ASSERT_EQ(ask(web, "POST", server.url() + url, "List-Unsubscribe=One-Click").status, 200);
    // Counted after the first POST, so the rows which that one adds are included and later ones
    // must add none.
    const long long rows = allRows();

    // One link posted again and again: answered as before, and the database stays as it is.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(ask(web, "POST", server.url() + url, "List-Unsubscribe=One-Click").status, 200)
            << i;
    EXPECT_EQ(allRows(), rows);
    // The first POST is logged as " 200 unsubscribed", which this text does not match, so the 1000
    // are exactly those of the loop.
    EXPECT_EQ(server.output().count(" 200 already unsubscribed"), 1000);
}

TEST(ServeCli, ControlCharactersOfARequestAreEscapedInTheLog)
{
    struct Case
    {
        const char* path; // as sent, percent-encoded
        const char* logged;
    };
    // The first path decodes to a line feed and then a text made to look like a log line of its
    // own with status 200; it must stay inside one line that ends in 404. The last holds U+0085
    // and U+2028, which are line breaks outside ASCII.
    const Case cases[] = {
        {"/%0A12:00%20POST%20/u/%20200%20x%0Ay", "GET /\\n12:00 POST /u/ 200 x\\ny 404"},
        {"/a%0D%0Ab", "GET /a\\r\\nb 404"},
        {"/a%1B%5B2Jb", "GET /a\\x1b[2Jb 404"},
        {"/a%09b%7Fc", "GET /a\\tb\\x7fc 404"},
        {"/a%C2%85b%E2%80%A8c", "GET /a\\u0085b\\u2028c 404"},
    };
    Server server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    for (const Case& c : cases) {
        // Written as raw bytes, so no client library rewrites the path before the server sees it.
        const QByteArray request =
            QByteArray("GET ") + c.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        EXPECT_TRUE(rawStatusLine(server.url(), request).startsWith("HTTP/1.1 404 ")) << c.path;
    }
    EXPECT_EQ(server.stop(), 0);
    const QString log = server.output();
    for (const Case& c : cases)
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << c.path << "\n"
                                                               << log.toStdString();
    // No line but the server's own: each starts with its time.
    static const QRegularExpression ownLine(
        QStringLiteral("^(Listening on |Stopped\\.$|\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d )"));
    // An unescaped line feed would leave a line beginning "12:00 POST", which has no date and so
    // does not match.
    for (const QString& line : log.split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(ownLine.match(line).hasMatch()) << line.toStdString();
    EXPECT_FALSE(log.contains(QChar(0x1b)));
    EXPECT_FALSE(log.contains(QChar(0x2028)));
}

TEST(ServeCli, ARequestWhoseLengthIsGivenInWaysThatDisagreeIsRefused)
{
    TestData::group(Group);
    CopyTokens tokens;
    tokens.record("ann@example.org", Group);
    // Everything but the headers that give the length and the blank line; each request below adds
    // its own.
    const QByteArray start =
        "POST /u/" + tokens.token("ann@example.org", Group, TokenKind::Unsubscribe).toLatin1() +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n";
    const QByteArray body = "List-Unsubscribe=One-Click";
    // The same body as a single chunk: 1a hexadecimal is its 26 bytes, and the chunk of length 0
    // ends it.
    const QByteArray chunked = "1a\r\n" + body + "\r\n0\r\n\r\n";
    struct Case
    {
        const char* name;
        QByteArray headers;
        QByteArray body;
    };
    // Token and body are genuine throughout, so only the way the length is given can be the reason
    // for 400. With such headers two programs on the way could see the request end at different
    // places.
    const Case cases[] = {
        {"two lengths", "Content-Length: 26\r\nContent-Length: 40\r\n", body},
        {"a list of two lengths", "Content-Length: 26, 40\r\n", body},
        {"a length and chunks", "Content-Length: 26\r\nTransfer-Encoding: chunked\r\n", chunked},
        {"chunks and a length", "Transfer-Encoding: chunked\r\nContent-Length: 26\r\n", chunked},
        {"chunks named twice", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n",
         chunked},
        {"an encoding that is not chunks", "Transfer-Encoding: gzip, chunked\r\n", chunked},
    };
    Server server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    for (const Case& c : cases) {
        EXPECT_TRUE(rawStatusLine(server.url(), start + c.headers + "\r\n" + c.body)
                        .startsWith("HTTP/1.1 400 "))
            << c.name;
        EXPECT_EQ(SuppressionList::count(), 0) << c.name;
    }
    // The same length twice says one thing, and so do chunks alone.
    EXPECT_TRUE(rawStatusLine(server.url(),
                              start + "Content-Length: 26\r\nContent-Length: 26\r\n\r\n" + body)
                    .startsWith("HTTP/1.1 200 "));
    // These two come after the loop because the first one suppresses the address, and the loop
    // expects an empty list. For the second only the status can tell that it was accepted.
    EXPECT_TRUE(SuppressionList::contains("ann@example.org"));
    EXPECT_TRUE(rawStatusLine(server.url(), start + "Transfer-Encoding: chunked\r\n\r\n" + chunked)
                    .startsWith("HTTP/1.1 200 "));
}

TEST(ServeCli, SlowAndIdleConnectionsOfOneAddressLeaveRoomForOthers)
{
    Server server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    // More connections from one address than the server takes in all, half of them sending
    // half a request and staying, half sending nothing.
    std::vector<int> held;
    for (int i = 0; i < 300; ++i) {
        const int socket = connectFrom("127.0.0.1", server.port());
        ASSERT_GE(socket, 0) << i;
        held.push_back(socket);
        if (i % 2 == 0) {
            // Breaks off inside the Host header, without the blank line that ends the headers, so
            // the server keeps waiting for the rest. The array's closing zero byte is not sent.
            const char half[] = "GET /u/x HTTP/1.1\r\nHost: 127";
            [[maybe_unused]] const ssize_t sent = ::send(socket, half, sizeof half - 1, 0);
        }
    }
    // A visitor from another address is answered all the same.
    EXPECT_TRUE(rawStatusLine(server.url(), "GET /u/x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                              QStringLiteral("127.0.0.2"))
                    .startsWith("HTTP/1.1 404 "));
    // Closed only now, so the visitor above was answered while the test still held its 300
    // connections.
    for (const int socket : held)
        ::close(socket);
    EXPECT_TRUE(server.isRunning());
}

TEST(ServeCli, AClosedStandardOutputDoesNotEndTheServer)
{
    // Standard output is a pipe of the test's own, whose reading end it closes once it has the
    // first line, as `serve | head -n 1` does.
    int output[2];
    // O_CLOEXEC keeps both ends from being inherited by the server. With the reading end open in
    // the server itself, its writes would go on working after the test has closed its own.
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    QProcess process;
    const int writer = output[1];
    // Runs in the child before the program is started and replaces the standard output QProcess
    // has set up. The copy made by dup2 does not carry the close-on-exec flag, so it stays open.
    process.setChildProcessModifier([writer] { ::dup2(writer, 1); });
    process.start(QStringLiteral(CORVANE_CLI_PATH),
                  {"--home", TestHome::appFolder(), "serve", "--listen", "127.0.0.1:0"});
    ASSERT_TRUE(process.waitForStarted(10000));
    ::close(output[1]);
    // The test's own writing end is closed by now, so if the server ends early, read() returns 0
    // and the loop stops instead of waiting for ever.
    QByteArray first;
    char byte = 0;
    while (!first.endsWith('\n') && ::read(output[0], &byte, 1) == 1)
        first += byte;
    ::close(output[0]);
    static const QRegularExpression where(QStringLiteral("^Listening on (http://\\S+)\n$"));
    const QString url = where.match(QString::fromUtf8(first)).captured(1);
    ASSERT_FALSE(url.isEmpty()) << first.constData();

    QNetworkAccessManager web;
    // Writing to a pipe nobody reads raises SIGPIPE, which by default ends a process. Requests
    // that are logged after the close therefore show whether the server survives it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ask(web, "GET", url + "/u/x").status, 404) << i;
    EXPECT_EQ(process.state(), QProcess::Running);
    QString errors;
    // Standard error arrives in pieces, so it is collected until the three lines are there. The
    // wait may also run out, hence the same count is checked again below.
    waitForEvents([&] {
        errors += QString::fromUtf8(process.readAllStandardError());
        return errors.count(" GET /u/x 404 ") == 3;
    });
    EXPECT_TRUE(errors.startsWith("The log's output cannot be written any more; the log goes on "
                                  "here.\n"))
        << errors.toStdString();
    EXPECT_EQ(errors.count(" GET /u/x 404 "), 3) << errors.toStdString();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST_P(ServeOnEngines, TwoServersOnOneDatabaseUnsubscribeEachAddressOnce)
{
    TestData::group(Group);
    CopyTokens tokens;
    QStringList paths;
    for (int i = 0; i < 30; ++i) {
        const QString member = QStringLiteral("m%1@example.org").arg(i);
        tokens.record(member, Group);
        paths << "/u/" + tokens.token(member, Group, TokenKind::Unsubscribe);
    }
    // Two processes, each on a port of its own, with nothing in common but the database.
    Server first;
    Server second;
    ASSERT_TRUE(first.isRunning() && second.isRunning()) << first.output().toStdString();
    // Every link posted to both at once, three times each.
    QNetworkAccessManager web;
    QList<QNetworkReply*> replies;
    // 3 rounds x 30 links x 2 servers = 180 requests, started before the first answer is waited
    // for, so the two servers work on the same addresses at the same time.
    for (int round = 0; round < 3; ++round) {
        for (const QString& path : paths) {
            for (const Server* server : {&first, &second}) {
                QNetworkRequest request{QUrl(server->url() + path)};
                request.setHeader(QNetworkRequest::ContentTypeHeader,
                                  "application/x-www-form-urlencoded");
                replies << web.post(request, QByteArray("List-Unsubscribe=One-Click"));
            }
        }
    }
    for (QNetworkReply* reply : replies) {
        waitForEvents([reply] { return reply->isFinished(); }, 60000);
        // Whichever server comes second for an address still answers 200; the visitor does not see
        // who was first.
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }
    EXPECT_EQ(SuppressionList::count(), 30);
    // The events are counted apart from the list: a second event for an address already listed
    // would not show in the list's count.
    EXPECT_EQ(Connections_DB::gConnection()
                  .scalar("SELECT count(*) FROM BroadcastEvent WHERE Kind = 'unsubscribed'")
                  .toLongLong(),
              30);
    // Of the six POSTs for an address exactly one may claim to have unsubscribed it, whichever
    // server got it, so both logs are counted together.
    EXPECT_EQ((first.output() + second.output()).count(" 200 unsubscribed"), 30);
}
