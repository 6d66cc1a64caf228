/*
 * Supplies hooks that redraw a single line on standard error and the call that clears it. The
 * hooks keep a reference to the context, so it must outlive the returned Progress.
 */
#include "cli/TerminalProgress.h"

#include <memory>

namespace corvane::cli {

Progress terminalProgress(Context& context, const QString& what)
{
    if (!context.progressToTerminal)
        return {};
    // start and step are separate closures, so they reach the same maximum through shared
    // ownership.
    auto maximum = std::make_shared<long long>(0);
    auto lastPercent = std::make_shared<int>(-1);
    Progress progress;
    progress.start = [maximum](long long value) { *maximum = value; };
    progress.step = [&context, what, maximum, lastPercent](long long value, const QString& text) {
        // Position 51 of 200 gives 5100 / 200 = 25; a maximum of 0 shows 100 instead of dividing
        // by zero.
        const int percent = *maximum > 0 ? int(value * 100 / *maximum) : 100;
        // Redrawing only when the figure moves keeps a fast import from being slowed by
        // its own progress line.
        if (percent != *lastPercent) {
            *lastPercent = percent;
            context.err << '\r' << what << ' ' << percent << " % " << text.left(60) << "\x1b[K"
                        << Qt::flush;
        }
        return true;
    };
    progress.finishing = [&context](const QString& text) {
        context.err << '\r' << text << "\x1b[K" << Qt::flush;
    };
    return progress;
}

void endProgressLine(Context& context)
{
    if (context.progressToTerminal)
        context.err << "\r\x1b[K" << Qt::flush;
}

} // namespace corvane::cli
