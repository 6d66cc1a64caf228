#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace corvane::test {

/// A tiny SMTP peer on 127.0.0.1 for what no real server does on demand: each line the client
/// sends goes to a script that answers it (or holds the answer back, or closes). It keeps what
/// arrived, line by line and read by read, so a test can see what the client sent together.
class ScriptedSmtpServer : public QObject
{
public:
    /// Answers one line: the bytes to send back ("" sends nothing). inData is true while the
    /// line belongs to a message (after a 354, up to its "." line).
    using Script = std::function<QByteArray(const QByteArray& line, bool inData)>;

    ScriptedSmtpServer(QByteArray greeting, Script script);
    ~ScriptedSmtpServer() override;

    int port() const { return m_server.serverPort(); }
    /// Every line received, in order (without CR LF).
    const QList<QByteArray>& lines() const { return m_lines; }
    /// The lines of each read, joined: one entry per time the client's bytes arrived.
    const QList<QList<QByteArray>>& reads() const { return m_reads; }
    int connections() const { return m_connections; }
    /// Sends bytes to the client now, one write of a byte each when byteByByte.
    void send(const QByteArray& bytes, bool byteByByte = false);
    /// Closes the client's connection.
    void closeClient();

private:
    void onReadyRead();

    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
    QByteArray m_greeting;
    Script m_script;
    QByteArray m_buffer;
    QList<QByteArray> m_lines;
    QList<QList<QByteArray>> m_reads;
    bool m_inData = false;
    int m_connections = 0;
};

} // namespace corvane::test
