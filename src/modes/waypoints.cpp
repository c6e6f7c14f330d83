#include "modes/waypoints.h"

#include "modes/to_position.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "snapshot/state_archive.h"
#include "ux/statusbar.h"

ModeWaypoints::ModeWaypoints(Driver& driver)
    : Mode(driver), waypoint_collection(driver.rover.scene.waypoint_collection.waypoints) {}

void ModeWaypoints::do_() {
    if (finished_) return;
    if (sub_mode && !sub_mode->finished()) {
        sub_mode->do_();
        return;
    }
    std::size_t index = waypoint_collection_index ? *waypoint_collection_index + 1 : 0;
    // The route may have grown since the last leg; the loop flag is read afresh each time.
    if (index >= waypoint_collection->size()) {
        // An empty route has nothing to loop over, so it ends like a route without the loop flag.
        if (driver.mode_waypoints_loop && !waypoint_collection->empty()) {
            index = 0;
        } else {
            waypoint_collection_index = index;
            sub_mode.reset();
            finished_ = true;
            world().status_bar.message("Done: reached last waypoint at index " + std::to_string(index));
            return;
        }
    }
    waypoint_collection_index = index;
    sub_mode = std::make_unique<ModeToPosition>(driver, (*waypoint_collection)[index]);
}

void ModeWaypoints::walk(StateArchive& archive) {
    Mode::walk(archive);
    archive.waypoint_list(waypoint_collection);
    archive.field(waypoint_collection_index);
    archive.field(finished_);
}
