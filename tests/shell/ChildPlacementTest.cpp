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
