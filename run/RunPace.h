#pragma once

#include <QDateTime>
#include <QString>

#include <deque>
#include <optional>

namespace corvane {

/// The pace of a broadcast run as the status window shows it: copies per minute over the last
/// minute, the time since the run began and an estimate of the time left. Times are given by
/// the caller (the window's clock), so the figures are the same whenever they are asked for.
class RunPace
{
public:
    /// A run begins (the figures start afresh).
    void start(const QDateTime& now);
    /// The server accepted a copy.
    void noteSent(const QDateTime& now);

    bool isStarted() const { return m_started.isValid(); }
    /// Copies accepted within the minute before now.
    long long perMinute(const QDateTime& now);
    /// Seconds since the run began (0 before).
    qint64 elapsedSeconds(const QDateTime& now) const;
    /// Seconds until `remaining` more copies are sent at the last minute's pace; none while
    /// the pace is not known (no copy in the last minute).
    std::optional<qint64> secondsLeft(const QDateTime& now, long long remaining);

    /// "0:42", "12:05", "3:02:07": minutes and seconds, hours when there are any.
    static QString duration(qint64 seconds);

private:
    void forgetBefore(const QDateTime& now);

    QDateTime m_started;
    std::deque<qint64> m_sentAt; // milliseconds since 1970 of the copies in the last minute
};

} // namespace corvane
