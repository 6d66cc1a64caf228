/*
 * Plays an SMTP peer on the loopback address by passing what the client sends to a script and
 * writing back its answers. Incoming bytes gather in a buffer, are cut at CR LF and reach the
 * script line by line. The buffer and the in-data flag start afresh with each new connection,
 * which replaces the one before, while the recorded lines and reads run on across connections. Qt
 * signals drive it, so the thread's events must be processed.
 */
#include "ScriptedSmtpServer.h"

#include <QTcpSocket>

#include <utility>

namespace corvane::test {

ScriptedSmtpServer::ScriptedSmtpServer(QByteArray greeting, Script script)
    : m_greeting(std::move(greeting))
    , m_script(std::move(script))
{
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            if (m_client)
                m_client->deleteLater();
            m_client = socket;
            m_buffer.clear();
            m_inData = false;
            connect(socket, &QTcpSocket::readyRead, this, &ScriptedSmtpServer::onReadyRead);
            send(m_greeting);
        }
    });
}

ScriptedSmtpServer::~ScriptedSmtpServer()
{
    if (m_client)
        m_client->abort();
}

void ScriptedSmtpServer::send(const QByteArray& bytes, bool byteByByte)
{
    if (!m_client || bytes.isEmpty())
        return;
    if (!byteByByte) {
        m_client->write(bytes);
        m_client->flush();
        return;
    }
    for (const char c : bytes) {
        m_client->write(&c, 1);
        m_client->flush();
        m_client->waitForBytesWritten(1000);
    }
}

void ScriptedSmtpServer::closeClient()
{
    if (m_client)
        m_client->disconnectFromHost();
}

void ScriptedSmtpServer::onReadyRead()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    // A replaced socket lives until its deferred deletion, and its late bytes must not mix with
    // the new client's.
    if (socket != m_client)
        return;
    m_buffer += socket->readAll();
    QList<QByteArray> read;
    qsizetype end = 0;
    while ((end = m_buffer.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        m_lines << line;
        read << line;
        // Taken before the flag changes, so the script still sees the closing "." as part of the
        // message.
        const bool inData = m_inData;
        if (inData && line == ".")
            m_inData = false;
        const QByteArray answer = m_script(line, inData);
        if (!inData && answer.startsWith("354"))
            m_inData = true;
        send(answer);
        if (!m_client)
            break;
    }
    // A read that completes no line adds no entry; its bytes count with the read that brings the
    // CR LF.
    if (!read.isEmpty())
        m_reads << read;
}

} // namespace corvane::test
