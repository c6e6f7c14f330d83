/*
 * Tests steering along a fixed heading, open-ended or for a set time. A mode takes its heading
 * when it is built and then changes the turn rate by one step of 6 per call, without a dead band,
 * so a drone on course swings from side to side. Some tests call do_() directly to see a single
 * step; the weaving test runs whole frames through the driver.
 */
#include "modes/straight.h"

#include <cmath>

#include "modes_fixture.h"

namespace {

class GoStraight : public ModesTest {};

TEST_F(GoStraight, KeepsTheCurrentHeadingUnlessOneIsGiven) {
    Rover& rover = drone(0, 0, 123);
    EXPECT_DOUBLE_EQ(ModeGoStraight(rover.driver).desired_direction->value(), 123);
    EXPECT_DOUBLE_EQ(ModeGoStraight(rover.driver, Angle(45)).desired_direction->value(), 45);
}

TEST_F(GoStraight, SteersOneStepTowardsTheHeadingAndRightWhenExactlyOnIt) {
    struct Case {
        double heading;
        double desired;
        double rotation_after;
    };
    // No dead band: on course counts as "to the right"; exactly opposite too.
    for (Case c :
         {Case{0, 0, 6}, Case{10, 0, -6}, Case{350, 0, 6}, Case{0, 180, 6}, Case{0, 180.5, -6}, Case{359, 1, 6}}) {
        // The shorter way round decides the sign: from 359 to 1 is 2 degrees right across north,
        // giving 6, while from 0 to 180.5 is 179.5 degrees left, giving -6.
        Rover& rover = drone(0, 0, c.heading);
        rover.chassis.set_speed(4);
        ModeGoStraight mode(rover.driver, Angle(c.desired));
        mode.do_();
        EXPECT_DOUBLE_EQ(rover.chassis.rotation_speed(), c.rotation_after) << c.heading << " -> " << c.desired;
        EXPECT_DOUBLE_EQ(rover.chassis.speed(), 4) << "the speed is left alone";
    }
}

TEST_F(GoStraight, WeavesAboutTheHeadingOneStepPerFrame) {
    Rover& rover = drone(0, 0, 0);
    rover.driver.set_mode(strategy_kind("ModeGoStraight"));
    rover.chassis.set_speed(5);
    double previous_rotation = 0;
    bool turned_left = false;
    bool turned_right = false;
    for (int i = 0; i < 500; ++i) {
        frame(rover);
        double rotation = rover.chassis.rotation_speed();
        // The turn rate may move by at most one step of 6 in a frame; the tiny extra allows for
        // rounding.
        EXPECT_LE(std::abs(rotation - previous_rotation), 6 + 1e-9);
        turned_left |= rotation < 0;
        turned_right |= rotation > 0;
        previous_rotation = rotation;
        // Maps the heading to a signed offset from north, so 355 counts as -5 and not as a large
        // error.
        double off = heading(rover) > 180 ? heading(rover) - 360 : heading(rover);
        ASSERT_LT(std::abs(off), 10) << "frame " << i;
    }
    EXPECT_TRUE(turned_left && turned_right);
    // 500 frames of 0.04 s at 5 m/s make 100 m; the 5 m margin covers what weaving costs.
    EXPECT_NEAR(rover.position().y, 500 * DT * 5, 5);
}

TEST_F(GoStraight, ForATimeEndsByTheGameClock) {
    Rover& rover = drone(0, 0, 0);
    ModeGoStraightForTime mode(rover.driver, Angle(90), 3);
    EXPECT_EQ(mode.text(), "straight for 3.0 s");
    // The end is fixed at construction, so time counts from there and not from the first do_().
    EXPECT_DOUBLE_EQ(mode.end_time, world.clock.t + 3);
    EXPECT_EQ(ModeGoStraightForTime(rover.driver, Angle(0), 1.8).text(), "straight for 1.8 s");
    mode.do_();
    EXPECT_DOUBLE_EQ(rover.chassis.rotation_speed(), 6);
    world.clock.advance(2.99);
    EXPECT_FALSE(mode.finished());
    world.clock.advance(0.01);
    // 2.99 s + 0.01 s reaches the end time, and reaching it is enough.
    EXPECT_TRUE(mode.finished());
}

}  // namespace
