#include "run/RunPace.h"

#include <algorithm>

namespace corvane {
namespace {

constexpr qint64 MinuteMs = 60 * 1000;
constexpr qint64 SecondMs = 1000;

} // namespace

void RunPace::start(const QDateTime& now)
{
    m_started = now;
    m_stopped = QDateTime();
    m_sentAt.clear();
}

void RunPace::noteSent(const QDateTime& now)
{
    const qint64 at = effectiveMs(now);
    m_sentAt.push_back(at);
    forgetBefore(at);
}

void RunPace::stop(const QDateTime& now)
{
    if (m_started.isValid() && !m_stopped.isValid())
        m_stopped = now;
}

qint64 RunPace::effectiveMs(const QDateTime& now) const
{
    return m_stopped.isValid() ? m_stopped.toMSecsSinceEpoch() : now.toMSecsSinceEpoch();
}

qint64 RunPace::spanMs(qint64 nowMs) const
{
    const qint64 age = m_started.isValid() ? nowMs - m_started.toMSecsSinceEpoch() : MinuteMs;
    return std::clamp(age, SecondMs, MinuteMs);
}

void RunPace::forgetBefore(qint64 nowMs)
{
    const qint64 since = nowMs - MinuteMs;
    while (!m_sentAt.empty() && m_sentAt.front() <= since)
        m_sentAt.pop_front();
}

long long RunPace::perMinute(const QDateTime& now)
{
    const qint64 at = effectiveMs(now);
    forgetBefore(at);
    const qint64 span = spanMs(at);
    const auto count = static_cast<qint64>(m_sentAt.size());
    return (count * MinuteMs + span / 2) / span;
}

qint64 RunPace::elapsedSeconds(const QDateTime& now) const
{
    if (!m_started.isValid())
        return 0;
    return std::max<qint64>(0, (effectiveMs(now) - m_started.toMSecsSinceEpoch()) / SecondMs);
}

std::optional<qint64> RunPace::secondsLeft(const QDateTime& now, long long remaining)
{
    if (remaining <= 0)
        return 0;
    const qint64 at = effectiveMs(now);
    forgetBefore(at);
    const auto count = static_cast<qint64>(m_sentAt.size());
    if (count == 0)
        return std::nullopt;
    // remaining copies at count copies per span: remaining * span / count, in whole seconds up.
    const qint64 perSecondDivisor = count * SecondMs;
    return (remaining * spanMs(at) + perSecondDivisor - 1) / perSecondDivisor;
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
