#include "core/Progress.h"

namespace corvane {
namespace {

// n / d rounded to the nearest whole number, halves to even.
long long roundedQuotient(long long n, long long d)
{
    long long q = n / d;
    const long long r = n % d;
    if (2 * r > d || (2 * r == d && (q & 1)))
        ++q;
    return q;
}

} // namespace

ProgressScale::ProgressScale(long long count)
    : m_count(count)
{
    while (roundedQuotient(m_count, m_divisor) > 10000)
        m_divisor *= 10;
}

long long ProgressScale::position(long long done) const
{
    return roundedQuotient(done, m_divisor);
}

} // namespace corvane
