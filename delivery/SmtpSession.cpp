#include "delivery/SmtpSession.h"

#include "delivery/SmtpResult.h"
#include "delivery/SmtpWorker.h"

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
    , m_cancelUpTo(std::make_shared<std::atomic<quint64>>(0))
{
    initCurlOnce();
    m_worker = std::make_unique<SmtpWorker>(m_cancelUpTo);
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

std::unique_ptr<MailTransport> SmtpSession::makeTransport()
{
    return std::make_unique<SmtpSession>();
}

SmtpSession::~SmtpSession()
{
    CloseConnection(0);
    CancelTransfer(); // also cuts short the wait for the answer to QUIT
    m_thread.quit();
    m_thread.wait();
    m_worker.reset(); // its thread has ended
}

void SmtpSession::SetLogFile(const QString& path)
{
    m_logFile = path;
}

void SmtpSession::SetTimeout(long seconds)
{
    m_settings.timeoutSeconds = int(std::clamp<long>(seconds, 0, 24 * 3600));
}

void SmtpSession::SetServerPort(long port)
{
    m_settings.port = int(port);
}

void SmtpSession::SetServerHost(const QString& host)
{
    m_settings.host = host;
}

void SmtpSession::SetAuthMode(int mode)
{
    m_settings.authenticate = mode != 0;
}

void SmtpSession::SetAuthUser(const QString& user)
{
    m_settings.user = user;
}

void SmtpSession::SetAuthPassword(const QString& password)
{
    m_settings.password = password;
}

int SmtpSession::OpenConnection(int)
{
    return wait(post(Kind::Connect, nullptr));
}

void SmtpSession::SetSenderAddress(const QString& address)
{
    m_senderAddress = address;
    m_message.setSender(m_senderName, m_senderAddress);
}

void SmtpSession::SetReplyTo(const QString& address)
{
    m_message.setReplyTo(address);
}

void SmtpSession::SetSenderName(const QString& name)
{
    m_senderName = name;
    m_message.setSender(m_senderName, m_senderAddress);
}

void SmtpSession::SetSubject(const QString& subject)
{
    m_message.setSubject(subject);
}

void SmtpSession::AddToRecipient(const QString& displayName, const QString& address, int)
{
    m_message.setRecipient(displayName, address);
}

void SmtpSession::AttachFile(const QString& path, int)
{
    m_message.addAttachment(path);
}

void SmtpSession::SetBodyFormat(int format)
{
    m_format = format == 1 ? MimeMessage::BodyFormat::Html : MimeMessage::BodyFormat::PlainText;
}

void SmtpSession::LoadTextBody(const QString& path)
{
    m_message.setBodyFile(path, MimeMessage::BodyFormat::PlainText);
}

void SmtpSession::SetLineLength(int length)
{
    m_message.setLineLength(length);
}

void SmtpSession::LoadHtmlBody(const QString& path, int)
{
    m_message.setBodyFile(path, MimeMessage::BodyFormat::Html);
}

int SmtpSession::SendMessage()
{
    return send(m_message);
}

void SmtpSession::ResetMessage(int)
{
    m_message.clearContent();
}

void SmtpSession::CancelTransfer()
{
    m_cancelUpTo->store(m_lastId);
}

void SmtpSession::CloseConnection(int)
{
    m_connected = false;
    m_lastCloseId = post(Kind::Close, nullptr);
}

int SmtpSession::connectTo(const SmtpServerSettings& settings)
{
    m_settings = settings;
    return OpenConnection(0);
}

int SmtpSession::send(const MimeMessage& message)
{
    return wait(post(Kind::Send, std::make_shared<const MimeMessage>(message)));
}

void SmtpSession::beginConnect()
{
    post(Kind::Connect, nullptr);
}

void SmtpSession::beginConnect(const SmtpServerSettings& settings)
{
    m_settings = settings;
    beginConnect();
}

void SmtpSession::beginSend(const MimeMessage& message)
{
    post(Kind::Send, std::make_shared<const MimeMessage>(message));
}

quint64 SmtpSession::post(Kind kind, std::shared_ptr<const MimeMessage> message)
{
    SmtpJob job;
    job.kind = kind == Kind::Connect ? SmtpJob::Kind::Connect
               : kind == Kind::Send  ? SmtpJob::Kind::Send
                                     : SmtpJob::Kind::Close;
    job.id = ++m_lastId;
    job.settings = m_settings;
    job.logFile = m_logFile;
    job.message = std::move(message);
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
    if (SmtpJob::Kind(kind) != SmtpJob::Kind::Close)
        setLastReplyCode(report.replyCode);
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
