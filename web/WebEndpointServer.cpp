#include "web/WebEndpointServer.h"

#include "core/Error.h"
#include "web/UnsubscribeEndpoint.h"

#include <QDateTime>
#include <QHostAddress>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>

namespace corvane {
namespace {

constexpr int ServerError = 9; // the connection-level failures of the mail session
constexpr unsigned ConnectionLimit = 256;
constexpr unsigned IdleSeconds = 30;
constexpr size_t ConnectionMemory = 16 * 1024; // request line and headers of one request

const char* const OneClickKey = "List-Unsubscribe";
const char* const OneClickValue = "One-Click";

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
    UnsubscribeEndpoint* endpoint;
    Log* log;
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

MHD_Result readField(void* cls, MHD_ValueKind, const char* key, const char*, const char*,
                     const char*, const char* data, uint64_t offset, size_t size)
{
    auto* request = static_cast<WebEndpointServer::Request*>(cls);
    if (key && std::strcmp(key, OneClickKey) == 0 && offset < 64)
        request->oneClick.append(data, qsizetype(std::min<uint64_t>(size, 64 - offset)));
    return MHD_YES;
}

MHD_Result answer(MHD_Connection* connection, const EndpointAnswer& answer, const char* method,
                  const char* url, const Context& context)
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
    const MHD_Result queued = MHD_queue_response(connection, unsigned(answer.status), response);
    MHD_destroy_response(response);
    (*context.log)(QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(QDateTime::currentDateTime().toString(Qt::ISODate),
                            QString::fromLatin1(method),
                            UnsubscribeEndpoint::pathForLog(QString::fromUtf8(url)))
                       .arg(answer.status)
                       .arg(answer.note));
    return queued;
}

MHD_Result handle(void* cls, MHD_Connection* connection, const char* url, const char* method,
                  const char*, const char* uploadData, size_t* uploadSize, void** state)
{
    const Context& context = *static_cast<Context*>(cls);
    const QString path = QString::fromUtf8(url);
    const bool isPost = std::strcmp(method, MHD_HTTP_METHOD_POST) == 0;
    if (!isPost) {
        if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0 &&
            std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0)
            return answer(connection, UnsubscribeEndpoint::notAllowed(), method, url, context);
        try {
            return answer(connection, context.endpoint->show(path), method, url, context);
        } catch (const Error&) {
            return MHD_NO; // the database failed: the connection is closed, nothing changed
        }
    }

    auto* request = static_cast<WebEndpointServer::Request*>(*state);
    if (!request) {
        // A body announced as too large is refused before a byte of it is read.
        const char* length =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
        if (length && QByteArray(length).toLongLong() > WebEndpointServer::MaxBodyBytes)
            return answer(connection, UnsubscribeEndpoint::tooLarge(), method, url, context);
        request = new WebEndpointServer::Request;
        *state = request;
        request->form = MHD_create_post_processor(connection, 1024, readField, request);
        request->broken = !request->form; // neither url-encoded nor multipart/form-data
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        request->received += qsizetype(*uploadSize);
        if (request->received > WebEndpointServer::MaxBodyBytes) {
            (*context.log)(QStringLiteral("%1 %2 %3 closed: body over %4 bytes")
                               .arg(QDateTime::currentDateTime().toString(Qt::ISODate),
                                    QString::fromLatin1(method),
                                    UnsubscribeEndpoint::pathForLog(path))
                               .arg(WebEndpointServer::MaxBodyBytes));
            return MHD_NO; // sent without a length, or longer than it said
        }
        if (request->form && MHD_post_process(request->form, uploadData, *uploadSize) != MHD_YES)
            request->broken = true;
        *uploadSize = 0;
        return MHD_YES;
    }
    if (request->form) {
        // Destroying the reader hands over a last value still held back.
        if (MHD_destroy_post_processor(request->form) != MHD_YES)
            request->broken = true;
        request->form = nullptr;
    }
    const bool oneClick = !request->broken && request->oneClick == OneClickValue;
    try {
        return answer(connection, context.endpoint->unsubscribe(path, oneClick), method, url,
                      context);
    } catch (const Error&) {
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

WebEndpointServer::WebEndpointServer(const QString& listen, Log log)
    : m_endpoint(std::make_unique<UnsubscribeEndpoint>())
    , m_log(std::move(log))
    , m_context(std::make_unique<Context>(Context{m_endpoint.get(), &m_log}))
    , m_daemon(std::make_unique<Daemon>())
{
    bool isV6 = false;
    sockaddr_storage address = socketAddressOf(listen, isV6);
    m_daemon->daemon = MHD_start_daemon(
        MHD_USE_EPOLL | (isV6 ? MHD_USE_IPv6 : 0), 0, nullptr, nullptr, &handle, m_context.get(),
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address), MHD_OPTION_CONNECTION_LIMIT,
        ConnectionLimit, MHD_OPTION_CONNECTION_TIMEOUT, IdleSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemory, MHD_OPTION_NOTIFY_COMPLETED,
        &finished, nullptr, MHD_OPTION_END);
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
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemon->daemon, MHD_DAEMON_INFO_EPOLL_FD);
    const int events = info ? info->epoll_fd : -1;
    for (;;) {
        MHD_UNSIGNED_LONG_LONG due = 0;
        int waitMs = 1000;
        if (MHD_get_timeout(m_daemon->daemon, &due) == MHD_YES)
            waitMs = int(std::min<MHD_UNSIGNED_LONG_LONG>(due, 1000));
        pollfd ready[2] = {{events, POLLIN, 0}, {stopDescriptor, POLLIN, 0}};
        if (::poll(ready, 2, waitMs) < 0 && errno != EINTR)
            throw Error(ServerError, QStringLiteral("The web endpoint stopped: %1")
                                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (ready[1].revents != 0)
            return;
        MHD_run(m_daemon->daemon);
    }
}

} // namespace corvane
