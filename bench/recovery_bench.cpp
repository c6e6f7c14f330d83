// Continuing a battle interrupted by a crash, on the frame benchmark's crowded battles (the field of a
// long Ultra game: 1 home base, 30 enemy bases, 300 drones alive among 300, 8,000 and 32,000; a
// three-hour Ultra game leaves about 8,000, since its enemy bases launch one each every 40 s and
// wrecks stay). The battle keeps its checkpoint as the game does, then plays on for 59.96 s (1,499
// frames) and stops without finishing its replay: the longest tail a crash can leave after a
// checkpoint taken every 60 s.
//
// Set-up reports what the checkpoint costs: the snapshot's size, compressed and not, the time to
// take it on the frame, and to pack and write it off the frame, beside a frame's cost without
// drawing. The timed part does what continuing at the next start does: read the checkpoint, restore
// it into a fresh game and play the replay's frames after it without drawing.
//
//   velmora_bench --benchmark_filter=Recovery

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "bench_clock.h"
#include "game.h"
#include "game_loop.h"
#include "io/json_file.h"
#include "kept_battle.h"
#include "replay/recording.h"
#include "replay/recording_input.h"
#include "replay/replay_tail.h"
#include "scripted_player.h"
#include "snapshot/checkpointer.h"
#include "snapshot/snapshot.h"
#include "support/crowded_battle.h"
#include "support/fakes.h"
#include "ux/keyboard.h"

namespace fs = std::filesystem;

namespace {

constexpr long long TAIL_FRAMES = 1499;
// The frame benchmark's placement loses the home base within a few frames once the loop's end checks
// run; this one lasts the tail at every size.
constexpr std::uint64_t SEED = 5;

// The checkpoint and the replay after it, in a data folder of their own.
struct Interrupted {
    Interrupted(int drones, bool reuse_room, bool background) {
        CrowdedBattle crowded(drones, 300, SEED);
        Game& game = crowded.world.game;
        game.init_screen(crowded.world.window);
        game.game_clock.start(crowded.world.clock.now());
        Keyboard keyboard(crowded.world.clock, crowded.world.window.keys());
        game.keyboard = &keyboard;

        double t0 = wall_ms();
        const std::string state = snapshot::take(game);
        ms_take = wall_ms() - t0;
        snapshot::Summary summary = snapshot::summarize(game, 0);
        summary.replay = "tail.replay";
        summary.replay_frames = 0;
        t0 = wall_ms();
        const std::string file = snapshot::pack(state, summary);
        ms_pack = wall_ms() - t0;
        t0 = wall_ms();
        if (!write_file_atomically(data() / kept_battle::CHECKPOINT_NAME, file))
            throw std::runtime_error("cannot write the checkpoint");
        ms_write = wall_ms() - t0;
        kb_state = static_cast<double>(state.size()) / 1024;
        kb_file = static_cast<double>(file.size()) / 1024;

        // The battle plays on from the checkpoint, recorded, and stops as a crash stops it.
        std::string error;
        fs::create_directories(replays_folder(data()));
        auto writer = replay::Writer::create(replays_folder(data()) / summary.replay,
                                             continued_battle_header(game, SEED, false, keyboard.last_event), error);
        if (!writer) throw std::runtime_error(error);
        ScriptedPlayer input(crowded.world.clock, ScriptedPlayer::send_one_after_the_nearest_enemy);
        RecordingInput recorder(input, std::move(writer), game.status_bar, crowded.world.game_log);
        GameLoop loop(game, crowded.world.window, recorder, keyboard.last_event);
        loop.resume();
        t0 = wall_ms();
        // Along the way, a checkpoint every 10 s handed to a checkpointer as the game's loop hands
        // it over (to a file of its own): the frames that take one are timed apart. The last one is
        // written before the next is taken, as it is in the minute between two in the game. The
        // switches: whether the state is taken into the last one's room, and whether the
        // checkpointer's thread runs in the background.
        Checkpointer checkpoints(dir.path() / "along.snapshot", background);
        double ms_plain = 0, ms_taking = 0;
        long long i = 0, taking = 0;
        for (; i < TAIL_FRAMES && game.running; ++i) {
            const bool take = i % 250 == 125;
            if (take) checkpoints.wait();
            t0 = wall_ms();
            loop.frame(false);
            if (take)
                checkpoints.keep(snapshot::take(game, reuse_room ? checkpoints.room() : std::string()),
                                 [](const std::string& state) { return snapshot::pack(state); });
            const double ms = wall_ms() - t0;
            if (take) {
                ms_taking += ms;
                ms_taking_most = std::max(ms_taking_most, ms);
                ++taking;
            } else {
                ms_plain += ms;
            }
        }
        checkpoints.wait();
        ms_frame = ms_plain / static_cast<double>(i - taking);
        ms_frame_taking = ms_taking / static_cast<double>(taking);
        if (!game.running)
            throw std::runtime_error("the battle ended in its tail: " + game.exit_message.value_or("?") + " at " +
                                     std::to_string(i));
        game.keyboard = nullptr;
    }

    fs::path data() const { return dir.path() / "data"; }

    TempDir dir;
    double ms_take = 0, ms_pack = 0, ms_write = 0;
    // A frame's cost without drawing; of one that takes a checkpoint, on average and at most.
    double ms_frame = 0, ms_frame_taking = 0, ms_taking_most = 0;
    double kb_state = 0, kb_file = 0;
};

// From reading the checkpoint to the battle standing at the replay's last frame; making the fresh
// game (the player's files, the battlefield, the screen) is not counted.
void BM_RecoveryContinued(benchmark::State& state) {
    const Interrupted interrupted(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0);
    long long played = 0;
    double ms_read = 0, ms_restore = 0, ms_tail = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<TestWorld>(99, true);
        Game& game = fresh->game;
        state.ResumeTiming();

        double t0 = wall_ms();
        const kept_battle::Lookup kept = kept_battle::find(interrupted.data(), kept_battle::INTERRUPTED);
        if (!kept.battle) {
            state.SkipWithError(kept.error.c_str());
            break;
        }
        ms_read = wall_ms() - t0;

        t0 = wall_ms();
        Keyboard keyboard(fresh->clock, fresh->window.keys());
        game.keyboard = &keyboard;
        const std::string error = kept_battle::restore(game, *kept.battle);
        game.keyboard = nullptr;
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        ms_restore = wall_ms() - t0;

        t0 = wall_ms();
        std::string why;
        auto reader = replay::Reader::open(replays_folder(interrupted.data()) / kept.battle->summary.replay,
                                           BATTLE_RULES_VERSION, why);
        if (!reader) {
            state.SkipWithError(why.c_str());
            break;
        }
        const TailPlayed tail =
            play_replay_tail(game, fresh->window, *reader, kept.battle->summary.replay_frames, keyboard.last_event);
        ms_tail = wall_ms() - t0;
        if (!tail.whole) {
            state.SkipWithError(tail.why.c_str());
            break;
        }
        played = tail.frames;

        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["KB_state"] = interrupted.kb_state;
    state.counters["KB_file"] = interrupted.kb_file;
    state.counters["ms_frame"] = interrupted.ms_frame;
    state.counters["ms_frame_taking"] = interrupted.ms_frame_taking;
    state.counters["ms_frame_taking_most"] = interrupted.ms_taking_most;
    state.counters["ms_take"] = interrupted.ms_take;
    state.counters["ms_pack"] = interrupted.ms_pack;
    state.counters["ms_write"] = interrupted.ms_write;
    state.counters["tail_frames"] = static_cast<double>(played);
    state.counters["ms_read"] = ms_read;
    state.counters["ms_restore"] = ms_restore;
    state.counters["ms_tail"] = ms_tail;
}
BENCHMARK(BM_RecoveryContinued)
    ->ArgNames({"drones", "room", "background"})
    ->ArgsProduct({{300, 8000, 32000}, {0, 1}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
