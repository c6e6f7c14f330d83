// A recorded crowded battle of up to an hour: 5 home bases against 30 enemy bases (launching every
// 40 s), played headless on a fake clock, the player launching a swarm of three a second for the
// first 100 s and sending one after the nearest enemy every 20 s, until the battle ends or the hour
// is over. The first benchmark records it, reporting the replay's size per hour, the most drones
// alive, a frame's cost without drawing and what recording adds to it (the state hash every 25
// frames and the writing); the second checks it as `velmora --check-replay` does.
//
//   velmora_bench --benchmark_filter=ReplayHour
//
// VELMORA_REPLAY_HOUR_FRAMES shortens the hour (90,000 frames) for a quick look.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "bench_clock.h"
#include "game.h"
#include "game_loop.h"
#include "replay/headless_window.h"
#include "replay/playback.h"
#include "replay/recording.h"
#include "replay/recording_input.h"
#include "replay/state_hash.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "scripted_player.h"
#include "support/crowded_battle.h"
#include "support/fakes.h"

namespace fs = std::filesystem;

namespace {

long long hour_frames() {
    const char* text = std::getenv("VELMORA_REPLAY_HOUR_FRAMES");
    return text ? std::atoll(text) : 90000;
}

// Passes everything on and times the recorder's work after each frame (the state hash every 25
// frames, the encoding and the writing).
class TimedRecorder : public BattleInput {
public:
    TimedRecorder(RecordingInput& recorder, double& ms) : recorder_(recorder), ms_(ms) {}
    void start(double t) override { recorder_.start(t); }
    bool poll_quit() override { return recorder_.poll_quit(); }
    const KeyState& keys() const override { return recorder_.keys(); }
    const Mouse& mouse() const override { return recorder_.mouse(); }
    FrameTime tick() override { return recorder_.tick(); }
    void sleep(double seconds) override { recorder_.sleep(seconds); }
    void end_frame(const Game& game) override {
        const double t0 = wall_ms();
        recorder_.end_frame(game);
        ms_ += wall_ms() - t0;
    }

private:
    RecordingInput& recorder_;
    double& ms_;
};

// The hour, recorded once for both benchmarks.
struct RecordedHour {
    TempDir dir;
    fs::path file;
    long long frames = 0;
    int most_alive = 0;
    double ms_battle = 0;     // the battle's frames (not drawn), recording included
    double ms_recording = 0;  // the recorder's work after each frame: hashes and writing
};

int alive_drones(const Scene& scene) {
    int alive = 0;
    for (const Rover* r : scene.rovers()) alive += r->alive();
    return alive;
}

void record_hour(RecordedHour& h) {
    {
        const fs::path data = h.dir.path() / "data";
        write_text_file(data / "scene.json",
                        "{\n    \"waypoints\": [],\n    \"enemy_bases_count\": 30,\n    \"home_bases_count\": 5\n}");
        FakeClock clock;
        SeededRandom random(2026);
        FakeSound sound;
        RecordingLogger log;
        std::ostringstream out;
        HeadlessWindow window({1920, 1080});
        Game game(GameServices{clock, random, sound, log, log, out, data});
        BattlefieldScene scene(game);
        game.set_scene(&scene);
        game.init_screen(window);
        game.deserialize();
        game.own_drone_set.deserialize();

        const double start = clock.now();
        game.game_clock.start(start);
        replay::Header header = battle_header(game, 2026, false, start, start - 1);
        game.start();
        // In the first 100 s a swarm of three Sprinters a second (P, 2); every 20 s one of them is
        // selected and sent after the nearest enemy.
        ScriptedPlayer input(clock, [](long long frame, FakeKeys& pressed) {
            if (frame <= 2500 && frame % 25 == 0) pressed.press(keys::letter('p'));
            if (frame <= 2500 && frame % 25 == 10) pressed.press(keys::digit(2));
            ScriptedPlayer::send_one_after_the_nearest_enemy(frame, pressed);
        });
        std::string error;
        h.file = h.dir.path() / "hour.replay";
        auto writer = replay::Writer::create(h.file, header, error);
        if (!writer) throw std::runtime_error(error);
        RecordingInput recorder(input, std::move(writer), game.status_bar, log);
        TimedRecorder timed(recorder, h.ms_recording);
        GameLoop loop(game, window, timed, start - 1);
        loop.begin(start);
        const long long frames = hour_frames();
        for (long long i = 0; i < frames && game.running; ++i) {
            const double t0 = wall_ms();
            loop.frame(false);
            h.ms_battle += wall_ms() - t0;
            if (i % 500 == 0) h.most_alive = std::max(h.most_alive, alive_drones(scene));
        }
        recorder.finish(game);
        h.frames = recorder.frames();
    }
}

RecordedHour& recorded_hour() {
    static RecordedHour hour;
    static const bool recorded = (record_hour(hour), true);
    (void)recorded;
    return hour;
}

void BM_ReplayHourRecorded(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(recorded_hour().frames);
    RecordedHour& h = recorded_hour();
    const double hours = h.frames / 90000.0;
    state.counters["frames"] = double(h.frames);
    state.counters["most_alive"] = h.most_alive;
    state.counters["MB_per_hour"] = double(fs::file_size(h.file)) / 1e6 / hours;
    state.counters["ms_frame"] = (h.ms_battle - h.ms_recording) / double(h.frames);
    state.counters["ms_recording"] = h.ms_recording / double(h.frames);
}
BENCHMARK(BM_ReplayHourRecorded)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ReplayHourChecked(benchmark::State& state) {
    RecordedHour& h = recorded_hour();
    int status = 0;
    std::ostringstream out, err;
    for (auto _ : state) {
        FakeClock clock;
        FakeSound sound;
        RecordingLogger log;
        const double t0 = wall_ms();
        status = check_replay(h.file, {clock, sound, log, log}, out, err);
        state.counters["seconds"] = (wall_ms() - t0) / 1000;
    }
    if (status != 0) state.SkipWithError(err.str().c_str());
    state.SetLabel(out.str().substr(0, out.str().find('\n')));
    state.counters["frames"] = double(h.frames);
}
BENCHMARK(BM_ReplayHourChecked)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

namespace {

// The state hash of the frame benchmark's crowded battles (300 alive among 300, 8,000 and 32,000
// drones): the recorder takes one every 25 frames, so a frame's share is a 25th of it.
void BM_StateHash(benchmark::State& state) {
    CrowdedBattle battle(static_cast<int>(state.range(0)), 300);
    std::uint64_t hash = 0;
    for (auto _ : state) benchmark::DoNotOptimize(hash ^= battle_state_hash(battle.world.game));
}
BENCHMARK(BM_StateHash)->Arg(300)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

}  // namespace
