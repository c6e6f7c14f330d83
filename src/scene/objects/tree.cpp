/*
 * Keeps both radii in metres and scales them only when drawing, so a 0.2 trunk at scale 5 gets
 * radius 1 and a crown of 3 gets 15.
 */
#include "scene/objects/tree.h"

Tree::Tree(double x, double y, double radius_trunk, double radius_crown)
    : SceneObject(Position(x, y)), radius_trunk(radius_trunk), radius_crown(radius_crown) {
    color = COLOR;
}

void Tree::get_drawing_functions(double scale, DrawEntries& out) const {
    Color c = get_color().value_or(COLOR);
    out.push_back({CircleShape{radius_trunk * scale, c, 2}, {0, 0}, map_layer()});
    out.push_back({CircleShape{radius_crown * scale, c, 2}, {0, 0}, map_layer()});
}
