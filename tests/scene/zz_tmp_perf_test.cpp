/*
 * Measures the cost of a frame in a scene with 8000 drones and prints milliseconds per frame; it
 * asserts nothing. The first loop runs the visibility update together with the queries of the live
 * drones, and three further loops time the online check, the search for other damageable objects
 * and the update separately.
 */
#include <gtest/gtest.h>
#include <chrono>
#include "random.h"
#include "support/drones.h"

TEST(TmpPerf, EightThousandDrones) {
    TestWorld world(3, false);
    auto& b = world.game.own_drone_set.builtins;
    world.scene->enemy_bases_count = 30;
    world.scene->spawn_bases();
    SeededRandom r(9);
    std::vector<DroneClassPtr> own = {b.FastTrackedRover, b.ObserverRover, b.TrackedRover, b.TransponderRover};
    for (int i = 0; i < 8000; ++i) {
        // Sides alternate: odd i is an enemy, even i an own drone.
        bool enemy = i % 2;
        auto cls = enemy ? b.DroneViper : own[i % 4 == 3 && i > 7900 ? 3 : (i / 2) % 3];
        Rover& d = place_drone(world, cls, r.uniform_int(-900, 900), r.uniform_int(-900, 900), 0, enemy);
        // The first 7700 become wrecks, which leaves 300 drones to query, 150 on each side.
        if (i < 7700) d.damage = 1e9;
    }
    auto t0 = std::chrono::steady_clock::now();
    int frames = 50;
    long long online = 0, dmg = 0;
    // No drone moves between frames, so the loop measures repeated updates of a standing scene.
    for (int f = 0; f < frames; ++f) {
        world.scene->actualize_visible_objects();
        for (Rover* d : world.scene->alive_rovers()) {
            online += d->is_online();
            dmg += d->get_nearby_damageable_objects().size();
        }
    }
    auto t1 = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
    // The sums run over all frames, so they are divided by the frame count too; the integer
    // division drops any fraction.
    std::printf("per frame: %.3f ms, visible %zu, online %lld, nearby %lld\n", ms,
                world.scene->get_all_visible_objects().size(), online / frames, dmg / frames);
    t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) for (Rover* d : world.scene->alive_rovers()) online += d->is_online();
    t1 = std::chrono::steady_clock::now();
    std::printf("online alone: %.3f ms\n", std::chrono::duration<double, std::milli>(t1 - t0).count() / frames);
    t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) for (Rover* d : world.scene->alive_rovers()) dmg += world.scene->get_other_damageable_objects(d).size();
    t1 = std::chrono::steady_clock::now();
    std::printf("others alone: %.3f ms\n", std::chrono::duration<double, std::milli>(t1 - t0).count() / frames);
    t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) world.scene->actualize_visible_objects();
    t1 = std::chrono::steady_clock::now();
    std::printf("visibility alone: %.3f ms\n", std::chrono::duration<double, std::milli>(t1 - t0).count() / frames);
}
