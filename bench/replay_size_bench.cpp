// What a replay costs: the file size of an hour of battle (90,000 frames at 25 a second) and the time
// the writer takes per frame, for a quiet battle whose rules never read the mouse, one that reads
// the mouse every frame at whole pixels, and one at fractions of a pixel (a scaled display). The
// frames come from tests/support/replay_streams.h: a steady clock near 12345.678 s stepping 0.040 s
// with up to 2 ms of jitter, time steps of 40 or 41 ms, a key in one frame of 50, the state hash
// every 25th frame.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "replay/replay_file.h"
#include "support/fakes.h"
#include "support/replay_streams.h"

namespace {

constexpr int FRAMES_PER_HOUR = 25 * 3600;

void replay_hour(benchmark::State& state, BattleStream::MouseUse mouse) {
    BattleStream stream(mouse, 7);
    std::vector<replay::Frame> frames;
    frames.reserve(FRAMES_PER_HOUR);
    for (int i = 0; i < FRAMES_PER_HOUR; ++i) frames.push_back(stream.next());
    TempDir dir;
    std::uint64_t bytes = 0;
    int run = 0;
    for (auto _ : state) {
        const auto path = dir.path() / (std::to_string(run++) + ".replay");
        std::string error;
        auto writer = replay::Writer::create(path, BattleStream::header(), error);
        if (!writer) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (const replay::Frame& frame : frames) writer->add_frame(frame);
        writer->finish(replay::Ending{FRAMES_PER_HOUR, replay::Outcome::won, 1});
        bytes = writer->bytes_written();
        writer.reset();
        std::filesystem::remove(path);
    }
    state.counters["bytes_per_hour"] = static_cast<double>(bytes);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES_PER_HOUR, benchmark::Counter::kIsRate);
}

void BM_ReplayHourNoMouse(benchmark::State& state) { replay_hour(state, BattleStream::MouseUse::none); }
void BM_ReplayHourMousePixels(benchmark::State& state) { replay_hour(state, BattleStream::MouseUse::pixels); }
void BM_ReplayHourMouseFractional(benchmark::State& state) { replay_hour(state, BattleStream::MouseUse::fractional); }

}  // namespace

BENCHMARK(BM_ReplayHourNoMouse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayHourMousePixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayHourMouseFractional)->Unit(benchmark::kMillisecond);
