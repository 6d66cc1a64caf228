#include "transport/SmtpJobGate.h"

namespace corvane {

void SmtpJobGate::cancelUpTo(quint64 id)
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelledUpTo.store(id);
    }
    m_changed.notify_all();
}

void SmtpJobGate::releaseUpTo(quint64 id)
{
    {
        std::lock_guard lock(m_mutex);
        m_releasedUpTo.store(id);
    }
    m_changed.notify_all();
}

SmtpJobGate::Opened SmtpJobGate::waitForRelease(quint64 id, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    const bool opened = m_changed.wait_for(
        lock, limit, [&] { return id <= m_releasedUpTo.load() || id <= m_cancelledUpTo.load(); });
    if (!opened)
        return Opened::TimedOut;
    return id <= m_cancelledUpTo.load() ? Opened::Cancelled : Opened::Released;
}

} // namespace corvane
