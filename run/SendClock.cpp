#include "run/SendClock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace corvane {
namespace {

class SystemTimer : public ClockTimer
{
public:
    SystemTimer()
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }

    void start(qint64 milliseconds) override
    {
        m_timer.start(std::chrono::milliseconds(std::max<qint64>(0, milliseconds)));
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    qint64 remainingMs() const override
    {
        return m_timer.isActive() ? m_timer.remainingTime() : -1;
    }

private:
    QTimer m_timer;
};

class SystemClock : public SendClock
{
public:
    SystemClock() { m_elapsed.start(); }
    std::unique_ptr<ClockTimer> makeTimer() override { return std::make_unique<SystemTimer>(); }
    qint64 nowMs() const override { return m_elapsed.elapsed(); }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

ClockTimer::~ClockTimer() = default;

SendClock::~SendClock() = default;

QDateTime SendClock::wallTime() const
{
    return QDateTime::currentDateTimeUtc();
}

SendClock& SendClock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace corvane
