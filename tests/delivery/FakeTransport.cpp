#include "FakeTransport.h"

#include "delivery/MimeMessage.h"
#include "delivery/SmtpResult.h"

#include <QFile>
#include <QTimer>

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
    answer(m_script->connectCode);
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
    if (!m_script->holdSends)
        answer(m_script->sendCodes.isEmpty() ? 0 : m_script->sendCodes.takeFirst());
}

void FakeTransport::cancelTransfer()
{
    ++m_script->cancels;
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
    const Pending kind = m_pending;
    m_pending = Pending::None;
    if (kind == Pending::Send && !m_script->sent.isEmpty())
        m_script->sent.last().bodyAtAnswer = contents(m_script->sent.last().bodyPath);
    QTimer::singleShot(0, this, [this, kind, code] { finish(kind, code); });
}

void FakeTransport::finish(Pending kind, int code)
{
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
