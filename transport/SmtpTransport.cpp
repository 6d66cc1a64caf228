#include "transport/SmtpTransport.h"

#include "compose/MimeMessage.h"
#include "transport/SmtpClient.h"
#include "transport/SmtpResult.h"
#include "transport/SmtpServerSettings.h"
#include "transport/TransportThread.h"

namespace corvane {

SmtpTransport::SmtpTransport(QObject* parent)
    : MailTransport(parent)
    , m_thread(TransportThread::shared())
    , m_client(new SmtpClient())
{
    m_client->moveToThread(m_thread.get());
    SmtpClient* client = m_client;
    // These run on the client's thread, where its last reply code and reason are read, and
    // hand the result over to this transport's thread together with them.
    const auto handOver = [this, client](int code, bool connect) {
        const int replyCode = client->lastReplyCode();
        const QString replyText = client->lastReplyText();
        const QString reason = client->lastReason();
        QMetaObject::invokeMethod(
            this,
            [this, code, connect, replyCode, replyText, reason] {
                setLastReply(replyCode, replyText);
                setLastReason(reason);
                if (connect) {
                    m_connected = code == SmtpResult::Ok && !m_closedSinceConnect;
                    emit connectFinished(code);
                } else {
                    emit sendFinished(code);
                }
            },
            Qt::QueuedConnection);
    };
    connect(client, &SmtpClient::connectFinished, client,
            [handOver](int code) { handOver(code, true); });
    connect(client, &SmtpClient::sendFinished, client,
            [handOver](int code) { handOver(code, false); });
    connect(client, &SmtpClient::ConnectLog, this, &SmtpTransport::ConnectLog,
            Qt::QueuedConnection);
    connect(client, &SmtpClient::Progress, this, &SmtpTransport::Progress, Qt::QueuedConnection);
}

SmtpTransport::~SmtpTransport()
{
    // Deleted on its own thread, after which it posts nothing more to this one.
    SmtpClient* client = m_client;
    QMetaObject::invokeMethod(
        client,
        [client] {
            client->disconnect();
            delete client;
        },
        Qt::BlockingQueuedConnection);
}

QThread* SmtpTransport::conversationThread() const
{
    return m_thread.get();
}

void SmtpTransport::setLogFile(const QString& path)
{
    SmtpClient* client = m_client;
    QMetaObject::invokeMethod(
        client, [client, path] { client->setLogFile(path); }, Qt::QueuedConnection);
}

void SmtpTransport::beginConnect(const SmtpServerSettings& settings)
{
    m_closedSinceConnect = false;
    SmtpClient* client = m_client;
    QMetaObject::invokeMethod(
        client, [client, settings] { client->beginConnect(settings); }, Qt::QueuedConnection);
}

void SmtpTransport::beginSend(const MimeMessage& message)
{
    SmtpClient* client = m_client;
    QMetaObject::invokeMethod(
        client, [client, message] { client->beginSend(message); }, Qt::QueuedConnection);
}

void SmtpTransport::beginHeldSend(const MimeMessage& message)
{
    SmtpClient* client = m_client;
    QMetaObject::invokeMethod(
        client, [client, message] { client->beginHeldSend(message); }, Qt::QueuedConnection);
}

void SmtpTransport::releaseHeld()
{
    SmtpClient* client = m_client;
    QMetaObject::invokeMethod(
        client, [client] { client->releaseHeld(); }, Qt::QueuedConnection);
}

void SmtpTransport::cancelTransfer()
{
    SmtpClient* client = m_client;
    QMetaObject::invokeMethod(
        client, [client] { client->cancelTransfer(); }, Qt::QueuedConnection);
}

void SmtpTransport::closeConnection()
{
    m_connected = false;
    m_closedSinceConnect = true;
    SmtpClient* client = m_client;
    QMetaObject::invokeMethod(
        client, [client] { client->closeConnection(); }, Qt::QueuedConnection);
}

} // namespace corvane
