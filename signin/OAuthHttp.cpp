#include "signin/OAuthHttp.h"

#include <QHostAddress>
#include <QJsonDocument>

#include <curl/curl.h>

#include <memory>

namespace corvane::OAuthHttp {
namespace {

constexpr long TimeoutSeconds = 60;

size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size) *
                                                       static_cast<qsizetype>(count));
    return size * count;
}

QByteArray encoded(const Form& form)
{
    QByteArray body;
    for (const auto& [name, value] : form) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

Reply perform(const QUrl& url, const QByteArray* body)
{
    Reply reply;
    if (!isAllowed(url)) {
        reply.failure = QStringLiteral("%1 is neither https nor on this computer")
                            .arg(url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        return reply;
    }
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    if (!curl) {
        reply.failure = QStringLiteral("libcurl could not start");
        return reply;
    }
    CURL* c = curl.get();
    const QByteArray address = url.toEncoded();
    QByteArray received;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray bundle = qgetenv("CURL_CA_BUNDLE");
    if (!bundle.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, bundle.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, TimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    if (body) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(body->size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->constData());
    }
    const CURLcode result = curl_easy_perform(c);
    curl_slist_free_all(headers);
    if (result != CURLE_OK) {
        reply.failure = QString::fromUtf8(*errorText ? errorText : curl_easy_strerror(result));
        return reply;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    reply.status = int(status);
    reply.json = QJsonDocument::fromJson(received).object();
    return reply;
}

} // namespace

bool isAllowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // A name other than localhost could resolve anywhere; only literal loopback addresses and
    // localhost count as this computer.
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

Reply get(const QUrl& url)
{
    return perform(url, nullptr);
}

Reply postForm(const QUrl& url, const Form& form)
{
    const QByteArray body = encoded(form);
    return perform(url, &body);
}

} // namespace corvane::OAuthHttp
