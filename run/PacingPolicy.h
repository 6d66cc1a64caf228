#pragma once

#include "broadcast/SendingOptions.h"

namespace corvane {

/// How a broadcast is paced, decided from the sending options read at Start: with "no time
/// delays" members follow one another at once (no blocks, no pauses); otherwise a timer runs
/// one member per tick at the delay (or 1 ms without the delay option), and with blocks on the
/// session closes after every block and pauses for the block's seconds.
class PacingPolicy
{
public:
    explicit PacingPolicy(const SendingOptions& options);

    /// True when members are sent one after another without a timer.
    bool noDelay() const { return m_noDelay; }
    /// Milliseconds from the end of one member to the start of the next (timer mode).
    int intervalMs() const { return m_interval; }
    /// Counts one member sent in timer mode; returns the pause in seconds that must follow it
    /// (0 for none). A pause resets the block count.
    int afterMember();
    /// Members counted since the last Start or pause.
    int blockCount() const { return m_blockCount; }
    /// Forgets the count (a new Start).
    void reset() { m_blockCount = 0; }

private:
    bool m_noDelay;
    bool m_blocks;
    int m_blockSize;
    int m_blockPause;
    int m_interval;
    int m_blockCount = 0;
};

} // namespace corvane
