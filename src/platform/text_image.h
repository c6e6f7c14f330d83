#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A rendered text kept for copying onto an XRGB8888 surface (the software renderer's, on this kind
// of machine): only its pixels that are not wholly transparent, in runs row by row. Most of a
// label's box is the gap between strokes, so copying the runs touches a fraction of the pixels
// SDL's blitter walks; each pixel is blended exactly as that blitter does (see
// `blends_like_sdl`), so the picture is the same. The part of each blend that depends on the text
// alone is worked out once, when the image is made: the image keeps that, not its own pixels, and
// cannot be drawn any other way.
class TextImage {
public:
    // The runs of an ARGB8888 surface (SDL_ttf's blended text).
    explicit TextImage(const SDL_Surface* argb);

    int w() const { return w_; }
    int h() const { return h_; }
    // Bytes held, for the cache's budget.
    std::size_t bytes() const;
    // The ways of blending, all giving the same pixels: the fastest the processor allows (eight
    // pixels at a time with AVX2), or the one every x86-64 processor has.
    enum class Blend { fastest, portable };
    // Blends the image onto the XRGB8888 surface with its top-left corner at (x, y), cut to the
    // surface; the surface must be locked when SDL says it needs to be.
    void blend_onto(SDL_Surface* target, int x, int y, Blend how = Blend::fastest) const;
    // Asks the memory for the target's pixels under the image at (x, y), and for the image's pixels
    // there, so that a blend_onto() a little later finds them at hand. Changes nothing.
    void prefetch_onto(const SDL_Surface* target, int x, int y) const;

    // Whether blending here, every way, gives the pixels SDL_BlitSurface gives from ARGB8888 onto
    // XRGB8888 in this SDL build, checked on a table of colours and every alpha.
    static bool blends_like_sdl();

private:
    // The runs that fall on the target's rows [top, bottom) with the image's top at y.
    std::pair<std::size_t, std::size_t> runs_within(int y, int top, int bottom) const;

    struct Run {
        std::int32_t y;
        std::int32_t x;
        std::int32_t n;
        std::uint32_t first;  // index of its first pixel in `pixels_`
    };
    int w_ = 0;
    int h_ = 0;
    std::vector<Run> runs_;
    std::vector<std::uint32_t> pixels_;  // made ready for blending
};
