/*
 * Runs one OAuth sign-in through the browser and reports its end as a signal. start() looks up the
 * account's grant, builds a fresh flow with its own network manager and loopback listener, and
 * leaves the rest to callbacks. A granted flow reaches onGranted(), which hands the tokens to
 * SignInTokens; failures from the setup, the redirect or the token request meet in finish(). The
 * callbacks share m_done: start() clears it, and cancel() or the first ending sets it, so later
 * reports stay silent.
 */
#include "signin/BrowserSignIn.h"

#include "core/Error.h"
#include "core/PasswordVault.h"
#include "signin/OAuthGrantStore.h"
#include "signin/OAuthIssuer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>

namespace corvane {
namespace {

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// RFC 7636 section 4.1: 32 random octets, base64url: 43 characters of the allowed set.
QByteArray newVerifier()
{
    QByteArray random(32, Qt::Uninitialized);
    // The generator writes whole 32-bit words, so the count is 32 / 4 = 8, not the number of
    // bytes. The system generator is used because the verifier must not be predictable.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()),
                                          random.size() / int(sizeof(quint32)));
    return base64Url(random);
}

} // namespace

BrowserSignIn::BrowserSignIn(SignInTokens tokens, QObject* parent)
    : QObject(parent)
    , m_tokens(std::move(tokens))
{
}

BrowserSignIn::~BrowserSignIn()
{
    cancel();
}

void BrowserSignIn::cancel()
{
    // Set before the listener closes, so that finish() ignores whatever the flow still reports.
    // The flow and the manager are kept alive here, because cancel() also runs inside their own
    // signals.
    m_done = true;
    if (m_replies)
        m_replies->close();
}

void BrowserSignIn::start(const QString& account, SignInPurpose purpose,
                          const QString& fallbackSubject)
{
    m_account = account;
    m_purpose = purpose;
    m_fallbackSubject = fallbackSubject;
    // An earlier sign-in or cancel() leaves this true, and finish() would then swallow the
    // failures of the new one.
    m_done = false;
    OAuthEndpoints endpoints;
    QString clientId;
    QString clientSecret;
    try {
        const std::optional<OAuthGrant> grant = OAuthGrantStore::find(account, purpose);
        if (!grant)
            throw Error(ErrorCode::SignInFailed,
                        QStringLiteral("%1 does not sign in with OAuth.").arg(account));
        endpoints = OAuthIssuer::endpointsFor(*grant);
        clientId = grant->clientId;
        clientSecret = PasswordVault::unprotect(grant->storedClientSecret);
    } catch (const Error& error) {
        // Queued, so that a caller connecting after start() hears it too.
        QMetaObject::invokeMethod(
            this, [this, text = error.description()] { finish(text); }, Qt::QueuedConnection);
        return;
    }

    m_flow.reset(); // before what it uses
    m_verifier = newVerifier();
    const QByteArray challenge =
        base64Url(QCryptographicHash::hash(m_verifier, QCryptographicHash::Sha256));
    // Port 0: a free port, chosen when it listens; only this computer can reach it.
    m_replies = std::make_unique<QOAuthHttpServerReplyHandler>(QHostAddress::LocalHost, 0);
    m_replies->setCallbackText(
        QStringLiteral("Corvane is signed in. You can close this page and go back to Corvane."));
    m_network = std::make_unique<QNetworkAccessManager>();
    m_flow = std::make_unique<QOAuth2AuthorizationCodeFlow>(m_network.get());
    // Qt's flow does not report a refused token request; its answer is read here.
    connect(m_network.get(), &QNetworkAccessManager::finished, this,
            [this, tokenUrl = endpoints.token](QNetworkReply* reply) {
                // The manager carries the flow's other requests too, so replies from other
                // addresses and successful ones are left to Qt.
                if (reply->url() != tokenUrl || reply->error() == QNetworkReply::NoError)
                    return;
                // Peeking leaves the body in the reply for Qt's own handler. An error body longer
                // than 4096 bytes is cut, no longer parses as JSON and gives an empty object, so
                // the message falls back to the network error text.
                const QJsonObject json = QJsonDocument::fromJson(reply->peek(4096)).object();
                const QString error = json.value(QLatin1String("error")).toString();
                const QString description =
                    json.value(QLatin1String("error_description")).toString();
                finish(QStringLiteral("The sign-in for %1 did not succeed: %2")
                           .arg(m_account, !description.isEmpty() ? description
                                           : !error.isEmpty()     ? error
                                                                  : reply->errorString()));
            });
    m_flow->setAuthorizationUrl(endpoints.authorization);
    m_flow->setAccessTokenUrl(endpoints.token);
    m_flow->setClientIdentifier(clientId);
    // A client without a secret sends none; the code verifier then ties the token request to this
    // sign-in.
    if (!clientSecret.isEmpty())
        m_flow->setClientIdentifierSharedKey(clientSecret);
    m_flow->setScope(endpoints.scopes.join(QLatin1Char(' ')));
    // The flow does not take ownership; m_replies keeps it, so the handler must outlive its use by
    // the flow.
    m_flow->setReplyHandler(m_replies.get());
    // Qt's flow makes the state and checks it; PKCE is added to the two requests it makes.
    m_flow->setModifyParametersFunction(
        [this, challenge](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
            // The browser request carries only the hash, and the verifier itself follows with the
            // code, so the issuer can compare the two. The challenge is captured by value while
            // the verifier is read from the member; they match because start() drops the old flow
            // before it makes a new verifier.
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                parameters->insert(QStringLiteral("code_challenge"), challenge);
                parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                parameters->insert(QStringLiteral("code_verifier"), m_verifier);
            }
        });
    connect(m_flow.get(), &QAbstractOAuth::authorizeWithBrowser, this, &BrowserSignIn::openBrowser);
    connect(m_flow.get(), &QAbstractOAuth::granted, this, &BrowserSignIn::onGranted);
    connect(m_flow.get(), &QAbstractOAuth2::error, this,
            [this](const QString& error, const QString& description, const QUrl&) {
                finish(QStringLiteral("The sign-in for %1 did not succeed: %2")
                           .arg(m_account, description.isEmpty() ? error : description));
            });
    // Tested after the signals are connected and before grant(), since without a listener the
    // redirect would have nowhere to arrive. The failure is queued for the same reason as the one
    // above.
    if (!m_replies->isListening()) {
        QMetaObject::invokeMethod(
            this,
            [this] { finish(QStringLiteral("No port on this computer is free for the sign-in.")); },
            Qt::QueuedConnection);
        return;
    }
    // openBrowser can be emitted inside this call, so it has to be connected before start().
    m_flow->grant();
}

void BrowserSignIn::onGranted()
{
    OAuthTokenClient::TokenReply reply;
    reply.ok = true;
    reply.accessToken = m_flow->token();
    reply.refreshToken = m_flow->refreshToken();
    // The flow gives a point in time, but the token reply wants a duration. An end 3600 seconds
    // ahead gives 3600, one already 10 seconds past gives 0, and so does a missing one.
    const QDateTime end = m_flow->expirationAt();
    reply.expiresInSeconds =
        end.isValid() ? std::max<qint64>(0, QDateTime::currentDateTimeUtc().secsTo(end)) : 0;
    reply.idToken = m_flow->extraTokens().value(QStringLiteral("id_token")).toString();
    try {
        const QString subject = m_tokens.keep(m_account, m_purpose, reply, m_fallbackSubject);
        // keep() comes first, so a listener of succeeded finds the tokens stored; if it throws,
        // finish() reports the failure instead.
        if (!m_done) {
            cancel();
            emit succeeded(subject);
        }
    } catch (const Error& error) {
        finish(error.description());
    }
}

void BrowserSignIn::finish(const QString& failure)
{
    // One refused request can be reported both by the manager and by the flow; the first report
    // wins and the second stops here.
    if (m_done)
        return;
    cancel();
    emit failed(failure);
}

} // namespace corvane
