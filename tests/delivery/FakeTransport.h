#pragma once

#include "transport/MailTransport.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvane {
class ClockTimer;
}

namespace corvane::test {

class ManualClock;

/// A scripted mail transport for send-engine tests. By default every operation succeeds and
/// answers on the next turn of the event loop, as the real session does, or, when the script
/// names a clock, at once on that clock. Operations are answered in the order they were asked
/// for, as by the real session. The script says how each connect and each member's sends are
/// answered. With holdSends set, a send stays in flight until the test calls answer(), so a
/// test can act while a message is with the "server". Lives in a shared state that outlives
/// the engine.
class FakeTransport : public MailTransport
{
    Q_OBJECT
public:
    /// One message that reached the server: recipient, subject and the body copy's bytes as
    /// they were on disk when the message was handed over and again when it was answered. A
    /// message sent with its end held reaches the server when it is released or answered; one
    /// abandoned before that never does.
    struct Sent
    {
        QString to;
        QString subject;
        QString bodyPath;
        QByteArray bodyAtSend;
        QByteArray bodyAtAnswer;
        QString envelopeSender;
        int connection = 0;
        int code = -1;          // the answer it got (-1: none yet)
        bool held = false;      // its end waited for releaseHeld
        bool abandoned = false; // cancelled before it was answered: the server kept nothing
    };

    /// The server's answer to one operation: the session's result code, the server's reply
    /// code (lastReplyCode) and why it failed in words (lastReason).
    struct Reply
    {
        int code = 0;
        int replyCode = 250;
        QString reason;

        static Reply accepted() { return {0, 250, {}}; }
        static Reply tryLater() { return {8, 451, {}}; } // "try later" to RCPT
        static Reply refused() { return {8, 550, {}}; }  // the recipient refused for good
        static Reply dropped() { return {16, 0, {}}; }   // the connection dropped in the data
        static Reply timedOut() { return {27, 0, {}}; }  // the server went silent
    };

    /// What the test sets and reads; shared with the transport the engine owns.
    struct Script
    {
        ManualClock* clock = nullptr; // answers come on this clock when set
        bool holdSends = false;
        int connectCode = 0;
        QList<int> connectCodes;              // codes of the next connects; connectCode once empty
        QString connectReason;                // why a connect failed, when it did (lastReason)
        QList<int> sendCodes;                 // codes of the next sends, in order; 0 once empty
        QHash<QString, QList<Reply>> replies; // per recipient, his next sends' answers (first)
        QList<Sent> sent;                     // every message that reached the server
        int connects = 0;
        int closes = 0;
        int cancels = 0;
        int heldSends = 0;               // sends begun with their end held
        QStringList abandonedAhead;      // held sends abandoned before their release (recipients)
        bool heldAnswered = false;       // a held send was accepted before its release (a fault)
        std::function<void()> onRelease; // called as a held send is let go
        bool connected = false;
        FakeTransport* live = nullptr;
        QList<FakeTransport*> transports; // every transport alive, in the order they were made
    };

    explicit FakeTransport(std::shared_ptr<Script> script);
    ~FakeTransport() override;

    /// A factory for SendEngine that makes transports on this script.
    static MailTransportFactory factory(const std::shared_ptr<Script>& script);

    /// The dialogue of each message accepted (MAIL FROM, RCPT TO and the server's 250) is
    /// appended to this file and told as ConnectLog, as by the real session.
    void setLogFile(const QString& path) override { m_logFile = path; }
    void beginConnect(const SmtpServerSettings& settings) override;
    void beginSend(const MimeMessage& message) override;
    /// Refusals and drops are answered at once; an acceptance waits for releaseHeld().
    void beginHeldSend(const MimeMessage& message) override;
    void releaseHeld() override;
    void cancelTransfer() override;
    void closeConnection() override;
    bool isConnected() const override { return m_script->connected; }

    /// True while an operation waits for answer().
    bool inFlight() const { return !m_pending.isEmpty(); }
    /// Finishes the first operation in flight with code (queued, as the real session answers).
    void answer(int code);

private:
    enum class Kind { Connect, Send };
    struct Operation
    {
        Kind kind = Kind::Send;
        int sent = -1;     // its index in the script's sent list, once it reached the server
        bool held = false; // a send whose end waits for releaseHeld
        Sent waiting;      // a held send's message until it reaches the server
    };
    struct Answer
    {
        Kind kind = Kind::Send;
        int code = 0;
        int replyCode = 0;
        QString reason;
        QStringList dialogue; // the lines of an accepted message's conversation
    };
    void finish(const Answer& answer);
    void answerWith(int code, int replyCode, const QString& reason = QString());
    void answerSend();
    void answerFirst();
    /// The operation's message reaches the server (a held one when released or answered).
    Sent& arrive(Operation& operation);

    std::shared_ptr<Script> m_script;
    QList<Operation> m_pending;                // asked for, not answered yet, first first
    QList<Answer> m_due;                       // answered, to be told on the clock, first first
    std::unique_ptr<ClockTimer> m_answerTimer; // on the script's clock
    bool m_cancelling = false;
    QString m_logFile;
};

} // namespace corvane::test
