#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace corvane {

/// What a session's own thread tells its worker about jobs already handed over: which are
/// abandoned (cancelled up to a job id) and which held messages may end (released up to a job
/// id). Shared by SmtpSession and SmtpWorker; every call is safe from either thread.
class SmtpJobGate
{
public:
    enum class Opened { Released, Cancelled, TimedOut };

    /// Abandons every job up to id; a worker waiting on one of them wakes.
    void cancelUpTo(quint64 id);
    /// Lets the held messages of jobs up to id end.
    void releaseUpTo(quint64 id);
    bool isCancelled(quint64 id) const { return id <= m_cancelledUpTo.load(); }
    /// Blocks the worker until job id is released or cancelled, or limit has passed.
    Opened waitForRelease(quint64 id, std::chrono::milliseconds limit);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<quint64> m_cancelledUpTo{0};
    std::atomic<quint64> m_releasedUpTo{0};
};

} // namespace corvane
