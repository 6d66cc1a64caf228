#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace corvane {

class UnsubscribeEndpoint;

/// What the web endpoint takes from its visitors and how long it waits for them and for its
/// database.
struct WebEndpointLimits
{
    static constexpr unsigned DefaultPerClient = 16;
    static constexpr unsigned MaxConnections = 256;

    /// Connections at once from one client address; behind a reverse proxy every visitor comes
    /// from the proxy's address, so it is raised there.
    unsigned perClient = DefaultPerClient;
    /// Connections at once in all (each has a thread of its own while it is open).
    unsigned total = MaxConnections;
    /// The headers and body of one request, as a whole, however slowly they come.
    qint64 requestMs = 10 * 1000;
    /// How long a request waits for a lock another program holds on the database (and for a
    /// free database connection) before it is answered 503.
    int lockWaitMs = 3000;
    /// Out of reach of its database this long, the server stops with an error, so that a
    /// supervisor starts it anew.
    qint64 outageMs = 5 * 60 * 1000;
    /// Milliseconds on a steady clock for the limits above; the system's when empty.
    std::function<qint64()> clock;
};

/// The program's web endpoint for recipients over HTTP (libmicrohttpd), meant to run behind the
/// site's TLS reverse proxy: GET and HEAD show the unsubscribe page of a link, POST unsubscribes
/// (see UnsubscribeEndpoint), anything else answers 405. Requests are small or refused: a body
/// over 4 KB answers 413 (or, sent without a length, closes the connection), headers over
/// 16 KB are refused by the library, a request whose length is given in ways that disagree
/// (two different Content-Length, Content-Length with Transfer-Encoding, an encoding other
/// than chunked) answers 400, so that no proxy in front can read it otherwise.
///
/// Each connection is served on a thread of its own and each request's database work on a
/// connection of its own (EndpointConnections), so one slow answer holds no other visitor and
/// a GET never waits for a writer. While the database cannot be reached, requests answer 503
/// with Retry-After, and each failure is logged; the connections are opened anew when it is
/// back. A database out of reach for WebEndpointLimits::outageMs, or a fault the server cannot
/// recover from, ends run() with an Error.
class WebEndpointServer
{
public:
    /// Writes one line per request: time, method, path without tokens, status, note; and a
    /// line for each thing that goes wrong. Called from one thread at a time, from any thread,
    /// with every control character of outside text already escaped.
    using Log = std::function<void(const QString& line)>;

    static constexpr qsizetype MaxBodyBytes = 4096;

    /// Listens on the address ("127.0.0.1:8080", "[::1]:8080", "localhost:8080"; port 0 takes
    /// a free one). Throws corvane::Error when the address is not one or cannot be listened on.
    WebEndpointServer(const QString& listen, Log log, const WebEndpointLimits& limits);
    ~WebEndpointServer();
    WebEndpointServer(const WebEndpointServer&) = delete;
    WebEndpointServer& operator=(const WebEndpointServer&) = delete;

    /// Where it listens: "http://127.0.0.1:8080" (the port it got when 0 was asked for).
    QString url() const;
    /// Serves until the descriptor becomes readable (the end of a self-pipe that a signal
    /// handler writes to), then returns; throws corvane::Error when the server must stop
    /// (see above).
    void run(int stopDescriptor);

    struct Request; // what one request has sent so far
    struct Context; // what the library's callbacks reach
    struct Daemon;

private:
    std::unique_ptr<Context> m_context;
    std::unique_ptr<Daemon> m_daemon; // last: stopped first
    QString m_url;
};

} // namespace corvane
