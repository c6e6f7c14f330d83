#pragma once

#include "platform/sdl_handles.h"
#include "ux/canvas.h"

// An off-screen RGBA image with its own software renderer, cleared to transparent when made.
class SdlImage : public Image {
public:
    SdlImage(int w, int h);

    Size size() const override { return size_; }
    void fill(Color color) override;
    void line(Color color, Vec2 from, Vec2 to) override;
    void circle(Color color, Vec2 centre, double radius, int width) override;
    void rect(Color color, RectF r, int width = 0, int corner_radius = 0) override;

    // The pixels drawn so far, ready to be copied elsewhere.
    SDL_Surface* finished_surface() const;
    Color read_pixel(int x, int y) const;

private:
    Size size_;
    SdlSurfacePtr surface_;
    SdlRendererPtr renderer_;
};
