/*
 * Checks the text, headings and distances of a Position, and the range test within_distance.
 * Subtracting two positions gives their exact distance, and the last test uses that as its
 * reference, first for chosen extremes and then for many random pairs.
 */
#include "geometry/position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

// Halves round to the even neighbour: 12.5 gives 12 but 13.5 gives 14. A negative value that
// rounds to zero keeps its sign, and without a heading the degrees are left out.
TEST(Position, TextForms) {
    struct Case {
        double x, y;
        std::optional<double> angle;
        const char* text;
    } cases[] = {
        {12.5, 13.5, 0, "[12, 14; 0\u00b0]"},   {-3.2, 0, std::nullopt, "[-3, 0]"},
        {-0.5, -0.5, std::nullopt, "[-0, -0]"}, {2.5, 3.5, std::nullopt, "[2, 4]"},
        {-2.5, 0.4, std::nullopt, "[-2, 0]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Position(c.x, c.y, c.angle).text(), c.text);
}

TEST(Position, HeadingIsReducedIntoOneTurnForTheText) {
    Position p(12.5, 13.5, 0);
    // Assigning the field skips the constructor's range check. The heading is reduced first and
    // rounded afterwards, so -0.2 becomes 359.8 and prints as 360, not 0.
    p.angle = -0.2;  // driven headings leave the range
    EXPECT_EQ(p.text(), "[12, 14; 360\u00b0]");
    p.angle = 725;
    EXPECT_EQ(p.text(), "[12, 14; 5\u00b0]");
    p.angle = -90;
    EXPECT_EQ(p.text(), "[12, 14; 270\u00b0]");
}

TEST(Position, ConstructorRejectsHeadingsOutsideOneTurn) {
    EXPECT_THROW(Position(0, 0, 360), std::invalid_argument);
    EXPECT_THROW(Position(0, 0, -0.1), std::invalid_argument);
    // EXPECT_THROW looks only at the type, so the message is read from a caught exception.
    try {
        Position(0, 0, 400);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "angle must be between 0 and 360");
    }
    EXPECT_NO_THROW(Position(0, 0, 359.9));
}

TEST(Position, DifferenceIsTheDistanceWhateverTheHeadings) {
    EXPECT_DOUBLE_EQ(Position(0, 0, 10) - Position(3, 4, 200), 5);
    EXPECT_DOUBLE_EQ(Position(3, 4) - Position(0, 0), 5);
}

TEST(Position, Vector2IsACopy) {
    Position p(1, 2);
    Vec2 v = p.vector2();
    p.x = 10;
    EXPECT_EQ(v, (Vec2{1, 2}));
}

// The quick range test must agree with the exact distance everywhere, above all right at the edge
// of the range, where the squared distance and the exact one round differently.
TEST(Position, WithinDistanceAgreesWithTheExactDistance) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Squaring breaks down at the extremes: 1e-170 squared underflows to zero and 1e200 squared
    // overflows to infinity. A NaN distance or range must give false, as any ordered comparison
    // with NaN does.
    struct Case {
        Position a, b;
        double range;
    } cases[] = {
        {{0, 0}, {3, 4}, 5},
        {{0, 0}, {3, 4}, std::nextafter(5.0, 0.0)},
        {{0, 0}, {0, 0}, 0},
        {{0, 0}, {0, 0}, -1},
        {{0, 0}, {1e-170, 0}, 1e-170},
        {{0, 0}, {1e-170, 0}, 1e-171},
        {{0, 0}, {1e200, 1e200}, 2e200},
        {{0, 0}, {1e200, 1e200}, 1e200},
        {{0, 0}, {inf, 0}, inf},
        {{0, 0}, {nan, 0}, 1e9},
        {{0, 0}, {1, 0}, nan},
        {{-1e308, 0}, {1e308, 0}, inf},
        // Squares so small that they lose digits: they would call this one within range.
        {{0, 0}, {9.499031050909095e-163, 1.5651763994028144e-162}, 1.7351462338311473e-162},
    };
    for (const auto& c : cases)
        EXPECT_EQ(within_distance(c.a, c.b, c.range), (c.a - c.b) <= c.range)
            << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y << " within " << c.range;

    // The fixed seed repeats the same pairs on each run, so a failure can be reproduced.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> place(-2000, 2000);
    // Counts the checks expected to be in range, so the test cannot pass on negative answers
    // alone. For a distance above zero, four of the seven ranges qualify: d itself, its upper
    // neighbour and the two larger multiples.
    int edges = 0;
    for (int i = 0; i < 200000; ++i) {
        Position a(place(random), place(random)), b(place(random), place(random));
        double d = a - b;
        // The exact distance and its neighbours, and ranges a little off it either way.
        for (double range :
             {d, std::nextafter(d, 0.0), std::nextafter(d, inf), d * (1 + 1e-12), d * (1 - 1e-12), d * 1.5, d * 0.5}) {
            bool expected = d <= range;
            ASSERT_EQ(within_distance(a, b, range), expected) << a.x << "," << a.y << " " << b.x << "," << b.y;
            edges += expected;
        }
    }
    EXPECT_GT(edges, 0);
}
