#include "preflight/DnsResolver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QUrl>
#include <QtEndian>

#include <poll.h>
#include <unbound.h>

namespace corvane {
namespace {

constexpr int TypeA = 1;
constexpr int TypeCname = 5;
constexpr int TypeMx = 15;
constexpr int TypeTxt = 16;
constexpr int TypeAaaa = 28;
constexpr int ClassIn = 1;
constexpr int RcodeServFail = 2;
constexpr int RcodeNxDomain = 3;
// Longer alias chains than this are not followed when looking for a loop.
constexpr int MaxAliases = 16;

// unbound spells a forwarder "ADDRESS@PORT".
QString unboundAddress(const QString& server)
{
    QString host = server.trimmed();
    QString port;
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && host.indexOf(QLatin1Char(':')) == colon) { // IPv4 or a name, with a port
        port = host.mid(colon + 1);
        host = host.left(colon);
    } else if (host.startsWith(QLatin1Char('['))) { // [IPv6]:PORT
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close > 0 && host.mid(close + 1).startsWith(QLatin1Char(':')))
            port = host.mid(close + 2);
        host = host.mid(1, close - 1);
    }
    return port.isEmpty() ? host : host + QLatin1Char('@') + port;
}

// A domain name of a record's data, as the wire writes it (labels, uncompressed).
QString wireName(const char* data, int length, int at)
{
    QStringList labels;
    while (at < length) {
        const int size = static_cast<unsigned char>(data[at++]);
        if (size == 0 || size > 63 || at + size > length)
            break;
        labels << QString::fromLatin1(data + at, size);
        at += size;
    }
    return labels.isEmpty() ? QStringLiteral(".") : labels.join(QLatin1Char('.'));
}

// A TXT record is one or more character strings; readers join them without a separator.
QString txtText(const char* data, int length)
{
    QByteArray joined;
    for (int at = 0; at < length;) {
        const int size = static_cast<unsigned char>(data[at++]);
        joined.append(data + at, std::min(size, length - at));
        at += size;
    }
    return QString::fromUtf8(joined);
}

QString recordText(int type, const char* data, int length)
{
    switch (type) {
    case TypeTxt:
        return txtText(data, length);
    case TypeMx:
        if (length < 3)
            return QString();
        return QStringLiteral("%1 %2")
            .arg((static_cast<unsigned char>(data[0]) << 8) | static_cast<unsigned char>(data[1]))
            .arg(wireName(data, length, 2));
    case TypeA:
    case TypeAaaa:
        if (length == 4)
            return QHostAddress(qFromBigEndian<quint32>(data)).toString();
        if (length == 16)
            return QHostAddress(reinterpret_cast<const quint8*>(data)).toString();
        return QString();
    default:
        return QString();
    }
}

struct Pending
{
    bool done = false;
    int error = 0;
    ub_result* result = nullptr;
};

void onResult(void* data, int error, ub_result* result)
{
    auto* pending = static_cast<Pending*>(data);
    pending->done = true;
    pending->error = error;
    pending->result = result;
}

// The name servers resolv.conf lists (at least 1), as unbound will ask them.
int systemServerCount()
{
    QFile file(QStringLiteral("/etc/resolv.conf"));
    int count = 0;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!file.atEnd()) {
            if (file.readLine().trimmed().startsWith("nameserver"))
                ++count;
        }
    }
    return std::max(count, 1);
}

} // namespace

struct DnsResolver::Context
{
    ub_ctx* ctx = nullptr;
    ~Context()
    {
        if (ctx)
            ub_ctx_delete(ctx);
    }
};

DnsResolver::DnsResolver(const QString& server, int timeoutMs)
    : m_context(std::make_unique<Context>())
    , m_timeoutMs(timeoutMs)
{
    m_context->ctx = ub_ctx_create();
    if (!m_context->ctx) {
        m_setupProblem = QStringLiteral("the DNS resolver could not be set up");
        return;
    }
    ub_ctx* ctx = m_context->ctx;
    // The system's resolver is often on the loopback address (127.0.0.53), and so is the
    // tests' server; unbound leaves such servers alone unless told otherwise.
    ub_ctx_set_option(ctx, "do-not-query-localhost:", "no");
    // unbound resends a question after a few hundred milliseconds and drops an answer to an
    // earlier send, so a server that needs two seconds (it asks further upstream) would never
    // be heard within our deadline. Each send waits for the whole time limit instead; among
    // several servers of the system's, for its share, so that a dead one leaves time to ask
    // the next.
    const int servers = server.trimmed().isEmpty() ? systemServerCount() : 1;
    const QByteArray wait = QByteArray::number(std::max(timeoutMs / servers, 1));
    for (const char* option : {"unknown-server-time-limit:", "infra-cache-min-rtt:"})
        ub_ctx_set_option(ctx, option, wait.constData());
    // Answers arrive on a thread of unbound's; this thread waits for them with a deadline.
    ub_ctx_async(ctx, 1);
    int status = 0;
    if (server.trimmed().isEmpty()) {
        status = ub_ctx_resolvconf(ctx, nullptr);
        if (status == 0)
            ub_ctx_hosts(ctx, nullptr);
    } else {
        status = ub_ctx_set_fwd(ctx, unboundAddress(server).toUtf8().constData());
    }
    if (status != 0)
        m_setupProblem = QStringLiteral("the DNS server %1 cannot be used: %2")
                             .arg(server.isEmpty() ? QStringLiteral("of the system") : server,
                                  QString::fromUtf8(ub_strerror(status)));
}

DnsResolver::~DnsResolver() = default;

QString DnsResolver::serverFromEnvironment()
{
    return qEnvironmentVariable("CORVANE_DNS").trimmed();
}

DnsAnswer DnsResolver::txt(const QString& name)
{
    return query(name, TypeTxt);
}

DnsAnswer DnsResolver::mx(const QString& name)
{
    return query(name, TypeMx);
}

DnsAnswer DnsResolver::addresses(const QString& name)
{
    DnsAnswer v4 = query(name, TypeA);
    if (v4.unanswered())
        return v4;
    const DnsAnswer v6 = query(name, TypeAaaa);
    if (v6.found()) {
        v4.records += v6.records;
        v4.status = DnsAnswer::Status::Found;
    }
    return v4;
}

DnsResolver::Result DnsResolver::ask(const QString& name, int type, QString& problem)
{
    Result none(nullptr, ub_resolve_free);
    if (!m_setupProblem.isEmpty()) {
        problem = m_setupProblem;
        return none;
    }
    if (m_gaveUp) {
        problem =
            QStringLiteral("the DNS server did not answer within %1 s").arg(m_timeoutMs / 1000.0);
        return none;
    }
    ub_ctx* ctx = m_context->ctx;
    const QByteArray ace = QUrl::toAce(name);
    Pending pending;
    int id = 0;
    if (const int status =
            ub_resolve_async(ctx, ace.constData(), type, ClassIn, &pending, onResult, &id);
        status != 0) {
        problem = QString::fromUtf8(ub_strerror(status));
        return none;
    }
    const QDeadlineTimer deadline(m_timeoutMs);
    while (!pending.done) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            ub_cancel(ctx, id);
            m_gaveUp = true;
            problem = QStringLiteral("the DNS server did not answer within %1 s")
                          .arg(m_timeoutMs / 1000.0);
            return none;
        }
        pollfd wait{ub_fd(ctx), POLLIN, 0};
        ::poll(&wait, 1, int(left));
        ub_process(ctx);
    }
    Result result(pending.result, ub_resolve_free);
    if (pending.error != 0 || !result) {
        problem = QString::fromUtf8(ub_strerror(pending.error));
        return none;
    }
    return result;
}

std::optional<QString> DnsResolver::aliasLoop(const QString& name)
{
    // Followed one alias at a time: the resolver itself only says that it gave up.
    QStringList chain{name.toLower()};
    for (int step = 0; step < MaxAliases; ++step) {
        QString problem;
        const Result result = ask(chain.back(), TypeCname, problem);
        if (!result || result->rcode != 0 || !result->havedata || !result->data[0])
            return std::nullopt;
        const QString next = wireName(result->data[0], result->len[0], 0).toLower();
        const bool seen = chain.contains(next);
        chain << next;
        if (seen)
            return chain.join(QStringLiteral(" → "));
    }
    return std::nullopt;
}

DnsAnswer DnsResolver::query(const QString& name, int type)
{
    DnsAnswer answer;
    const Result result = ask(name, type, answer.problem);
    if (!result)
        return answer;
    const bool gaveUpOnAlias =
        result->rcode == RcodeServFail || (!result->havedata && result->canonname);
    if (gaveUpOnAlias) {
        if (const std::optional<QString> loop = aliasLoop(name)) {
            answer.status = DnsAnswer::Status::AliasLoop;
            answer.problem = QStringLiteral("%1 is an alias (CNAME) that leads back to itself: %2")
                                 .arg(name, *loop);
            return answer;
        }
    }
    if (result->rcode != 0 && result->rcode != RcodeNxDomain) {
        answer.problem =
            QStringLiteral("the DNS server failed to answer (rcode %1)").arg(result->rcode);
        return answer;
    }
    if (!result->havedata) {
        answer.status = DnsAnswer::Status::None;
        return answer;
    }
    answer.status = DnsAnswer::Status::Found;
    for (int i = 0; result->data[i]; ++i) {
        const QString text = recordText(type, result->data[i], result->len[i]);
        if (!text.isNull())
            answer.records << text;
    }
    return answer;
}

} // namespace corvane
