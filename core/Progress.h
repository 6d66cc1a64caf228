#pragma once

#include <QString>

#include <functional>

namespace corvane {

/// How a long operation (import, export, merge, validation) reports its progress: once the
/// maximum, then positions with a short description, and the text of a last part that cannot
/// be stopped. Every hook may be left empty (the CLI without a terminal, tests); an empty
/// Progress reports nothing. The progress dialog and the CLI's terminal line fill the hooks.
struct Progress
{
    /// Told a position and a description; returns false when the user asked to stop.
    using Step = std::function<bool(long long value, const QString& text)>;

    /// Called once before the work with the maximum position.
    std::function<void(long long maximum)> start;
    /// Called whenever the position moves; false asks the work to stop where it can (stopping
    /// keeps what was done so far; a merge always runs to its end).
    Step step;
    /// Called when the work enters its last part, which cannot be stopped, with the text to
    /// show: the display goes to its maximum and Stop is disabled.
    std::function<void(const QString& text)> finishing;

    void begin(long long maximum) const
    {
        if (start)
            start(maximum);
    }
    /// True to go on.
    bool report(long long value, const QString& text) const { return !step || step(value, text); }
    void finish(const QString& text) const
    {
        if (finishing)
            finishing(text);
    }
    /// True when some hook listens.
    bool wanted() const { return start || step || finishing; }
};

/// The progress scale of long operations: a count is divided by the smallest power of ten
/// that brings it to at most 10,000, so a progress display needs at most that many steps
/// whatever the count.
class ProgressScale
{
public:
    explicit ProgressScale(long long count);

    long long divisor() const { return m_divisor; }
    /// The scaled count (the progress maximum), rounded.
    long long maximum() const { return position(m_count); }
    /// The scaled position of done items, rounded.
    long long position(long long done) const;

private:
    long long m_count;
    long long m_divisor = 1;
};

} // namespace corvane
