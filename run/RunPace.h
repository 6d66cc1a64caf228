#pragma once

#include <QDateTime>
#include <QString>

#include <deque>
#include <optional>

namespace corvane {

/// The pace of a broadcast run as the status window shows it: copies per minute over the last
/// minute (over the time since the run began while that is shorter), the time since the run
/// began and an estimate of the time left. Times are given by the caller (the window's clock),
/// so the figures are the same whenever they are asked for. Once the run ends the figures stay
/// as they were at its end.
class RunPace
{
public:
    /// A run begins (the figures start afresh).
    void start(const QDateTime& now);
    /// The server accepted a copy.
    void noteSent(const QDateTime& now);
    /// The run ended: later questions are answered as of now.
    void stop(const QDateTime& now);

    bool isStarted() const { return m_started.isValid(); }
    /// Copies a minute: those accepted within the minute before now, or, while the run is
    /// younger than a minute, those accepted since it began scaled to a minute (a run is
    /// taken to be at least a second old, so the first copies do not read as thousands).
    long long perMinute(const QDateTime& now);
    /// Seconds since the run began (0 before).
    qint64 elapsedSeconds(const QDateTime& now) const;
    /// Seconds until `remaining` more copies are sent at the pace perMinute measures; none
    /// while the pace is not known (no copy in the last minute).
    std::optional<qint64> secondsLeft(const QDateTime& now, long long remaining);

    /// "0:42", "12:05", "3:02:07": minutes and seconds, hours when there are any.
    static QString duration(qint64 seconds);

private:
    void forgetBefore(qint64 nowMs);
    // now, or the end of the run once it ended.
    qint64 effectiveMs(const QDateTime& now) const;
    // The milliseconds the copies in m_sentAt were counted over.
    qint64 spanMs(qint64 nowMs) const;

    QDateTime m_started;
    QDateTime m_stopped;
    std::deque<qint64> m_sentAt; // milliseconds since 1970 of the copies in the last minute
};

} // namespace corvane
