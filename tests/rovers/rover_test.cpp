/*
 * Checks a single drone in a small test world: its texts and colours, its detonation, its movement
 * and trail, what it draws and which objects it sees. The tests place drones and bases with the
 * helpers, set damage, speed or the current selection directly, then call one method and read the
 * effects from the drone, the score, the status bar, the played sounds, the captured output or the
 * canvas. A drone counts as a wreck once its damage reaches max_damage(), and many tests make one
 * by assigning that value.
 */
#include "rovers/rover.h"

#include <gtest/gtest.h>

#include <cmath>

#include "modes/mode.h"
#include "support/drones.h"
#include "swarm.h"
#include "ux/screen.h"
#include "ux/ux.h"

namespace {

struct RoverTest : ::testing::Test {
    TestWorld world;
    // Refers into world, so it must stay declared after it: members are initialised in order of
    // declaration.
    BuiltinClasses& builtins = world.game.own_drone_set.builtins;

    const std::deque<Message>& status() { return world.game.status_bar.messages(); }
    // Status lines of one colour, oldest first.
    std::vector<std::string> lines(Color color) {
        std::vector<std::string> out;
        // The status bar keeps its newest message at index 0, so walking it backwards gives the
        // order in which the messages were added.
        for (auto it = status().rbegin(); it != status().rend(); ++it)
            if (it->color == color) out.push_back(it->message);
        return out;
    }
};

TEST_F(RoverTest, NameAndTextFollowTheClassAndTheState) {
    auto drone_class = std::make_shared<DroneClass>(builtins.TrackedRover);
    drone_class->own.class_name = "Alice";
    Rover& drone = place_drone(world, drone_class, 0, 0);
    EXPECT_EQ(drone.name(), "Alice #1");
    // The class is renamed after the drone was built: the name is read from the class each time,
    // while the number stays with the drone.
    drone_class->own.class_name = "Beatrice";
    EXPECT_EQ(drone.text(), "Beatrice #1");
    drone.damage = drone.max_damage();
    EXPECT_EQ(drone.text(), "Beatrice #1 wreck");
}

// The blast falls with the square of the distance: the Viper at 5 takes 50000 / 25 = 2000 and the
// base at 10 takes 50000 / 100 = 500. The score grows by the sum, 2500, although the Viper could
// bear only 500, so damage beyond destruction counts in full.
TEST_F(RoverTest, DetonationDamagesEverythingAroundAndEarnsPoints) {
    Rover& peon = place_drone(world, builtins.TrackedRover, 0, 0);
    Rover& viper = place_drone(world, builtins.DroneViper, 5, 0, 0, true);
    EnemyBase& base = place_enemy_base(world, 0, 10);
    long long score = world.game.score;

    peon.detonate();

    EXPECT_FALSE(peon.alive());
    // Detonation leaves the drone at its durability plus one, 1000 + 1.
    EXPECT_EQ(peon.damage, 1001);
    EXPECT_DOUBLE_EQ(viper.damage, 2000);
    EXPECT_FALSE(viper.alive());
    EXPECT_DOUBLE_EQ(base.damage, 500);
    EXPECT_EQ(world.game.score, score + 2500);
    // One sound and one error line: the Viper destroyed by the blast does not detonate in turn.
    EXPECT_EQ(world.sound.played, std::vector<std::string>{"detonation.wav"});
    EXPECT_EQ(lines(Statusbar::ERROR_COLOR), std::vector<std::string>{"Drone Peon #1 (our) detonated at [0.0, 0.0]"});
    // The text form after the hit: the Viper is a wreck by then.
    EXPECT_NE(world.stdout_text().find("Dron Viper #2 wreck was damaged by 2000\n"), std::string::npos);
    EXPECT_NE(world.stdout_text().find("Dron EnemyBase was damaged by 500\n"), std::string::npos);
}

// Coordinates are rounded to one decimal in the message: -12.34 becomes -12.3 and 56.78 becomes
// 56.8.
TEST_F(RoverTest, EnemyDetonationMessageNamesTheSideAndPosition) {
    Rover& viper = place_drone(world, builtins.DroneViper, -12.34, 56.78, 0, true);
    viper.detonate();
    EXPECT_EQ(lines(Statusbar::ERROR_COLOR),
              std::vector<std::string>{"Drone Viper #1 (enemy) detonated at [-12.3, 56.8]"});
}

TEST_F(RoverTest, ASmallHitAddsDamageButNoPointsAndNoLine) {
    Rover& peon = place_drone(world, builtins.TrackedRover, 0, 0);
    // The distance is worked back from the damage: 50000 / d² = 0.7 gives d of about 267.
    Rover& far = place_drone(world, builtins.TrackedRover, std::sqrt(50000 / 0.7), 0);
    long long score = world.game.score;
    std::string before = world.stdout_text();
    peon.detonate();
    EXPECT_NEAR(far.damage, 0.7, 1e-9);
    EXPECT_EQ(world.game.score, score);
    // Also shows that the detonation message goes to the status bar and not to standard output.
    EXPECT_EQ(world.stdout_text(), before);
}

TEST_F(RoverTest, ADestroyedDroneDoesNotDetonateAgain) {
    Rover& peon = place_drone(world, builtins.TrackedRover, 0, 0);
    Rover& other = place_drone(world, builtins.TrackedRover, 3, 0);
    peon.damage = peon.max_damage();
    long long score = world.game.score;
    std::size_t messages = status().size();
    peon.detonate();
    // A detonation that ran would have left 1001 here and given the other drone, 3 away, about
    // 5556.
    EXPECT_EQ(peon.damage, peon.max_damage());
    EXPECT_EQ(other.damage, 0);
    EXPECT_EQ(world.game.score, score);
    EXPECT_TRUE(world.sound.played.empty());
    EXPECT_EQ(status().size(), messages);
}

TEST_F(RoverTest, LeavingTheBattlefieldWarnsThenDetonates) {
    // Heading 90 points along +x, so one update moves the drone by 10 * 0.04 = 0.4, from 999.9 to
    // 1000.3. The detonation message below gives the new place, so the border is checked after the
    // move.
    Rover& drone = place_drone(world, builtins.TrackedRover, 999.9, 0, 90);
    drone.chassis.set_speed(10);
    drone.update(0.04);
    EXPECT_FALSE(drone.alive());
    ASSERT_GE(status().size(), 2u);
    // Index 1 is the older message: the warning comes before the detonation.
    EXPECT_EQ(status()[1].message, "Drone Peon #1 out of battlefield, self-destruction activated");
    EXPECT_EQ(status()[1].color, Statusbar::WARNING_COLOR);
    EXPECT_EQ(status()[0].message, "Drone Peon #1 (our) detonated at [1000.3, 0.0]");
}

TEST_F(RoverTest, TrailPointOnEvery21stUpdateKeepingTheNewest100) {
    Rover& drone = place_drone(world, builtins.TrackedRover, -500, 0, 90);
    drone.chassis.set_speed(10);
    auto x_after = [](int updates) { return -500 + 0.4 * updates; };
    for (int update = 1; update <= 63; ++update) {
        drone.update(0.04);
        // Integer division: 0 up to update 20, 1 from update 21, 2 from update 42 and 3 at update
        // 63.
        EXPECT_EQ(drone.map.size(), static_cast<std::size_t>(update / 21)) << "update " << update;
    }
    EXPECT_NEAR(drone.map[0].position.x, x_after(21), 1e-6);
    EXPECT_NEAR(drone.map[2].position.x, x_after(63), 1e-6);
    EXPECT_FALSE(drone.map[0].enemy);

    // 2121 updates make 101 points, one more than the trail holds. The drone ends at -500 + 0.4 *
    // 2121 = 348.4, well inside the battlefield, so it lives through the whole run.
    for (int update = 64; update <= 21 * 101; ++update) drone.update(0.04);
    ASSERT_EQ(drone.map.size(), 100u);
    EXPECT_NEAR(drone.map.front().position.x, x_after(42), 1e-6);  // the first point is gone
    EXPECT_NEAR(drone.map.back().position.x, x_after(21 * 101), 1e-6);
}

TEST_F(RoverTest, TheUpdateThatDestroysTheDroneStillLeavesATrailPoint) {
    Rover& drone = place_drone(world, builtins.TrackedRover, 999.9, 0, 90, true);
    // With the counter at 20, the next update is the one that records a point; the same update
    // carries the drone over the border and destroys it.
    drone.historical_position_skip_counter = 20;
    drone.chassis.set_speed(10);
    drone.update(0.04);
    ASSERT_EQ(drone.map.size(), 1u);
    EXPECT_TRUE(drone.map[0].enemy);
}

TEST_F(RoverTest, AWreckDropsToTheIdleStrategyAndNoLongerMoves) {
    Rover& drone = place_drone(world, builtins.TrackedRover, 0, 0, 90);
    drone.set_mode(strategy_kind("MerryGoRound"));
    drone.chassis.set_speed(10);
    drone.damage = drone.max_damage();
    drone.update(1);
    EXPECT_EQ(drone.mode()->text(), "ModeNone");
    EXPECT_EQ(drone.position().x, 0);
    Mode* idle = drone.mode();
    drone.update(1);
    EXPECT_EQ(drone.mode()->text(), "ModeNone");
    // The same object as before: a wreck that is already idle keeps its strategy instead of
    // getting a new one on each update.
    EXPECT_EQ(drone.mode(), idle);
    // A wreck's updates do not count towards the next trail point.
    EXPECT_EQ(drone.historical_position_skip_counter, 0);
    // A strategy handed to the wreck afterwards (an order to its swarm, say) is dropped again.
    drone.set_mode(strategy_kind("MerryGoRound"));
    drone.update(1);
    EXPECT_EQ(drone.mode()->text(), "ModeNone");
    EXPECT_EQ(drone.position().x, 0);
}

// Pins the order in which the colour is chosen for an own drone: wreck, then offline, then member
// of the selected swarm, then direct control, then plain blue. The drone at 900 is too far from
// the home base to be in contact, the one at 10 is not.
TEST_F(RoverTest, ColourBySideAndState) {
    place_home_base(world, 0, 0);
    Rover& own = place_drone(world, builtins.TrackedRover, 10, 0);
    Rover& offline = place_drone(world, builtins.TrackedRover, 900, 0);
    Rover& enemy = place_drone(world, builtins.DroneViper, 20, 0, 0, true);
    Swarm swarm;
    swarm.add_drone(own);
    swarm.add_drone(offline);

    EXPECT_EQ(own.get_color(), colors::blue);
    EXPECT_EQ(offline.get_color(), (Color{70, 70, 100}));
    EXPECT_EQ(enemy.get_color(), colors::red);

    world.game.rover = &own;
    EXPECT_EQ(own.get_color(), colors::lightblue);
    world.game.swarm = &swarm;  // the swarm test comes before the direct-control test
    EXPECT_EQ(own.get_color(), (Color{200, 200, 255}));
    // Also in the selected swarm, yet it keeps the offline colour.
    EXPECT_EQ(offline.get_color(), (Color{70, 70, 100}));

    // The drone is still in the selected swarm and under direct control here, so the wreck colour
    // beats both.
    own.damage = own.max_damage();
    enemy.damage = enemy.max_damage();
    EXPECT_EQ(own.get_color(), (Color{0, 0, 96}));
    EXPECT_EQ(enemy.get_color(), (Color{96, 0, 0}));
}

TEST_F(RoverTest, MapSymbolOfLiveDronesWrecksAndRelays) {
    const double scale = 5;
    Rover& own = place_drone(world, builtins.TrackedRover, 900, 0, 30);  // offline, still sees
    DrawEntries entries;
    own.get_drawing_functions(scale, entries);
    Color offline{70, 70, 100};
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].shape, Shape(CircleShape{10, offline, 0}));
    EXPECT_EQ(entries[0].layer, "rovers");
    EXPECT_EQ(entries[1].shape, Shape(AngledLine{20, 30, offline}));
    EXPECT_EQ(entries[1].layer, "rovers");
    // The sight radius follows the map scale: 20 * 5 = 100.
    EXPECT_EQ(entries[2].shape, Shape(CircleShape{100, Color{15, 15, 15}, 0}));
    EXPECT_EQ(entries[2].layer, "vision_circles");

    Rover& relay = place_drone(world, builtins.TransponderRover, 900, 0, 0);
    entries.clear();
    relay.get_drawing_functions(scale, entries);
    ASSERT_EQ(entries.size(), 4u);
    // The relay circle is 300 * 5 = 1500 and comes before the vision disc, which moves to index 3.
    EXPECT_EQ(entries[2].shape, Shape(CircleShape{1500, colors::yellow, 1}));
    EXPECT_EQ(entries[2].layer, "rovers");
    EXPECT_EQ(entries[3].layer, "vision_circles");

    Rover& enemy = place_drone(world, builtins.DroneViper, 0, 0, 0, true);
    entries.clear();
    enemy.get_drawing_functions(scale, entries);
    EXPECT_EQ(entries.size(), 2u);  // no vision disc for the enemy

    own.damage = own.max_damage();
    entries.clear();
    own.get_drawing_functions(scale, entries);
    Color wreck{0, 0, 96};
    ASSERT_EQ(entries.size(), 2u);  // the cross, and no vision disc
    // The arms reach 7 each way, the class's wreck_cross_size, without the scale of 5 applied.
    EXPECT_EQ(entries[0].shape, Shape(LineShape{{-7, -7}, {7, 7}, wreck}));
    EXPECT_EQ(entries[1].shape, Shape(LineShape{{-7, 7}, {7, -7}, wreck}));
    EXPECT_EQ(entries[1].layer, "rovers");
}

TEST_F(RoverTest, OverlaysOfTheDroneUnderDirectControl) {
    place_home_base(world, 0, 0);
    Rover& drone = place_drone(world, builtins.TrackedRover, 10, 20, 90);
    auto& ux = *world.game.ux_object;
    Position centre(1.43, 2.5, 0);
    // The screen takes offsets from the centre of the view, so the centre is subtracted from the
    // drone's position first.
    Vec2 point = ux.screen.translate_position_to_screen({10 - 1.43, 20 - 2.5});

    world.canvas().clear();
    drone.draw(ux, centre);
    // Without direct control, draw() adds neither the rotated image nor the heading line.
    EXPECT_TRUE(world.canvas().of(CanvasOp::blit).empty());
    EXPECT_TRUE(world.canvas().of(CanvasOp::line).empty());

    world.game.rover = &drone;
    world.canvas().clear();
    drone.draw(ux, centre);
    ASSERT_EQ(world.canvas().of(CanvasOp::blit).size(), 1u);
    EXPECT_DOUBLE_EQ(world.canvas().of(CanvasOp::blit)[0].angle, 270);
    // The heading line must be the last thing drawn, since it is taken from the end of the list.
    auto line = world.canvas().ops.back();
    ASSERT_EQ(line.kind, CanvasOp::line);
    EXPECT_EQ(line.color, colors::lightyellow);
    EXPECT_NEAR(line.a.x, point.x, 1e-9);
    EXPECT_NEAR(line.a.y, point.y, 1e-9);
    EXPECT_NEAR(line.b.x, point.x + 500, 1e-6);  // facing east: to the right on the screen
    EXPECT_NEAR(line.b.y, point.y, 1e-6);
}

// A drone takes its durability, warhead and sight from the class when it is built, so later edits
// leave them alone. Price and relay distance are asked of the class each time: 3100 / 30 gives
// 103, 30 of sight gives 1500 and 600 of durability gives 1200, though this drone still has the
// old values.
TEST_F(RoverTest, DronesCopyDurabilityWarheadAndSightButFollowPriceAndRelay) {
    auto drone_class = world.game.own_drone_set.clone(builtins.TransponderRover);
    Rover& drone = place_drone(world, drone_class, 0, 0);
    drone_class->own.detonation_damage = 3100;
    drone_class->own.max_damage = 600;
    drone_class->own.detect_distance = 30;
    drone_class->own.downlink_connection_distance.emplace(100);
    EXPECT_EQ(drone.detonation_damage, 100);
    EXPECT_EQ(drone.max_damage(), 500);
    EXPECT_EQ(drone.detect_distance, 20);
    EXPECT_EQ(drone.get_price(), 500 + 103 + 1500 + 1200);
    EXPECT_EQ(drone.downlink_connection_distance(), 100);
}

TEST_F(RoverTest, NearbyObjectsAreTheOtherLiveDamageablesWithinSight) {
    Rover& peon = place_drone(world, builtins.TrackedRover, 0, 0);  // sees 20 m
    Rover& at_edge = place_drone(world, builtins.DroneViper, 20, 0, 0, true);
    place_drone(world, builtins.DroneViper, 20.01, 0, 0, true);
    Rover& wreck = place_drone(world, builtins.TrackedRover, 1, 0);
    wreck.damage = wreck.max_damage();
    EnemyBase& base = place_enemy_base(world, 0, -5);
    auto nearby = peon.get_nearby_damageable_objects();
    // The edge is inclusive: exactly 20 counts, 20.01 does not. The asker and the wreck are left
    // out, and the order is not by distance, as the base at 5 comes after the drone at 20.
    EXPECT_EQ(nearby, (std::vector<DamageableObject*>{&at_edge, &base}));
}

}  // namespace
