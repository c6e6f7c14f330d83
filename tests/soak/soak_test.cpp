// A long Ultra game that plays itself: one home base against 30 enemy bases, the player launching a
// swarm every few minutes, at 25 frames per second on a fake clock. The rules of the battle are
// checked after every frame, and every report interval the memory in use is printed beside the
// number of drones launched: with wrecks kept for the whole run, memory may grow with the drones,
// and with nothing else.
//
// VELMORA_SOAK_SECONDS sets the simulated time (default 600 s; three hours for scripts/soak.sh) and
// VELMORA_SOAK_SEED the seed; the report comes every half hour, or every fifth of a shorter run.
// An Ultra game is lost when its one home base falls, which with every seed tried happens within
// the first minutes: the soak notes the end and goes on simulating the battle for the whole time,
// enemy bases launching and the player's launches refused.

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base.h"
#include "game.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "support/battle_rules.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ASAN 1
#endif
#ifdef VELMORA_ASAN
// From the sanitizer runtime (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int FRAMES_PER_SECOND = HeadlessBattle::FRAMES_PER_SECOND;

// Bytes the program holds on the heap right now.
std::size_t heap_in_use() {
#ifdef VELMORA_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

long long soak_seconds() {
    const char* text = std::getenv("VELMORA_SOAK_SECONDS");
    return text && *text ? std::atoll(text) : 600;
}

std::uint64_t soak_seed() {
    const char* text = std::getenv("VELMORA_SOAK_SEED");
    return text && *text ? std::strtoull(text, nullptr, 10) : 2026;
}

struct Checkpoint {
    long long second;
    std::size_t drones;
    std::size_t heap;
};

class Soak : public ::testing::Test {
protected:
    Soak() : battle(soak_seed()) {}

    Game& game() { return battle.game(); }
    Scene& scene() { return battle.scene(); }

    HeadlessBattle battle;
};

TEST_F(Soak, AnUltraGameKeepsItsRulesAndItsMemoryGrowsOnlyWithTheDrones) {
    const long long seconds = soak_seconds();
    const long long frames_total = seconds * FRAMES_PER_SECOND;
    const long long report_every = std::min<long long>(1800, std::max<long long>(1, seconds / 5)) * FRAMES_PER_SECOND;
    const long long launch_every = 30 * FRAMES_PER_SECOND;  // the player sends a swarm of ten every 30 s

    scene().home_bases_count = 1;
    scene().enemy_bases_count = 30;
    ASSERT_TRUE(game().is_ultra());
    ASSERT_TRUE(scene().set_spawn_batch_size(10));
    game().start();
    ASSERT_EQ(scene().enemy_bases.size(), 30u);
    scene().spawn_drones();

    const BuiltinClasses& classes = game().own_drone_set.builtins;
    const std::vector<DroneClassPtr> swarm_classes{classes.FastTrackedRover, classes.TrackedRover,
                                                   classes.FastTrackedRover, classes.RunnerRover,
                                                   classes.FastTrackedRover, classes.HeavyTrackedRover};
    BattleRules rules(battle);
    std::optional<long long> ended_at;

    // The test's own records are dropped as they come, so the heap holds only the game.
    auto forget_output = [&] {
        battle.world.out.str("");
        battle.world.out.clear();
        battle.world.game_log.records.clear();
        battle.world.scene_log.records.clear();
    };
    forget_output();
    std::vector<Checkpoint> checkpoints{{0, scene().rovers().size(), heap_in_use()}};
    std::printf("%8s %8s %8s %8s %10s %12s %14s\n", "minute", "drones", "own", "wrecks", "budget", "heap KiB",
                "KiB per drone");

    for (long long f = 1; f <= frames_total; ++f) {
        if (f % launch_every == 0) {
            scene().spawn_swarm_from_active_home_base(swarm_classes[(f / launch_every) % swarm_classes.size()]);
            rules.take_new_drones();
            if (!scene().swarms.empty()) game().swarm = scene().swarms.back().get();
        }
        battle.frame();
        if (!game().running && !ended_at) {
            ended_at = f;  // the battle goes on being simulated
            const HomeBase& home = *scene().home_bases.front();
            std::printf("ended at %lld s: %s, home base damage %.0f of %.0f, budget %lld, own alive %zu\n",
                        f / FRAMES_PER_SECOND, game().exit_message.value_or("-").c_str(), home.damage,
                        home.max_damage(), game().score, scene().own_alive_rovers().size());
        }
        ASSERT_NO_FATAL_FAILURE(rules.check_frame(f, battle.world.out.str()));
        forget_output();

        if (f % report_every == 0 || f == frames_total) {
            Checkpoint c{f / FRAMES_PER_SECOND, scene().rovers().size(), heap_in_use()};
            const Checkpoint& first = checkpoints.front();
            double per_drone = c.drones > first.drones
                                   ? (double(c.heap) - double(first.heap)) / 1024.0 / double(c.drones - first.drones)
                                   : 0.0;
            std::printf("%8lld %8zu %8d %8zu %10lld %12.0f %14.2f\n", c.second / 60, c.drones, rules.own_launched(),
                        rules.wrecks(), game().score, double(c.heap) / 1024.0, per_drone);
            std::fflush(stdout);
            checkpoints.push_back(c);
        }
    }

    // Memory follows the drones: from one report to the next it grows by no more than 8 KiB for
    // each new drone (a drone with its chassis, driver, strategy and full trail of 100 points takes
    // 3 to 4 KiB) and 1 MiB of slack for the allocator's own bookkeeping.
    for (std::size_t i = 1; i < checkpoints.size(); ++i) {
        const Checkpoint& a = checkpoints[i - 1];
        const Checkpoint& b = checkpoints[i];
        double allowed = 8 * 1024.0 * double(b.drones - a.drones) + 1024.0 * 1024.0;
        EXPECT_LE(double(b.heap) - double(a.heap), allowed)
            << "heap grew by " << (double(b.heap) - double(a.heap)) / 1024 << " KiB from minute " << a.second / 60
            << " to " << b.second / 60 << " with " << (b.drones - a.drones) << " new drones";
    }
    const Checkpoint& last = checkpoints.back();
    std::printf("%lld simulated seconds, %zu drones (%d own), %zu wrecks, %s\n", seconds, last.drones,
                rules.own_launched(), rules.wrecks(),
                ended_at ? ("battle ended at minute " + std::to_string(*ended_at / FRAMES_PER_SECOND / 60) + ": " +
                            game().exit_message.value_or("-"))
                               .c_str()
                         : "battle still going");
    EXPECT_GT(rules.wrecks(), 0u) << "nobody fought";
}

}  // namespace
