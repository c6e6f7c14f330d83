/*
 * Tests turns to a goal heading, from the choice of the goal to the stop at its end. The goal is
 * fixed when the mode is built, either relative to the heading at that moment or given directly to
 * ModeTurn. Each step then changes the turn rate by up to 18 towards the goal, until the heading
 * lies in a window just anticlockwise of it. Run through the driver, the end of a turn also stops
 * the drone and leaves it idle.
 */
#include "modes/turns.h"

#include "modes_fixture.h"

namespace {

class Turns : public ModesTest {};

TEST_F(Turns, DesiredHeadingIsFixedAtConstruction) {
    struct Case {
        const char* kind;
        double heading;
        double desired;
    };
    // Goals wrap into one full circle: 300 + 90 = 390 becomes 30, 45 - 90 = -45 becomes 315, and
    // 200 + 180 = 380 becomes 20.
    for (Case c : {Case{"ModeTurnRight", 0, 90}, Case{"ModeTurnLeft", 0, 270}, Case{"ModeTurn180", 0, 180},
                   Case{"ModeTurnRight", 300, 30}, Case{"ModeTurnLeft", 45, 315}, Case{"ModeTurn180", 200, 20}}) {
        Rover& rover = drone(0, 0, c.heading);
        auto mode = strategy_kind(c.kind).make(rover.driver);
        auto* turn = as<TurnMode>(mode.get());
        ASSERT_NE(turn, nullptr);
        EXPECT_DOUBLE_EQ(turn->desired_direction->value(), c.desired) << c.kind << " from " << c.heading;
        rover.position().angle = c.heading + 33;  // turning later does not move the goal
        EXPECT_DOUBLE_EQ(turn->desired_direction->value(), c.desired);
    }
    Rover& rover = drone(0, 0, 10);
    // ModeTurn takes an absolute heading: from 10 the goal is 200, not 210.
    EXPECT_DOUBLE_EQ(ModeTurn(rover.driver, Angle(200)).desired_direction->value(), 200);
}

// The end test is one-sided: less than 10 degrees anticlockwise of the goal, or exactly on it.
TEST_F(Turns, EndTestFromHeadingZero) {
    struct Case {
        const char* kind;
        double heading;
        bool finished;
    };
    // For a goal of 90 the window runs from just above 80 up to 90: at 80 the drone is a full 10
    // degrees short, and at 90.01 it is past. The window stays on the same side for a left turn,
    // so 275 does not end a turn to 270 although it is just 5 degrees away.
    for (Case c :
         {Case{"ModeTurnRight", 0, false}, Case{"ModeTurnRight", 80, false}, Case{"ModeTurnRight", 80.01, true},
          Case{"ModeTurnRight", 90, true}, Case{"ModeTurnRight", 90.01, false}, Case{"ModeTurnRight", 95, false},
          Case{"ModeTurnLeft", 0, false}, Case{"ModeTurnLeft", 275, false}, Case{"ModeTurnLeft", 270, true},
          Case{"ModeTurnLeft", 260.01, true}, Case{"ModeTurnLeft", 260, false}, Case{"ModeTurnLeft", 250, false}}) {
        Rover& rover = drone(0, 0, 0);
        auto mode = strategy_kind(c.kind).make(rover.driver);
        // Must follow make(), which derives the goal from the heading. Set earlier, it would shift
        // the goal too.
        rover.position().angle = c.heading;
        EXPECT_EQ(mode->finished(), c.finished) << c.kind << " at " << c.heading;
    }
}

TEST_F(Turns, EndsInTheFirstFrameInsideTheWindowAndStopsTheDrone) {
    struct Case {
        const char* kind;
        double low;
        double high;
        double rotation_sign;
    };
    // From heading 0 a half turn goes left: 180 is not "less than half a turn" to the right.
    for (Case c :
         {Case{"ModeTurnRight", 80, 90, 1}, Case{"ModeTurnLeft", 260, 270, -1}, Case{"ModeTurn180", 170, 180, -1}}) {
        Rover& rover = drone(0, 0, 0);
        // A speed other than zero makes the stop at the end visible.
        rover.chassis.set_speed(3);
        rover.driver.set_mode(strategy_kind(c.kind));
        int frames = 0;
        while (!is_idle(rover) && frames < 1000) {
            double before = heading(rover);
            // Open at the low end and closed at the high end, just like the end test itself.
            bool was_inside = before > c.low && before <= c.high;
            // A drone that still turns here was already inside the window after an earlier frame,
            // so its end was missed.
            EXPECT_FALSE(was_inside) << c.kind << ": still turning at " << before;
            frame(rover);
            if (!is_idle(rover)) {
                // Full rate is due from the first frame, because three steps of 6 fit into one
                // call. The frame that ends the turn is left out, since it sets the rate to 0.
                EXPECT_DOUBLE_EQ(rover.chassis.rotation_speed(), 18 * c.rotation_sign) << c.kind;
            }
            ++frames;
        }
        ASSERT_TRUE(is_idle(rover)) << c.kind;
        EXPECT_GT(heading(rover), c.low) << c.kind;
        EXPECT_LE(heading(rover), c.high) << c.kind;
        EXPECT_EQ(rover.chassis.speed(), 0);
        EXPECT_EQ(rover.chassis.rotation_speed(), 0);
    }
}

TEST_F(Turns, StepsUpToThreeStepsTowardsTheTurnWithinTheLimit) {
    Rover& rover = drone(0, 0, 0);
    ModeTurnLeft left(rover.driver);
    // Starts against the turn: 12 - 18 = -6, then -6 - 18 = -24 is held at the limit of -18.
    rover.chassis.set_rotation_speed(12);
    left.do_();
    EXPECT_DOUBLE_EQ(rover.chassis.rotation_speed(), -6);
    left.do_();
    EXPECT_DOUBLE_EQ(rover.chassis.rotation_speed(), -18);
    left.do_();
    EXPECT_DOUBLE_EQ(rover.chassis.rotation_speed(), -18);

    // Once finished the step leaves the rotation alone.
    ModeTurn done(rover.driver, Angle(5));
    rover.chassis.set_rotation_speed(6);
    // Heading 0 is 5 degrees anticlockwise of the goal 5, inside the window, so the turn is over
    // before it begins.
    ASSERT_TRUE(done.finished());
    done.do_();
    EXPECT_DOUBLE_EQ(rover.chassis.rotation_speed(), 6);
}

TEST_F(Turns, TextShowsCurrentAndDesiredHeadingInWholeDegrees) {
    Rover& rover = drone(0, 0, 0);
    ModeTurnRight turn(rover.driver);
    EXPECT_EQ(turn.text(), "turn (0->90)");
    rover.position().angle = 421.2;  // the chassis does not reduce its heading
    // Reduced for display: 421.2 - 360 = 61.2, shown as 61.
    EXPECT_EQ(turn.text(), "turn (61->90)");
    // The goal is reduced as well: -44.6 + 360 = 315.4, shown as 315.
    EXPECT_EQ(ModeTurn(rover.driver, Angle(-44.6)).text(), "turn (61->315)");
}

}  // namespace
