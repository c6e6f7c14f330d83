#include "geometry/angle.h"

#include <gtest/gtest.h>

TEST(Angle, NormalisesIntoOneTurn) {
    struct Case {
        double in, expected;
    } cases[] = {{-90, 270}, {720, 0}, {360, 0}, {359.5, 359.5}, {-720.5, 359.5}, {0, 0}};
    for (auto c : cases) EXPECT_DOUBLE_EQ(Angle(c.in).value(), c.expected) << c.in;
    EXPECT_EQ(Angle(-1e-20).value(), 0);  // a turn added to a tiny negative rounds to 360
}

TEST(Angle, HugeHeadingsNormaliseAtOnce) {
    // A drone left turning for a very long time must not stall the frame.
    double v = Angle(1e300).value();
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 360);
    EXPECT_EQ(Angle(360.0 * 1e12 + 90).value(), 90);
}

TEST(Angle, AdditionAndSubtractionWorkInPlace) {
    Angle a(359.5);
    a += 1;
    EXPECT_DOUBLE_EQ(a.value(), 0.5);

    Angle heading(10);
    Angle& same = (heading -= 90);
    EXPECT_EQ(&same, &heading);  // the caller's own angle changed
    EXPECT_DOUBLE_EQ(heading.value(), 280);
    heading -= Angle(300);
    EXPECT_DOUBLE_EQ(heading.value(), 340);
}

TEST(Angle, EqualityDoesNotNormaliseTheNumber) {
    EXPECT_TRUE(Angle(0) == 0.0);
    EXPECT_FALSE(Angle(0) == 360.0);
    EXPECT_TRUE(Angle(720) == Angle(0));
}

TEST(Angle, ClockwiseComparison) {
    struct Case {
        double a, b;
        bool greater;
    } cases[] = {
        {10, 350, true},   // difference -340 raised to 20
        {350, 10, false},  // difference 340
        {10, 10, true},    // equal angles are both greater and less
        {0, 180, true},    // and so are opposite ones
        {180, 0, true},   {90, 0, true}, {0, 90, false},
    };
    for (auto c : cases) EXPECT_EQ(Angle(c.a) > Angle(c.b), c.greater) << c.a << " > " << c.b;
    EXPECT_FALSE(Angle(10) < Angle(350));
    EXPECT_TRUE(Angle(350) < Angle(10));
    EXPECT_TRUE(Angle(5) < Angle(5) && Angle(5) > Angle(5));
    EXPECT_TRUE(Angle(0) < Angle(180) && Angle(0) > Angle(180));
}

TEST(Angle, ComparisonWithAPlainNumberOutsideOneTurn) {
    EXPECT_TRUE(Angle(0) > 200.0);    // -200 raised to 160
    EXPECT_FALSE(Angle(0) > -400.0);  // 400 is not reduced
}

TEST(Angle, ScreenAngleAndFormat) {
    EXPECT_DOUBLE_EQ(Angle(0).as_screen_angle(), 90);
    EXPECT_DOUBLE_EQ(Angle(90).as_screen_angle(), 0);
    EXPECT_DOUBLE_EQ(Angle(180).as_screen_angle(), 270);
    EXPECT_EQ(Angle(89.6).format(0), "90");
    EXPECT_EQ(Angle(12.25).format(1), "12.2");
}
