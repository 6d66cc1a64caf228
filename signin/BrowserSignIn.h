#pragma once

#include "signin/OAuthGrant.h"
#include "signin/SignInTokens.h"

#include <QObject>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QOAuth2AuthorizationCodeFlow;
class QOAuthHttpServerReplyHandler;

namespace corvane {

/// Signs an account in in the user's own browser: Qt NetworkAuth's authorization code flow
/// with PKCE (S256, RFC 7636), its state checked, and the redirect to a loopback address on a
/// free port (RFC 8252 section 7.3). openBrowser asks for the address to be opened; the flow
/// ends with exactly one of succeeded and failed, the tokens kept before succeeded comes.
class BrowserSignIn : public QObject
{
    Q_OBJECT
public:
    explicit BrowserSignIn(SignInTokens tokens = SignInTokens(), QObject* parent = nullptr);
    ~BrowserSignIn() override;

    /// Starts the sign-in of the account for the purpose; fallbackSubject names who signed in
    /// when the issuer does not say. Reads the issuer's endpoints first (failed when it
    /// cannot).
    void start(const QString& account, SignInPurpose purpose, const QString& fallbackSubject);
    /// Stops listening for the redirect; neither signal comes afterwards.
    void cancel();

signals:
    void openBrowser(const QUrl& url);
    void succeeded(const QString& subject);
    void failed(const QString& message);

private:
    void finish(const QString& failure);
    void onGranted();

    SignInTokens m_tokens;
    QString m_account;
    SignInPurpose m_purpose = SignInPurpose::Sending;
    QString m_fallbackSubject;
    QByteArray m_verifier;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<QOAuth2AuthorizationCodeFlow> m_flow;
    std::unique_ptr<QOAuthHttpServerReplyHandler> m_replies;
    bool m_done = false;
};

} // namespace corvane
