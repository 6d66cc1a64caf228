#include "transport/SmtpWorker.h"

#include "compose/MimeStream.h"
#include "transport/SmtpResult.h"
#include "transport/SmtpSecurity.h"

#include <QDateTime>

#include <curl/curl.h>

#include <sys/socket.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace corvane {
namespace {

SmtpTranscript::Direction directionOf(curl_infotype type, bool& shown)
{
    shown = true;
    switch (type) {
    case CURLINFO_TEXT:
        return SmtpTranscript::Direction::Note;
    case CURLINFO_HEADER_IN:
        return SmtpTranscript::Direction::FromServer;
    case CURLINFO_HEADER_OUT:
        return SmtpTranscript::Direction::ToServer;
    default:
        shown = false;
        return SmtpTranscript::Direction::Note; // message bytes, TLS
    }
}

// libcurl's own words for a wait on the server that ran out (its time-outs and the low-speed
// limit that stands for the time-out while data is sent).
bool isTimeOut(std::string_view text)
{
    return text.find("timed out") != std::string_view::npos ||
           text.find("response timeout") != std::string_view::npos ||
           text.find("Operation too slow") != std::string_view::npos;
}

// The bytes of a held message that wait for its release.
constexpr qint64 HeldTail = 2;

} // namespace

SmtpWorker::SmtpWorker(std::shared_ptr<SmtpJobGate> gate)
    : m_gate(std::move(gate))
{
}

SmtpWorker::~SmtpWorker()
{
    close();
}

void SmtpWorker::run(const SmtpJob& job)
{
    m_jobId = job.id;
    m_reason.clear();
    if (!job.logFile.isEmpty())
        openLog(job.logFile);
    int code = 0;
    switch (job.kind) {
    case SmtpJob::Kind::Connect:
        code = connect(job);
        break;
    case SmtpJob::Kind::Send:
        code = send(job);
        break;
    case SmtpJob::Kind::Close:
        close();
        break;
    }
    if (m_log.isOpen())
        m_log.flush();
    SmtpReport report = takeReport();
    report.replyCode = job.kind == SmtpJob::Kind::Close ? 0 : m_transcript.lastReplyCode();
    if (code != SmtpResult::Ok)
        report.reason = m_reason;
    if (job.kind != SmtpJob::Kind::Close)
        report.replyText = m_transcript.lastReply();
    emit finished(job.id, int(job.kind), code, report);
}

SmtpReport SmtpWorker::takeReport()
{
    m_sinceReport.start();
    return std::exchange(m_report, SmtpReport{});
}

void SmtpWorker::setProgress(qint64 complete, qint64 total)
{
    m_report.complete = complete;
    m_report.total = total;
    reportIfDue();
}

void SmtpWorker::reportIfDue()
{
    // A window's log and bar still move while a slow server or a big message takes its time.
    constexpr qint64 reportEveryMs = 200;
    if (!m_sinceReport.isValid())
        m_sinceReport.start();
    if (m_sinceReport.elapsed() >= reportEveryMs && !m_report.isEmpty())
        emit reported(takeReport());
}

void SmtpWorker::openLog(const QString& path)
{
    if (m_log.isOpen() && m_log.fileName() == path)
        return;
    m_log.close();
    m_log.setFileName(path);
    const bool created = !m_log.exists();
    if (m_log.open(QIODevice::WriteOnly | QIODevice::Append) && created)
        m_log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void SmtpWorker::writeLog(const QStringList& lines, bool toWindow)
{
    if (lines.isEmpty())
        return;
    // Formatting the time is costly and the log has whole seconds: format once a second.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != m_stampSecond) {
        m_stampSecond = now;
        m_stamp = QDateTime::fromSecsSinceEpoch(now)
                      .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss "))
                      .toUtf8();
    }
    const QByteArray& stamp = m_stamp;
    for (const QString& line : lines) {
        if (m_log.isOpen())
            m_log.write(stamp + line.toUtf8() + '\n');
    }
    if (toWindow) {
        m_report.lines += lines;
        reportIfDue();
    }
}

void SmtpWorker::note(const QString& text)
{
    writeLog(m_transcript.lines(SmtpTranscript::Direction::Note, text.toUtf8()));
}

bool SmtpWorker::applySettings(const SmtpJob& job)
{
    if (m_curl && m_applied && *m_applied == job.settings)
        return true; // every message of a run goes with the settings of its connect
    if (!m_curl)
        m_curl = curl_easy_init();
    CURL* curl = m_curl;
    if (!curl)
        return false;
    m_applied = job.settings;
    const SmtpServerSettings& s = job.settings;
    const auto tls = SmtpSecurity::tlsFor(s);
    curl_easy_setopt(curl, CURLOPT_URL, SmtpSecurity::urlFor(s).toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     tls == SmtpSecurity::Tls::Required ? long(CURLUSESSL_ALL)
                     : tls == SmtpSecurity::Tls::Off    ? long(CURLUSESSL_NONE)
                                                        : long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The system's store, or the bundle named by CURL_CA_BUNDLE (how tests trust their CA).
    QByteArray bundle = qgetenv("CURL_CA_BUNDLE");
    if (bundle.isEmpty()) {
        char* builtIn = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CAINFO, &builtIn);
        bundle = builtIn;
    }
    if (!bundle.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, bundle.constData());
    if (s.authenticate && !s.bearerToken.isEmpty()) {
        // libcurl logs in with OAUTHBEARER or XOAUTH2, whichever the server offers.
        curl_easy_setopt(curl, CURLOPT_USERNAME, s.user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr);
        curl_easy_setopt(curl, CURLOPT_XOAUTH2_BEARER, s.bearerToken.toUtf8().constData());
        m_transcript.setSecret(s.bearerToken);
    } else if (s.authenticate) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, s.user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, s.password.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_XOAUTH2_BEARER, nullptr);
        m_transcript.setSecret(s.password);
    } else {
        curl_easy_setopt(curl, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr);
        curl_easy_setopt(curl, CURLOPT_XOAUTH2_BEARER, nullptr);
        m_transcript.setSecret(QString());
    }
    const long timeout = std::max(0, s.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, timeout > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(curl, CURLOPT_MAXAGE_CONN, 3600L); // reuse across long pauses
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &SmtpWorker::onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &SmtpWorker::onTransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &SmtpWorker::onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &SmtpWorker::onRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorText);
    return true;
}

int SmtpWorker::perform(const SmtpJob& job, bool sending)
{
    CURL* curl = m_curl;
    m_errorText[0] = '\0';
    m_timedOut = false;
    m_transcript.beginOperation();
    const CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_ABORTED_BY_CALLBACK || m_timedOut)
        m_abandoned = true;

    SmtpResult::CurlOutcome outcome;
    outcome.curlCode = result;
    outcome.sending = sending;
    long connects = 0;
    curl_off_t connectTime = 0;
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    const QString error = QString::fromUtf8(m_errorText);
    outcome.newConnection = connects > 0;
    outcome.resolved = !error.startsWith(QLatin1String("Resolving timed out"));
    outcome.tcpConnected = !outcome.newConnection || connectTime > 0;
    outcome.lastCommand = m_transcript.lastCommand();
    outcome.lastReplyCode = m_transcript.lastReplyCode();
    outcome.authWanted = job.settings.authenticate;
    outcome.authSent = m_transcript.authSent();
    outcome.readFailure = m_stream ? m_stream->error() : 0;
    const int code = SmtpResult::fromCurl(outcome);
    m_reason = SmtpResult::failureReason(outcome, code, m_transcript.lastReply());

    if (result != CURLE_OK && !error.isEmpty())
        note(error);
    if (code == SmtpResult::AuthNotSupported) {
        note(result == CURLE_USE_SSL_FAILED
                 ? QStringLiteral("The server does not offer STARTTLS: the login is not sent "
                                  "over an unencrypted connection.")
                 : QStringLiteral("The server offers no login (AUTH) that can be used."));
    }
    return code;
}

int SmtpWorker::connect(const SmtpJob& job)
{
    if (job.settings.host.trimmed().isEmpty())
        return SmtpResult::NoServer;
    if (!applySettings(job))
        return SmtpResult::OutOfMemory;
    CURL* curl = m_curl;
    // A NOOP makes libcurl open the connection (greeting, EHLO, STARTTLS, login) and keep it.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, nullptr);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    const int code = perform(job, false);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    if (code != SmtpResult::Ok)
        close();
    return code;
}

int SmtpWorker::send(const SmtpJob& job)
{
    if (!m_curl)
        return SmtpResult::NotConnected; // the connect failed or the session was closed
    if (!job.message)
        return SmtpResult::MessageError;
    MimeStream stream;
    if (const int code = stream.open(*job.message))
        return code;
    if (!applySettings(job))
        return SmtpResult::OutOfMemory;
    CURL* curl = m_curl;
    curl_slist_free_all(m_recipients);
    m_recipients = curl_slist_append(nullptr, job.message->recipientAddress().toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, job.message->envelopeSender().toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, m_recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(stream.size()));
    m_stream = &stream;
    m_holdEnd = job.holdEnd;
    m_timeoutSeconds = job.settings.timeoutSeconds;
    setProgress(0, stream.size());
    const int code = perform(job, true);
    m_stream = nullptr;
    m_holdEnd = false;
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    return code;
}

void SmtpWorker::close()
{
    if (m_curl) {
        // A transfer abandoned half-way leaves the server mid-dialogue; saying QUIT there
        // would wait for its late answers, so the line is cut first and QUIT fails at once.
        if (m_abandoned || m_gate->isCancelled(m_jobId))
            cutConnection();
        curl_easy_cleanup(m_curl); // says QUIT on an open connection
        m_curl = nullptr;
    }
    curl_slist_free_all(m_recipients);
    m_recipients = nullptr;
    m_transcript.setSecret(QString());
    m_log.close();
    m_abandoned = false;
    m_applied.reset();
}

void SmtpWorker::cutConnection()
{
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(m_curl, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
        socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
}

int SmtpWorker::onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self)
{
    auto* worker = static_cast<SmtpWorker*>(self);
    if (type == CURLINFO_TEXT && isTimeOut(std::string_view(data, size))) {
        // A server that went silent is not asked to QUIT: libcurl would wait the whole
        // time-out again for its answer. The line is cut, so QUIT fails at once.
        worker->m_timedOut = true;
        worker->cutConnection();
    }
    bool shown = false;
    const auto direction = directionOf(type, shown);
    // libcurl's own remarks ("Re-using existing connection", ...) go to the session log file
    // only; the window's log shows the dialogue with the server and the program's notes.
    if (shown)
        worker->writeLog(worker->m_transcript.lines(direction, QByteArray(data, qsizetype(size))),
                         type != CURLINFO_TEXT);
    return 0;
}

size_t SmtpWorker::onRead(char* buffer, size_t size, size_t count, void* self)
{
    auto* worker = static_cast<SmtpWorker*>(self);
    if (!worker->m_stream)
        return 0;
    qint64 wanted = static_cast<qint64>(size) * static_cast<qint64>(count);
    if (worker->m_holdEnd) {
        // Everything but the last two bytes goes at once; they wait for the release, so the
        // server cannot end the message (and accept it) before then. The message's closing
        // line break stays whole: libcurl looks for it within one piece to end the message.
        const qint64 left = worker->m_stream->size() - worker->m_stream->position();
        if (left > HeldTail)
            wanted = std::min(wanted, left - HeldTail);
        else if (!worker->awaitRelease())
            return CURL_READFUNC_ABORT;
    }
    const qint64 got = worker->m_stream->read(buffer, wanted);
    if (got < 0)
        return CURL_READFUNC_ABORT;
    if (got > 0)
        worker->setProgress(worker->m_stream->position(), worker->m_stream->size());
    return size_t(got);
}

size_t SmtpWorker::onWrite(char*, size_t size, size_t count, void*)
{
    return size * count; // replies to NOOP and the like are in the log already
}

bool SmtpWorker::awaitRelease()
{
    m_holdEnd = false;
    // The server waits this long for the rest of a message; a release that does not come by
    // then abandons it (the engine releases or cancels right after one record).
    const auto limit = std::chrono::seconds(m_timeoutSeconds > 0 ? m_timeoutSeconds : 60);
    auto opened = m_gate->waitForRelease(m_jobId, std::chrono::milliseconds(0));
    if (opened == SmtpJobGate::Opened::TimedOut) {
        // Not released yet: the dialogue so far is shown while the end waits. (Released
        // already, as when the engine keeps up, the lines go with the result: one hand-over.)
        if (!m_report.isEmpty())
            emit reported(takeReport());
        opened = m_gate->waitForRelease(m_jobId, limit);
    }
    if (opened == SmtpJobGate::Opened::TimedOut)
        note(QStringLiteral("The end of the message was held too long; it was not sent."));
    return opened == SmtpJobGate::Opened::Released;
}

int SmtpWorker::onTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* worker = static_cast<SmtpWorker*>(self);
    // libcurl calls this at least once a second while it waits on the server, which is when
    // lines gathered at its last step reach the window.
    worker->reportIfDue();
    if (worker->m_timedOut)
        return 1; // no further waiting on a server that stopped answering
    return worker->m_gate->isCancelled(worker->m_jobId) ? 1 : 0;
}

} // namespace corvane
