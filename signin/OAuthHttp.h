#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace corvane {

/// The HTTP requests of the sign-in (discovery, token, device and revocation endpoints),
/// made with libcurl: https with the certificate verified (the system's store, or the bundle
/// named by $CURL_CA_BUNDLE), or plain http to a loopback address only; redirects are not
/// followed, so a token request never goes anywhere but the address asked for.
namespace OAuthHttp {

/// What an endpoint answered: the HTTP status (0 when no answer came) and its JSON body.
struct Reply
{
    int status = 0;
    QJsonObject json;
    QString failure; // why no answer came (the transport's words), else empty
};

using Form = QList<QPair<QString, QString>>;

/// True for an https address, or an http address whose host is a loopback address.
bool isAllowed(const QUrl& url);
/// GETs a JSON document.
Reply get(const QUrl& url);
/// POSTs an application/x-www-form-urlencoded form and reads the JSON answer.
Reply postForm(const QUrl& url, const Form& form);

} // namespace OAuthHttp
} // namespace corvane
