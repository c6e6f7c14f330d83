#pragma once

#include <cstdint>

// A picture of 32-bit pixels in memory: `pitch` bytes from the start of one row to the next.
struct PixelRows {
    std::uint32_t* pixels;
    int w;
    int h;
    int pitch;

    std::uint32_t* row(int y) const {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) + std::intptr_t(y) * pitch);
    }
};

// Enlarges or reduces `from` onto all of `to`, each pixel of `to` taking the pixel of `from` under
// its centre (nearest pixel, no blending), so a whole-number enlargement repeats every pixel
// exactly. The two pictures must not overlap. Enlarged two or three times across, each pixel is
// simply repeated (`repeat_pixels`); otherwise, or when that is off, each pixel of a row is looked up
// in a table of columns.
void scale_nearest(const PixelRows& from, const PixelRows& to, bool repeat_pixels = true);
