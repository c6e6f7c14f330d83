#pragma once

#include "geometry/vec2.h"
#include "ux/canvas.h"

// The display surface and the transform between world offsets in metres (from the map centre)
// and screen pixels. The view centre sits at two thirds of the width and half the height.
class Screen {
public:
    explicit Screen(Canvas& display_surface) : display_surface(display_surface) {}

    Canvas& display_surface;

    // Fills the whole display with black: the first step of every frame.
    void start_new_render() { display_surface.fill(colors::black); }

    double pixels_per_meter() const { return pixels_per_meter_; }
    // Stores the zoom only when it is above 0.2; answers whether it was stored.
    bool set_pixels_per_meter(double value);

    Vec2 translate_position_to_screen(Vec2 world_offset) const;
    // The world-to-screen step: where the world point lands with `map_centre` at the view centre.
    Vec2 world_to_screen(Vec2 world_point, Vec2 map_centre) const {
        return translate_position_to_screen(world_point - map_centre);
    }
    Vec2 translate_screen_position_to_real(Vec2 screen_point) const;

private:
    double pixels_per_meter_ = 5;
};
