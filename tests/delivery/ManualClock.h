#pragma once

#include "run/SendClock.h"

#include <QList>

#include <functional>

namespace corvane::test {

/// A SendClock that stands still until the test moves it: an hour's pause takes no time, and
/// timers due at one moment fire in the order they were started. Lives longer than every
/// timer it made.
class ManualClock : public SendClock
{
public:
    ManualClock();
    ~ManualClock() override;

    std::unique_ptr<ClockTimer> makeTimer() override;
    qint64 nowMs() const override { return m_now; }
    /// The wall time moves with the clock, from the start set (default: Monday 4 January
    /// 2027, 09:00 UTC).
    QDateTime wallTime() const override { return m_wallStart.addMSecs(m_now); }
    void setWallStart(const QDateTime& start) { m_wallStart = start; }

    /// Runs the Qt events, then fires timers one at a time (moving the time to each) until done
    /// holds; false when it does not before no timer is left or limitMs have passed.
    bool runUntil(const std::function<bool()>& done, qint64 limitMs = 24 * 3600 * 1000);
    /// Fires the timers due now, without moving the time; true when one fired.
    bool fireDue();
    /// Moves the time to the next timer and fires it; false when none is active.
    bool advance();

private:
    class Timer;
    Timer* nextDue() const;
    void fire(Timer* timer);

    qint64 m_now = 0;
    QDateTime m_wallStart = QDateTime(QDate(2027, 1, 4), QTime(9, 0), Qt::UTC);
    quint64 m_started = 0; // counts starts, to fire timers due at one moment in order
    QList<Timer*> m_timers;
};

} // namespace corvane::test
