// A whole battle that plays itself: one home base against three enemy bases, the default strategies,
// ten simulated minutes at 25 frames per second on a fake clock, with the game's invariants checked
// after every frame.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "base.h"
#include "game.h"
#include "game_loop.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "support/world.h"
#include "swarm.h"
#include "ux/keyboard.h"

namespace {

constexpr double DT = 0.04;
constexpr long long TEN_MINUTES = 15000;  // frames

// Points for damage dealt that detonations reported on standard output since `from`.
long long points_reported(const std::string& out, std::size_t from) {
    static const std::regex damaged("was damaged by (\\d+)\n");
    long long sum = 0;
    for (auto it = std::sregex_iterator(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), damaged);
         it != std::sregex_iterator(); ++it)
        sum += std::stoll((*it)[1]);
    return sum;
}

bool finite(const Position& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.angle.value_or(0));
}

class Simulation : public ::testing::TestWithParam<std::uint64_t> {
protected:
    Simulation()
        : world(GetParam(), false),
          keyboard(world.clock, world.window.keys_),
          loop(world.game, world.window, keyboard) {}

    Game& game() { return world.game; }
    Scene& scene() { return *world.scene; }

    // One frame as the main loop runs it, without drawing and keys.
    void frame() {
        game().loop += 1;
        scene().actualize_visible_objects();
        world.clock.advance(DT);
        for (std::size_t i = 0; i < scene().rovers().size(); ++i) scene().rovers()[i]->update(DT);
        loop.update_periodic_actions();
    }

    TestWorld world;
    Keyboard keyboard;
    GameLoop loop;
};

TEST_P(Simulation, TenMinutesOfBattleKeepTheRules) {
    scene().home_bases_count = 1;
    scene().enemy_bases_count = 3;
    game().start();
    ASSERT_EQ(scene().enemy_bases.size(), 3u);
    scene().spawn_drones();

    const BuiltinClasses& classes = game().own_drone_set.builtins;
    // The player's launches: frame -> class.
    const std::map<long long, DroneClassPtr> launches{
        {50, classes.HeavyTrackedRover}, {400, classes.TrackedRover}, {1500, classes.FastTrackedRover},
        {4000, classes.ObserverRover},   {7000, classes.RunnerRover}, {11000, classes.FastTrackedRover}};

    std::set<std::string> names;
    std::set<const Rover*> wrecks;
    std::map<const DamageableObject*, double> damage;
    std::size_t known = 0;
    int destroyed = 0;
    int own_launched = 0;

    auto take_new_drones = [&](long long& cost) {
        for (; known < scene().rovers().size(); ++known) {
            const Rover* r = scene().rovers()[known];
            EXPECT_TRUE(names.insert(r->ip).second) << "drone number used twice: " << r->ip;
            if (!r->enemy) {
                cost += r->get_price();
                ++own_launched;
            }
        }
    };
    long long ignored = 0;
    take_new_drones(ignored);
    long long score = game().score;

    long long frames = 0;
    while (game().running && frames < TEN_MINUTES) {
        long long cost = 0;
        if (auto it = launches.find(frames); it != launches.end()) {
            scene().spawn_swarm_from_active_home_base(it->second);
            take_new_drones(cost);
            if (!scene().swarms.empty()) game().swarm = scene().swarms.back().get();
        }
        std::size_t out_before = world.stdout_text().size();
        frame();
        ++frames;
        take_new_drones(cost);

        // The budget moves only by launches, the per-40-frames bonus and points for damage dealt.
        long long bonus = game().loop % 40 == 0 ? static_cast<long long>(scene().enemy_bases.size()) : 0;
        long long points = points_reported(world.stdout_text(), out_before);
        ASSERT_EQ(game().score, score - cost + bonus + points) << "frame " << frames;
        score = game().score;

        std::vector<DamageableObject*> everything;
        for (Rover* r : scene().rovers()) everything.push_back(r);
        for (auto& b : scene().home_bases) everything.push_back(b.get());
        for (auto& b : scene().enemy_bases) everything.push_back(b.get());
        for (DamageableObject* o : everything) {
            ASSERT_TRUE(finite(o->position())) << o->text() << " at frame " << frames;
            ASSERT_GE(o->damage, damage[o]) << "damage never heals: " << o->text();
            damage[o] = o->damage;
        }
        for (Rover* r : scene().rovers()) {
            if (wrecks.count(r)) {
                ASSERT_FALSE(r->alive()) << r->name() << " came back at frame " << frames;
            } else if (!r->alive()) {
                wrecks.insert(r);
                ++destroyed;
            }
        }
        if (game().swarm) {
            bool listed = false;
            for (auto& s : scene().swarms) listed |= s.get() == game().swarm;
            // Only an emptied swarm leaves the list; it then shows as no selection.
            ASSERT_TRUE(listed || game().swarm->size() == 0) << "a selected swarm with members left the list";
            if (!listed) {
                ASSERT_NE(game().selected_unit(), game().swarm);
            }
            for (Rover* m : game().swarm->members) EXPECT_TRUE(m->alive());
        }
    }

    // The battle ended by its own rules, or is still going after ten minutes.
    if (!game().running) {
        ASSERT_TRUE(game().exit_message.has_value());
        if (*game().exit_message == "Mission successful.") {
            EXPECT_TRUE(scene().get_victory());
        } else {
            EXPECT_EQ(*game().exit_message, "Mission failed.");
            EXPECT_TRUE(scene().is_gameover());
        }
    } else {
        EXPECT_EQ(frames, TEN_MINUTES);
        EXPECT_FALSE(scene().get_victory());
        EXPECT_FALSE(scene().is_gameover());
    }
    EXPECT_GT(destroyed, 0) << "nobody fought";
    EXPECT_GE(own_launched, 3 + 3) << "the first swarm and at least one of the player's";
    std::cout << "seed " << GetParam() << ": " << frames << " frames, " << scene().rovers().size() << " drones ("
              << own_launched << " own), " << destroyed << " destroyed, enemy bases left "
              << scene().get_enemy_bases_alive_count() << ", budget " << game().score << ", "
              << game().exit_message.value_or("still fighting") << "\n";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Simulation, ::testing::Values(1u, 7u, 2024u));

}  // namespace
