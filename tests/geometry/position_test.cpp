#include <gtest/gtest.h>

#include <stdexcept>

#include "geometry/position.h"

TEST(Position, TextForms) {
    struct Case {
        double x, y;
        std::optional<double> angle;
        const char* text;
    } cases[] = {
        {12.5, 13.5, 0, "[12, 14; 0\u00b0]"},
        {-3.2, 0, std::nullopt, "[-3, 0]"},
        {-0.5, -0.5, std::nullopt, "[-0, -0]"},
        {2.5, 3.5, std::nullopt, "[2, 4]"},
        {-2.5, 0.4, std::nullopt, "[-2, 0]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Position(c.x, c.y, c.angle).text(), c.text);
}

TEST(Position, HeadingIsReducedIntoOneTurnForTheText) {
    Position p(12.5, 13.5, 0);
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
