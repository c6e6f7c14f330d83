/*
 * Draws a map symbol's shape by choosing the surface call that fits the alternative held in the
 * variant, flipping headings and y-up offsets into the screen's y-down axis.
 */
#include "helpers.h"

#include <cmath>
#include <numbers>

Vec2 angled_line_end(Vec2 from, double length, double heading) {
    // 450 - heading is 90 - heading plus one turn: it turns a compass heading into the
    // mathematical angle from east, so 90 gives 360 degrees and the line runs right.
    double b = (450 - heading) * std::numbers::pi / 180;
    return {from.x + length * std::cos(b), from.y - length * std::sin(b)};
}

void draw_shape(Surface& surface, const Shape& shape, Vec2 point) {
    std::visit(
        [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, AngledLine>) {
                surface.line(s.color, point, angled_line_end(point, s.length, s.angle));
            } else if constexpr (std::is_same_v<T, CircleShape>) {
                surface.circle(s.color, point, s.radius, s.width);
            } else if constexpr (std::is_same_v<T, RectShape>) {
                surface.rect(s.color, RectF{point.x, point.y, s.width, s.height}, s.line_width);
            } else {
                surface.line(s.color, {point.x + s.start.x, point.y - s.start.y},
                             {point.x + s.end.x, point.y - s.end.y});
            }
        },
        shape);
}
