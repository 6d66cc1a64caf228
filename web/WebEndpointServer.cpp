#include "web/WebEndpointServer.h"

#include "core/ControlEscape.h"
#include "core/Error.h"
#include "web/EndpointConnections.h"
#include "web/RequestDeadlines.h"
#include "web/UnsubscribeEndpoint.h"

#include <QDateTime>
#include <QHostAddress>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>

namespace corvane {
namespace {

constexpr int ServerError = 9;                 // the connection-level failures of the mail session
constexpr size_t ConnectionMemory = 16 * 1024; // request line and headers of one request
constexpr int LoopMs = 500; // how often the server looks at its deadlines and its database

const char* const OneClickKey = "List-Unsubscribe";
const char* const OneClickValue = "One-Click";

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

struct WebEndpointServer::Daemon
{
    MHD_Daemon* daemon = nullptr;
    ~Daemon()
    {
        if (daemon)
            MHD_stop_daemon(daemon);
    }
};

struct WebEndpointServer::Context
{
    Context(const WebEndpointLimits& given, Log writer)
        : limits(given)
        , clock(given.clock ? given.clock : steadyMs)
        , connections(clock, given.lockWaitMs)
        , deadlines(clock, given.requestMs)
        , log(std::move(writer))
    {
    }

    // Every line of the log passes here: outside text in it (paths, methods, the database's
    // messages) can neither end the line nor send escape codes to a terminal.
    void write(const QString& line)
    {
        const std::lock_guard lock(logMutex);
        log(escapeControls(QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') +
                           line));
    }

    // A fault that no later request can mend: run() ends with it.
    void fail(const QString& why)
    {
        const std::lock_guard lock(logMutex);
        if (!fault.isEmpty())
            return;
        fault = why;
        failed = true;
    }

    WebEndpointLimits limits;
    EndpointConnections::Clock clock;
    UnsubscribeEndpoint endpoint;
    EndpointConnections connections;
    RequestDeadlines deadlines;
    Log log;
    std::mutex logMutex;
    std::atomic<bool> failed = false;
    QString fault; // under logMutex
};

struct WebEndpointServer::Request
{
    MHD_PostProcessor* form = nullptr;
    qsizetype received = 0;
    QByteArray oneClick; // the value of List-Unsubscribe, up to a few bytes
    bool broken = false; // the body is not a form of a kind that can be read
    ~Request()
    {
        if (form)
            MHD_destroy_post_processor(form);
    }
};

namespace {

using Context = WebEndpointServer::Context;

RequestDeadlines::Connection* deadlineOf(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<RequestDeadlines::Connection*>(info->socket_context) : nullptr;
}

void noteConnection(void* cls, MHD_Connection* connection, void** socketContext,
                    MHD_ConnectionNotificationCode code)
{
    RequestDeadlines& deadlines = static_cast<Context*>(cls)->deadlines;
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (info)
            *socketContext = deadlines.opened(info->connect_fd);
    } else if (*socketContext) {
        deadlines.closed(static_cast<RequestDeadlines::Connection*>(*socketContext));
        *socketContext = nullptr;
    }
}

// How the request says its body is framed. A proxy in front may read one of two lengths, or a
// length where the library reads chunks, and so see another request in the body than this
// server does (request smuggling): any such request is refused.
struct Framing
{
    QList<QByteArray> lengths;
    int encodings = 0;
    bool chunkedOnly = true;

    bool isAmbiguous() const
    {
        if (encodings > 0)
            return !lengths.isEmpty() || encodings > 1 || !chunkedOnly;
        for (const QByteArray& length : lengths) {
            bool number = !length.isEmpty();
            for (const char c : length)
                number = number && c >= '0' && c <= '9';
            if (!number || length != lengths.first())
                return true;
        }
        return false;
    }
};

MHD_Result noteFraming(void* cls, MHD_ValueKind, const char* key, const char* value)
{
    auto& framing = *static_cast<Framing*>(cls);
    const QByteArray text = QByteArray(value ? value : "").trimmed();
    if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) {
        for (const QByteArray& part : text.split(','))
            framing.lengths << part.trimmed();
    } else if (strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0) {
        ++framing.encodings;
        framing.chunkedOnly = framing.chunkedOnly && text.toLower() == "chunked";
    }
    return MHD_YES;
}

bool hasAmbiguousFraming(MHD_Connection* connection)
{
    Framing framing;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &noteFraming, &framing);
    return framing.isAmbiguous();
}

MHD_Result readField(void* cls, MHD_ValueKind, const char* key, const char*, const char*,
                     const char*, const char* data, uint64_t offset, size_t size)
{
    auto* request = static_cast<WebEndpointServer::Request*>(cls);
    if (key && std::strcmp(key, OneClickKey) == 0 && offset < 64)
        request->oneClick.append(data, qsizetype(std::min<uint64_t>(size, 64 - offset)));
    return MHD_YES;
}

void logRequest(Context& context, const char* method, const char* url, const QString& rest)
{
    context.write(QStringLiteral("%1 %2 %3")
                      .arg(QString::fromUtf8(method),
                           UnsubscribeEndpoint::pathForLog(QString::fromUtf8(url)), rest));
}

MHD_Result answer(MHD_Connection* connection, const EndpointAnswer& answer, const char* method,
                  const char* url, Context& context)
{
    MHD_Response* response = MHD_create_response_from_buffer(
        size_t(answer.page.size()), const_cast<char*>(answer.page.constData()),
        MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, "Content-Type", "text/html; charset=utf-8");
    MHD_add_response_header(response, "Cache-Control", "no-store");
    // The page's address holds the token: it goes to no other site, not even as a referrer,
    // and the page is shown in no other site's frame.
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Content-Security-Policy",
                            "default-src 'none'; form-action 'self'; frame-ancestors 'none'");
    if (answer.status == 405)
        MHD_add_response_header(response, "Allow", "GET, HEAD, POST");
    if (answer.retryAfterSeconds > 0)
        MHD_add_response_header(response, "Retry-After",
                                QByteArray::number(answer.retryAfterSeconds).constData());
    if (answer.status == 400)
        MHD_add_response_header(response, "Connection", "close"); // its body was not read
    // The time of the connection's next request starts with this answer: before its first
    // byte reaches the client, so that nothing the client does next can come before it.
    if (auto* deadline = deadlineOf(connection))
        context.deadlines.answered(deadline);
    const MHD_Result queued = MHD_queue_response(connection, unsigned(answer.status), response);
    MHD_destroy_response(response);
    logRequest(context, method, url, QStringLiteral("%1 %2").arg(answer.status).arg(answer.note));
    return queued;
}

// The answer that the work gives on a database connection of the use, or 503 when the
// database cannot give it now.
EndpointAnswer fromDatabase(Context& context, EndpointConnections::Use use,
                            const std::function<EndpointAnswer()>& work)
{
    EndpointAnswer reply;
    if (const auto unavailable = context.connections.run(use, [&] { reply = work(); }))
        return UnsubscribeEndpoint::unavailable(unavailable->retryAfterSeconds,
                                                unavailable->reason);
    return reply;
}

MHD_Result handleRequest(Context& context, MHD_Connection* connection, const char* url,
                         const char* method, const char* uploadData, size_t* uploadSize,
                         void** state)
{
    const QString path = QString::fromUtf8(url);
    auto* request = static_cast<WebEndpointServer::Request*>(*state);
    const bool isPost = std::strcmp(method, MHD_HTTP_METHOD_POST) == 0;
    if (!request) {
        // The headers have arrived. An answer given now closes the connection (the library
        // cannot know what else the client sends): only refusals are.
        request = new WebEndpointServer::Request;
        *state = request;
        if (hasAmbiguousFraming(connection))
            return answer(connection, UnsubscribeEndpoint::ambiguousLength(), method, url, context);
        if (!isPost && std::strcmp(method, MHD_HTTP_METHOD_GET) != 0 &&
            std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0)
            return answer(connection, UnsubscribeEndpoint::notAllowed(), method, url, context);
        // A body announced as too large is refused before a byte of it is read.
        const char* length =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
        if (length && QByteArray(length).toLongLong() > WebEndpointServer::MaxBodyBytes)
            return answer(connection, UnsubscribeEndpoint::tooLarge(), method, url, context);
        if (isPost) {
            request->form = MHD_create_post_processor(connection, 1024, readField, request);
            request->broken = !request->form; // neither url-encoded nor multipart/form-data
        }
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        request->received += qsizetype(*uploadSize);
        if (request->received > WebEndpointServer::MaxBodyBytes) {
            logRequest(
                context, method, url,
                QStringLiteral("closed: body over %1 bytes").arg(WebEndpointServer::MaxBodyBytes));
            return MHD_NO; // sent without a length, or longer than it said
        }
        if (request->form && MHD_post_process(request->form, uploadData, *uploadSize) != MHD_YES)
            request->broken = true;
        *uploadSize = 0;
        return MHD_YES;
    }
    // The whole request has arrived: its time limit no longer counts while it is answered.
    if (auto* deadline = deadlineOf(connection))
        context.deadlines.answering(deadline);
    if (!isPost) {
        const EndpointAnswer page = fromDatabase(context, EndpointConnections::Use::Read,
                                                 [&] { return context.endpoint.show(path); });
        return answer(connection, page, method, url, context);
    }
    if (request->form) {
        // Destroying the reader hands over a last value still held back.
        if (MHD_destroy_post_processor(request->form) != MHD_YES)
            request->broken = true;
        request->form = nullptr;
    }
    const bool oneClick = !request->broken && request->oneClick == OneClickValue;
    const EndpointAnswer reply = fromDatabase(context, EndpointConnections::Use::Write, [&] {
        return context.endpoint.unsubscribe(path, oneClick);
    });
    return answer(connection, reply, method, url, context);
}

MHD_Result handle(void* cls, MHD_Connection* connection, const char* url, const char* method,
                  const char*, const char* uploadData, size_t* uploadSize, void** state)
{
    Context& context = *static_cast<Context*>(cls);
    try {
        return handleRequest(context, connection, url, method, uploadData, uploadSize, state);
    } catch (const std::exception& error) {
        // The database's failures are answered 503 further in; what arrives here (memory
        // exhausted, a library's failure) no later request can mend.
        context.fail(QString::fromLocal8Bit(error.what()));
        return MHD_NO;
    }
}

void finished(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode)
{
    delete static_cast<WebEndpointServer::Request*>(*state);
    *state = nullptr;
}

// "127.0.0.1:8080", "[::1]:8080", "localhost:8080".
sockaddr_storage socketAddressOf(const QString& listen, bool& isV6)
{
    const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
    QString host = colon > 0 ? listen.left(colon) : QString();
    bool numeric = false;
    const int port = colon > 0 ? listen.mid(colon + 1).toInt(&numeric) : -1;
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    const QHostAddress address(host);
    if (!numeric || port < 0 || port > 65535 || address.isNull())
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("'%1' is not an address and port to listen on "
                                   "(ADDRESS:PORT, for example 127.0.0.1:8080).")
                        .arg(listen));
    sockaddr_storage storage{};
    isV6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    if (isV6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(quint16(port));
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&v6->sin6_addr, bytes.c, sizeof bytes.c);
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(quint16(port));
        v4->sin_addr.s_addr = htonl(address.toIPv4Address());
    }
    return storage;
}

} // namespace

WebEndpointServer::WebEndpointServer(const QString& listen, Log log,
                                     const WebEndpointLimits& limits)
    : m_context(std::make_unique<Context>(limits, std::move(log)))
    , m_daemon(std::make_unique<Daemon>())
{
    bool isV6 = false;
    sockaddr_storage address = socketAddressOf(listen, isV6);
    // The library's idle time-out is renewed by each byte; RequestDeadlines bounds a request
    // as a whole, and the idle time-out is only the library's own guard behind it.
    const unsigned idleSeconds = unsigned(std::max<qint64>(1, (limits.requestMs + 999) / 1000));
    m_daemon->daemon = MHD_start_daemon(
        MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL |
            (isV6 ? MHD_USE_IPv6 : 0),
        0, nullptr, nullptr, &handle, m_context.get(), MHD_OPTION_SOCK_ADDR,
        reinterpret_cast<sockaddr*>(&address), MHD_OPTION_CONNECTION_LIMIT, limits.total,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.perClient, MHD_OPTION_CONNECTION_TIMEOUT,
        idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemory,
        MHD_OPTION_NOTIFY_COMPLETED, &finished, nullptr, MHD_OPTION_NOTIFY_CONNECTION,
        &noteConnection, m_context.get(), MHD_OPTION_END);
    if (!m_daemon->daemon) {
        throw Error(ServerError, QStringLiteral("Cannot listen on %1: %2")
                                     .arg(listen, QString::fromLocal8Bit(std::strerror(errno))));
    }
    const MHD_DaemonInfo* bound = MHD_get_daemon_info(m_daemon->daemon, MHD_DAEMON_INFO_BIND_PORT);
    QString host = QHostAddress(reinterpret_cast<sockaddr*>(&address)).toString();
    if (isV6)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    m_url = QStringLiteral("http://%1:%2").arg(host).arg(bound ? bound->port : 0);
}

WebEndpointServer::~WebEndpointServer() = default;

QString WebEndpointServer::url() const
{
    return m_url;
}

void WebEndpointServer::run(int stopDescriptor)
{
    Context& context = *m_context;
    bool outOfReach = false;
    for (;;) {
        pollfd stop = {stopDescriptor, POLLIN, 0};
        if (::poll(&stop, 1, LoopMs) < 0 && errno != EINTR)
            throw Error(ServerError, QStringLiteral("The web endpoint stopped: %1")
                                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (stop.revents != 0)
            return;
        if (context.failed) {
            const std::lock_guard lock(context.logMutex);
            throw Error(
                ServerError,
                QStringLiteral("The web endpoint stopped: %1").arg(escapeControls(context.fault)));
        }
        if (const int ended = context.deadlines.endOverdue())
            context.write(QStringLiteral("closed %1 connection(s) whose request took longer "
                                         "than %2 s")
                              .arg(ended)
                              .arg(context.limits.requestMs / 1000.0));
        if (const auto unavailable = context.connections.probe())
            context.write(QStringLiteral("database out of reach: %1").arg(unavailable->reason));
        const qint64 outage = context.connections.outageMs();
        if (outOfReach && outage == 0)
            context.write(QStringLiteral("database reachable again"));
        outOfReach = outage > 0;
        if (outage >= context.limits.outageMs)
            throw Error(ServerError,
                        QStringLiteral("The web endpoint stopped: its database has been out of "
                                       "reach for %1 s.")
                            .arg(outage / 1000));
    }
}

} // namespace corvane
