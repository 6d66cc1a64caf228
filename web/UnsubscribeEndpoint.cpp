#include "web/UnsubscribeEndpoint.h"

#include "broadcast/BroadcastSql.h"
#include "broadcast/CopyTokens.h"
#include "core/LocalClock.h"
#include "datastore/SuppressionList.h"
#include "reports/BroadcastEvents.h"

#include <QCryptographicHash>

namespace corvane {
namespace {

// The last segment of the path, when it has the form of a token.
QString tokenOf(const QString& path)
{
    QString last = path;
    while (last.endsWith(QLatin1Char('/')))
        last.chop(1);
    last = last.section(QLatin1Char('/'), -1);
    return CopyTokens::hasShape(last) ? last : QString();
}

QByteArray page(const char* title, const QByteArray& body)
{
    return QByteArrayLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                             "<meta name=\"viewport\" content=\"width=device-width\"><title>") +
           title + "</title></head>\n<body><h1>" + title + "</h1>\n" + body + "</body></html>\n";
}

EndpointAnswer notFound()
{
    return {404,
            page("Unsubscribe",
                 "<p>This unsubscribe link is not valid. Use the link of the message you "
                 "received, as it is.</p>\n"),
            QStringLiteral("not a valid link")};
}

} // namespace

UnsubscribeEndpoint::UnsubscribeEndpoint()
    : m_tokens(std::make_unique<CopyTokens>())
{
}

UnsubscribeEndpoint::~UnsubscribeEndpoint() = default;

EndpointAnswer UnsubscribeEndpoint::show(const QString& path) const
{
    if (!m_tokens->check(tokenOf(path), TokenKind::Unsubscribe))
        return notFound();
    // The form posts to this same address; the button is the person's choice, the page
    // itself changes nothing.
    return {200,
            page("Unsubscribe",
                 "<p>Press the button to receive no more of these messages.</p>\n"
                 "<form method=\"post\"><input type=\"hidden\" name=\"List-Unsubscribe\" "
                 "value=\"One-Click\"><button type=\"submit\">Unsubscribe</button></form>\n"),
            QStringLiteral("page")};
}

EndpointAnswer UnsubscribeEndpoint::unsubscribe(const QString& path, bool oneClick) const
{
    const auto copy = m_tokens->check(tokenOf(path), TokenKind::Unsubscribe);
    if (!copy)
        return notFound();
    if (!oneClick)
        return {400,
                page("Unsubscribe", "<p>The request does not say List-Unsubscribe=One-Click; "
                                    "nothing was changed.</p>\n"),
                QStringLiteral("no one-click body")};
    // A link keeps working after its use, so it may be posted again and again: a repeat is
    // answered as the first was, without a write (no lock waited for, no row added).
    bool added = false;
    if (!SuppressionList::contains(copy->address)) {
        const QDateTime now = LocalClock::now();
        BroadcastSql::atomically([&] {
            added = SuppressionList::add({copy->address, SuppressionReason::Unsubscribed, now,
                                          QStringLiteral("one-click unsubscribe"), copy->group,
                                          QString()});
            // Another server may have added it in between: its event is recorded there.
            if (added)
                BroadcastEvents::recordReturn(copy->group, copy->address,
                                              QStringLiteral("unsubscribed"), now,
                                              QStringLiteral("one-click"));
        });
    }
    return {200,
            page("Unsubscribed",
                 "<p>You are unsubscribed: you will receive no more of these messages.</p>\n"),
            added ? QStringLiteral("unsubscribed") : QStringLiteral("already unsubscribed")};
}

EndpointAnswer UnsubscribeEndpoint::notAllowed()
{
    return {405, page("Unsubscribe", "<p>This address takes GET and POST only.</p>\n"),
            QStringLiteral("method not allowed")};
}

EndpointAnswer UnsubscribeEndpoint::tooLarge()
{
    return {413, page("Unsubscribe", "<p>The request is too large.</p>\n"),
            QStringLiteral("request too large")};
}

EndpointAnswer UnsubscribeEndpoint::ambiguousLength()
{
    return {400,
            page("Unsubscribe", "<p>The request gives the length of its body in ways that "
                                "disagree.</p>\n"),
            QStringLiteral("ambiguous length")};
}

EndpointAnswer UnsubscribeEndpoint::unavailable(int retryAfterSeconds, const QString& reason)
{
    return {503,
            page("Unsubscribe", "<p>This service is unavailable for a moment; nothing was "
                                "changed. Please try again in a minute.</p>\n"),
            QStringLiteral("database unavailable: ") + reason, retryAfterSeconds};
}

QString UnsubscribeEndpoint::pathForLog(const QString& path)
{
    // Any long segment may be a token, whole or damaged (a cut one shows most of the real one).
    constexpr int Longest = 15;
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString& part : parts) {
        if (part.size() > Longest)
            part = QStringLiteral("[token ") +
                   QString::fromLatin1(
                       QCryptographicHash::hash(part.toLower().toUtf8(), QCryptographicHash::Sha256)
                           .toHex()
                           .left(8)) +
                   QLatin1Char(']');
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace corvane
