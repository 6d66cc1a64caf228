#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace corvane {

/// Keeps a shown mail from reaching the network, as mail programs do until the reader asks:
/// every request for a remote address (http, https, ftp, ws) is blocked unless allowed.
/// Requests for the message's own content (the page itself, local files) pass.
class RemoteContentFilter : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setAllowed(bool allowed) { m_allowed = allowed; }
    bool allowed() const { return m_allowed; }
    /// How many remote requests were blocked, and let through, since the last reset.
    int blocked() const { return m_blocked; }
    int passed() const { return m_passed; }
    void resetCount() { m_blocked = m_passed = 0; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    bool m_allowed = false;
    int m_blocked = 0;
    int m_passed = 0;
};

} // namespace corvane
