#include "run/DeliveryLane.h"

#include "compose/MergedCopies.h"
#include "run/SendClock.h"
#include "transport/MailTransport.h"
#include "transport/SmtpServerSettings.h"

#include <utility>

namespace corvane {

DeliveryLane::DeliveryLane(std::unique_ptr<MailTransport> transport, SendClock& clock,
                           QObject* parent)
    : QObject(parent)
    , m_transport(std::move(transport))
    , m_retryTimer(clock.makeTimer())
{
    // An answer that comes for an operation the lane no longer waits for (abandoned) is
    // dropped here, so the engine only hears of what it asked for.
    connect(m_transport.get(), &MailTransport::connectFinished, this, [this](int code) {
        if (m_state != State::Connecting)
            return;
        m_state = State::Holding;
        emit connectFinished(code);
    });
    connect(m_transport.get(), &MailTransport::sendFinished, this, [this](int code) {
        if (m_staleAnswers > 0) { // a member dropped ahead: each send is answered once, in order
            --m_staleAnswers;
            return;
        }
        // Answers come in the order the messages were handed over: the member in hand's first.
        if (m_state != State::Sending) {
            if (m_ahead) // it failed before its end, or its hold ran out: told once promoted
                m_aheadAnswer = code;
            return;
        }
        m_state = State::Holding;
        emit sendFinished(code);
    });
    connect(m_retryTimer.get(), &ClockTimer::timeout, this, [this] {
        if (m_state != State::WaitingToRetry)
            return;
        m_state = State::Holding;
        emit retryDue();
    });
}

DeliveryLane::~DeliveryLane()
{
    m_retryTimer->stop();
    cancel();
}

MergedCopy& DeliveryLane::copyFile(bool textMessage)
{
    const QString inUse = m_member ? m_member->message.bodyPath() : QString();
    auto& copy = m_copies[!inUse.isEmpty() && m_copies[0] && m_copies[0]->path() == inUse];
    if (!copy)
        copy = std::make_unique<MergedCopy>(textMessage);
    return *copy;
}

void DeliveryLane::dropCopyFile()
{
    m_copies[0].reset();
    m_copies[1].reset();
}

void DeliveryLane::hold(LaneMember member)
{
    m_member = std::move(member);
    m_retries = 0;
    m_state = State::Holding;
}

void DeliveryLane::connectTo(const SmtpServerSettings& settings, const QString& logFile)
{
    m_transport->setLogFile(logFile);
    m_settings = settings;
    m_state = State::Connecting;
    m_transport->beginConnect(settings); // answers later, never from inside this call
}

void DeliveryLane::send()
{
    m_state = State::Sending;
    m_transport->beginSend(m_member->message);
}

void DeliveryLane::waitToRetry(int seconds)
{
    ++m_retries;
    m_state = State::WaitingToRetry;
    m_retryTimer->start(qint64(seconds) * 1000);
}

void DeliveryLane::sendAhead(LaneMember next)
{
    m_ahead = std::move(next);
    m_transport->beginHeldSend(m_ahead->message);
}

LaneMember DeliveryLane::promoteAhead()
{
    LaneMember done = std::move(*m_member);
    m_member = std::move(m_ahead);
    m_ahead.reset();
    m_retries = 0;
    m_state = State::Sending;
    m_transport->releaseHeld();
    if (const auto code = std::exchange(m_aheadAnswer, std::nullopt)) {
        // Answered on the next turn of the event loop, as a transport answers.
        QMetaObject::invokeMethod(
            this,
            [this, answer = *code] {
                if (m_state != State::Sending)
                    return;
                m_state = State::Holding;
                emit sendFinished(answer);
            },
            Qt::QueuedConnection);
    }
    return done;
}

LaneMember DeliveryLane::dropAhead()
{
    LaneMember dropped = std::move(*m_ahead);
    m_ahead.reset();
    m_transport->cancelTransfer();
    if (!std::exchange(m_aheadAnswer, std::nullopt))
        ++m_staleAnswers;
    return dropped;
}

qint64 DeliveryLane::retryRemainingMs() const
{
    return m_retryTimer->isActive() ? m_retryTimer->remainingMs() : -1;
}

LaneMember DeliveryLane::release()
{
    m_retryTimer->stop();
    LaneMember member = m_member ? std::move(*m_member) : LaneMember();
    m_member.reset();
    m_retries = 0;
    m_state = State::Idle;
    return member;
}

void DeliveryLane::cancel()
{
    if (m_state == State::Connecting || m_state == State::Sending || m_ahead)
        m_transport->cancelTransfer();
}

void DeliveryLane::close()
{
    if (m_transport->isConnected())
        m_transport->closeConnection();
}

} // namespace corvane
