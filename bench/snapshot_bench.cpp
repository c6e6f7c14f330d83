// What a battle's snapshot costs on the crowded battles of the frame benchmark (300 alive among 300,
// 8,000 and 32,000 drones): its size uncompressed and compressed, and the time to take it (the walk
// to bytes, on the frame), to pack it (compress and check, which may run on another thread) and to
// restore it into a fresh game (unpack and walk back). The crowded battles' drones were placed where
// they stand and have no trails yet; the "Trails" variants give every drone the full trail of a long
// game (100 points), the most a snapshot holds.
//
//   velmora_bench --benchmark_filter=Snapshot

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "replay/recording.h"
#include "rovers/rover.h"
#include "snapshot/snapshot.h"
#include "support/crowded_battle.h"

namespace {

// Every drone's trail as a long game leaves it: a point every 21 frames of a drone at 10 m/s turning
// slowly, ending where it stands.
void give_full_trails(Scene& scene) {
    for (Rover* rover : scene.rovers()) {
        Vec2 at = rover->position().vector2();
        double heading = rover->position().angle.value_or(0) * std::numbers::pi / 180;
        rover->map.clear();
        for (std::size_t k = 0; k < Rover::MAX_TRAIL; ++k) {
            rover->map.emplace_back(Position(at.x, at.y), rover->enemy);
            at = at - Vec2{8.4 * std::sin(heading), 8.4 * std::cos(heading)};
            heading += 0.05;
        }
        std::reverse(rover->map.begin(), rover->map.end());
    }
}

struct Battle {
    Battle(int drones, bool trails) : crowded(drones, 300) {
        if (trails) give_full_trails(*crowded.world.scene);
    }
    CrowdedBattle crowded;
    Game& game() { return crowded.world.game; }
};

void sizes(benchmark::State& state, const std::string& raw) {
    state.counters["KB_state"] = static_cast<double>(raw.size()) / 1024;
    state.counters["KB_packed"] = static_cast<double>(snapshot::pack(raw).size()) / 1024;
}

void take(benchmark::State& state, bool trails) {
    Battle battle(static_cast<int>(state.range(0)), trails);
    std::string raw;
    for (auto _ : state) {
        raw = snapshot::take(battle.game());
        benchmark::DoNotOptimize(raw.data());
    }
    sizes(state, raw);
}

void pack(benchmark::State& state, bool trails) {
    Battle battle(static_cast<int>(state.range(0)), trails);
    const std::string raw = snapshot::take(battle.game());
    for (auto _ : state) {
        std::string file = snapshot::pack(raw);
        benchmark::DoNotOptimize(file.data());
    }
}

// Unpacking and the walk back into a fresh game; making the game is not counted.
void restore(benchmark::State& state, bool trails) {
    Battle battle(static_cast<int>(state.range(0)), trails);
    const std::string file = snapshot::pack(snapshot::take(battle.game()));
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<TestWorld>(99, false);
        state.ResumeTiming();
        const std::string error = snapshot::restore(file, fresh->game);
        if (!error.empty()) state.SkipWithError(error.c_str());
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
}

void BM_SnapshotTake(benchmark::State& state) { take(state, false); }
void BM_SnapshotPack(benchmark::State& state) { pack(state, false); }
void BM_SnapshotRestore(benchmark::State& state) { restore(state, false); }
void BM_SnapshotTakeTrails(benchmark::State& state) { take(state, true); }
void BM_SnapshotPackTrails(benchmark::State& state) { pack(state, true); }
void BM_SnapshotRestoreTrails(benchmark::State& state) { restore(state, true); }

BENCHMARK(BM_SnapshotTake)->Arg(300)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotPack)->Arg(300)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotRestore)->Arg(300)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotTakeTrails)->Arg(300)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotPackTrails)->Arg(300)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotRestoreTrails)->Arg(300)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

}  // namespace
