#include "run/RunPace.h"

namespace corvane {
namespace {

constexpr qint64 MinuteMs = 60 * 1000;

} // namespace

void RunPace::start(const QDateTime& now)
{
    m_started = now;
    m_sentAt.clear();
}

void RunPace::noteSent(const QDateTime& now)
{
    m_sentAt.push_back(now.toMSecsSinceEpoch());
    forgetBefore(now);
}

void RunPace::forgetBefore(const QDateTime& now)
{
    const qint64 since = now.toMSecsSinceEpoch() - MinuteMs;
    while (!m_sentAt.empty() && m_sentAt.front() <= since)
        m_sentAt.pop_front();
}

long long RunPace::perMinute(const QDateTime& now)
{
    forgetBefore(now);
    return static_cast<long long>(m_sentAt.size());
}

qint64 RunPace::elapsedSeconds(const QDateTime& now) const
{
    return m_started.isValid() ? std::max<qint64>(0, m_started.secsTo(now)) : 0;
}

std::optional<qint64> RunPace::secondsLeft(const QDateTime& now, long long remaining)
{
    if (remaining <= 0)
        return 0;
    const long long pace = perMinute(now);
    if (pace == 0)
        return std::nullopt;
    return (remaining * 60 + pace - 1) / pace;
}

QString RunPace::duration(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const qint64 rest = seconds % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

} // namespace corvane
