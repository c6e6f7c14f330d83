// Jumping around in a long replay of the frame benchmark's crowded battles (the field of a long Ultra
// game: 1 home base, 30 enemy bases, 300 drones alive among 300 and 8,000). The battle is recorded
// with the game's own recording code as a replay continued from the crowded battle, for up to three
// hours of battle time (VELMORA_SEEK_MINUTES shortens them), played by the scripted long defence:
// among 8,000 drones it holds the battle for the whole three hours; among 300 the home base falls
// within ten minutes. VELMORA_SEEK_KEEP names a folder where the recordings are kept: a recording
// found there (of the same drones and minutes) is played rather than recorded again, which spares
// minutes between runs. Reported:
//   - opening: setting the battle up and learning the replay's length, and the memory it takes;
//   - forward: a jump to the end from the start, as a multiple of real time (25 frames a second);
//   - the snapshots held at the end and the bytes they take, the memory held then, and the size of
//     one snapshot of the last state;
//   - a frame played in the last two minutes (not drawn), the mean and the worst, which takes a
//     snapshot;
//   - back: jumps of 30 s back from the end, one after another, each timed (the worst and the mean),
//     and the worst jumps back: to just before a snapshot, which play all the time since the one
//     before, near the end and around the tenth minute.
//
//   velmora_bench --benchmark_filter=ReplaySeek

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_clock.h"
#include "game.h"
#include "game_loop.h"
#include "replay/headless_window.h"
#include "replay/recording.h"
#include "replay/recording_input.h"
#include "replay/replay_input.h"
#include "replay/replay_seek.h"
#include "scene/scene.h"
#include "scripted_player.h"
#include "snapshot/snapshot.h"
#include "support/crowded_battle.h"
#include "support/fakes.h"
#include "ux/keyboard.h"

namespace fs = std::filesystem;

namespace {

// The placement on which the long defence holds the battle of 8,000 drones for three hours.
constexpr std::uint64_t SEED = 5;

long long battle_frames() {
    const char* text = std::getenv("VELMORA_SEEK_MINUTES");
    return (text ? std::atoll(text) : 180) * 1500;
}

// Records the long defence of the crowded battle of `drones` drones into `file`, for `frames` frames
// or until the battle ends.
void record(int drones, long long frames, const fs::path& file) {
    CrowdedBattle crowded(drones, 300, SEED);
    Game& game = crowded.world.game;
    game.init_screen(crowded.world.window);
    game.game_clock.start(crowded.world.clock.now());
    Keyboard keyboard(crowded.world.clock, crowded.world.window.keys());
    game.keyboard = &keyboard;
    std::string error;
    auto writer = replay::Writer::create(file, continued_battle_header(game, SEED, false, keyboard.last_event), error);
    if (!writer) throw std::runtime_error(error);
    ScriptedPlayer input(crowded.world.clock, LongDefence(*crowded.world.scene));
    RecordingInput recorder(input, std::move(writer), game.status_bar, crowded.world.game_log);
    GameLoop loop(game, crowded.world.window, recorder, keyboard.last_event);
    loop.resume();
    for (long long i = 0; i < frames && game.running; ++i) loop.frame(false);
    recorder.finish(game);
    game.keyboard = nullptr;
}

// The recorded replay of one size, made once. It is recorded in a child process: a player's replay
// opens in a process of its own, and the heap that three hours of recording leave behind would slow
// the playing measured here.
struct Recorded {
    explicit Recorded(int drones) {
        const long long frames = battle_frames();
        const char* keep = std::getenv("VELMORA_SEEK_KEEP");
        file = (keep ? fs::path(keep) : dir.path()) /
               ("long-" + std::to_string(drones) + "-" + std::to_string(frames) + ".replay");
        if (keep && fs::exists(file)) return;
        const pid_t child = fork();
        if (child < 0) throw std::runtime_error("cannot start the recording's process");
        if (child == 0) {
            int status = 0;
            try {
                record(drones, frames, file);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "cannot record the long battle: %s\n", e.what());
                status = 1;
            }
            std::fflush(nullptr);
            _exit(status);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fs::remove(file);
            throw std::runtime_error("the long battle was not recorded");
        }
    }
    TempDir dir;
    fs::path file;
};

Recorded& recorded(int drones) {
    static std::map<int, std::unique_ptr<Recorded>> made;
    auto& r = made[drones];
    if (!r) r = std::make_unique<Recorded>(drones);
    return *r;
}

// What a replayed battle plays with here: silent, unlogged, and drawn nowhere.
struct Viewer {
    FakeClock clock;
    FakeSound sound;
    RecordingLogger log;
    HeadlessWindow window{{1920, 1080}};
    ReplayedBattle::Services services() { return {clock, sound, log, log}; }
};

// The memory the process holds now (resident), in MB.
double resident_mb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// Why a jump did not land where it should: where the battle stands, and what stopped it.
std::string not_landed(const char* jump, ReplaySeeker& seeker) {
    std::string why = std::string(jump) + " stopped at frame " + std::to_string(seeker.frame()) + " of " +
                      std::to_string(seeker.length().frames);
    if (const auto differs = seeker.battle().input().first_difference())
        why += ": the state differs from the recording at frame " + std::to_string(*differs);
    if (!seeker.error().empty()) why += ": " + seeker.error();
    return why;
}

// Arguments: the drones; the battle time between snapshots; 1 where a jump skips the state hashes of
// the frames compared before, 0 where it compares them again; and 1 where the snapshots share their
// chunks, 0 where each keeps its own. At 30 s that is the default, which a three-hour replay keeps to
// its end when the snapshots share; at 60 s the snapshots stand as a replay of over four hours leaves
// them once thinned (a minute apart). Compare either switch in alternating runs, each in a fresh
// process:
//   velmora_bench --benchmark_filter='ReplaySeek/8000/60/1/1'
//   velmora_bench --benchmark_filter='ReplaySeek/8000/60/0/1'
//   velmora_bench --benchmark_filter='ReplaySeek/8000/30/1/1'
//   velmora_bench --benchmark_filter='ReplaySeek/8000/30/1/0'
void BM_ReplaySeek(benchmark::State& state) {
    const Recorded& r = recorded(static_cast<int>(state.range(0)));
    ReplaySeeker::Options options;
    options.snapshot_every = static_cast<double>(state.range(1));
    options.compare_again = state.range(2) == 0;
    options.share_chunks = state.range(3) != 0;
    for (auto _ : state) {
        Viewer viewer;
        std::string error;
        const double resident_before = resident_mb();
        double t0 = wall_ms();
        auto reader = replay::Reader::open(r.file, BATTLE_RULES_VERSION, error);
        if (!reader) {
            state.SkipWithError(error.c_str());
            break;
        }
        ReplaySeeker seeker(*reader, viewer.window, viewer.services(), options);
        state.counters["ms_open"] = wall_ms() - t0;
        state.counters["MB_open"] = resident_mb() - resident_before;
        state.counters["minutes"] = seeker.length().seconds / 60;
        state.counters["MB_file"] = static_cast<double>(fs::file_size(r.file)) / 1e6;
        // Where the scripted player loses the battle before its time, what is measured is the battle played.
        state.SetLabel(seeker.length().frames < battle_frames()
                           ? "the battle ends after " + std::to_string(seeker.length().frames) + " frames"
                           : "played its time");

        t0 = wall_ms();
        if (seeker.jump_to(1e12) != ReplaySeeker::Landed::end) {
            state.SkipWithError(not_landed("the jump forward to the end", seeker).c_str());
            break;
        }
        const double forward_ms = wall_ms() - t0;
        // The battle's time at the last frame a jump may go to.
        const double end_seconds = seeker.seconds();
        state.counters["x_real_time_forward"] = seeker.length().seconds * 1000 / forward_ms;
        seeker.wait_for_packing();
        const Game& game = seeker.battle().game();
        state.counters["drones_at_end"] = static_cast<double>(game.scene->rovers().size());
        state.counters["KB_snapshot_at_end"] = static_cast<double>(snapshot::pack(snapshot::take(game)).size()) / 1e3;
        state.counters["snapshots"] = static_cast<double>(seeker.snapshots_held());
        state.counters["MB_snapshots"] = static_cast<double>(seeker.snapshot_bytes()) / 1e6;
        state.counters["MB_at_end"] = resident_mb() - resident_before;
        {
            struct mallinfo2 m = mallinfo2();
            state.counters["MB_heap_used"] = double(m.uordblks + m.hblkhd) / 1e6;
            state.counters["MB_heap_free"] = double(m.fordblks) / 1e6;
        }

        // Jumps of 30 s back from the end, one after another.
        double most = 0, total = 0;
        int jumps = 0;
        for (; jumps < 20 && seeker.seconds() > 31; ++jumps) {
            t0 = wall_ms();
            if (seeker.jump_by(-SECONDS_PER_JUMP) != ReplaySeeker::Landed::target) {
                state.SkipWithError(not_landed("a jump of 30 s back", seeker).c_str());
                break;
            }
            const double ms = wall_ms() - t0;
            most = std::max(most, ms);
            total += ms;
        }
        state.counters["ms_back_most"] = most;
        state.counters["ms_back_mean"] = jumps ? total / jumps : 0;

        // The worst jumps back: to just before a snapshot, from the end, so that all the time from
        // the snapshot before it is played again. Five of them, before the marks that count down
        // from the last one before `seconds`; the drones there are counted.
        const double every = options.snapshot_every;
        std::string failed;
        auto worst_back = [&](double seconds, double& drones) {
            double worst = 0;
            double mark = std::ceil(seconds / every) * every - every;  // the last one before `seconds`
            for (int k = 0; k < 5 && mark > every && failed.empty(); ++k, mark -= every) {
                if (seeker.jump_to(1e12) != ReplaySeeker::Landed::end) {
                    failed = not_landed("a jump forward to the end", seeker);
                    break;
                }
                t0 = wall_ms();
                if (seeker.jump_to(mark - 0.001) != ReplaySeeker::Landed::target) {
                    failed = not_landed("a jump back to just before a snapshot", seeker);
                    break;
                }
                worst = std::max(worst, wall_ms() - t0);
                if (k == 0) drones = static_cast<double>(seeker.battle().game().scene->rovers().size());
            }
            return worst;
        };
        double drones = 0;
        state.counters["ms_back_worst"] = worst_back(end_seconds, drones);
        // Early in the battle, where it has some 8,000 to 9,000 drones.
        state.counters["ms_back_worst_at_10_min"] = worst_back(std::min(600.0, end_seconds), drones);
        state.counters["drones_at_10_min"] = drones;
        if (!failed.empty()) {
            state.SkipWithError(failed.c_str());
            break;
        }

        // Playing the last two minutes frame by frame (not drawn), as the viewer does, in a replay
        // opened afresh, so that its frames take snapshots: those frames against the others.
        auto again = replay::Reader::open(r.file, BATTLE_RULES_VERSION, error);
        if (!again) {
            state.SkipWithError(error.c_str());
            break;
        }
        ReplaySeeker fresh(*again, viewer.window, viewer.services(), options);
        if (fresh.jump_to(fresh.length().seconds - 120) == ReplaySeeker::Landed::target) {
            double most = 0, total = 0;
            long long frames = 0;
            while (fresh.frame() < fresh.length().frames - 1) {
                t0 = wall_ms();
                if (!fresh.step(false)) break;
                const double ms = wall_ms() - t0;
                most = std::max(most, ms);
                total += ms;
                ++frames;
            }
            state.counters["ms_step_mean"] = frames ? total / static_cast<double>(frames) : 0;
            state.counters["ms_step_most"] = most;
        }
    }
}
BENCHMARK(BM_ReplaySeek)
    ->Args({300, 30, 1, 1})
    ->Args({8000, 30, 1, 1})
    ->Args({8000, 30, 1, 0})
    ->Args({8000, 60, 1, 1})
    ->Args({8000, 60, 0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The packer's thread, switched: the replay played from its start to its end frame by frame (not
// drawn), either as the seeker does it (the frame takes the state, the thread packs it), or waiting
// after every frame until the snapshot it took is packed, as when the frame packed it. Arguments: the
// drones, and 1 for the thread, 0 for waiting. Compare in alternating runs, each in a fresh process:
//   velmora_bench --benchmark_filter='ReplaySeekPacking/8000/1'
//   velmora_bench --benchmark_filter='ReplaySeekPacking/8000/0'
void BM_ReplaySeekPacking(benchmark::State& state) {
    const Recorded& r = recorded(static_cast<int>(state.range(0)));
    const bool on_thread = state.range(1) != 0;
    for (auto _ : state) {
        Viewer viewer;
        std::string error;
        auto reader = replay::Reader::open(r.file, BATTLE_RULES_VERSION, error);
        if (!reader) {
            state.SkipWithError(error.c_str());
            break;
        }
        ReplaySeeker seeker(*reader, viewer.window, viewer.services());
        double most = 0;
        const double t0 = wall_ms();
        while (seeker.frame() < seeker.length().frames - 1) {
            const double t = wall_ms();
            if (!seeker.step(false)) break;
            if (!on_thread) seeker.wait_for_packing();
            most = std::max(most, wall_ms() - t);
        }
        state.counters["x_real_time"] = seeker.length().seconds * 1000 / (wall_ms() - t0);
        state.counters["ms_frame_most"] = most;
    }
}
BENCHMARK(BM_ReplaySeekPacking)->Args({8000, 1})->Args({8000, 0})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
