// The cost of the labels of a crowded map alone: thousands of short texts over the map part of a
// 1920x1080 off-screen surface, all of them in the text cache, drawn through the real SDL canvas with
// the font shipped with the game, the display cleared before each frame. At 32,000 drones and zoom 5
// the map shows about 8,300 labels, most of them over others.
//
// The same labels are drawn scattered, as on the map, and stacked all at one place, where the few rows
// they cover stay in the processor's cache: the same texts, lookups and blends, so the difference is
// what fetching the rows of a surface larger than the cache costs.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_tricks.h"
#include "platform/font_set.h"
#include "platform/sdl_canvas.h"
#include "platform/sdl_system.h"
#include "support/fakes.h"

namespace {

constexpr int W = 1920, H = 1080;

struct Label {
    std::string text;
    Vec2 at;
    Color color;
};

// Labels as the map draws them for wrecks: a name with a number, and "wreck" below it, in the dim
// colours of own and enemy wrecks; placed at random on the map part of the display, or all at one
// place.
std::vector<Label> crowded_labels(int wrecks, bool stacked) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(W / 3.0, W), y(0, H);
    const char* names[] = {"Viper", "Tango", "Piggy", "Bobby", "Falcon", "Sprinter"};
    const Color dim[] = {Color{110, 0, 0, 255}, Color{0, 0, 140, 255}};
    std::vector<Label> labels;
    for (int i = 0; i < wrecks; ++i) {
        const Vec2 at = stacked ? Vec2{W / 2.0, H / 2.0} : Vec2{x(random), y(random)};
        const Color color = dim[i % 2];
        labels.push_back({std::string(names[i % 6]) + " #" + std::to_string(1000 + i * 7), at + Vec2{15, -10}, color});
        labels.push_back({"wreck", at + Vec2{15, 5}, color});
    }
    return labels;
}

void BM_CrowdedLabels(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    RecordingLogger log;
    SdlSystem sdl(log);
    SdlCanvas canvas(
        W, H, FontSet::open_first({std::filesystem::path(VELMORA_SOURCE_DIR) / "data/fonts/DejaVuSansMono.ttf"}, log),
        log);
    canvas.set_tricks(BenchTricks::from_environment().canvas);
    const std::vector<Label> labels = crowded_labels(int(state.range(0)), state.range(1) != 0);
    auto frame = [&] {
        canvas.fill(colors::black);
        for (const Label& label : labels) canvas.text(label.text, label.at, label.color, std::nullopt, 2);
        canvas.flush();
    };
    frame();  // fills the text cache
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const double w0 = wall_ms(), c0 = process_cpu_ms();
        frame();
        wall += wall_ms() - w0;
        cpu += process_cpu_ms() - c0;
    }
    state.counters["ms_frame"] = wall / double(state.iterations());
    state.counters["ms_cpu"] = cpu / double(state.iterations());
    state.counters["texts"] = double(labels.size());
}

// Arguments: wrecks (two labels each), and 1 to stack the labels at one place.
BENCHMARK(BM_CrowdedLabels)
    ->ArgNames({"wrecks", "stacked"})
    ->ArgsProduct({{1000, 4150}, {0, 1}})
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace
