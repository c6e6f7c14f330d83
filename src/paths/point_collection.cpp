/*
 * Keeps the ordered waypoint list and turns it into drawing entries, plain coordinates and status
 * messages. Mouse points enter through add_waypoint(), which shifts them by the map position;
 * add_waypoint_real_position() then does the appending.
 */
#include "paths/point_collection.h"

#include "scene/scene.h"
#include "snapshot/state_archive.h"
#include "ux/statusbar.h"

PointCollection::PointCollection(Scene& scene) : SceneObject(Position(0, 0, 0)), scene(scene) {}

void PointCollection::get_drawing_functions(double scale, DrawEntries& out) const {
    // Each waypoint's diamond, moved from the origin's screen point to the waypoint's.
    for (const Waypoint& w : *waypoints) {
        std::size_t first = out.size();
        w.get_drawing_functions(scale, out);
        // Touches only the entries this waypoint just added. World y points up and screen y down,
        // hence the sign: (3, 4) at scale 10 gives {30, -40}.
        for (std::size_t i = first; i < out.size(); ++i) out[i].offset = {w.position.x * scale, -w.position.y * scale};
    }
}

std::vector<Vec2> PointCollection::as_json() const {
    std::vector<Vec2> points;
    points.reserve(waypoints->size());
    for (const Waypoint& w : *waypoints) points.push_back(w.position);
    return points;
}

void PointCollection::clear() {
    // Emptying the old vector instead would take the route from a strategy that holds it.
    waypoints = std::make_shared<WaypointList>();
    scene.world.status_bar.message("Waypoints cleared");
}

void PointCollection::add_waypoint(Vec2 raw_position) {
    add_waypoint_real_position(raw_position + scene.map_position.vector2());
}

// Only the last waypoint is compared, so a route may come back to an earlier point.
void PointCollection::add_waypoint_real_position(Vec2 map_position) {
    // Holding the mouse button still gives the same point frame after frame: one waypoint only.
    if (!waypoints->empty() && waypoints->back().position == map_position) return;
    Waypoint waypoint{map_position, get_color().value_or(Color{})};
    waypoints->push_back(waypoint);
    scene.world.status_bar.message("Added waypoint at " + waypoint.text() + ", total " +
                                   std::to_string(waypoints->size()) + " waypoints");
}

void PointCollection::walk(StateArchive& archive) {
    archive.waypoint_list(waypoints);
    archive.field(visible_);
}
