#include "shell/ProgressText.h"

namespace corvane::ProgressText {
namespace {

// A GCC extension: exact products of two 64-bit counts.
__extension__ typedef __int128 Wide;

// numerator / denominator, rounded half to even (denominator > 0, numerator >= 0).
Wide divideHalfEven(Wide numerator, Wide denominator)
{
    Wide quotient = numerator / denominator;
    const Wide twice = 2 * (numerator % denominator);
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

} // namespace

QString percent(long long value, long long maximum)
{
    if (maximum <= 0)
        return QStringLiteral("0 %");
    const bool negative = value < 0;
    // Widened before negating, because the smallest long long has no positive counterpart; the
    // product with 1000 below needs the room too.
    const Wide magnitude = negative ? -Wide(value) : Wide(value);
    // Tenths of a percent, computed exactly so that halves are really halves.
    const Wide tenths = divideHalfEven(magnitude * 1000, maximum);
    const long long whole = static_cast<long long>(tenths / 10);
    const int decimal = static_cast<int>(tenths % 10);
    // A value that rounds to zero loses its sign: -1 of 10000 shows "0 %".
    QString text = (negative && tenths != 0) ? QStringLiteral("-") : QString();
    text += QString::number(whole);
    if (decimal != 0)
        text += QLatin1Char('.') + QString::number(decimal);
    return text + QStringLiteral(" %");
}

long long barDivisor(long long maximum)
{
    long long divisor = 1;
    // For 5,000,000,000 one step suffices: divisor 10 leaves 500,000,000.
    while (maximum / divisor > 1'000'000'000LL)
        divisor *= 10;
    return divisor;
}

} // namespace corvane::ProgressText
