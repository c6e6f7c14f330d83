#pragma once

#include <SDL.h>

#include "ux/canvas.h"

// The drawing operations of a Surface on an SDL renderer, shared by the display and the off-screen
// images. Shapes are cut to the renderer's output before anything is rounded to whole pixels, so
// an object far off the screen (a strong zoom) never wraps around into view.
namespace sdl_shapes {

void fill(SDL_Renderer* renderer, Color color);
void line(SDL_Renderer* renderer, Color color, Vec2 from, Vec2 to);
void circle(SDL_Renderer* renderer, Color color, Vec2 centre, double radius, int width);
void rect(SDL_Renderer* renderer, Color color, RectF r, int width, int corner_radius);
// The size of the renderer's output in pixels.
Size output_size(SDL_Renderer* renderer);

}  // namespace sdl_shapes
