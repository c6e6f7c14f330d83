/*
 * Steers a drone to a scene object or a fixed point, setting speed and rotation afresh on each
 * frame from the angle between heading and bearing. Distance and angle both go through location(),
 * so a moving object needs no extra handling. do_() does not test for arrival; that is left to
 * finished().
 */
#include "modes/to_position.h"

#include <cmath>
#include <numbers>

#include "modes/heading.h"
#include "paths/waypoint.h"
#include "snapshot/state_archive.h"

ModeToPosition::ModeToPosition(Driver& driver, SceneObject& target) : Mode(driver), target_(&target) {}

// Copies the point and its text, so the waypoint list may grow or go away during the drive.
ModeToPosition::ModeToPosition(Driver& driver, const Waypoint& waypoint)
    : Mode(driver), point_(waypoint.position), point_text_(waypoint.text()) {}

Vec2 ModeToPosition::location() const { return target_ ? target_->position().vector2() : point_; }

double ModeToPosition::distance() const { return rover().position().vector2().distance_to(location()); }

double ModeToPosition::heading_offset() const {
    Vec2 d = location() - rover().position().vector2();
    // The compass bearing of the offset: clockwise from north.
    double bearing = Angle(90 - std::atan2(d.y, d.x) * 180 / std::numbers::pi).value();
    // Both angles lie in [0, 360), so one correction is enough: bearing 10 with heading 350 gives
    // -340, then 20, a right turn.
    double offset = bearing - modes::heading_of(rover()).value();
    if (offset > 180) offset -= 360;
    if (offset <= -180) offset += 360;
    return offset;
}

void ModeToPosition::do_() {
    SimpleChassis& chassis = rover().chassis;
    double offset = heading_offset();
    if (offset > -45 && offset < 45) {
        chassis.set_speed_as_percentage(1);
    } else if (offset > -90 && offset < 90) {
        chassis.set_speed_as_percentage(0.4);
    } else {
        chassis.set_speed_as_percentage(0);  // turns on the spot
    }
    // Drops the last frame's rotation; within 5 degrees of the bearing nothing below sets a new
    // one.
    chassis.set_rotation_speed(0);
    if (offset > 5) {
        // Small offsets get a single steering step, larger ones full rotation: 60 turns right at
        // full rate while driving at 0.4.
        if (offset < 20) {
            chassis.steer_right();
        } else {
            chassis.set_rotation_speed(chassis.max_rotation_speed());
        }
    } else if (offset < -5) {
        if (offset > -20) {
            chassis.steer_left();
        } else {
            chassis.set_rotation_speed(-chassis.max_rotation_speed());
        }
    }
    Mode::do_();
}

bool ModeToPosition::finished() const { return distance() <= rover().drone_class->waypoint_proximity(); }

std::string ModeToPosition::text() const {
    return "To position " + (target_ ? target_->position().text() : point_text_);
}

void ModeToPosition::walk(StateArchive& archive) {
    Mode::walk(archive);
    archive.object(target_);
    archive.metres(point_);
    archive.field(point_text_);
}
