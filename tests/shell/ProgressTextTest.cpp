/*
 * Pins down the arithmetic behind a progress display: the percentage text and the divisor that
 * scales large counts down for a bar.
 */
#include "shell/ProgressText.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(ProgressText, PercentRoundsToOneDecimalHalfToEven)
{
    struct Case
    {
        long long value, maximum;
        const char* expected;
    };
    // A zero decimal is dropped, so 100 shows as "100 %". In the last row, multiplying the value
    // by 100 first would overflow a 64-bit integer.
    const Case cases[] = {
        {0, 100, "0 %"},
        {50, 100, "50 %"},
        {100, 100, "100 %"},
        {1, 3, "33.3 %"},
        {2, 3, "66.7 %"},
        {1, 8, "12.5 %"},
        {1, 16, "6.2 %"},    // 6.25 -> 6.2
        {3, 16, "18.8 %"},   // 18.75 -> 18.8
        {1, 2000, "0 %"},    // 0.05 -> 0.0
        {3, 2000, "0.2 %"},  // 0.15 -> 0.2
        {150, 100, "150 %"}, // above the maximum still shows
        {7, 0, "0 %"},       // nothing to measure against
        {2'500'000'000LL, 5'000'000'000LL, "50 %"},
        {8'999'999'999'999'999'999LL, 9'000'000'000'000'000'000LL, "100 %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressText::percent(c.value, c.maximum), QString::fromLatin1(c.expected))
            << c.value << " of " << c.maximum;
}

TEST(ProgressText, BarDivisorBringsLargeCountsIntoRange)
{
    struct Case
    {
        long long maximum, divisor;
    };
    // The divisor is the smallest power of ten that brings the maximum to a billion or less, which
    // fits a 32-bit int. For 9e18, dividing by 1e9 leaves 9e9, so 1e10 is needed.
    const Case cases[] = {{0, 1},
                          {100, 1},
                          {1'000'000'000LL, 1},
                          {1'000'000'001LL, 10},
                          {5'000'000'000LL, 10},
                          {9'000'000'000'000'000'000LL, 10'000'000'000LL}};
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressText::barDivisor(c.maximum), c.divisor) << c.maximum;
        EXPECT_LE(c.maximum / ProgressText::barDivisor(c.maximum), 1'000'000'000LL);
    }
}
