#include "shell/ChildPlacement.h"

namespace corvane::ChildPlacement {

long long divideHalfEven(long long numerator, long long denominator)
{
    long long quotient = numerator / denominator;
    long long remainder = numerator % denominator;
    if (remainder < 0) { // C++ truncates toward zero; step down to the floor
        --quotient;
        remainder += denominator;
    }
    const long long twice = 2 * remainder;
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

Position centreTwips(long long mainWidth, long long mainHeight, long long childWidth,
                     long long childHeight)
{
    return {divideHalfEven(mainWidth - childWidth, 2),
            divideHalfEven(mainHeight - childHeight - 2 * LiftTwips, 2)};
}

Position centrePixels(int mainWidth, int mainHeight, int childWidth, int childHeight)
{
    const Position twips = centreTwips(pixelsToTwips(mainWidth), pixelsToTwips(mainHeight),
                                       pixelsToTwips(childWidth), pixelsToTwips(childHeight));
    return {twipsToPixels(twips.left), twipsToPixels(twips.top)};
}

long long twipsToPixels(long long twips)
{
    return divideHalfEven(twips, TwipsPerPixel);
}

long long pixelsToTwips(long long pixels)
{
    return pixels * TwipsPerPixel;
}

} // namespace corvane::ChildPlacement
