#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "geometry/vec2.h"
#include "ux/canvas.h"

// The four drawing primitives of map symbols. Each is a small value with every parameter bound
// except the surface and the screen point it is drawn at.

// A line from the point, `length` pixels long, in the compass direction `angle` (degrees clockwise
// from north as seen on the screen). The heading need not lie within one turn.
struct AngledLine {
    double length = 0;
    double angle = 0;
    Color color;
    friend bool operator==(const AngledLine&, const AngledLine&) = default;
};

// A circle centred on the point: filled when width is 0, else a ring inside the radius.
struct CircleShape {
    double radius = 0;
    Color color;
    int width = 0;
    friend bool operator==(const CircleShape&, const CircleShape&) = default;
};

// A rectangle whose top-left corner is the point: filled when line_width is 0.
struct RectShape {
    double width = 0;
    double height = 0;
    Color color;
    int line_width = 0;
    friend bool operator==(const RectShape&, const RectShape&) = default;
};

// A line from point + (start.x, -start.y) to point + (end.x, -end.y): offsets read with y up.
struct LineShape {
    Vec2 start;
    Vec2 end;
    Color color;
    friend bool operator==(const LineShape&, const LineShape&) = default;
};

using Shape = std::variant<AngledLine, CircleShape, RectShape, LineShape>;

// One part of an object's map symbol: the shape, an offset in screen pixels (y down) added to the
// object's screen point, and the map layer it belongs to.
struct DrawEntry {
    Shape shape;
    Vec2 offset;
    std::string_view layer;
};

using DrawEntries = std::vector<DrawEntry>;

// Draws the shape at the screen point.
void draw_shape(Surface& surface, const Shape& shape, Vec2 point);

// End point of an angled line drawn from `from`.
Vec2 angled_line_end(Vec2 from, double length, double heading);
