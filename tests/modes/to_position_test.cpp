/*
 * Tests the run towards a waypoint or a moving object. Each step compares the drone's heading with
 * the bearing of the goal and sets speed and turn rate from the offset: full speed when roughly
 * facing it, slower at wider angles, and turning on the spot when it lies behind. The goal's
 * position is read afresh, so an object can be chased, and the run ends within 1 m. Modes are
 * built and stepped directly here, outside the driver.
 */
#include "modes/to_position.h"

#include <cmath>
#include <numbers>

#include "modes_fixture.h"
#include "paths/waypoint.h"

namespace {

class ToPosition : public ModesTest {};

// A point `distance` metres from (0, 0) at the compass bearing.
Waypoint at_bearing(double bearing, double distance = 100) {
    // Bearings run clockwise from north, which is +y, so sine gives x and cosine gives y: 90
    // degrees at 100 m is (100, 0).
    double r = bearing * std::numbers::pi / 180;
    return Waypoint{{distance * std::sin(r), distance * std::cos(r)}, colors::white};
}

TEST_F(ToPosition, SpeedAndRotationFollowTheHeadingOffset) {
    struct Case {
        double heading;
        double bearing;
        double speed_fraction;
        double rotation;
    };
    // The cases straddle the limits on both sides: 44.8 degrees keeps full speed and 45.2 drops to
    // 0.4 of it; 89.8 still drives and 90.2 stands still. Offsets take the shorter way, so 270 to
    // 100 is -170, a left turn.
    for (Case c : {
             Case{0, -10, 1, -6},   // 10 degrees left
             Case{0, 60, 0.4, 18},  // 60 degrees right
             Case{0, 180, 0, 18},   // straight behind
             Case{0, 3, 1, 0},      // within the 5 degree band
             Case{0, 10, 1, 6}, Case{0, -30, 1, -18}, Case{0, 44.8, 1, 18}, Case{0, 45.2, 0.4, 18},
             Case{0, -44.8, 1, -18}, Case{0, -60, 0.4, -18}, Case{0, 89.8, 0.4, 18}, Case{0, 90.2, 0, 18},
             Case{0, -90.2, 0, -18}, Case{350, 20, 1, 18},  // across north: 30 degrees right
             Case{20, 350, 1, -18},                         // across north: 30 degrees left
             Case{270, 100, 0, -18},                        // 170 degrees left
         }) {
        Rover& rover = drone(0, 0, c.heading);
        rover.chassis.set_rotation_speed(12);  // the old turn rate is dropped first
        ModeToPosition mode(rover.driver, at_bearing(c.bearing));
        mode.do_();
        EXPECT_NEAR(rover.chassis.speed(), c.speed_fraction * rover.chassis.max_speed(), 1e-9)
            << c.heading << " to " << c.bearing;
        EXPECT_DOUBLE_EQ(rover.chassis.rotation_speed(), c.rotation) << c.heading << " to " << c.bearing;
    }
}

TEST_F(ToPosition, FinishesWithinOneMetreIncludingExactlyOne) {
    Rover& rover = drone(10, 20, 0);
    struct Case {
        Vec2 point;
        bool finished;
    };
    // Distance is measured in a straight line: (11, 21) is 1 m off on both axes but about 1.41 m
    // away, so it is not reached.
    for (Case c : {Case{{10, 21}, true}, Case{{9, 20}, true}, Case{{10, 20}, true}, Case{{10, 21.001}, false},
                   Case{{11, 21}, false}}) {
        ModeToPosition mode(rover.driver, Waypoint{c.point, colors::white});
        EXPECT_EQ(mode.finished(), c.finished) << c.point.x << "," << c.point.y;
    }
}

TEST_F(ToPosition, FollowsAMovingObjectAndNamesItsPosition) {
    Rover& chaser = drone(0, 0, 0);
    Rover& target = drone(12, 14, 0, true);
    ModeToPosition mode(chaser.driver, target);
    EXPECT_EQ(mode.text(), "To position [12, 14; 0°]");
    EXPECT_EQ(mode.target_object(), &target);
    // Moved after the mode was built, so the checks below fail if the mode kept the old position.
    target.position().x = -30;
    target.position().y = 0;
    EXPECT_EQ(mode.text(), "To position [-30, 0; 0°]");
    EXPECT_DOUBLE_EQ(mode.distance(), 30);
    // The target is now due west of a drone that faces north, hence 90 degrees to the left.
    EXPECT_DOUBLE_EQ(mode.heading_offset(), -90);
}

TEST_F(ToPosition, NamesAWaypointByItsPoint) {
    Rover& rover = drone();
    // A waypoint has no heading, so its text lacks the degree part that an object's text carries.
    EXPECT_EQ(ModeToPosition(rover.driver, Waypoint{{12, 14}, colors::white}).text(), "To position [12, 14]");
    EXPECT_EQ(ModeToPosition(rover.driver, Waypoint{{1.5, -2}, colors::white}).text(), "To position [1.5, -2]");
}

TEST_F(ToPosition, ReachesAPointDeadAheadAtFullSpeed) {
    Rover& rover = drone(0, 0, 0);
    ModeToPosition ahead(rover.driver, Waypoint{{0, 30}, colors::white});
    int frames = 0;
    for (; frames < 500 && !ahead.finished(); ++frames) {
        // Same order as frame(), written out because frame() would step the driver's own mode
        // instead of this one.
        world.clock.advance(DT);
        rover.update(DT);
        ahead.do_();
    }
    EXPECT_TRUE(ahead.finished());
    // The run ends 1 m short of the point, so 29 m at 10 m/s take 2.9 s. A slower start would
    // exceed the margin.
    EXPECT_NEAR(frames * DT, 2.9, 0.1) << "full speed from the first frame";
}

}  // namespace
