/*
 * Places drones in a small test world and steps their drivers by hand, one do_() for a frame. The
 * tests fix the order inside a frame: first the choice to detonate, which ends the frame for that
 * drone, then the strategy's step, then the return to ModeNone if the strategy has finished.
 * CountingMode stands in for a real strategy, so a test can count the steps and decide when it
 * finishes.
 */
#include "driver.h"

#include <gtest/gtest.h>

#include "modes/mode.h"
#include "support/drones.h"

namespace {

// A strategy that counts its steps and reports finished once told to.
class CountingMode : public Mode {
public:
    using Mode::Mode;
    // The base step comes last because it is what runs or drops a sub-strategy; without it the
    // sub-strategy test would see no calls.
    void do_() override {
        ++calls;
        if (finish_after_step) done = true;
        Mode::do_();
    }
    bool finished() const override { return done; }
    std::string text() const override { return "CountingMode"; }
    int calls = 0;
    bool finish_after_step = false;
    // Set by the step itself through finish_after_step, or directly by a test that wants the
    // strategy finished before its next step.
    bool done = false;
};

// set_mode takes a kind and has it build the strategy, so the test's strategy needs a kind of its
// own to get in by the usual way.
const StrategyKind counting_kind{"CountingMode", "",
                                 [](Driver& d) -> std::unique_ptr<Mode> { return std::make_unique<CountingMode>(d); }};

struct DriverTest : ::testing::Test {
    TestWorld world;
    // Refers into world, so it has to be declared after it.
    BuiltinClasses& builtins = world.game.own_drone_set.builtins;

    // The cast to a reference throws if the drone has some other strategy. The result is good only
    // until that strategy is replaced.
    CountingMode& counting(Rover& drone) {
        drone.set_mode(counting_kind);
        return dynamic_cast<CountingMode&>(*drone.mode());
    }
};

TEST_F(DriverTest, ANewDriverIsIdleAndSilent) {
    // Both are noted before the drone is placed, so that a message caused by the placing itself
    // would show.
    std::size_t messages = world.game.status_bar.messages().size();
    std::string out = world.stdout_text();
    Rover& drone = place_drone(world, builtins.TrackedRover, 0, 0);
    EXPECT_EQ(drone.driver.mode().text(), "ModeNone");
    EXPECT_FALSE(drone.driver.mode_waypoints_loop);
    EXPECT_EQ(world.game.status_bar.messages().size(), messages);
    EXPECT_EQ(world.stdout_text(), out);
}

TEST_F(DriverTest, SettingAStrategyAnnouncesItOnceAndModeNoneNot) {
    Rover& drone = place_drone(world, builtins.TrackedRover, 0, 0);
    std::size_t messages = world.game.status_bar.messages().size();
    drone.set_mode(strategy_kind("RoamAndDestroy"));
    ASSERT_EQ(world.game.status_bar.messages().size(), messages + 1);
    // The newest message stands first in the list.
    EXPECT_EQ(world.game.status_bar.messages()[0].message, "Peon #1 strategy set to RoamAndDestroy");
    EXPECT_EQ(world.game.status_bar.messages()[0].color, Statusbar::MESSAGE_COLOR);
    EXPECT_NE(world.stdout_text().find("Peon #1 strategy set to RoamAndDestroy\n"), std::string::npos);

    Mode* first = drone.mode();
    drone.set_mode(strategy_kind("RoamAndDestroy"));
    EXPECT_NE(drone.mode(), first);  // the same kind still makes a fresh strategy

    drone.driver.set_mode_to_none();
    // The two settings of RoamAndDestroy account for both messages; the change to ModeNone added
    // none.
    EXPECT_EQ(world.game.status_bar.messages().size(), messages + 2);
    EXPECT_EQ(drone.mode()->text(), "ModeNone");
}

TEST_F(DriverTest, DetonatesOnlyWhenFoesWouldTakeMoreThanThePrice) {
    struct Case {
        const char* what;
        bool second_foe;  // a Viper at 20 m adds 3620 / 400
        bool friend_beside;
        bool detonates;
    };
    const Case cases[] = {
        {"damage equal to the price", false, false, false},
        {"a little more than the price", true, false, true},
        {"a friend beside changes nothing", false, true, false},
        {"nor when it would fire", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a world of its own: foes left from an earlier row would count in the next
        // one's sum.
        TestWorld w;
        auto& classes = w.game.own_drone_set.builtins;
        // Its warhead equals its price: 500 + 3620 / 30 (120) + 20 * 50 + 1000 * 2 = 3620.
        auto priced_like_its_warhead = std::make_shared<DroneClass>(classes.TrackedRover);
        // The warhead is itself part of the price, so the figure has to agree with its own result;
        // 3620 / 30 is cut to 120.
        priced_like_its_warhead->own.detonation_damage = 3620;
        Rover& drone = place_drone(w, priced_like_its_warhead, 0, 0);
        ASSERT_EQ(drone.get_price(), 3620);
        // Damage falls with the square of the distance, but at 0.5 m it stays at 3620 and does not
        // grow to 3620 / 0.25; otherwise the first row would detonate.
        Rover& foe = place_drone(w, classes.DroneViper, 0.5, 0, 0, true);  // takes all 3620
        // 3620 / 400 = 9.05 lifts the sum to 3629.05, just over the price.
        if (c.second_foe) place_drone(w, classes.DroneViper, 0, 20, 0, true);
        if (c.friend_beside) place_drone(w, classes.TrackedRover, -0.5, 0);
        drone.driver.do_();
        EXPECT_EQ(!drone.alive(), c.detonates);
        EXPECT_EQ(!foe.alive(), c.detonates);
    }
}

TEST_F(DriverTest, OnlyFoesCountSoAFriendAloneNeverTriggers) {
    Rover& drone = place_drone(world, builtins.TrackedRover, 0, 0);
    Rover& friend_drone = place_drone(world, builtins.TrackedRover, 0.5, 0);
    drone.driver.do_();
    EXPECT_TRUE(drone.alive());
    EXPECT_TRUE(friend_drone.alive());
}

TEST_F(DriverTest, TheStrategyDoesNotRunInTheFrameOfTheDetonation) {
    Rover& drone = place_drone(world, builtins.TrackedRover, 0, 0);
    auto& mode = counting(drone);
    drone.driver.do_();
    EXPECT_EQ(mode.calls, 1);
    place_home_base(world, 0, 5);   // hostile to nobody: a base of the own side
    // 50000 / 9 is about 5555. The price of 5166 is the sum used above with a warhead of 50000:
    // 500 + 1666 + 20 * 50 + 1000 * 2.
    place_enemy_base(world, 0, 3);  // 50000 / 9 > 5166
    drone.driver.do_();
    EXPECT_FALSE(drone.alive());
    EXPECT_EQ(mode.calls, 1);
    drone.driver.do_();  // a dead drone's driver does nothing
    EXPECT_EQ(mode.calls, 1);
}

TEST_F(DriverTest, AFinishedStrategyLeavesTheDroneIdleAndStoppedInTheSameFrame) {
    Rover& drone = place_drone(world, builtins.TrackedRover, 0, 0);
    auto& mode = counting(drone);
    mode.finish_after_step = true;
    // The chassis is set moving first, since a drone already at rest could not show that it was
    // stopped.
    drone.chassis.set_speed(5);
    drone.chassis.set_rotation_speed(6);
    std::size_t messages = world.game.status_bar.messages().size();
    drone.driver.do_();
    EXPECT_EQ(drone.mode()->text(), "ModeNone");
    EXPECT_EQ(drone.chassis.speed(), 0);
    EXPECT_EQ(drone.chassis.rotation_speed(), 0);
    EXPECT_EQ(world.game.status_bar.messages().size(), messages);
}

TEST_F(DriverTest, BaseStepDropsAFinishedSubStrategyWithoutCallingIt) {
    Rover& drone = place_drone(world, builtins.TrackedRover, 0, 0);
    auto& parent = counting(drone);
    auto sub = std::make_unique<CountingMode>(drone.driver);
    // Ownership goes to the parent in the next line, so a plain pointer is kept for looking in. It
    // must not be used after the second step, which drops the sub-strategy.
    auto* running = sub.get();
    parent.sub_mode = std::move(sub);
    drone.driver.do_();
    EXPECT_EQ(running->calls, 1);
    running->done = true;
    drone.driver.do_();
    EXPECT_EQ(parent.sub_mode, nullptr);
    EXPECT_EQ(parent.calls, 2);
}

TEST_F(DriverTest, ActualDirectionIsTheHeadingWithinOneTurn) {
    struct Steering : Mode, DesiredDirectionMixin {
        using Mode::Mode;
        std::string text() const override { return "Steering"; }
        Angle actual() const { return actual_direction(rover()); }
    };
    Rover& drone = place_drone(world, builtins.TrackedRover, 0, 0, 350);
    // Written straight into the position to get angles outside one turn: 370 must come back as 10,
    // and -30 as 330.
    drone.chassis.position.angle = 370;
    Steering steering(drone.driver);
    EXPECT_FALSE(steering.desired_direction.has_value());
    EXPECT_DOUBLE_EQ(steering.actual().value(), 10);
    drone.chassis.position.angle = -30;
    EXPECT_DOUBLE_EQ(steering.actual().value(), 330);
}

}  // namespace
