#include "run/PacingPolicy.h"

#include <algorithm>

namespace corvane {

PacingPolicy::PacingPolicy(const SendingOptions& options)
    : m_noDelay(options.ticks.timeDelay)
    , m_blocks(options.ticks.blockOp)
    , m_blockSize(options.block)
    , m_blockPause(std::max(0, options.blockSeconds))
    , m_interval(std::max(1, options.ticks.delayOp ? options.delay : 1))
{
}

int PacingPolicy::afterMember()
{
    if (m_noDelay)
        return 0;
    ++m_blockCount;
    if (m_blocks && m_blockSize != 0 && m_blockCount >= m_blockSize) {
        m_blockCount = 0;
        return m_blockPause;
    }
    return 0;
}

} // namespace corvane
