#pragma once

#include <memory>
#include <vector>

#include "paths/waypoint.h"
#include "scene/objects/scene_object.h"

class Scene;
class StateArchive;

using WaypointList = std::vector<Waypoint>;

// An ordered collection of points, itself an object of the scene at the world origin. Its list is
// shared: a strategy following the route keeps the list it was given; clearing gives the
// collection a new, empty list.
class PointCollection : public SceneObject {
public:
    explicit PointCollection(Scene& scene);

    std::shared_ptr<WaypointList> waypoints = std::make_shared<WaypointList>();
    Scene& scene;

    std::string_view map_layer() const override { return "paths_and_areas"; }
    std::string text() const override { return "PointCollection"; }
    std::vector<std::string> get_texts() const override { return {}; }
    void get_drawing_functions(double scale, DrawEntries& out) const override;

    // [[x, y], ...] in order, for scene.json.
    std::vector<Vec2> as_json() const;
    // A new, empty list; posts "Waypoints cleared".
    void clear();
    // `raw_position` is metres from the map centre (a mouse point through the inverse transform).
    void add_waypoint(Vec2 raw_position);
    // Appends the world point unless it equals the last waypoint; posts "Added waypoint at ...".
    void add_waypoint_real_position(Vec2 map_position);
    // Its list (shared with the strategies that follow it) and its visibility.
    void walk(StateArchive& archive);
};
