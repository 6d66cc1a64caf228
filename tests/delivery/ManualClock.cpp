/*
 * Keeps a time that moves only when a timer fires, so code that waits can be tested without
 * waiting. Each timer enters itself in the clock's list when made and leaves it when destroyed.
 * The clock picks the earliest active timer, moves the time to its due moment, fires it and then
 * runs the Qt events this caused, before it looks for the next one.
 */
#include "ManualClock.h"

#include <QCoreApplication>

namespace corvane::test {
namespace {

// Queued calls may post more; a few rounds leave none behind.
void runEvents()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

class ManualClock::Timer : public ClockTimer
{
public:
    explicit Timer(ManualClock& clock)
        : m_clock(clock)
    {
        m_clock.m_timers.append(this);
    }
    ~Timer() override { m_clock.m_timers.removeOne(this); }

    void start(qint64 milliseconds) override
    {
        // A negative wait counts as none, so the due moment is not earlier than the present time.
        m_due = m_clock.m_now + std::max<qint64>(0, milliseconds);
        m_order = ++m_clock.m_started;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    qint64 remainingMs() const override { return m_active ? m_due - m_clock.m_now : -1; }

    void fire()
    {
        // Cleared before the signal, so that a slot which starts this timer again leaves it
        // active.
        m_active = false;
        emit timeout();
    }

    ManualClock& m_clock;
    qint64 m_due = 0;
    quint64 m_order = 0;
    bool m_active = false;
};

ManualClock::ManualClock() = default;

ManualClock::~ManualClock() = default;

std::unique_ptr<ClockTimer> ManualClock::makeTimer()
{
    return std::make_unique<Timer>(*this);
}

ManualClock::Timer* ManualClock::nextDue() const
{
    Timer* next = nullptr;
    for (Timer* timer : m_timers) {
        if (timer->m_active && (!next || timer->m_due < next->m_due ||
                                (timer->m_due == next->m_due && timer->m_order < next->m_order)))
            next = timer;
    }
    return next;
}

void ManualClock::fire(Timer* timer)
{
    m_now = std::max(m_now, timer->m_due);
    timer->fire();
    runEvents();
}

bool ManualClock::fireDue()
{
    bool fired = false;
    // Asked afresh each round, because a slot may have started, stopped or destroyed timers.
    while (Timer* next = nextDue()) {
        if (next->m_due > m_now)
            break;
        fire(next);
        fired = true;
    }
    return fired;
}

bool ManualClock::advance()
{
    Timer* next = nextDue();
    if (!next)
        return false;
    fire(next);
    return true;
}

bool ManualClock::runUntil(const std::function<bool()>& done, qint64 limitMs)
{
    // The limit counts from the time of the call, and a timer due exactly at it still fires.
    const qint64 until = m_now + limitMs;
    runEvents();
    while (!done()) {
        Timer* next = nextDue();
        if (!next || next->m_due > until)
            return false;
        fire(next);
    }
    return true;
}

} // namespace corvane::test
