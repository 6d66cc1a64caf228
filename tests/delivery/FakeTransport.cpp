#include "FakeTransport.h"

#include "ManualClock.h"
#include "compose/MimeMessage.h"
#include "transport/SmtpResult.h"

#include <QFile>
#include <QTimer>

#include <utility>

namespace corvane::test {
namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

FakeTransport::FakeTransport(std::shared_ptr<Script> script)
    : m_script(std::move(script))
{
    m_script->live = this;
    m_script->transports.append(this);
    if (m_script->clock) {
        m_answerTimer = m_script->clock->makeTimer();
        connect(m_answerTimer.get(), &ClockTimer::timeout, this, [this] {
            if (m_due.isEmpty())
                return;
            const Answer due = m_due.takeFirst();
            if (!m_due.isEmpty())
                m_answerTimer->start(0);
            finish(due);
        });
    }
}

FakeTransport::~FakeTransport()
{
    if (m_script->live == this)
        m_script->live = nullptr;
    m_script->transports.removeOne(this);
}

MailTransportFactory FakeTransport::factory(const std::shared_ptr<Script>& script)
{
    return [script] { return std::make_unique<FakeTransport>(script); };
}

void FakeTransport::beginConnect(const SmtpServerSettings&)
{
    ++m_script->connects;
    m_pending.append({Kind::Connect, -1, false, {}});
    if (m_pending.size() > 1)
        return; // answered in turn
    answerFirst();
}

namespace {

FakeTransport::Sent handedOver(const MimeMessage& message, int connection)
{
    FakeTransport::Sent sent;
    sent.to = message.recipientAddress();
    sent.subject = message.subject();
    sent.envelopeSender = message.envelopeSender();
    sent.bodyPath = message.bodyPath();
    sent.bodyAtSend = contents(message.bodyPath());
    sent.connection = connection;
    return sent;
}

} // namespace

void FakeTransport::beginSend(const MimeMessage& message)
{
    Operation send{Kind::Send, -1, false, handedOver(message, m_script->connects)};
    arrive(send);
    m_pending.append(send);
    if (m_pending.size() == 1)
        answerFirst();
}

void FakeTransport::beginHeldSend(const MimeMessage& message)
{
    ++m_script->heldSends;
    Operation send{Kind::Send, -1, true, handedOver(message, m_script->connects)};
    send.waiting.held = true;
    m_pending.append(send);
    if (m_pending.size() == 1)
        answerFirst();
}

FakeTransport::Sent& FakeTransport::arrive(Operation& operation)
{
    if (operation.sent < 0) {
        m_script->sent.append(operation.waiting);
        operation.sent = int(m_script->sent.size() - 1);
    }
    return m_script->sent[operation.sent];
}

void FakeTransport::releaseHeld()
{
    bool released = false;
    for (Operation& operation : m_pending) {
        if (operation.held) {
            operation.held = false;
            arrive(operation);
            released = true;
        }
    }
    if (!released)
        return;
    if (m_script->onRelease)
        m_script->onRelease();
    answerFirst();
}

// Answers the first operation asked for, as the script says, unless the test answers sends
// itself (holdSends) or it is a send whose end is held and that the script accepts (a
// refusal comes before the end of a message, as from a server).
void FakeTransport::answerFirst()
{
    if (m_pending.isEmpty() || m_cancelling)
        return;
    const Operation& first = m_pending.first();
    if (first.kind == Kind::Connect) {
        const int code = m_script->connectCodes.isEmpty() ? m_script->connectCode
                                                          : m_script->connectCodes.takeFirst();
        answerWith(code, 0, code == 0 ? QString() : m_script->connectReason);
        return;
    }
    if (m_script->holdSends)
        return;
    if (first.held) {
        const QList<Reply>& replies = m_script->replies[first.waiting.to];
        const int code = !replies.isEmpty()               ? replies.first().code
                         : !m_script->sendCodes.isEmpty() ? m_script->sendCodes.first()
                                                          : 0;
        if (code == 0)
            return;
    }
    answerSend();
}

// The scripted answer of the first send: the recipient's own, else the next code.
void FakeTransport::answerSend()
{
    QList<Reply>& replies = m_script->replies[m_pending.first().waiting.to];
    if (!replies.isEmpty()) {
        const Reply reply = replies.takeFirst();
        answerWith(reply.code, reply.replyCode, reply.reason);
        return;
    }
    answer(m_script->sendCodes.isEmpty() ? 0 : m_script->sendCodes.takeFirst());
}

void FakeTransport::cancelTransfer()
{
    ++m_script->cancels;
    m_cancelling = true;
    while (!m_pending.isEmpty()) {
        const Operation& first = m_pending.first();
        if (first.kind == Kind::Send && first.sent < 0)
            m_script->abandonedAhead << first.waiting.to; // never reached the server
        else if (first.kind == Kind::Send)
            m_script->sent[first.sent].abandoned = true;
        answer(SmtpResult::Cancelled);
    }
    m_cancelling = false;
}

void FakeTransport::closeConnection()
{
    ++m_script->closes;
    m_script->connected = false;
}

void FakeTransport::answer(int code)
{
    answerWith(code, 0);
}

void FakeTransport::answerWith(int code, int replyCode, const QString& reason)
{
    if (m_pending.isEmpty())
        return;
    Operation done = m_pending.takeFirst();
    Answer answer{done.kind, code, replyCode, reason, {}};
    if (done.kind == Kind::Send && !(done.sent < 0 && m_cancelling)) {
        if (code == 0 && done.held)
            m_script->heldAnswered = true;
        Sent& sent = arrive(done);
        sent.bodyAtAnswer = contents(sent.bodyPath);
        sent.code = code;
        if (code == 0)
            answer.dialogue = {QStringLiteral("> MAIL FROM:<%1>").arg(sent.envelopeSender),
                               QStringLiteral("> RCPT TO:<%1>").arg(sent.to),
                               QStringLiteral("< 250 2.0.0 Ok: queued")};
    }
    if (m_answerTimer) {
        m_due.append(answer);
        if (!m_answerTimer->isActive())
            m_answerTimer->start(0);
    } else {
        QTimer::singleShot(0, this, [this, answer] { finish(answer); });
    }
    answerFirst(); // the next one in turn, when the script answers it
}

void FakeTransport::finish(const Answer& answer)
{
    setLastReplyCode(answer.replyCode);
    setLastReason(answer.reason);
    if (!answer.dialogue.isEmpty() && !m_logFile.isEmpty()) {
        QFile log(m_logFile);
        if (log.open(QIODevice::Append))
            log.write((answer.dialogue.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    for (const QString& line : answer.dialogue)
        emit ConnectLog(line, 0);
    if (answer.kind == Kind::Connect) {
        m_script->connected = answer.code == 0;
        emit ConnectLog(QStringLiteral("220 fake server ready"), 0);
        emit connectFinished(answer.code);
    } else {
        emit Progress(10, 10);
        emit sendFinished(answer.code);
    }
}

} // namespace corvane::test
