#include "platform/pixel_scaling.h"

#include <cstring>
#include <vector>

namespace {

// The source pixel under the centre of destination pixel `i` of `to` pixels, `from` pixels wide.
int nearest(int i, int from, int to) { return int((2 * std::int64_t(i) + 1) * from / (2 * std::int64_t(to))); }

// One row enlarged a whole number of times: every pixel repeated `times` times.
template <int times>
void repeat_row(const std::uint32_t* in, int w, std::uint32_t* out) {
    for (int x = 0; x < w; ++x) {
        const std::uint32_t p = in[x];
        for (int k = 0; k < times; ++k) *out++ = p;
    }
}

}  // namespace

void scale_nearest(const PixelRows& from, const PixelRows& to, bool repeat_pixels) {
    if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) return;
    const std::size_t row_bytes = std::size_t(to.w) * sizeof(std::uint32_t);
    // Each source row is scaled once; the destination rows it covers further down are copies.
    std::vector<int> columns;
    const bool times2 = repeat_pixels && to.w == 2 * from.w, times3 = repeat_pixels && to.w == 3 * from.w;
    if (!times2 && !times3 && to.w != from.w) {
        columns.resize(std::size_t(to.w));
        for (int x = 0; x < to.w; ++x) columns[std::size_t(x)] = nearest(x, from.w, to.w);
    }
    int done_row = -1;  // the source row that the previous destination row shows
    for (int y = 0; y < to.h; ++y) {
        const int source_y = nearest(y, from.h, to.h);
        std::uint32_t* out = to.row(y);
        if (source_y == done_row) {
            std::memcpy(out, to.row(y - 1), row_bytes);
            continue;
        }
        const std::uint32_t* in = from.row(source_y);
        if (times2) {
            repeat_row<2>(in, from.w, out);
        } else if (times3) {
            repeat_row<3>(in, from.w, out);
        } else if (to.w == from.w) {
            std::memcpy(out, in, row_bytes);
        } else {
            for (int x = 0; x < to.w; ++x) out[x] = in[columns[std::size_t(x)]];
        }
        done_row = source_y;
    }
}
