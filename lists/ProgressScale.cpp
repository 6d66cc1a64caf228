/*
 * Divides progress counts by a power of ten, so large lists move through about 10,000 positions.
 */
#include "lists/ListProgress.h"

namespace corvane {

ProgressScale::ProgressScale(long long count)
    : m_count(count)
{
    while (m_count > 10000 * m_divisor)
        m_divisor *= 10;
}

long long ProgressScale::position(long long done) const
{
    // Adding half the divisor rounds to the nearest position: with divisor 100, 149 gives 1 and
    // 150 gives 2.
    return (done + m_divisor / 2) / m_divisor;
}

} // namespace corvane
