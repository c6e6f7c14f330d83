// A whole battle that plays itself: one home base against three enemy bases, the default strategies,
// ten simulated minutes at 25 frames per second on a fake clock, with the game's invariants checked
// after every frame.

#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "base.h"
#include "game.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "support/battle_rules.h"

namespace {

constexpr long long TEN_MINUTES = 15000;  // frames

class Simulation : public ::testing::TestWithParam<std::uint64_t> {
protected:
    Simulation() : battle(GetParam()) {}

    Game& game() { return battle.game(); }
    Scene& scene() { return battle.scene(); }

    HeadlessBattle battle;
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

    BattleRules rules(battle);
    long long frames = 0;
    while (game().running && frames < TEN_MINUTES) {
        if (auto it = launches.find(frames); it != launches.end()) {
            scene().spawn_swarm_from_active_home_base(it->second);
            rules.take_new_drones();
            if (!scene().swarms.empty()) game().swarm = scene().swarms.back().get();
        }
        std::size_t out_before = battle.world.stdout_text().size();
        battle.frame();
        ++frames;
        ASSERT_NO_FATAL_FAILURE(rules.check_frame(frames, battle.world.stdout_text().substr(out_before)));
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
    EXPECT_GT(rules.wrecks(), 0u) << "nobody fought";
    EXPECT_GE(rules.own_launched(), 3 + 3) << "the first swarm and at least one of the player's";
    std::cout << "seed " << GetParam() << ": " << frames << " frames, " << scene().rovers().size() << " drones ("
              << rules.own_launched() << " own), " << rules.wrecks() << " destroyed, enemy bases left "
              << scene().get_enemy_bases_alive_count() << ", budget " << game().score << ", "
              << game().exit_message.value_or("still fighting") << "\n";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Simulation, ::testing::Values(1u, 7u, 2024u));

}  // namespace
