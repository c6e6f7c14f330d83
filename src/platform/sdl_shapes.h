#pragma once

#include <SDL.h>

#include <utility>
#include <vector>

#include "ux/canvas.h"

// The drawing operations of a Surface on an SDL renderer, shared by the display and the off-screen
// images. Shapes are cut to the renderer's output before anything is rounded to whole pixels, so
// an object far off the screen (a strong zoom) never wraps around into view.
namespace sdl_shapes {

// Fills the whole output; with `target`, the renderer's XRGB8888 surface, it is written straight
// onto it (see `fill_rects_onto`) after whatever the renderer still holds.
void fill(SDL_Renderer* renderer, Color color, SDL_Surface* target = nullptr);
// Fills rectangles lying on an XRGB8888 surface with a colour, writing each pixel as SDL's fill
// does (the colour mapped to the surface, its alpha dropped). SDL's fill streams its stores past the
// processor's cache, so that whatever is drawn over them next (labels over the vision discs) would
// fetch the rows from memory again; these stay in the cache. What lies off the surface is left out.
void fill_rects_onto(SDL_Surface* target, Color color, const SDL_Rect* rects, int count);
// Each shape is drawn on an output of the size `out`, the renderer's.
void line(SDL_Renderer* renderer, Size out, Color color, Vec2 from, Vec2 to);
// The same line written straight onto the renderer's XRGB8888 surface, when it is opaque, runs
// level, upright or at 45 degrees and its whole-pixel ends lie on the surface (a wreck's cross):
// then the pixels are SDL's (see `lines_like_sdl`), without its per-call work. False, and nothing
// drawn, for any other line. The renderer must have drawn everything it was given.
bool line_onto(SDL_Surface* target, Color color, Vec2 from, Vec2 to);
// Whether line_onto gives the pixels SDL's software renderer gives, in this SDL build.
bool lines_like_sdl();
void circle(SDL_Renderer* renderer, Size out, Color color, Vec2 centre, double radius, int width);
void rect(SDL_Renderer* renderer, Size out, Color color, RectF r, int width, int corner_radius);
// The size of the renderer's output in pixels.
Size output_size(SDL_Renderer* renderer);

// Opaque filled discs of one colour gathered and then drawn as the union of their rows: where
// they overlap (the vision discs of a crowd) each pixel is written once, not once per disc. The
// pixels are those of drawing the discs one after the other, as nothing else is drawn between.
class DiscUnion {
public:
    // Whether the disc can join: filled, opaque and of the colour of those gathered so far.
    bool takes(Color color, double radius, int width) const;
    void add(Size out, Color color, Vec2 centre, double radius, int width);
    // Draws the discs gathered and starts afresh; with `target`, as for `fill`.
    void draw(SDL_Renderer* renderer, SDL_Surface* target = nullptr);

private:
    Color color_;
    std::vector<std::vector<std::pair<int, int>>> rows_;  // runs [x0, x1] by row
    std::vector<int> rows_used_;
    std::vector<SDL_Rect> rects_;
};

}  // namespace sdl_shapes
