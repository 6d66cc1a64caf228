/*
 * Runs the tests' OAuth server as a child Python process and talks to it over HTTP with libcurl.
 * The constructor starts the script with its standard error sent to a log file of its own, then
 * waits for the port; a port of 0 marks failure and the error text says why. The control, counter
 * and plain GET calls all go through one request helper, which reports a transfer that failed as
 * status 0. The destructor hands the process to stopServer.
 */
#include "support/OAuthTestServer.h"

#include "support/TestHome.h"
#include "support/TestScript.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <curl/curl.h>

namespace corvane::test {
namespace {

constexpr int StartLimitMs = 30000;

QString newLogFile()
{
    // Only a name is chosen here; the file itself appears when the process starts with its
    // standard error sent there, so a name must be put to use before the next one is asked for.
    QDir scratch(TestHome::scratchFolder().isEmpty() ? QDir::tempPath()
                                                     : TestHome::scratchFolder());
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("oauth-server-%1.log").arg(n);
        if (!scratch.exists(name))
            return scratch.filePath(name);
    }
}

// libcurl may call this several times for one response, so each piece is appended. Returning
// anything but the full byte count would make it abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size) *
                                                       static_cast<qsizetype>(count));
    return size * count;
}

// One request with libcurl; the tests' servers are all on 127.0.0.1, so no name is resolved.
int request(const QString& url, bool post, QString* location, QByteArray* body)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return 0;
    QByteArray data;
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &data);
    // Empty POST fields turn the request into a POST without a body; the controls carry their
    // arguments in the URL.
    if (post)
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    // Stays 0 when no response arrives, which no caller can mistake for an HTTP status.
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* redirect = nullptr;
        // As redirects are not followed, this is the absolute address libcurl would have gone to
        // next, or null. The string belongs to the handle, so it is copied before the cleanup.
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirect);
        if (location)
            *location = redirect ? QString::fromUtf8(redirect) : QString();
    }
    curl_easy_cleanup(curl);
    if (body)
        *body = data;
    return int(status);
}

} // namespace

OAuthTestServer::OAuthTestServer()
    : OAuthTestServer(Options{})
{
}

OAuthTestServer::OAuthTestServer(const Options& options)
    : m_options(options)
    , m_process(std::make_unique<QProcess>())
    , m_logFile(newLogFile())
{
    m_process->setStandardErrorFile(m_logFile);
    m_process->start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(CORVANE_TEST_SCRIPTS_DIR "/oauth_server.py"),
                      QStringLiteral("--user"), options.user, QStringLiteral("--client"),
                      options.client, QStringLiteral("--resource"),
                      resourceId() + QLatin1Char(':') + resourceSecret(),
                      QStringLiteral("--lifetime"), QString::number(options.lifetimeSeconds)});
    if (!m_process->waitForStarted(StartLimitMs)) {
        m_error = QStringLiteral("python3 did not start: ") + m_process->errorString();
        return;
    }
    QByteArray output;
    m_port = waitForPort(*m_process, StartLimitMs, output);
    if (m_port == 0)
        m_error = QStringLiteral("the OAuth test server did not start: ") +
                  QString::fromUtf8(output) + log();
}

OAuthTestServer::~OAuthTestServer()
{
    stopServer(*m_process, 10000);
}

QString OAuthTestServer::issuer() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString OAuthTestServer::introspectionUrl() const
{
    return QStringLiteral("http://%1:%2@127.0.0.1:%3/introspect")
        .arg(resourceId(), resourceSecret())
        .arg(m_port);
}

bool OAuthTestServer::post(const QString& control) const
{
    return request(issuer() + QStringLiteral("/test/") + control, true, nullptr, nullptr) == 200;
}

int OAuthTestServer::tokenRequests(const QString& grantType) const
{
    QByteArray body;
    request(issuer() + QStringLiteral("/test/counts"), false, nullptr, &body);
    // A failed request, a body that is not JSON and a grant type not listed all come out as 0.
    return QJsonDocument::fromJson(body).object().value(grantType).toInt();
}

int OAuthTestServer::get(const QString& url, QString* location, QByteArray* body)
{
    return request(url, false, location, body);
}

QString OAuthTestServer::log() const
{
    QFile file(m_logFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace corvane::test
