#include "platform/text_image.h"

#include <algorithm>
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

#if defined(__SSE2__)
// `blend` on four pixels at once: each channel widened to 16 bits, where the products fit, then
// packed back; the two exact cases (transparent, opaque) are picked per pixel as there.
inline __m128i blend4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi32(int(0xff000000u));
    const __m128i full = _mm_set1_epi16(255);
    __m128i a = _mm_srli_epi32(s, 24);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));  // the alpha in both 16-bit halves of its pixel
    const __m128i a_lo = _mm_unpacklo_epi32(a, a), a_hi = _mm_unpackhi_epi32(a, a);
    const __m128i mix_lo =
        _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), a_lo), 8),
                      _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, a_lo)), 8));
    const __m128i mix_hi =
        _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), a_hi), 8),
                      _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, a_hi)), 8));
    const __m128i d_top = _mm_and_si128(d, top);
    const __m128i mixed = _mm_or_si128(_mm_andnot_si128(top, _mm_packus_epi16(mix_lo, mix_hi)), d_top);
    const __m128i opaque = _mm_or_si128(_mm_andnot_si128(top, s), d_top);
    const __m128i s_top = _mm_and_si128(s, top);
    const __m128i is_opaque = _mm_cmpeq_epi32(s_top, top);
    const __m128i is_clear = _mm_cmpeq_epi32(s_top, zero);
    const __m128i picked = _mm_or_si128(_mm_and_si128(is_opaque, opaque), _mm_andnot_si128(is_opaque, mixed));
    return _mm_or_si128(_mm_and_si128(is_clear, d), _mm_andnot_si128(is_clear, picked));
}
#endif

#if defined(VELMORA_AVX2_BLEND)
// `blend4` on eight pixels at once, for processors that have AVX2 (the build itself targets plain
// x86-64). Every step works within each 128-bit half exactly as there, so the pixels are the same.
__attribute__((target("avx2"))) void blend_avx2(const std::uint32_t* in, std::uint32_t* out, int n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi32(int(0xff000000u));
    const __m256i full = _mm256_set1_epi16(255);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
        __m256i a = _mm256_srli_epi32(s, 24);
        a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        const __m256i a_lo = _mm256_unpacklo_epi32(a, a), a_hi = _mm256_unpackhi_epi32(a, a);
        const __m256i mix_lo = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), a_lo), 8),
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(full, a_lo)), 8));
        const __m256i mix_hi = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), a_hi), 8),
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(full, a_hi)), 8));
        const __m256i d_top = _mm256_and_si256(d, top);
        const __m256i mixed = _mm256_or_si256(_mm256_andnot_si256(top, _mm256_packus_epi16(mix_lo, mix_hi)), d_top);
        const __m256i opaque = _mm256_or_si256(_mm256_andnot_si256(top, s), d_top);
        const __m256i s_top = _mm256_and_si256(s, top);
        const __m256i picked = _mm256_blendv_epi8(mixed, opaque, _mm256_cmpeq_epi32(s_top, top));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_blendv_epi8(picked, d, _mm256_cmpeq_epi32(s_top, zero)));
    }
    for (; i < n; ++i) out[i] = blend(in[i], out[i]);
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
            pixels_.insert(pixels_.end(), row + start, row + end);
            x = end;
        }
    }
    runs_.shrink_to_fit();
    pixels_.shrink_to_fit();
}

std::size_t TextImage::bytes() const { return runs_.size() * sizeof(Run) + pixels_.size() * sizeof(std::uint32_t); }

void TextImage::blend_onto(SDL_Surface* target, int x, int y, Blend how) const {
    auto* base = static_cast<std::uint8_t*>(target->pixels);
#if defined(VELMORA_AVX2_BLEND)
    const bool avx2 = how == Blend::fastest && __builtin_cpu_supports("avx2");
#endif
    for (const Run& run : runs_) {
        int ty = y + run.y;
        if (ty < 0 || ty >= target->h) continue;
        int from = std::max(0, -(x + run.x)), to = std::min(run.n, target->w - (x + run.x));
        if (from >= to) continue;
        auto* out =
            reinterpret_cast<std::uint32_t*>(base + std::size_t(ty) * std::size_t(target->pitch)) + (x + run.x + from);
        const std::uint32_t* in = pixels_.data() + run.first + from;
        int i = 0;
        const int n = to - from;
#if defined(VELMORA_AVX2_BLEND)
        if (avx2) {
            blend_avx2(in, out, n);
            continue;
        }
#endif
#if defined(__SSE2__)
        for (; i + 4 <= n; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), blend4(s, d));
        }
#endif
        for (; i < n; ++i) out[i] = blend(in[i], out[i]);
    }
}

void TextImage::prefetch_onto(const SDL_Surface* target, int x, int y) const {
    const auto* base = static_cast<const std::uint8_t*>(target->pixels);
    // The rows of a label lie a whole surface row apart, far beyond the caches: asking for all of
    // them at once lets the memory fetch them side by side instead of one after the other.
    for (int row = std::max(0, -y); row < h_ && y + row < target->h; ++row) {
        const std::uint8_t* line = base + std::size_t(y + row) * std::size_t(target->pitch);
        int left = std::clamp(x, 0, target->w - 1), right = std::clamp(x + w_ - 1, 0, target->w - 1);
        for (int px = left; px <= right; px += 16) __builtin_prefetch(line + std::size_t(px) * 4, 1);
        __builtin_prefetch(line + std::size_t(right) * 4, 1);
    }
    // And the image itself, which may have waited in the cache since the last frame.
    const auto* runs = reinterpret_cast<const std::uint8_t*>(runs_.data());
    for (std::size_t at = 0; at < runs_.size() * sizeof(Run); at += 64) __builtin_prefetch(runs + at);
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(pixels_.data());
    for (std::size_t at = 0; at < pixels_.size() * sizeof(std::uint32_t); at += 64) __builtin_prefetch(pixels + at);
}

SDL_Surface* TextImage::to_surface() const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    auto* base = static_cast<std::uint8_t*>(s->pixels);
    for (const Run& run : runs_)
        std::copy_n(pixels_.data() + run.first, run.n,
                    reinterpret_cast<std::uint32_t*>(base + std::size_t(run.y) * std::size_t(s->pitch)) + run.x);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return s;
}

bool TextImage::blends_like_sdl() {
    // Every alpha across, 64 rows of colours from a fixed sequence down.
    constexpr int W = 256, H = 64;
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
            *s = (std::uint32_t(x) << 24) | (next() >> 8);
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
