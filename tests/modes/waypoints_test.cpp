/*
 * Drives a rover along the scene's path with the ModeWaypoints strategy and checks which legs it
 * starts, when it stops and what it reports. The tests fill the path first, then start the
 * strategy and play frames until the driver is idle; one calls do_() by hand to tell choosing a
 * leg from driving it. The strategy keeps an index into the route and a sub mode that drives to
 * the current point, and the tests read both.
 */
#include "modes/waypoints.h"

#include <string>
#include <vector>

#include "modes/to_position.h"
#include "modes_fixture.h"

namespace {

class Waypoints : public ModesTest {
protected:
    Path& path() { return world.scene->waypoint_collection; }

    // Runs the drone's current strategy through its driver for at most `max_frames` frames and
    // answers the texts of the legs in the order they started. With `jump` the drone is put onto the
    // location of its leg before each frame, so that only the route logic is under test.
    std::vector<std::string> follow(Rover& rover, int max_frames, std::size_t stop_after_legs = 1000,
                                    bool jump = true) {
        std::vector<std::string> legs;
        // Starts empty on every call, so index 0 counts as new, and a leg still running from an
        // earlier call is listed again unless the first frame finishes it.
        std::optional<std::size_t> last_index;
        for (int i = 0; i < max_frames && !is_idle(rover) && legs.size() < stop_after_legs; ++i) {
            if (auto* mode = as<ModeWaypoints>(&rover.driver.mode()); jump && mode) {
                if (auto* leg = as<ModeToPosition>(mode->sub_mode.get())) {
                    rover.position().x = leg->location().x;
                    rover.position().y = leg->location().y;
                }
            }
            frame(rover);
            // Looked up again because the frame may have replaced the strategy, as it does when
            // the route ends and the rover goes idle.
            auto* mode = as<ModeWaypoints>(&rover.driver.mode());
            if (mode && mode->sub_mode && mode->waypoint_collection_index != last_index) {
                last_index = mode->waypoint_collection_index;
                legs.push_back(mode->sub_mode->text());
            }
        }
        return legs;
    }

    std::string last_message() const { return world.game.status_bar.messages().front().message; }
};

TEST_F(Waypoints, VisitsTheRouteInOrderAndStopsAfterTheLast) {
    path().add_waypoint_real_position({0, 40});
    path().add_waypoint_real_position({-300, 40});
    path().add_waypoint_real_position({12.5, -7});
    Rover& rover = drone(0, 0, 0);
    rover.driver.set_mode(strategy_kind("ModeWaypoints"));
    std::vector<std::string> legs = follow(rover, 100);
    EXPECT_EQ(legs,
              (std::vector<std::string>{"To position [0, 40]", "To position [-300, 40]", "To position [12.5, -7]"}));
    ASSERT_TRUE(is_idle(rover));
    // The index reported is one past the last point: points 0, 1 and 2 were visited, so it reads
    // 3.
    EXPECT_EQ(last_message(), "Done: reached last waypoint at index 3");
    EXPECT_EQ(rover.chassis.speed(), 0);
    EXPECT_EQ(rover.chassis.rotation_speed(), 0);
}

TEST_F(Waypoints, DrivesAStraightRouteToItsEnd) {
    for (double y : {30, 60, 90}) path().add_waypoint_real_position({0, y});
    Rover& rover = drone(0, 0, 0);
    rover.driver.set_mode(strategy_kind("ModeWaypoints"));
    follow(rover, 2000, 1000, false);
    ASSERT_TRUE(is_idle(rover));
    EXPECT_EQ(last_message(), "Done: reached last waypoint at index 3");
    // The drone drives here instead of jumping, and its last leg ends about one unit short of the
    // point at 90; 88.5 to 89.5 passes.
    EXPECT_NEAR(rover.position().y, 89, 0.5);
    EXPECT_NEAR(rover.position().x, 0, 1e-9);
}

TEST_F(Waypoints, TheFirstLegStartsInTheFirstFrameAndRunsFromTheNext) {
    path().add_waypoint_real_position({0, 40});
    Rover& rover = drone(0, 0, 90);
    ModeWaypoints mode(rover.driver);
    EXPECT_FALSE(mode.waypoint_collection_index.has_value());
    mode.do_();
    EXPECT_EQ(mode.waypoint_collection_index, 0u);
    ASSERT_NE(as<ModeToPosition>(mode.sub_mode.get()), nullptr);
    EXPECT_EQ(rover.chassis.rotation_speed(), 0) << "the leg has not run yet";
    // The second call runs the leg: the drone heads 90 while its point lies at heading 0, so it
    // turns back with a negative rotation speed.
    mode.do_();
    EXPECT_EQ(rover.chassis.rotation_speed(), -18);
}

TEST_F(Waypoints, WithTheLoopFlagItStartsOverAtTheFirst) {
    path().add_waypoint_real_position({0, 30});
    path().add_waypoint_real_position({30, 30});
    path().add_waypoint_real_position({30, 0});
    Rover& rover = drone(0, 0, 0);
    rover.driver.mode_waypoints_loop = true;
    rover.driver.set_mode(strategy_kind("ModeWaypoints"));
    // Five legs are one full round of three and two of the next. This looping route does not go
    // idle, so the leg limit is what ends the call.
    std::vector<std::string> legs = follow(rover, 10000, 5);
    EXPECT_EQ(legs, (std::vector<std::string>{"To position [0, 30]", "To position [30, 30]", "To position [30, 0]",
                                              "To position [0, 30]", "To position [30, 30]"}));
    EXPECT_FALSE(is_idle(rover));

    // The flag is read when the route runs out, so clearing it lets the drone finish this round.
    rover.driver.mode_waypoints_loop = false;
    follow(rover, 10000);
    ASSERT_TRUE(is_idle(rover));
    EXPECT_EQ(last_message(), "Done: reached last waypoint at index 3");
}

TEST_F(Waypoints, AnEmptyRouteFinishesInTheFirstFrameWithOrWithoutTheLoopFlag) {
    for (bool loop : {false, true}) {
        Rover& rover = drone(0, 0, 0);
        rover.driver.mode_waypoints_loop = loop;
        rover.driver.set_mode(strategy_kind("ModeWaypoints"));
        // Given a speed first, so that the zero checked below shows that finishing stops the
        // drone.
        rover.chassis.set_speed(5);
        frame(rover);
        EXPECT_TRUE(is_idle(rover)) << loop;
        EXPECT_EQ(last_message(), "Done: reached last waypoint at index 0") << loop;
        EXPECT_EQ(rover.chassis.speed(), 0) << loop;
    }
}

TEST_F(Waypoints, ARouteGrowsWithThePathButOutlivesItsClearing) {
    path().add_waypoint_real_position({0, 30});
    Rover& rover = drone(0, 0, 0);
    rover.driver.set_mode(strategy_kind("ModeWaypoints"));
    std::vector<std::string> legs = follow(rover, 10, 1);
    ASSERT_EQ(legs, std::vector<std::string>{"To position [0, 30]"});

    path().add_waypoint_real_position({30, 30});
    path().add_waypoint_real_position({30, 60});
    // The path gets a new list here, while the strategy keeps the one it started on, now with
    // three points.
    path().clear();
    EXPECT_TRUE(path().waypoints->empty());
    path().add_waypoint_real_position({-100, -100});  // only later followers see this one

    // The jump puts the drone on [0, 30] before the first frame, which therefore already starts
    // the leg to [30, 30]; that is why the first leg is not listed again.
    auto more = follow(rover, 10000);
    EXPECT_EQ(more, (std::vector<std::string>{"To position [30, 30]", "To position [30, 60]"}));
    ASSERT_TRUE(is_idle(rover));
    EXPECT_EQ(last_message(), "Done: reached last waypoint at index 3");
}

}  // namespace
