#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "modes/mode.h"
#include "paths/point_collection.h"

// Follows the player's drawn path one waypoint after the other. The route is the path's own list,
// shared: waypoints added later extend it, while clearing the path (a new list) leaves it alone.
class ModeWaypoints : public Mode {
public:
    explicit ModeWaypoints(Driver& driver);

    std::shared_ptr<WaypointList> waypoint_collection;
    std::optional<std::size_t> waypoint_collection_index;

    void do_() override;
    bool finished() const override { return finished_; }
    std::string text() const override { return "ModeWaypoints"; }
    ModeClass mode_class() const override { return ModeClass::waypoints; }
    void walk(StateArchive& archive) override;

private:
    bool finished_ = false;
};
