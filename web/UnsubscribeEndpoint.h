#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace corvane {

class CopyTokens;

/// What the web endpoint answers one request: the HTTP status, an HTML page, and a short
/// note for the log (never the token or the address).
struct EndpointAnswer
{
    int status = 200;
    QByteArray page;
    QString note;
    int retryAfterSeconds = 0; // above 0: when to ask again (a Retry-After header)
};

/// The pages of the one-click unsubscribe endpoint (RFC 8058), without any HTTP of its own:
/// "GET …/TOKEN" shows a page whose button makes the POST and changes nothing (link scanners
/// fetch every link); "POST …/TOKEN" with List-Unsubscribe=One-Click puts the copy's member on
/// the suppression list (reason unsubscribed, the broadcast noted), once: a POST for an address
/// already suppressed changes nothing and adds no row, however often it comes. A path that does
/// not end in a genuine unsubscribe token of this database answers 404 and changes nothing.
/// Safe to use from several threads at once, each with a database connection of its own.
class UnsubscribeEndpoint
{
public:
    /// Reads the database's secret; the database stays the program's shared connection.
    UnsubscribeEndpoint();
    ~UnsubscribeEndpoint();

    /// The answer to GET (and HEAD) of a path.
    EndpointAnswer show(const QString& path) const;
    /// The answer to POST of a path; oneClick: the body held List-Unsubscribe=One-Click.
    EndpointAnswer unsubscribe(const QString& path, bool oneClick) const;
    /// The answers to requests that go no further.
    static EndpointAnswer notAllowed();
    static EndpointAnswer tooLarge();
    /// A request whose body's length is given in ways that disagree (400).
    static EndpointAnswer ambiguousLength();
    /// The database cannot answer now (503): ask again in retryAfterSeconds; the reason goes
    /// to the log only.
    static EndpointAnswer unavailable(int retryAfterSeconds, const QString& reason);

    /// The path as the log shows it: each segment long enough to be a token, whole or damaged,
    /// replaced by the start of its SHA-256 digest, so that requests of one link can be told
    /// apart without the log being usable as the link.
    static QString pathForLog(const QString& path);

private:
    std::unique_ptr<CopyTokens> m_tokens;
};

} // namespace corvane
