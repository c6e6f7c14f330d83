// A crafted state holds numbers no battle makes: a restored health of 2.9e134 once reached a
// conversion to a whole number that has no result. The walk refuses every such number, and nothing
// it lets through breaks the rules (the sanitizer build shows what a plain one cannot).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base.h"
#include "crafted_snapshots.h"
#include "modes/mode.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "snapshot/battle_walk.h"
#include "snapshot/snapshot.h"
#include "snapshot/state_stream.h"
#include "support/drones.h"
#include "ux/keyboard.h"

namespace {

// A begun battle with drones of both sides close to each other, a player's class, a path and a few
// seconds played, the first drone selected.
struct SmallBattle {
    SmallBattle() {
        Game& game = fresh.game();
        TestWorld& world = fresh.world;
        game.game_clock.start(world.clock.now());
        game.start();
        fresh.loop.begin(world.clock.now());
        const BuiltinClasses& c = game.own_drone_set.builtins;
        world.scene->waypoint_collection.add_waypoint_real_position({10, 20});
        DroneClassPtr players = game.own_drone_set.clone(c.HeavyTrackedRover);
        own = &place_drone(world, players, 5, 5);
        own->set_mode(strategy_kind("ModeWaypoints"));
        runner = &place_drone(world, c.RunnerRover, -5, 5);
        runner->set_mode(strategy_kind("RoamAndDestroy"));
        viper = &place_drone(world, c.DroneViper, 40, 40, 0, true);
        viper->set_mode(strategy_kind("DestroyEnemyBase"));
        place_drone(world, c.DronePiggy, -40, -40, 90, true).set_mode(strategy_kind("MerryGoRound"));
        wreck = &place_drone(world, c.TrackedRover, 900, 900);
        wreck->damage = wreck->max_damage() + 1;
        for (int i = 0; i < 30; ++i) play_quiet_frame(world.clock, fresh.input, fresh.loop);
        game.rover = own;
    }
    Game& game() { return fresh.game(); }

    FreshGame fresh{77};
    Rover* own = nullptr;  // of a player's class
    Rover* runner = nullptr;
    Rover* viper = nullptr;
    Rover* wreck = nullptr;
};

void set_double(std::string& bytes, std::size_t at, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(bits >> (8 * i));
}

// Where the 8 bytes of `marker` stand in the state.
std::vector<std::size_t> places_of(const std::string& state, double marker) {
    std::string pattern(8, '\0');
    set_double(pattern, 0, marker);
    std::vector<std::size_t> places;
    for (std::size_t at = state.find(pattern); at != std::string::npos; at = state.find(pattern, at + 1))
        places.push_back(at);
    return places;
}

// The restore of a state, played on for a few frames, drawn, every object's texts asked for and
// every live drone detonated, so that each restored number meets what the rules make of it.
std::string restore_and_play(const std::string& state) {
    FreshGame fresh;
    const std::string error = snapshot::restore_state(state, fresh.game());
    if (!error.empty()) return error;
    Game& game = fresh.game();
    fresh.loop.resume();
    auto texts = [&game] {
        for (const auto& object : game.scene->objects()) (void)object->get_texts();
        for (const auto& base : game.scene->home_bases) (void)base->get_name();
        for (const auto& base : game.scene->enemy_bases) (void)base->get_name();
    };
    for (int i = 0; i < 3 && game.running; ++i) {
        replay::Frame frame;
        frame.dt_ms = 40;
        frame.wall_time = game.game_clock.last_wall() + 0.04;
        fresh.input.set(frame);
        fresh.loop.frame(true);
        texts();
    }
    for (Rover* rover : game.scene->rovers()) rover->detonate();
    texts();
    (void)snapshot::take(game);
    return {};
}

// Notes where each double of the walk is written.
class DoublePlaces : public StateWriter {
public:
    std::vector<std::size_t> places;

protected:
    void put(double& value) override {
        places.push_back(out_.size());
        StateWriter::put(value);
    }
};

}  // namespace

// Each number a battle cannot hold, put where the battle holds its own (a distinct number marks the
// place), is refused with the reason.
TEST(RestoredValues, ANumberNoBattleHoldsIsRefused) {
    const double max_double = std::numeric_limits<double>::max();
    struct Case {
        const char* what;
        double marker;
        std::function<void(SmallBattle&, double)> mark;
        double value;
        std::string error;
        bool last_only = false;  // the marker stands in the class record too: only the drone's is changed
    };
    const std::string negative_damage = "a negative damage";
    const std::string time = "a time out of range";
    const std::string place = "a place or a size out of range";
    const Case cases[] = {
        {"a drone's health beyond full", 0.1171875, [](SmallBattle& b, double m) { b.runner->damage = m; }, -2.9e134,
         negative_damage},
        {"a base's damage", 0.2109375, [](SmallBattle& b, double m) { b.game().scene->enemy_bases[0]->damage = m; },
         -2.9e134, negative_damage},
        {"a class's durability", 1234.5625, [](SmallBattle& b, double m) { b.own->drone_class->own.max_damage = m; },
         1e300, "a drone class's number out of range"},
        {"a class's warhead", 4321.5625,
         [](SmallBattle& b, double m) { b.own->drone_class->own.detonation_damage = m; }, 1e19,
         "a drone class's number out of range"},
        {"a drone's warhead", 2345.5625,
         [](SmallBattle& b, double m) {
             // A drone's make copies its class's warhead: the class's record comes first in the state.
             const DroneClassPtr drone_class = b.own->drone_class;
             drone_class->own.detonation_damage = m;
             place_drone(b.fresh.world, drone_class, 1, 1);
         },
         1e19, "a drone's make out of range", true},
        {"the start time", 1000.3046875, [](SmallBattle& b, double m) { b.game().start_time = m; }, 2.9e134, time},
        {"the game clock", 1234.0703125, [](SmallBattle& b, double m) { b.game().game_clock.set_frame(m, true); },
         -max_double, time},
        {"the key lockout", 1003.9453125, [](SmallBattle& b, double m) { b.game().keyboard->last_event = m; }, 1e300,
         time},
        {"a drone's speed", 0.37109375, [](SmallBattle& b, double m) { b.runner->chassis.set_speed(m); }, 1e6,
         "a speed beyond the chassis"},
        {"a drone's place", 5.0390625, [](SmallBattle& b, double m) { b.viper->position().x = m; }, 2.9e134, place},
        {"a drone's heading", 77.0078125, [](SmallBattle& b, double m) { b.viper->position().angle = m; }, 1e300,
         "a heading out of range"},
        {"a trail's point", 6.0234375,
         [](SmallBattle& b, double m) { b.wreck->map.emplace_back(Position(m, 1), false); }, -1e300, place},
        {"a waypoint", 7.0546875,
         [](SmallBattle& b, double m) {
             b.game().scene->waypoint_collection.add_waypoint_real_position({m, 0});
         },
         1e300, place},
        {"the map centre", 8.0703125, [](SmallBattle& b, double m) { b.game().scene->map_position.x = m; }, 1e300,
         place},
        {"the frame rate", 24.9609375, [](SmallBattle& b, double m) { b.game().fps = m; }, -1, "a negative frame rate"},
    };
    for (const Case& c : cases) {
        SmallBattle battle;
        c.mark(battle, c.marker);
        std::string state = snapshot::take(battle.game());
        const std::vector<std::size_t> places = places_of(state, c.marker);
        ASSERT_FALSE(places.empty()) << c.what;
        ASSERT_TRUE(c.last_only || places.size() == 1) << c.what;
        set_double(state, places.back(), c.value);
        const std::string error = restore_and_play(state);
        EXPECT_EQ(error.substr(0, error.find(" (at byte")), "corrupted state: " + c.error) << c.what;
        // The marker itself is a number the battle holds.
        set_double(state, places.back(), c.marker);
        EXPECT_EQ(restore_and_play(state), "") << c.what;
    }
}

// Every double of a battle's state, made one extreme number after another, is refused or leaves a
// battle that plays on, is drawn and detonates without a fault.
TEST(RestoredValues, NoNumberLetThroughBreaksTheRules) {
    SmallBattle battle;
    DoublePlaces writer;
    walk_battle(writer, battle.game());
    const std::string state = writer.take_bytes();
    ASSERT_GT(writer.places.size(), 300u);
    int refused = 0, played = 0;
    for (const std::size_t at : writer.places) {
        for (const double value : {2.9e134, -2.9e134, std::numeric_limits<double>::max()}) {
            std::string changed = state;
            set_double(changed, at, value);
            const std::string error = restore_and_play(changed);
            if (error.empty()) {
                ++played;
                continue;
            }
            ++refused;
            EXPECT_EQ(error.rfind("corrupted state: ", 0), 0u) << error;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(played, 0);
}
