#include "FakeTransport.h"

#include "ManualClock.h"
#include "delivery/MimeMessage.h"
#include "delivery/SmtpResult.h"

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
    if (m_script->clock) {
        m_answerTimer = m_script->clock->makeTimer();
        connect(m_answerTimer.get(), &ClockTimer::timeout, this,
                [this] { finish(m_answerKind, m_answerCode); });
    }
}

FakeTransport::~FakeTransport()
{
    if (m_script->live == this)
        m_script->live = nullptr;
}

MailTransportFactory FakeTransport::factory(const std::shared_ptr<Script>& script)
{
    return [script] { return std::make_unique<FakeTransport>(script); };
}

void FakeTransport::beginConnect(const SmtpServerSettings&)
{
    ++m_script->connects;
    m_pending = Pending::Connect;
    answerWith(m_script->connectCodes.isEmpty() ? m_script->connectCode
                                                : m_script->connectCodes.takeFirst(),
               0);
}

void FakeTransport::beginSend(const MimeMessage& message)
{
    Sent sent;
    sent.to = message.recipientAddress();
    sent.subject = message.subject();
    sent.bodyPath = message.bodyPath();
    sent.bodyAtSend = contents(message.bodyPath());
    sent.connection = m_script->connects;
    m_script->sent.append(sent);
    m_pending = Pending::Send;
    if (m_script->holdSends)
        return;
    answerSend();
}

// The scripted answer of the send in flight: the recipient's own, else the next code.
void FakeTransport::answerSend()
{
    QList<Reply>& replies = m_script->replies[m_script->sent.last().to];
    if (!replies.isEmpty()) {
        const Reply reply = replies.takeFirst();
        answerWith(reply.code, reply.replyCode);
        return;
    }
    answer(m_script->sendCodes.isEmpty() ? 0 : m_script->sendCodes.takeFirst());
}

void FakeTransport::beginHeldSend(const MimeMessage& message)
{
    ++m_script->heldSends;
    m_held = true;
    const bool holdAll = std::exchange(m_script->holdSends, true);
    beginSend(message);
    m_script->sent.last().held = true;
    m_script->holdSends = holdAll;
    if (holdAll)
        return;
    // What fails before the end of the message is answered at once, as a server does.
    const QList<Reply>& replies = m_script->replies[message.recipientAddress()];
    const int code = !replies.isEmpty()          ? replies.first().code
                     : !m_script->sendCodes.isEmpty() ? m_script->sendCodes.first()
                                                      : 0;
    if (code != 0)
        answerSend();
}

void FakeTransport::releaseHeld()
{
    if (!std::exchange(m_held, false))
        return;
    if (m_script->onRelease)
        m_script->onRelease();
    if (m_pending == Pending::Send && !m_script->holdSends)
        answerSend();
}

void FakeTransport::cancelTransfer()
{
    ++m_script->cancels;
    if (m_pending == Pending::Send && !m_script->sent.isEmpty())
        m_script->sent.last().abandoned = true;
    if (m_pending != Pending::None)
        answer(SmtpResult::Cancelled);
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

void FakeTransport::answerWith(int code, int replyCode)
{
    const Pending kind = m_pending;
    if (kind == Pending::Send && code == 0 && m_held)
        m_script->heldAnswered = true;
    if (kind == Pending::Send)
        m_held = false;
    m_pending = Pending::None;
    if (kind == Pending::Send && !m_script->sent.isEmpty())
        m_script->sent.last().bodyAtAnswer = contents(m_script->sent.last().bodyPath);
    m_answerReply = replyCode;
    if (m_answerTimer) {
        m_answerKind = kind;
        m_answerCode = code;
        m_answerTimer->start(0);
        return;
    }
    QTimer::singleShot(0, this, [this, kind, code, replyCode] {
        m_answerReply = replyCode;
        finish(kind, code);
    });
}

void FakeTransport::finish(Pending kind, int code)
{
    setLastReplyCode(m_answerReply);
    if (kind == Pending::Connect) {
        m_script->connected = code == 0;
        emit ConnectLog(QStringLiteral("220 fake server ready"), 0);
        emit connectFinished(code);
    } else if (kind == Pending::Send) {
        emit Progress(10, 10);
        emit sendFinished(code);
    }
}

} // namespace corvane::test
