/*
 * Checks how a drone's chassis takes speed and steering commands, moves the drone over time and
 * draws its speed bar. Each test places a drone whose class is given the chassis kind under test,
 * sets speeds through keys or setters, then calls update with a number of seconds or draws onto a
 * recording canvas. The chassis works on the drone's own position and reads its damage, so the
 * tests also look at, or change, the drone behind it.
 */
#include "chassis/chassis.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/drones.h"
#include "ux/screen.h"
#include "ux/ux.h"

namespace {

// A drone of a class with the given chassis kind, standing at the origin facing the heading.
struct ChassisTest : ::testing::Test {
    TestWorld world;

    SimpleChassis& chassis_of(const ChassisKind& kind, double heading = 0, double x = 0, double y = 0) {
        // The class is copied so that changing the chassis kind leaves the shared built-in class
        // as it was. Only the kind's address is stored, so the kind must outlive the drone. Mind
        // the order of arguments: heading comes first here but last in place_drone.
        auto drone_class = std::make_shared<DroneClass>(world.game.own_drone_set.builtins.TrackedRover);
        drone_class->own.chassis_class = &kind;
        return place_drone(world, drone_class, x, y, heading).chassis;
    }
};

struct StepCase {
    const ChassisKind* kind;
    std::vector<double> speeds_up;  // after 1..5 presses of Up from rest
};

// One press adds a quarter of the kind's limit, for example 10 / 4 = 2.5 or 36 / 4 = 9, so the
// fourth press reaches the limit and the fifth changes nothing. Reverse mirrors this with negative
// speeds.
TEST_F(ChassisTest, ArrowKeysStepTheSpeedUpToTheLimitOfEachKind) {
    const StepCase cases[] = {
        {&chassis_kinds::SimpleChassis, {2.5, 5, 7.5, 10, 10}},
        {&chassis_kinds::FastSimpleChassis, {3.75, 7.5, 11.25, 15, 15}},
        {&chassis_kinds::SuperFastSimpleChassis, {9, 18, 27, 36, 36}},
        {&chassis_kinds::HeavySimpleChassis, {0.5, 1, 1.5, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind->name));
        auto& forward = chassis_of(*c.kind);
        auto& reverse = chassis_of(*c.kind);
        for (double expected : c.speeds_up) {
            forward.at_arrow_up();
            reverse.at_arrow_down();
            EXPECT_DOUBLE_EQ(forward.speed(), expected);
            EXPECT_DOUBLE_EQ(reverse.speed(), -expected);
        }
        // Despite its name the value is a signed fraction from -1 to 1, not a number up to 100.
        EXPECT_DOUBLE_EQ(forward.speed_percentage(), 1);
        EXPECT_DOUBLE_EQ(reverse.speed_percentage(), -1);
    }
}

TEST_F(ChassisTest, KindsAreFoundByName) {
    EXPECT_EQ(chassis_kinds::find("HeavySimpleChassis"), &chassis_kinds::HeavySimpleChassis);
    EXPECT_EQ(chassis_kinds::find("SimpleChassis"), &chassis_kinds::SimpleChassis);
    // The whole name has to match: a mere part of a known name finds nothing, and neither does an
    // empty one.
    EXPECT_EQ(chassis_kinds::find("Chassis"), nullptr);
    EXPECT_EQ(chassis_kinds::find(""), nullptr);
}

TEST_F(ChassisTest, AStepBeyondTheLimitIsIgnoredNotCut) {
    auto& chassis = chassis_of(chassis_kinds::SimpleChassis);
    chassis.set_speed_as_percentage(0.9);
    EXPECT_DOUBLE_EQ(chassis.speed(), 9);
    chassis.at_arrow_up();  // 11.5 is beyond 10
    EXPECT_DOUBLE_EQ(chassis.speed(), 9);

    // The setter follows the same rule as the keys: a value past the limit leaves the old speed in
    // place, while the limit itself, in either direction, is accepted.
    chassis.set_speed(10.0001);
    EXPECT_DOUBLE_EQ(chassis.speed(), 9);
    chassis.set_speed(-10);
    EXPECT_DOUBLE_EQ(chassis.speed(), -10);
    chassis.set_speed(-10.0001);
    EXPECT_DOUBLE_EQ(chassis.speed(), -10);
}

TEST_F(ChassisTest, SteeringStepsTheTurnRateWithinItsLimit) {
    auto& chassis = chassis_of(chassis_kinds::SimpleChassis);
    // Each press adds 6 up to the limit of 18; the fourth would give 24 and is ignored.
    for (double expected : {6.0, 12.0, 18.0, 18.0}) {
        chassis.at_arrow_right();
        EXPECT_DOUBLE_EQ(chassis.rotation_speed(), expected);
    }
    chassis.at_arrow_left();
    EXPECT_DOUBLE_EQ(chassis.rotation_speed(), 12);
    chassis.set_rotation_speed(-18.01);
    EXPECT_DOUBLE_EQ(chassis.rotation_speed(), 12);
    chassis.set_rotation_speed(-18);
    EXPECT_DOUBLE_EQ(chassis.rotation_speed(), -18);
    // A further step left from -18 would be -24, so it is refused like any other value out of
    // range.
    chassis.steer_left();
    EXPECT_DOUBLE_EQ(chassis.rotation_speed(), -18);

    chassis.set_speed(5);
    chassis.stop();
    EXPECT_EQ(chassis.speed(), 0);
    EXPECT_EQ(chassis.rotation_speed(), 0);
}

// The start heading is in degrees, with 0 pointing along +y and 90 along +x. dx and dy are the
// expected shifts from the start point, not final coordinates.
struct MoveCase {
    double heading, speed, turn_rate, seconds;
    double dx, dy, heading_after;
};

TEST_F(ChassisTest, UpdateMovesAlongTheHeadingThenTurns) {
    const MoveCase cases[] = {
        {90, 10, 0, 0.04, 0.4, 0, 90}, {0, -5, 0, 1, 0, -5, 0}, {350, 0, 18, 1, 0, 0, 368},
        {0, 10, 18, 1, 0, 10, 18},  // the move follows the heading held at the start of the frame
        {180, 2, -6, 0.5, 0, -1, 177},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        auto& chassis = chassis_of(chassis_kinds::SimpleChassis, c.heading, 3, 4);
        chassis.set_speed(c.speed);
        chassis.set_rotation_speed(c.turn_rate);
        chassis.update(c.seconds);
        // Positions get a tolerance because they come from sines and cosines, which are not exact
        // even at right angles.
        EXPECT_NEAR(chassis.position.x, 3 + c.dx, 1e-9);
        EXPECT_NEAR(chassis.position.y, 4 + c.dy, 1e-9);
        EXPECT_DOUBLE_EQ(*chassis.position.angle, c.heading_after);
    }
}

TEST_F(ChassisTest, TheChassisMovesTheDronesOwnPosition) {
    auto& chassis = chassis_of(chassis_kinds::SimpleChassis, 90);
    chassis.set_speed(10);
    chassis.update(1);
    EXPECT_DOUBLE_EQ(chassis.rover.position().x, 10);
    // Both names refer to one object, so a move needs no copying back to the drone.
    EXPECT_EQ(&chassis.rover.position(), &chassis.position);
}

TEST_F(ChassisTest, ADestroyedDronesChassisReadsZeroAndStaysPut) {
    auto& chassis = chassis_of(chassis_kinds::SimpleChassis, 45, 7, 8);
    chassis.set_speed(10);
    chassis.set_rotation_speed(18);
    // The speeds are set while the drone is still intact, so the zeros read afterwards can only
    // come from its destruction.
    chassis.rover.damage = chassis.rover.max_damage();
    EXPECT_EQ(chassis.speed(), 0);
    EXPECT_EQ(chassis.rotation_speed(), 0);
    chassis.update(1);
    EXPECT_DOUBLE_EQ(chassis.position.x, 7);
    EXPECT_DOUBLE_EQ(chassis.position.y, 8);
    EXPECT_DOUBLE_EQ(*chassis.position.angle, 45);
}

// The blitted speed bar: the bar, the fill and the turn.
struct SpeedBar {
    // Points into the canvas's own list of operations, so it must be fetched again after the
    // canvas is cleared or drawn on; the rectangles are copies and stay valid.
    const CanvasOp* blit = nullptr;
    std::vector<CanvasOp> rects;
};

SpeedBar last_speed_bar(RecordingCanvas& canvas) {
    SpeedBar bar;
    // Later blits overwrite earlier ones, so the last one drawn is kept. Its rectangles are in
    // drawing order: the grey bar first, then the fill if there is one.
    for (const auto& op : canvas.ops)
        if (op.kind == CanvasOp::blit) bar.blit = &op;
    if (bar.blit)
        for (const auto& op : bar.blit->image)
            if (op.kind == CanvasOp::rect) bar.rects.push_back(op);
    return bar;
}

TEST_F(ChassisTest, SpeedBarLiesAlongTheDroneAndFillsFromTheFront) {
    auto& chassis = chassis_of(chassis_kinds::SimpleChassis, 90, 10, -4);
    auto& ux = *world.game.ux_object;
    Position centre(1.43, 2.5, 0);
    // The bar is centred on the drone, whose place on the screen follows from its offset to the
    // view's centre.
    Vec2 expected_centre = ux.screen.translate_position_to_screen({10 - 1.43, -4 - 2.5});

    chassis.set_speed(10);
    // Clearing first keeps operations from earlier drawing out of the result.
    world.canvas().clear();
    chassis.draw_speed_indicator(ux, centre);
    auto bar = last_speed_bar(world.canvas());
    ASSERT_NE(bar.blit, nullptr);
    EXPECT_DOUBLE_EQ(bar.blit->angle, 270);  // counter-clockwise by 360 - heading: horizontal
    EXPECT_NEAR(bar.blit->a.x, expected_centre.x, 1e-9);
    EXPECT_NEAR(bar.blit->a.y, expected_centre.y, 1e-9);
    ASSERT_EQ(bar.rects.size(), 2u);
    EXPECT_EQ(bar.rects[0].color, (Color{60, 60, 60}));
    EXPECT_EQ(bar.rects[0].box, (RectF{22, 10, 6, 30}));
    EXPECT_EQ(bar.rects[1].color, colors::green);
    EXPECT_EQ(bar.rects[1].box, (RectF{22, 10, 6, 30}));

    chassis.set_speed(-5);
    world.canvas().clear();
    chassis.draw_speed_indicator(ux, centre);
    bar = last_speed_bar(world.canvas());
    ASSERT_EQ(bar.rects.size(), 2u);
    EXPECT_EQ(bar.rects[1].color, colors::red);
    // Half the limit fills half the bar, 15 of 30. The fill starts at the same end as when driving
    // forward, so only the red colour tells that the drone is reversing.
    EXPECT_EQ(bar.rects[1].box, (RectF{22, 10, 6, 15}));

    chassis.set_speed(0);
    world.canvas().clear();
    chassis.draw_speed_indicator(ux, centre);
    bar = last_speed_bar(world.canvas());
    ASSERT_EQ(bar.rects.size(), 1u);  // at rest only the grey bar shows
}

}  // namespace
