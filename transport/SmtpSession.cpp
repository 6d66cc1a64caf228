#include "transport/SmtpSession.h"

#include "transport/SmtpResult.h"
#include "transport/SmtpTransport.h"
#include "transport/SmtpWorker.h"

#include <QEventLoop>

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <mutex>

namespace corvane {
namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

SmtpSession::SmtpSession(QObject* parent)
    : MailTransport(parent)
    , m_gate(std::make_shared<SmtpJobGate>())
{
    initCurlOnce();
    m_worker = std::make_unique<SmtpWorker>(m_gate);
    m_worker->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("SmtpSession"));
    QObject::connect(m_worker.get(), &SmtpWorker::reported, this, &SmtpSession::relay,
                     Qt::QueuedConnection);
    QObject::connect(m_worker.get(), &SmtpWorker::finished, this, &SmtpSession::onFinished,
                     Qt::QueuedConnection);
    // The worker signs and encrypts, so OpenSSL keeps state for its thread (random generators,
    // errors). OpenSSL frees it from a thread-exit handler that may still run after wait() has
    // returned, when the program may already be ending; freed here, on the thread itself, it is
    // gone before wait() returns.
    QObject::connect(
        &m_thread, &QThread::finished, &m_thread, [] { OPENSSL_thread_stop(); },
        Qt::DirectConnection);
    m_thread.start();
}

// A run's copies go through the program's own client: one round trip per copy over a distant
// link, every connection on one shared thread.
std::unique_ptr<MailTransport> SmtpSession::makeTransport()
{
    return std::make_unique<SmtpTransport>();
}

SmtpSession::~SmtpSession()
{
    closeConnection();
    cancelTransfer(); // also cuts short the wait for the answer to QUIT
    m_thread.quit();
    m_thread.wait();
    m_worker.reset(); // its thread has ended
}

void SmtpSession::cancelTransfer()
{
    m_gate->cancelUpTo(m_lastId);
}

void SmtpSession::closeConnection()
{
    m_connected = false;
    m_lastCloseId = post(Kind::Close, nullptr);
}

int SmtpSession::connectTo(const SmtpServerSettings& settings)
{
    m_settings = settings;
    return wait(post(Kind::Connect, nullptr));
}

int SmtpSession::send(const MimeMessage& message)
{
    return wait(post(Kind::Send, std::make_shared<const MimeMessage>(message)));
}

void SmtpSession::beginConnect(const SmtpServerSettings& settings)
{
    m_settings = settings;
    post(Kind::Connect, nullptr);
}

void SmtpSession::beginSend(const MimeMessage& message)
{
    post(Kind::Send, std::make_shared<const MimeMessage>(message));
}

void SmtpSession::beginHeldSend(const MimeMessage& message)
{
    post(Kind::Send, std::make_shared<const MimeMessage>(message), true);
}

void SmtpSession::releaseHeld()
{
    m_gate->releaseUpTo(m_lastId);
}

quint64 SmtpSession::post(Kind kind, std::shared_ptr<const MimeMessage> message, bool holdEnd)
{
    SmtpJob job;
    job.kind = kind == Kind::Connect ? SmtpJob::Kind::Connect
               : kind == Kind::Send  ? SmtpJob::Kind::Send
                                     : SmtpJob::Kind::Close;
    job.id = ++m_lastId;
    job.settings = m_settings;
    job.logFile = m_logFile;
    job.message = std::move(message);
    job.holdEnd = holdEnd;
    m_pending.insert(job.id);
    SmtpWorker* worker = m_worker.get();
    QMetaObject::invokeMethod(
        worker, [worker, job] { worker->run(job); }, Qt::QueuedConnection);
    return job.id;
}

int SmtpSession::wait(quint64 id)
{
    m_waiting.insert(id);
    if (m_pending.contains(id)) {
        // onFinished runs inside this loop (it is a queued call), so it cannot be missed.
        QEventLoop loop;
        m_loops.insert(id, &loop);
        loop.exec();
        m_loops.remove(id);
    }
    m_waiting.remove(id);
    return m_results.take(id);
}

void SmtpSession::relay(const SmtpReport& report)
{
    for (const QString& line : report.lines)
        emit ConnectLog(line, 0);
    if (report.complete >= 0)
        emit Progress(report.complete, report.total);
}

void SmtpSession::onFinished(quint64 id, int kind, int code, const SmtpReport& report)
{
    relay(report);
    m_pending.remove(id);
    if (m_waiting.contains(id))
        m_results.insert(id, code);
    if (QEventLoop* loop = m_loops.value(id))
        loop->quit();
    if (SmtpJob::Kind(kind) != SmtpJob::Kind::Close) {
        setLastReply(report.replyCode, report.replyText);
        setLastReason(report.reason);
    }
    switch (SmtpJob::Kind(kind)) {
    case SmtpJob::Kind::Connect: {
        if (code != SmtpResult::Ok)
            m_connected = false;
        else if (id > m_lastCloseId) // a close asked for after this connect wins
            m_connected = true;
        emit connectFinished(code);
        break;
    }
    case SmtpJob::Kind::Send:
        emit sendFinished(code);
        break;
    case SmtpJob::Kind::Close:
        break;
    }
}

} // namespace corvane
