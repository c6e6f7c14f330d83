// The cost of one whole simulated frame on a crowded battlefield: every drone's move, the drivers and
// housekeeping, the fog of war, and the map's drawing entries of every visible object. The scene is
// that of a long Ultra game (1 home base, 30 enemy bases, 8,000 drones of which about 300 alive) and
// 4 and 16 times as many drones. Beside it, on the same battles, the scene's fog of war and relay
// search are timed against the rules as written (one plain comparison after another), so that what
// the speed-ups win is a measured ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "support/literal_rules.h"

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
        // As the map does: every visible object in order, the one a few ahead asked of memory.
        const std::vector<SceneObject*>& visible = scene.get_all_visible_objects();
        for (std::size_t i = 0; i < visible.size(); ++i) {
            if (i + PREFETCH_AHEAD < visible.size()) prefetch_object(visible[i + PREFETCH_AHEAD]);
            visible[i]->get_drawing_functions(scale, entries);
        }
        auto t2 = CpuClock::now();
        world.clock.advance(DT);
        scene.update_drones(DT);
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
    // The work the rules themselves ask for, which grows with the fighters' density rather than with
    // our lists: the objects within detection distance of a live drone, counted over all of them at
    // the end (each drone's auto-detonation check weighs every one of them every frame).
    double nearby_pairs = 0;
    {
        Scene::NearbyIndexScope index(*battle.world.scene);
        for (Rover* rover : battle.world.scene->alive_rovers())
            nearby_pairs += static_cast<double>(battle.world.scene->get_nearby_damageable_objects(*rover).size());
    }
    state.counters["nearby_pairs"] = nearby_pairs;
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

// The battle of BM_Frame (`whole`) or of BM_FrameMoreWrecks at the benchmark's factor.
SimulatedBattle battle_at(const benchmark::State& state, bool whole) {
    const int factor = static_cast<int>(state.range(0));
    return SimulatedBattle(8000 * factor, whole ? 300 * factor : 300);
}

void report_ratio(benchmark::State& state, double scene_ms, double literal_ms) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms_scene"] = scene_ms / n;
    state.counters["ms_literal"] = literal_ms / n;
    state.counters["speedup"] = scene_ms > 0 ? literal_ms / scene_ms : 0;
}

// The fog-of-war step of the scene against the rule as written, from the same flags, with a whole
// frame played between the measurements so that the drones move and fight. The answers must agree.
void visibility_rule(benchmark::State& state, bool whole) {
    SimulatedBattle battle = battle_at(state, whole);
    Scene& scene = *battle.world.scene;
    battle.frame();
    SimulatedBattle::CpuClock::duration scene_time{}, literal_time{};
    for (auto _ : state) {
        auto t0 = SimulatedBattle::CpuClock::now();
        std::vector<bool> expected = literal_visibility(scene);
        auto t1 = SimulatedBattle::CpuClock::now();
        scene.actualize_visible_objects();
        auto t2 = SimulatedBattle::CpuClock::now();
        literal_time += t1 - t0;
        scene_time += t2 - t1;
        std::vector<SceneObject*> all = scene.get_all_objects();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i]->visible() != expected[i]) state.SkipWithError("the fog of war differs from the rule");
        battle.frame();
    }
    state.counters["visible"] = static_cast<double>(scene.get_all_visible_objects().size());
    report_ratio(state, scene_time.count(), literal_time.count());
}

// Whether each live drone and each base is online: the scene's search against the rule as written.
void online_rule(benchmark::State& state, bool whole) {
    SimulatedBattle battle = battle_at(state, whole);
    Scene& scene = *battle.world.scene;
    battle.frame();
    SimulatedBattle::CpuClock::duration scene_time{}, literal_time{};
    double asked = 0, online = 0;
    for (auto _ : state) {
        std::vector<const ConnectableObject*> askers;
        for (Rover* r : scene.alive_rovers()) askers.push_back(r);
        for (const auto& b : scene.home_bases) askers.push_back(b.get());
        for (const auto& b : scene.enemy_bases) askers.push_back(b.get());
        std::vector<bool> answers, expected;
        auto t0 = SimulatedBattle::CpuClock::now();
        for (const ConnectableObject* x : askers) answers.push_back(scene.is_online(*x));
        auto t1 = SimulatedBattle::CpuClock::now();
        for (const ConnectableObject* x : askers) expected.push_back(literal_online(scene, *x));
        auto t2 = SimulatedBattle::CpuClock::now();
        scene_time += t1 - t0;
        literal_time += t2 - t1;
        if (answers != expected) state.SkipWithError("the relay search differs from the rule");
        asked += static_cast<double>(askers.size());
        online += static_cast<double>(std::count(answers.begin(), answers.end(), true));
        battle.frame();
    }
    state.counters["asked"] = asked / static_cast<double>(state.iterations());
    state.counters["online"] = online / static_cast<double>(state.iterations());
    report_ratio(state, scene_time.count(), literal_time.count());
}

void BM_VisibilityRule(benchmark::State& state) { visibility_rule(state, true); }
void BM_VisibilityRuleMoreWrecks(benchmark::State& state) { visibility_rule(state, false); }
void BM_OnlineRule(benchmark::State& state) { online_rule(state, true); }
void BM_OnlineRuleMoreWrecks(benchmark::State& state) { online_rule(state, false); }

// 25 frames are one second of play: the crowd thins out little meanwhile.
BENCHMARK(BM_Frame)->Arg(1)->Arg(4)->Arg(16)->Iterations(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameMoreWrecks)->Arg(1)->Arg(4)->Arg(16)->Iterations(25)->Unit(benchmark::kMillisecond);
// The rules as written take up to seconds a frame at 16 times the drones: a few frames tell.
BENCHMARK(BM_VisibilityRule)->Arg(1)->Arg(4)->Arg(16)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisibilityRuleMoreWrecks)->Arg(1)->Arg(4)->Arg(16)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnlineRule)->Arg(1)->Arg(4)->Arg(16)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnlineRuleMoreWrecks)->Arg(1)->Arg(4)->Arg(16)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
