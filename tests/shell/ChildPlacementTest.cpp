#include "shell/ChildPlacement.h"

#include <gtest/gtest.h>

using namespace corvane::ChildPlacement;

TEST(ChildPlacement, DivisionRoundsHalvesToEven)
{
    struct Case
    {
        long long numerator, denominator, expected;
    };
    const Case cases[] = {{6, 2, 3},  {5, 2, 2},   {7, 2, 4},    {1, 2, 0},       {3, 2, 2},
                          {-1, 2, 0}, {-3, 2, -2}, {-5, 2, -2},  {-7, 2, -4},     {7, 15, 0},
                          {8, 15, 1}, {22, 15, 1}, {-8, 15, -1}, {1500, 15, 100}, {0, 15, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(divideHalfEven(c.numerator, c.denominator), c.expected)
            << c.numerator << " / " << c.denominator;
}

TEST(ChildPlacement, CentresInTwipsLiftedBy1500)
{
    struct Case
    {
        long long mainW, mainH, childW, childH;
        Position expected;
    };
    const Case cases[] = {
        {12000, 9000, 6000, 3000, {3000, 1500}},  {12000, 9000, 12000, 9000, {0, -1500}},
        {12000, 9000, 6001, 3001, {3000, 1500}},  // 2999.5 -> 3000 (even)
        {12000, 9000, 6003, 3003, {2998, 1498}},  // 2998.5 -> 2998 (even)
        {12000, 9000, 11000, 8700, {500, -1350}}, // almost as tall: negative top
        {3000, 2000, 6000, 4000, {-1500, -2500}}, // child larger than the main window
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centreTwips(c.mainW, c.mainH, c.childW, c.childH), c.expected)
            << c.mainW << "x" << c.mainH << " / " << c.childW << "x" << c.childH;
    }
}

TEST(ChildPlacement, CentresInPixelsAtFifteenTwipsPerPixel)
{
    struct Case
    {
        int mainW, mainH, childW, childH;
        Position expected;
    };
    const Case cases[] = {
        {800, 600, 400, 200, {200, 100}},
        {801, 601, 400, 200, {201, 101}}, // 3007.5 tw -> 3008 tw (even) -> 200.53 px
        {803, 603, 400, 200, {201, 101}}, // 3022.5 tw -> 3022 tw (even) -> 201.47 px
        {1024, 700, 440, 380, {292, 60}},
        {800, 600, 800, 600, {0, -100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centrePixels(c.mainW, c.mainH, c.childW, c.childH), c.expected)
            << c.mainW << "x" << c.mainH << " / " << c.childW << "x" << c.childH;
    }
}

TEST(ChildPlacement, ChildStaysWhollyInsideTheArea)
{
    struct Case
    {
        Extent area, child, minimum;
        Placement expected;
    };
    const Case cases[] = {
        // Fits: centred as CenterChild centres, lifted 100 pixels.
        {{1400, 900}, {400, 300}, {400, 300}, {500, 200, 400, 300}},
        {{800, 600}, {400, 200}, {100, 100}, {200, 100, 400, 200}},
        // Fits, but the lift would put the title bar above the area: top edge instead.
        {{1400, 900}, {700, 800}, {700, 800}, {350, 0, 700, 800}},
        {{800, 600}, {800, 600}, {800, 600}, {0, 0, 800, 600}},
        // Too tall and resizable: top-left, shrunk to the area.
        {{1000, 600}, {708, 700}, {300, 200}, {0, 0, 708, 600}},
        // Too wide and tall, resizable: shrunk in both directions.
        {{640, 480}, {900, 700}, {300, 200}, {0, 0, 640, 480}},
        // Resizable, but not below its minimum.
        {{640, 480}, {900, 700}, {700, 500}, {0, 0, 700, 500}},
        // Fixed size (minimum is its own size): top-left, unchanged.
        {{640, 480}, {708, 515}, {708, 515}, {0, 0, 708, 515}},
        // An area not laid out yet.
        {{0, 0}, {300, 200}, {300, 200}, {0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placeInArea(c.area, c.child, c.minimum), c.expected)
            << c.area.width << "x" << c.area.height << " / " << c.child.width << "x"
            << c.child.height;
    }
}
