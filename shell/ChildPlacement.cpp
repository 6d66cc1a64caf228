/*
 * Works out where a child window goes and how large it may be. Sizes in pixels become twips, are
 * centred with the lift, and are rounded back to pixels; placeInArea then clamps the result to the
 * area.
 */
#include "shell/ChildPlacement.h"

#include <algorithm>

namespace corvane::ChildPlacement {

// For -5 / 2 the truncated -2, remainder -1, becomes -3, remainder 1. That is an exact half and -3
// is odd, so the result is -2.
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
    // The lift is doubled inside the numerator so that halving and lifting share one rounding.
    return {divideHalfEven(mainWidth - childWidth, 2),
            divideHalfEven(mainHeight - childHeight - 2 * LiftTwips, 2)};
}

Position centrePixels(int mainWidth, int mainHeight, int childWidth, int childHeight)
{
    const Position twips = centreTwips(pixelsToTwips(mainWidth), pixelsToTwips(mainHeight),
                                       pixelsToTwips(childWidth), pixelsToTwips(childHeight));
    return {twipsToPixels(twips.left), twipsToPixels(twips.top)};
}

Placement placeInArea(Extent area, Extent child, Extent minimum)
{
    // A 400 x 300 child in an 800 x 600 area lands at 200, 50. The test also keeps the room passed
    // to clamp from being negative.
    if (child.width <= area.width && child.height <= area.height) {
        const Position centre = centrePixels(area.width, area.height, child.width, child.height);
        const auto inside = [](long long at, int room) {
            return int(std::clamp<long long>(at, 0, room));
        };
        return {inside(centre.left, area.width - child.width),
                inside(centre.top, area.height - child.height), child.width, child.height};
    }
    // minimum is applied last, so it wins over the area's size.
    return {0, 0, std::max(std::min(child.width, area.width), minimum.width),
            std::max(std::min(child.height, area.height), minimum.height)};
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
