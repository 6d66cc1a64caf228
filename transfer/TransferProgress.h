#pragma once

#include <QString>

#include <functional>

namespace corvane {

/// Told a position and a description; returns false when the user asked to stop.
using ProgressCallback = std::function<bool(long long value, QString text)>;

/// How an import or export reports its progress. Every hook may be left empty (the CLI without
/// a terminal, tests). Stopping keeps what was read or written so far.
struct TransferProgress
{
    /// Called once before the work with the bar's maximum.
    std::function<void(long long maximum)> start;
    /// Called whenever the position moves; false stops the work.
    ProgressCallback step;
    /// Called when the work enters its last part, which cannot be stopped (the final merge),
    /// with the text to show: the bar goes to its maximum and Stop is disabled.
    std::function<void(QString text)> finishing;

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
};

} // namespace corvane
