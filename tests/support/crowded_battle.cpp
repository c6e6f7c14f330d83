#include "support/crowded_battle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base.h"
#include "modes/mode.h"
#include "rovers/rover.h"
#include "support/drones.h"

CrowdedBattle::CrowdedBattle(int drones, int alive, std::uint64_t seed) : world(seed, false) {
    Scene& scene = *world.scene;
    scene.home_bases_count = 1;
    scene.enemy_bases_count = 30;
    world.game.start();
    const BuiltinClasses& c = world.game.own_drone_set.builtins;
    const DroneClassPtr own[] = {c.TrackedRover, c.FastTrackedRover, c.HeavyTrackedRover, c.ObserverRover,
                                 c.RunnerRover};
    const DroneClassPtr enemy[] = {c.DroneViper, c.DroneViper, c.DronePiggy, c.DroneTango};
    RandomSource& random = world.random;
    // The living ones are spread evenly through the list, as launches and losses interleave.
    int every = std::max(1, drones / std::max(1, alive));
    bool transponder_placed = false;
    for (int i = 0; i < drones; ++i) {
        bool lives = i % every == 0 && i / every < alive;
        bool is_enemy = lives ? (i / every) % 2 == 1 : i % 2 == 1;
        double r = random.uniform_int(0, 900);
        double a = random.uniform_int(0, 359) * std::numbers::pi / 180;
        // One live transponder relays for the player, as the launch rule allows.
        DroneClassPtr cls = is_enemy ? enemy[random.uniform_int(0, 3)] : own[random.uniform_int(0, 4)];
        if (!is_enemy && lives && !transponder_placed) {
            cls = c.TransponderRover;
            transponder_placed = true;
        }
        Rover& rover = place_drone(world, cls, r * std::sin(a), r * std::cos(a), random.uniform_int(0, 359), is_enemy);
        if (lives) {
            rover.driver.set_mode(cls->strategy_after_spawn());
        } else {
            rover.damage = rover.max_damage() + 1;
        }
    }
    // Everything the player's side has found stays found: every enemy base has been seen.
    for (auto& base : scene.enemy_bases) base->set_visible(true);
}
