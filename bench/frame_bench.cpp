// The cost of one whole simulated frame on a crowded battlefield: every drone's move, the drivers and
// housekeeping, the fog of war, and the map's drawing entries of every visible object. The scene is
// that of a long Ultra game (1 home base, 30 enemy bases, 8,000 drones of which about 300 alive) and
// 4 and 16 times as many drones.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <numbers>
#include <vector>

#include "base.h"
#include "game.h"
#include "modes/mode.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "support/crowded_battle.h"

namespace {

constexpr double DT = 0.04;

// The crowded battlefield, one simulated frame after another.
struct SimulatedBattle : CrowdedBattle {
    using CrowdedBattle::CrowdedBattle;

    // One frame of the main loop without the display and the keys; the processor time of each phase is
    // added up (the machine may be shared, so wall time says less).
    void frame() {
        Scene& scene = *world.scene;
        world.game.loop += 1;
        auto t0 = CpuClock::now();
        scene.actualize_visible_objects();
        auto t1 = CpuClock::now();
        entries.clear();
        double scale = 5;
        for (SceneObject* object : scene.get_all_visible_objects()) object->get_drawing_functions(scale, entries);
        auto t2 = CpuClock::now();
        world.clock.advance(DT);
        for (Rover* rover : scene.rovers()) rover->update(DT);
        auto t3 = CpuClock::now();
        world.game.do_();
        if (world.game.loop % 5 == 0)
            for (auto& base : scene.enemy_bases) base->do_();
        if (world.game.loop % 40 == 0) world.game.score += static_cast<long long>(scene.enemy_bases.size());
        auto t4 = CpuClock::now();
        visibility += t1 - t0;
        drawing += t2 - t1;
        updates += t3 - t2;
        drivers += t4 - t3;
    }

    struct CpuClock {
        using duration = std::chrono::duration<double, std::milli>;
        static duration now() { return duration(1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC); }
    };
    CpuClock::duration visibility{}, drawing{}, updates{}, drivers{};
    DrawEntries entries;
};

// Runs frames of a battle with `drones` drones of which `alive` fight and reports the phases.
void run_frames(benchmark::State& state, int drones, int alive) {
    SimulatedBattle battle(drones, alive);
    battle.frame();  // the wrecks drop their strategies once
    battle.visibility = battle.drawing = battle.updates = battle.drivers = {};
    const auto alive_at_start = battle.world.scene->alive_rovers().size();
    for (auto _ : state) {
        battle.frame();
        benchmark::DoNotOptimize(battle.entries.data());
    }
    auto per_frame_ms = [&](SimulatedBattle::CpuClock::duration d) {
        return d.count() / static_cast<double>(state.iterations());
    };
    state.counters["objects"] = static_cast<double>(battle.world.scene->get_all_objects().size());
    state.counters["alive_start"] = static_cast<double>(alive_at_start);
    state.counters["alive_end"] = static_cast<double>(battle.world.scene->alive_rovers().size());
    state.counters["visible"] = static_cast<double>(battle.world.scene->get_all_visible_objects().size());
    state.counters["entries"] = static_cast<double>(battle.entries.size());
    state.counters["ms_visibility"] = per_frame_ms(battle.visibility);
    state.counters["ms_drawing"] = per_frame_ms(battle.drawing);
    state.counters["ms_updates"] = per_frame_ms(battle.updates);
    state.counters["ms_drivers"] = per_frame_ms(battle.drivers);
}

// The whole scene grows: wrecks and fighters alike. On the same battlefield the fighters stand ever
// closer, so each one sees, and is seen by, more of the others.
void BM_Frame(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    run_frames(state, 8000 * factor, 300 * factor);
}

// Only the wrecks grow, as in an ever longer game: the fight itself stays the same size.
void BM_FrameMoreWrecks(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    run_frames(state, 8000 * factor, 300);
}

// 25 frames are one second of play: the crowd thins out little meanwhile.
BENCHMARK(BM_Frame)->Arg(1)->Arg(4)->Arg(16)->Iterations(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameMoreWrecks)->Arg(1)->Arg(4)->Arg(16)->Iterations(25)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
