#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace corvane {

class UnsubscribeEndpoint;

/// The program's web endpoint for recipients over HTTP (libmicrohttpd), meant to run behind the
/// site's TLS reverse proxy: GET and HEAD show the unsubscribe page of a link, POST unsubscribes
/// (see UnsubscribeEndpoint), anything else answers 405. Requests are small or refused: a body
/// over 4 KB answers 413 (or, sent without a length, closes the connection), headers over
/// 16 KB are refused by the library, a connection idle for 30 s is closed. Everything runs on
/// the calling thread, the database included: the server is driven by run().
class WebEndpointServer
{
public:
    /// Writes one line per request: method, path without tokens, status, note.
    using Log = std::function<void(const QString& line)>;

    static constexpr qsizetype MaxBodyBytes = 4096;

    /// Listens on the address ("127.0.0.1:8080", "[::1]:8080", "localhost:8080"; port 0 takes
    /// a free one). Throws corvane::Error when the address is not one or cannot be listened on.
    WebEndpointServer(const QString& listen, Log log);
    ~WebEndpointServer();
    WebEndpointServer(const WebEndpointServer&) = delete;
    WebEndpointServer& operator=(const WebEndpointServer&) = delete;

    /// Where it listens: "http://127.0.0.1:8080" (the port it got when 0 was asked for).
    QString url() const;
    /// Answers requests until the descriptor becomes readable (the end of a self-pipe that a
    /// signal handler writes to).
    void run(int stopDescriptor);

    struct Request; // what one POST has sent so far
    struct Context; // what the library's callbacks reach
    struct Daemon;

private:
    std::unique_ptr<UnsubscribeEndpoint> m_endpoint;
    Log m_log;
    std::unique_ptr<Context> m_context;
    std::unique_ptr<Daemon> m_daemon; // last: stopped first
    QString m_url;
};

} // namespace corvane
