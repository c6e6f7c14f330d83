// The cost of showing a picture drawn smaller than the screen: the enlargement, nearest pixel, of
// the drawing onto the window's surface that a big screen adds to each frame (1920x1080 to
// 3840x2160 by default there, 1280x720 to 3840x2160 at --scale 3). Pushing the window's surface to
// the display is left out (under Xvfb it grows with the window's size, whatever was drawn).
//
// The second argument switches off repeating pixels, so each row goes through the table of columns.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/pixel_scaling.h"

namespace {

void BM_ScaleNearest(benchmark::State& state) {
    const int scale = int(state.range(0));
    const bool repeat_pixels = state.range(1) != 0;
    const int out_w = 3840, out_h = 2160, in_w = out_w / scale, in_h = out_h / scale;
    std::vector<std::uint32_t> in(std::size_t(in_w) * in_h), out(std::size_t(out_w) * out_h);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::uint32_t(i * 2654435761u);
    const PixelRows from{in.data(), in_w, in_h, int(in_w * sizeof(std::uint32_t))};
    const PixelRows to{out.data(), out_w, out_h, int(out_w * sizeof(std::uint32_t))};
    for (auto _ : state) {
        scale_nearest(from, to, repeat_pixels);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(out_w) * out_h);
}
BENCHMARK(BM_ScaleNearest)->ArgsProduct({{2, 3}, {1, 0}})->Unit(benchmark::kMillisecond);

}  // namespace
