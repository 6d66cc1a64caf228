#pragma once

#include <QDateTime>
#include <QObject>

#include <memory>

namespace corvane {

/// A one-shot timer made by a SendClock. Its timeout comes on the thread that started it,
/// never from inside start().
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ClockTimer() override;

    /// (Re)starts the timer: timeout comes once, milliseconds from now.
    virtual void start(qint64 milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    /// Milliseconds left until the timeout; -1 when not active.
    virtual qint64 remainingMs() const = 0;

signals:
    void timeout();
};

/// Where the send engine's time comes from: the pace between members, block pauses, retry
/// pauses, the waits for a busy database or for other senders, and the renewals of a sender's
/// lease. The program uses the real time (system()); engine tests give a clock they move
/// themselves, so that a pause of an hour takes no time and every ordering is certain.
class SendClock
{
public:
    virtual ~SendClock();

    /// A new stopped timer on this clock.
    virtual std::unique_ptr<ClockTimer> makeTimer() = 0;
    /// Milliseconds on a steady clock; only differences between two readings mean anything.
    virtual qint64 nowMs() const = 0;
    /// The date and time now (UTC), for what is decided by the calendar: an account's sending
    /// plan (its rolling quota, window and warm-up).
    virtual QDateTime wallTime() const;

    /// The real time (QTimer and a monotonic clock).
    static SendClock& system();
};

} // namespace corvane
