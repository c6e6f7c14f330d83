/*
 * Describes and draws a rectangle from its south-west corner and its size in metres, which is
 * scaled only when drawn.
 */
#include "scene/objects/rectangle.h"

#include "paths/waypoint.h"
#include "services.h"

Rectangle::Rectangle(double x, double y, double width, double height)
    : SceneObject(Position(x, y, 0)), width_(width), height_(height) {
    color = COLOR;
}

std::vector<std::string> Rectangle::get_texts() const {
    return {"[" + plain_decimal_text(position_.x) + ", " + plain_decimal_text(position_.y) + ", " +
            plain_decimal_text(width_) + ", " + plain_decimal_text(height_) + "]"};
}

void Rectangle::get_drawing_functions(double scale, DrawEntries& out) const {
    // The offset lifts the outline by its full height: height 20 at scale 5 gives -100.
    out.push_back({RectShape{width_ * scale, height_ * scale, get_color().value_or(COLOR), 1},
                   {0, -height_ * scale},
                   map_layer()});
}

// The base starts with size 0 by 0, and the body then fills in both sides.
RandomUnknownObject::RandomUnknownObject(double x, double y, RandomSource& random) : Rectangle(x, y, 0, 0) {
    // Two separate statements: the width is drawn before the height.
    width_ = random.uniform_int(size_limits[0], size_limits[1] - 1);
    height_ = random.uniform_int(size_limits[0], size_limits[1] - 1);
}
