#include "modes/spirals.h"

#include <string>
#include <vector>

#include "modes/straight.h"
#include "modes/to_position.h"
#include "modes/turns.h"
#include "modes_fixture.h"
#include "paths/waypoint.h"

namespace {

// One leg of a spiral as the drone drove it.
struct Leg {
    std::string sub_text;  // for a straight leg, its text at the start; for a turn, "turn to {goal}"
    double started;
    double ended = 0;
    double speed;  // the drone's speed in the first frame of the leg
};

class Spirals : public ModesTest {
protected:
    // Runs the drone's spiral through its driver until `count` legs have ended.
    std::vector<Leg> drive(Rover& rover, std::size_t count) {
        std::vector<Leg> legs;
        auto* spiral = as<Spiral>(&rover.driver.mode());
        bool turning = spiral->turning;
        legs.push_back(describe(rover, *spiral));
        for (int i = 0; i < 20000 && legs.size() <= count; ++i) {
            frame(rover);
            spiral = as<Spiral>(&rover.driver.mode());
            if (!spiral) {
                ADD_FAILURE() << "the spiral ended";
                break;
            }
            if (spiral->turning != turning) {
                turning = spiral->turning;
                legs.back().ended = world.clock.t;
                legs.push_back(describe(rover, *spiral));
            }
        }
        legs.pop_back();
        return legs;
    }

    Leg describe(Rover& rover, Spiral& spiral) {
        Leg leg{"", world.clock.t, 0, rover.chassis.speed()};
        if (auto* turn = as<ModeTurn>(spiral.sub_mode.get())) {
            leg.sub_text = "turn to " + turn->desired_direction->format(0);
        } else if (spiral.sub_mode) {
            leg.sub_text = spiral.sub_mode->text();
        }
        return leg;
    }
};

TEST_F(Spirals, TightSpiralLengthensItsLegsEveryOtherTurn) {
    Rover& rover = drone(0, 0, 30);
    rover.driver.set_mode(strategy_kind("ModeTightSpiral"));
    auto* spiral = as<ModeTightSpiral>(&rover.driver.mode());
    ASSERT_NE(spiral, nullptr);
    EXPECT_EQ(spiral->sub_mode->text(), "straight for 3.0 s");
    EXPECT_DOUBLE_EQ(rover.chassis.speed(), rover.chassis.max_speed());

    std::vector<Leg> legs = drive(rover, 10);
    const std::vector<std::string> expected{"straight for 3.0 s", "turn to 120", "straight for 3.0 s", "turn to 210",
                                            "straight for 6.0 s", "turn to 300", "straight for 6.0 s", "turn to 30",
                                            "straight for 9.0 s", "turn to 120"};
    ASSERT_EQ(legs.size(), expected.size());
    const double durations[] = {3, 0, 3, 0, 6, 0, 6, 0, 9, 0};
    for (std::size_t i = 0; i < legs.size(); ++i) {
        EXPECT_EQ(legs[i].sub_text, expected[i]) << "leg " << i;
        if (durations[i] > 0) {
            // The leg is dropped in the first frame at its end time and the next begins a frame later.
            EXPECT_NEAR(legs[i].ended - legs[i].started, durations[i], 2 * DT + 1e-6) << "leg " << i;
            EXPECT_DOUBLE_EQ(legs[i].speed, rover.chassis.max_speed()) << "leg " << i;
        }
    }
}

TEST_F(Spirals, MerryGoRoundDrivesEqualLegsAtThreeQuarterSpeed) {
    Rover& rover = drone(0, 0, 0);
    rover.driver.set_mode(strategy_kind("MerryGoRound"));
    auto* spiral = as<MerryGoRound>(&rover.driver.mode());
    ASSERT_NE(spiral, nullptr);
    EXPECT_DOUBLE_EQ(rover.chassis.speed(), 0.75 * rover.chassis.max_speed());

    std::vector<Leg> legs = drive(rover, 12);
    ASSERT_EQ(legs.size(), 12u);
    const char* goals[] = {"turn to 90", "turn to 180", "turn to 270", "turn to 0"};
    for (std::size_t i = 0; i < legs.size(); ++i) {
        if (i % 2 == 0) {
            EXPECT_EQ(legs[i].sub_text, "straight for 1.8 s") << "leg " << i;
            EXPECT_NEAR(legs[i].ended - legs[i].started, 1.8, 2 * DT + 1e-6) << "leg " << i;
            EXPECT_DOUBLE_EQ(legs[i].speed, 0.75 * rover.chassis.max_speed());
        } else {
            EXPECT_EQ(legs[i].sub_text, goals[(i / 2) % 4]) << "leg " << i;
        }
    }
    EXPECT_EQ(as<MerryGoRound>(&rover.driver.mode())->steps, 1);
}

// A leg that a combat strategy replaced still counts as the leg it replaced.
TEST_F(Spirals, ARunThatReplacedALegCountsAsThatLeg) {
    Rover& rover = drone(0, 0, 0);
    ModeTightSpiral spiral(rover.driver);
    // Replaces the first straight leg with a run that is already over.
    spiral.sub_mode = std::make_unique<ModeToPosition>(rover.driver, Waypoint{{0, 0.5}, colors::white});
    spiral.do_();
    EXPECT_EQ(spiral.sub_mode, nullptr) << "a finished run is dropped without running";
    spiral.do_();
    ASSERT_TRUE(spiral.turning);
    auto* turn = as<ModeTurn>(spiral.sub_mode.get());
    ASSERT_NE(turn, nullptr);
    EXPECT_DOUBLE_EQ(turn->desired_direction->value(), 90);

    // Now the turn is replaced: its end starts the next straight leg.
    spiral.sub_mode = std::make_unique<ModeToPosition>(rover.driver, Waypoint{{0, 0}, colors::white});
    spiral.do_();
    spiral.do_();
    EXPECT_FALSE(spiral.turning);
    EXPECT_EQ(spiral.turns, 1);
    ASSERT_NE(spiral.sub_mode, nullptr);
    EXPECT_EQ(spiral.sub_mode->text(), "straight for 3.0 s");
    EXPECT_DOUBLE_EQ(as<ModeGoStraight>(spiral.sub_mode.get())->desired_direction->value(), 90);
}

}  // namespace
