/*
 * Scales between metres and pixels with the y axis flipped; the two conversions are inverses, so a
 * change to one needs the same change in the other.
 */
#include "ux/screen.h"

bool Screen::set_pixels_per_meter(double value) {
    // Written as a negation so that NaN is refused too; the zoom is later a divisor.
    if (!(value > 0.2)) return false;
    pixels_per_meter_ = value;
    return true;
}

Vec2 Screen::translate_position_to_screen(Vec2 p) const {
    Size s = display_surface.size();
    double k = pixels_per_meter_;
    return {s.w * 2.0 / 3.0 + p.x * k, s.h - (s.h / 2.0 + p.y * k)};
}

Vec2 Screen::translate_screen_position_to_real(Vec2 q) const {
    Size s = display_surface.size();
    double k = pixels_per_meter_;
    return {(q.x - s.w * 2.0 / 3.0) / k, (s.h / 2.0 - q.y) / k};
}
