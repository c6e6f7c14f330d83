#include "platform/text_image.h"

#include <algorithm>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VELMORA_AVX2_BLEND 1
#endif

#include "platform/sdl_handles.h"

namespace {

// SDL 2's blitter for a pixel with alpha onto one without: a transparent pixel leaves the target,
// an opaque one replaces its colour, anything between mixes each channel as
// (source * alpha >> 8) + (target * (255 - alpha) >> 8). The target's top byte is left alone.
// Red and blue are mixed in one multiplication and green in another; no channel spills into the
// next, as each product stays below 2^16 and the sum of the two halves below 256.
inline std::uint32_t blend(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24, ia = 255 - a;
    const std::uint32_t rb =
        ((((s & 0x00ff00ffu) * a) >> 8) & 0x00ff00ffu) + ((((d & 0x00ff00ffu) * ia) >> 8) & 0x00ff00ffu);
    const std::uint32_t g =
        ((((s & 0x0000ff00u) * a) >> 8) & 0x0000ff00u) + ((((d & 0x0000ff00u) * ia) >> 8) & 0x0000ff00u);
    const std::uint32_t mixed = rb | g | (d & 0xff000000u);
    const std::uint32_t opaque = (s & 0x00ffffffu) | (d & 0xff000000u);
    return a == 255 ? opaque : a == 0 ? d : mixed;
}

// A text pixel made ready for `blend_ready`: the part of the blend that depends on the text alone,
// worked out once when the image is made. The low three bytes hold the colour's share, each channel
// times alpha >> 8, or the colour itself when opaque. The top byte holds 255 - alpha, the share of
// the target that stays; 255 (a transparent pixel) is read as 256, which gives the target back.
inline std::uint32_t ready(std::uint32_t s) {
    const std::uint32_t a = s >> 24;
    if (a == 255) return s & 0x00ffffffu;
    const std::uint32_t rb = (((s & 0x00ff00ffu) * a) >> 8) & 0x00ff00ffu;
    const std::uint32_t g = (((s & 0x0000ff00u) * a) >> 8) & 0x0000ff00u;
    return (255 - a) << 24 | rb | g;
}

// `blend` of the pixel `ready` made, the same pixels with half the work: the colour's share plus
// each target channel times what stays >> 8. The sum never carries into the next channel (see
// `blend`).
inline std::uint32_t blend_ready(std::uint32_t p, std::uint32_t d) {
    const std::uint32_t e = p >> 24, stays = e + (e == 255);
    const std::uint32_t rb = (((d & 0x00ff00ffu) * stays) >> 8) & 0x00ff00ffu;
    const std::uint32_t g = (((d & 0x0000ff00u) * stays) >> 8) & 0x0000ff00u;
    return ((p & 0x00ffffffu) + rb + g) | (d & 0xff000000u);
}

#if defined(__SSE2__)
// `blend_ready` on four pixels at once. Red and blue sit in the two 16-bit halves of a pixel and
// green in the lower half of another copy, where each product (at most 255 * 256) fits.
inline __m128i blend_ready4(__m128i p, __m128i d) {
    const __m128i low_bytes = _mm_set1_epi32(0x00ff00ff);
    const __m128i e = _mm_srli_epi32(p, 24);
    const __m128i stays = _mm_sub_epi32(e, _mm_cmpeq_epi32(e, _mm_set1_epi32(255)));
    const __m128i both_halves = _mm_or_si128(stays, _mm_slli_epi32(stays, 16));
    const __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(d, low_bytes), both_halves), 8);
    const __m128i g = _mm_slli_epi32(
        _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(d, 8), _mm_set1_epi32(0xff)), both_halves), 8), 8);
    const __m128i share = _mm_and_si128(p, _mm_set1_epi32(0x00ffffff));
    return _mm_or_si128(_mm_add_epi32(_mm_add_epi32(share, rb), g), _mm_and_si128(d, _mm_set1_epi32(int(0xff000000u))));
}
#endif

// A run of ready pixels blended onto a row of the target, four at a time where SSE2 is.
void blend_run(const std::uint32_t* in, std::uint32_t* out, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), blend_ready4(p, d));
    }
#endif
    for (; i < n; ++i) out[i] = blend_ready(in[i], out[i]);
}

#if defined(VELMORA_AVX2_BLEND)
// `blend_ready4` on eight pixels at once, for processors that have AVX2 (the build itself targets
// plain x86-64). Every step works as there, so the pixels are the same.
__attribute__((target("avx2"), always_inline)) inline __m256i blend_ready8(__m256i p, __m256i d) {
    const __m256i low_bytes = _mm256_set1_epi32(0x00ff00ff);
    const __m256i e = _mm256_srli_epi32(p, 24);
    const __m256i stays = _mm256_sub_epi32(e, _mm256_cmpeq_epi32(e, _mm256_set1_epi32(255)));
    const __m256i both_halves = _mm256_or_si256(stays, _mm256_slli_epi32(stays, 16));
    const __m256i rb = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, low_bytes), both_halves), 8);
    const __m256i g = _mm256_slli_epi32(
        _mm256_srli_epi16(
            _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(d, 8), _mm256_set1_epi32(0xff)), both_halves), 8),
        8);
    const __m256i share = _mm256_and_si256(p, _mm256_set1_epi32(0x00ffffff));
    return _mm256_or_si256(_mm256_add_epi32(_mm256_add_epi32(share, rb), g),
                           _mm256_and_si256(d, _mm256_set1_epi32(int(0xff000000u))));
}

// `blend_run` eight pixels at a time; the last few pixels of a run go through masks rather than
// one by one.
__attribute__((target("avx2"))) void blend_run_avx2(const std::uint32_t* in, std::uint32_t* out, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), blend_ready8(p, d));
    }
    if (i < n) {
        // Lanes past the run are neither read nor written.
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i p = _mm256_maskload_epi32(reinterpret_cast<const int*>(in + i), mask);
        const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(out + i), mask);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), mask, blend_ready8(p, d));
    }
}
#endif

}  // namespace

TextImage::TextImage(const SDL_Surface* argb) : w_(argb->w), h_(argb->h) {
    for (int y = 0; y < h_; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                                 std::size_t(y) * std::size_t(argb->pitch));
        // A run holds the pixels from one visible pixel to another, taking in gaps narrower than
        // `max_gap` (blended, a transparent pixel leaves the target as it was): fewer, longer runs
        // copy faster than one per stroke.
        constexpr int max_gap = 8;
        int x = 0;
        while (x < w_) {
            while (x < w_ && (row[x] >> 24) == 0) ++x;
            if (x == w_) break;
            int start = x, end = x;  // end: one past the last visible pixel so far
            while (x < w_) {
                if ((row[x] >> 24) != 0) {
                    end = ++x;
                } else if (x - end + 1 >= max_gap) {
                    break;
                } else {
                    ++x;
                }
            }
            runs_.push_back({y, start, end - start, std::uint32_t(pixels_.size())});
            std::transform(row + start, row + end, std::back_inserter(pixels_), ready);
            x = end;
        }
    }
    runs_.shrink_to_fit();
    pixels_.shrink_to_fit();
}

std::size_t TextImage::bytes() const { return runs_.size() * sizeof(Run) + pixels_.size() * sizeof(std::uint32_t); }

std::pair<std::size_t, std::size_t> TextImage::runs_within(int y, int top, int bottom) const {
    // The runs go row by row, from the image's top down.
    auto below = [y](const Run& run, int row) { return y + run.y < row; };
    auto first = std::lower_bound(runs_.begin(), runs_.end(), top, below);
    auto last = std::lower_bound(first, runs_.end(), bottom, below);
    return {std::size_t(first - runs_.begin()), std::size_t(last - runs_.begin())};
}

void TextImage::blend_onto(SDL_Surface* target, int x, int y, Blend how) const {
    auto* base = static_cast<std::uint8_t*>(target->pixels);
#if defined(VELMORA_AVX2_BLEND)
    const bool avx2 = how == Blend::fastest && __builtin_cpu_supports("avx2");
#endif
    const int top = std::max(0, y), bottom = std::min(target->h, y + h_);
    if (top >= bottom) return;  // without reading the runs: they may be far in memory
    const auto [first, last] = runs_within(y, top, bottom);
    for (std::size_t r = first; r < last; ++r) {
        const Run& run = runs_[r];
        const int ty = y + run.y;
        int from = std::max(0, -(x + run.x)), to = std::min(run.n, target->w - (x + run.x));
        if (from >= to) continue;
        auto* out =
            reinterpret_cast<std::uint32_t*>(base + std::size_t(ty) * std::size_t(target->pitch)) + (x + run.x + from);
        const std::uint32_t* in = pixels_.data() + run.first + from;
        const int n = to - from;
#if defined(VELMORA_AVX2_BLEND)
        if (avx2) {
            blend_run_avx2(in, out, n);
            continue;
        }
#endif
        blend_run(in, out, n);
    }
}

void TextImage::prefetch_onto(const SDL_Surface* target, int x, int y) const {
    const auto* base = static_cast<const std::uint8_t*>(target->pixels);
    const int top = std::max(0, y), bottom = std::min(target->h, y + h_);
    // The rows of a label lie a whole surface row apart, far beyond the caches: asking for all of
    // them at once lets the memory fetch them side by side instead of one after the other.
    const int left = std::clamp(x, 0, target->w - 1), right = std::clamp(x + w_ - 1, 0, target->w - 1);
    for (int row = top; row < bottom; ++row) {
        const std::uint8_t* line = base + std::size_t(row) * std::size_t(target->pitch);
        for (int px = left; px <= right; px += 16) __builtin_prefetch(line + std::size_t(px) * 4, 1);
        __builtin_prefetch(line + std::size_t(right) * 4, 1);
    }
    // And the image, which may have waited in the cache since the last frame: its runs, and its
    // pixels on those rows. They are kept row by row, so the rows' share of them is about as far
    // into them as the rows are into the image; reading the runs to know exactly would wait for them.
    if (top >= bottom) return;
    const auto* runs = reinterpret_cast<const std::uint8_t*>(runs_.data());
    for (std::size_t at = 0; at < runs_.size() * sizeof(Run); at += 64) __builtin_prefetch(runs + at);
    const std::size_t bytes = pixels_.size() * sizeof(std::uint32_t);
    const std::size_t from = bytes * std::size_t(top - y) / std::size_t(h_) / 64 * 64,
                      to = std::min(bytes, bytes * std::size_t(bottom - y) / std::size_t(h_) + 64);
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(pixels_.data());
    for (std::size_t at = from; at < to; at += 64) __builtin_prefetch(pixels + at);
}

bool TextImage::blends_like_sdl() {
    // Every alpha across, 64 rows of colours from a fixed sequence down. The rows start and end at
    // different places, so that their runs take every length modulo eight, and every other row has
    // clear pixels within its run.
    constexpr int W = 256, H = 64;
    auto alpha = [](int x, int y) {
        const bool clear = x < 1 + y % 9 || x >= W - (y / 9) % 8 || (y % 2 == 1 && x % 3 == 1);
        return clear ? 0u : std::uint32_t(x);
    };
    SdlSurfacePtr src(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888));
    SdlSurfacePtr dst(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888));
    if (!src || !dst) return false;
    SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
    std::vector<std::uint32_t> before(std::size_t(W) * H);
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            auto* s = static_cast<std::uint32_t*>(src->pixels) + y * src->pitch / 4 + x;
            auto* d = static_cast<std::uint32_t*>(dst->pixels) + y * dst->pitch / 4 + x;
            *s = (alpha(x, y) << 24) | (next() >> 8);
            *d = next() >> 8;
            before[std::size_t(y) * W + std::size_t(x)] = *d;
        }
    if (SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr) != 0) return false;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::uint32_t s = static_cast<std::uint32_t*>(src->pixels)[y * src->pitch / 4 + x];
            std::uint32_t got = static_cast<std::uint32_t*>(dst->pixels)[y * dst->pitch / 4 + x];
            std::uint32_t mine = (s >> 24) == 0 ? before[std::size_t(y) * W + std::size_t(x)]
                                                : blend(s, before[std::size_t(y) * W + std::size_t(x)]);
            if ((got & 0x00ffffffu) != (mine & 0x00ffffffu)) return false;
        }
    // The same through the runs, several pixels at a time, as texts are drawn, each way.
    SdlSurfacePtr runs(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888));
    if (!runs) return false;
    const TextImage image(src.get());
    for (Blend how : {Blend::fastest, Blend::portable}) {
        for (int y = 0; y < H; ++y)
            std::copy_n(before.data() + std::size_t(y) * W, W,
                        static_cast<std::uint32_t*>(runs->pixels) + y * runs->pitch / 4);
        image.blend_onto(runs.get(), 0, 0, how);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                std::uint32_t got = static_cast<std::uint32_t*>(dst->pixels)[y * dst->pitch / 4 + x];
                std::uint32_t mine = static_cast<std::uint32_t*>(runs->pixels)[y * runs->pitch / 4 + x];
                if ((got & 0x00ffffffu) != (mine & 0x00ffffffu)) return false;
            }
    }
    return true;
}
