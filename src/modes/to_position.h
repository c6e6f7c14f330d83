#pragma once

#include <string>

#include "geometry/vec2.h"
#include "modes/mode.h"

struct Waypoint;

// Drives to a location: the position of a scene object, read afresh on every use so that a moving
// target is followed, or a fixed point of the path. Finishes within the drone's waypoint proximity.
class ModeToPosition : public Mode {
public:
    // Follows the object; it must outlive the strategy (scene objects are never freed during play).
    ModeToPosition(Driver& driver, SceneObject& target);
    // Drives to the waypoint's point as it is now.
    ModeToPosition(Driver& driver, const Waypoint& waypoint);

    // The location as it is at this moment.
    Vec2 location() const;
    // The followed object, or nullptr for a fixed point.
    SceneObject* target_object() const { return target_; }
    // Metres from the drone to the location.
    double distance() const;
    // Degrees from the drone's heading to the location's bearing, in (-180, 180]; positive is right.
    double heading_offset() const;

    void do_() override;
    bool finished() const override;
    // "To position [12, 14]"
    std::string text() const override;
    ModeClass mode_class() const override { return ModeClass::to_position; }
    void walk(StateArchive& archive) override;

private:
    SceneObject* target_ = nullptr;
    Vec2 point_{};
    std::string point_text_;
};
