#include "paths/path.h"

Path::Path(Scene& scene) : PointCollection(scene) { color = COLOR; }

void Path::get_drawing_functions(double scale, DrawEntries& out) const {
    PointCollection::get_drawing_functions(scale, out);
    // The joining lines are world offsets from the origin and follow the zoom.
    const WaypointList& points = *waypoints;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        out.push_back(
            {LineShape{points[i].position * scale, points[i + 1].position * scale, COLOR}, {0, 0}, map_layer()});
    }
}
