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

/// A width and height in pixels.
struct Extent
{
    int width = 0;
    int height = 0;
    bool operator==(const Extent&) const = default;
};

/// Where a child window goes in the main window's area, and at what size (pixels).
struct Placement
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Placement&) const = default;
};

/// Places a child wholly inside an area, so its title bar is always within reach. A child
/// that fits is centred as centrePixels does, then moved the least needed to lie inside
/// (the lift would push a tall child above the top edge). A child that does not fit goes to
/// the top-left corner and is shrunk to the area, but not below minimum; a fixed-size child
/// passes its own size as minimum and keeps it.
Placement placeInArea(Extent area, Extent child, Extent minimum);

long long twipsToPixels(long long twips);
long long pixelsToTwips(long long pixels);

} // namespace corvane::ChildPlacement
