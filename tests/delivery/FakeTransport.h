#pragma once

#include "delivery/MailTransport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace corvane::test {

/// A scripted mail transport for send-engine tests. By default every operation succeeds and
/// answers on the next turn of the event loop, as the real session does. With holdSends set,
/// a send stays in flight until the test calls answer(), so a test can act while a
/// message is with the "server". Lives in a shared state that outlives the engine.
class FakeTransport : public MailTransport
{
    Q_OBJECT
public:
    /// One message handed over: recipient, subject and the body copy's bytes as they were on
    /// disk when the message was handed over and again when it was answered.
    struct Sent
    {
        QString to;
        QString subject;
        QString bodyPath;
        QByteArray bodyAtSend;
        QByteArray bodyAtAnswer;
        int connection = 0;
    };

    /// What the test sets and reads; shared with the transport the engine owns.
    struct Script
    {
        bool holdSends = false;
        int connectCode = 0;
        QList<int> sendCodes; // codes of the next sends, in order; 0 once empty
        QList<Sent> sent;     // every message handed over, answered or not
        int connects = 0;
        int closes = 0;
        int cancels = 0;
        bool connected = false;
        FakeTransport* live = nullptr;
    };

    explicit FakeTransport(std::shared_ptr<Script> script);
    ~FakeTransport() override;

    /// A factory for SendEngine that makes transports on this script.
    static MailTransportFactory factory(const std::shared_ptr<Script>& script);

    void setLogFile(const QString&) override {}
    void beginConnect(const SmtpServerSettings& settings) override;
    void beginSend(const MimeMessage& message) override;
    void cancelTransfer() override;
    void closeConnection() override;
    bool isConnected() const override { return m_script->connected; }

    /// True while an operation waits for answer().
    bool inFlight() const { return m_pending != Pending::None; }
    /// Finishes the operation in flight with code (queued, as the real session answers).
    void answer(int code);

private:
    enum class Pending { None, Connect, Send };
    void finish(Pending kind, int code);

    std::shared_ptr<Script> m_script;
    Pending m_pending = Pending::None;
};

} // namespace corvane::test
