/*
 * Builds the default symbol in fixed pixel sizes, whatever the scale, white without a colour.
 */
#include "geometry/euclid.h"

void EuclideanObject::get_drawing_functions(double /*scale*/, DrawEntries& out) const {
    Color c = get_color().value_or(colors::white);
    out.push_back({CircleShape{10, c, 0}, {0, 0}, map_layer()});
    if (position().angle) out.push_back({AngledLine{20, *position().angle, c}, {0, 0}, map_layer()});
}
