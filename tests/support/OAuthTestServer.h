#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QProcess;

namespace corvane::test {

/// The OAuth 2.0 authorization server of the tests: tests/scripts/oauth_server.py (oauthlib)
/// run by /usr/bin/python3 on 127.0.0.1 and a free port, with discovery, the authorization
/// endpoint (approves at once for user()), the token endpoint (PKCE with S256, refresh tokens
/// rotated), the device authorization endpoint and RFC 7662 introspection for the mail server
/// (resourceId()/resourceSecret()). Started by the constructor (waits a bounded time for the
/// port), stopped by its process id in the destructor; steered through post().
class OAuthTestServer
{
public:
    struct Options
    {
        QString user = QStringLiteral("sender@example.test");
        QString client = QStringLiteral("corvane-test");
        int lifetimeSeconds = 3600; // of each access token issued
    };

    OAuthTestServer();
    explicit OAuthTestServer(const Options& options);
    ~OAuthTestServer();
    OAuthTestServer(const OAuthTestServer&) = delete;
    OAuthTestServer& operator=(const OAuthTestServer&) = delete;

    bool isRunning() const { return m_port != 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    /// "http://127.0.0.1:PORT": where its discovery document is found.
    QString issuer() const;
    QString user() const { return m_options.user; }
    QString client() const { return m_options.client; }
    static QString resourceId() { return QStringLiteral("dovecot"); }
    static QString resourceSecret() { return QStringLiteral("introspection-secret"); }
    /// The introspection endpoint with the mail server's login in it, as Dovecot's oauth2
    /// passdb takes it.
    QString introspectionUrl() const;

    /// Posts to one of its test controls ("expire", "withdraw", "lifetime?seconds=5",
    /// "approve-device", "slow-down?count=2", "hold", "release"); true when it answered 200.
    bool post(const QString& control) const;
    /// How many token requests of a grant type ("refresh_token", "authorization_code",
    /// "urn:ietf:params:oauth:grant-type:device_code") it has answered or holds.
    int tokenRequests(const QString& grantType) const;
    /// An HTTP GET of any address with libcurl, not following redirects; returns the status
    /// and, when given, the Location header (how a test plays the user's browser).
    static int get(const QString& url, QString* location = nullptr, QByteArray* body = nullptr);

    /// What it logged so far.
    QString log() const;

private:
    Options m_options;
    std::unique_ptr<QProcess> m_process;
    QString m_logFile;
    QString m_error;
    int m_port = 0;
};

} // namespace corvane::test
