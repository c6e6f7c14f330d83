#include "chassis/chassis.h"

#include <cmath>
#include <numbers>

#include "rovers/rover.h"
#include "snapshot/state_archive.h"
#include "ux/screen.h"
#include "ux/ux.h"

const ChassisKind* chassis_kinds::find(std::string_view name) {
    for (const ChassisKind* kind : {&SimpleChassis, &FastSimpleChassis, &SuperFastSimpleChassis, &HeavySimpleChassis})
        if (kind->name == name) return kind;
    return nullptr;
}

SimpleChassis::SimpleChassis(Rover& rover, Position& position, const ChassisKind& kind)
    : rover(rover), position(position), kind(kind) {}

double SimpleChassis::speed() const { return rover.alive() ? speed_ : 0; }

void SimpleChassis::set_speed(double value) {
    // A value beyond the limit is ignored, not cut to it.
    if (value >= -max_speed() && value <= max_speed()) speed_ = value;
}

double SimpleChassis::rotation_speed() const { return rover.alive() ? rotation_speed_ : 0; }

void SimpleChassis::set_rotation_speed(double value) {
    if (value >= -max_rotation_speed() && value <= max_rotation_speed()) rotation_speed_ = value;
}

// Moves along the heading held at the start of the frame, then turns. The heading is not brought
// back into one turn.
void SimpleChassis::update(double time_elapsed) {
    double heading = position.angle.value_or(0);
    double d = speed() * time_elapsed;
    double radians = heading * std::numbers::pi / 180;
    position.x += d * std::sin(radians);
    position.y += d * std::cos(radians);
    position.angle = heading + rotation_speed() * time_elapsed;
}

void SimpleChassis::walk(StateArchive& archive) {
    archive.field(speed_);
    archive.field(rotation_speed_);
    // As set_speed() and set_rotation_speed() hold them.
    archive.check(speed_ >= -max_speed() && speed_ <= max_speed() && rotation_speed_ >= -max_rotation_speed() &&
                      rotation_speed_ <= max_rotation_speed(),
                  "a speed beyond the chassis");
}

void SimpleChassis::stop() {
    set_speed(0);
    set_rotation_speed(0);
}

void SimpleChassis::at_arrow_up() { set_speed(speed() + speed_change_step()); }

void SimpleChassis::at_arrow_down() { set_speed(speed() - speed_change_step()); }

void SimpleChassis::steer_left() { set_rotation_speed(rotation_speed() - rotation_speed_change_step()); }

void SimpleChassis::steer_right() { set_rotation_speed(rotation_speed() + rotation_speed_change_step()); }

void SimpleChassis::set_speed_as_percentage(double fraction) { set_speed(fraction * max_speed()); }

// A 50x50 image with a grey bar along its middle, filled green from the front end with the share of
// the forward speed limit in use (red when reversing), turned with the drone and centred on it.
void SimpleChassis::draw_speed_indicator(UX& ux, const Position& map_centre) {
    Vec2 point = ux.screen.world_to_screen(position.vector2(), map_centre.vector2());
    auto image = ux.canvas().new_image(50, 50);
    image->fill(colors::transparent);
    image->rect(Color{60, 60, 60}, RectF{22, 10, 6, 30});
    double fraction = speed_percentage();
    double length = std::abs(fraction) * 30;
    if (length > 0) image->rect(fraction > 0 ? colors::green : colors::red, RectF{22, 10, 6, length});
    ux.canvas().blit_rotated(*image, 360 - position.angle.value_or(0), point);
}
