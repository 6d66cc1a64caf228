#pragma once

namespace corvane::ChildPlacement {

/// Screen units of the window layouts: 15 twips make one pixel.
constexpr long long TwipsPerPixel = 15;
/// Children are placed this far above the true centre of the main window.
constexpr long long LiftTwips = 1500;

/// A child window's top-left corner, relative to the main window's client area.
struct Position
{
    long long left = 0;
    long long top = 0;
    bool operator==(const Position&) const = default;
};

/// numerator / denominator rounded to a whole number, halves to the even neighbour
/// (denominator > 0; works for negative numerators).
long long divideHalfEven(long long numerator, long long denominator);

/// The centred, lifted position in twips: left = (mainWidth - childWidth) / 2 and
/// top = (mainHeight - childHeight) / 2 - 1500, each rounded half to even. All values in twips.
Position centreTwips(long long mainWidth, long long mainHeight, long long childWidth,
                     long long childHeight);

/// The same placement for sizes in pixels: converted to twips, placed, and converted back
/// (twips to pixels rounded half to even).
Position centrePixels(int mainWidth, int mainHeight, int childWidth, int childHeight);

long long twipsToPixels(long long twips);
long long pixelsToTwips(long long pixels);

} // namespace corvane::ChildPlacement
