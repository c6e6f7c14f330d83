/*
 * Draws shapes into a 32-bit surface in memory through a software renderer bound to it, leaving
 * the geometry to sdl_shapes. The renderer may queue commands, so pixels are read through
 * finished_surface, which flushes first.
 */
#include "platform/sdl_image.h"

#include <stdexcept>
#include <string>

#include "platform/sdl_shapes.h"

SdlImage::SdlImage(int w, int h) : size_{w, h} {
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface_) throw std::runtime_error(std::string("cannot make an image: ") + SDL_GetError());
    // The renderer draws into surface_ without owning it; declared after it, renderer_ is
    // destroyed first.
    renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    if (!renderer_) throw std::runtime_error(std::string("cannot draw on an image: ") + SDL_GetError());
    sdl_shapes::fill(renderer_.get(), colors::transparent);
}

void SdlImage::fill(Color color) { sdl_shapes::fill(renderer_.get(), color); }
void SdlImage::line(Color color, Vec2 from, Vec2 to) { sdl_shapes::line(renderer_.get(), size_, color, from, to); }
void SdlImage::circle(Color color, Vec2 centre, double radius, int width) {
    sdl_shapes::circle(renderer_.get(), size_, color, centre, radius, width);
}
void SdlImage::rect(Color color, RectF r, int width, int corner_radius) {
    sdl_shapes::rect(renderer_.get(), size_, color, r, width, corner_radius);
}

SDL_Surface* SdlImage::finished_surface() const {
    SDL_RenderFlush(renderer_.get());
    return surface_.get();
}

Color SdlImage::read_pixel(int x, int y) const {
    SDL_Surface* s = finished_surface();
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return colors::transparent;
    // The pitch counts bytes, four to a pixel: with a pitch of 40, pixel (3, 2) is at index 2 * 10
    // + 3 = 23.
    Uint32 value = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    Color c;
    SDL_GetRGBA(value, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}
