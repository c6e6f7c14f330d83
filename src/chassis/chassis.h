#pragma once

#include <string_view>

#include "geometry/position.h"

class Rover;
class StateArchive;
class UX;

// The speed values of one chassis kind; the four kinds differ only in these.
struct ChassisKind {
    std::string_view name;
    double max_speed;
    double speed_change_step;
    double max_rotation_speed;
    double rotation_speed_change_step;
};

namespace chassis_kinds {
inline constexpr ChassisKind SimpleChassis{"SimpleChassis", 10, 2.5, 18, 6};
inline constexpr ChassisKind FastSimpleChassis{"FastSimpleChassis", 15, 3.75, 18, 6};
inline constexpr ChassisKind SuperFastSimpleChassis{"SuperFastSimpleChassis", 36, 9, 18, 6};
inline constexpr ChassisKind HeavySimpleChassis{"HeavySimpleChassis", 2, 0.5, 18, 6};
// The kind of that name, or nullptr.
const ChassisKind* find(std::string_view name);
}  // namespace chassis_kinds

// A drone's turning chassis: a signed speed and turn rate, each kept within its limit by guarded
// writes (a value outside is ignored, not cut), integrated every frame into the drone's position.
class SimpleChassis {
public:
    SimpleChassis(Rover& rover, Position& position, const ChassisKind& kind);

    Rover& rover;
    Position& position;
    const ChassisKind& kind;

    double max_speed() const { return kind.max_speed; }
    double max_rotation_speed() const { return kind.max_rotation_speed; }
    double speed_change_step() const { return kind.speed_change_step; }
    double rotation_speed_change_step() const { return kind.rotation_speed_change_step; }

    // The stored values while the drone is alive; 0 once it is destroyed.
    double speed() const;
    void set_speed(double value);
    double rotation_speed() const;
    void set_rotation_speed(double value);
    // speed / max_speed, from -1 to 1.
    double speed_percentage() const { return speed() / max_speed(); }

    void update(double time_elapsed);
    void stop();
    void at_arrow_up();
    void at_arrow_down();
    void at_arrow_left() { steer_left(); }
    void at_arrow_right() { steer_right(); }
    void steer_left();
    void steer_right();
    void set_speed_as_percentage(double fraction);

    // The speed bar along the drone under direct control.
    void draw_speed_indicator(UX& ux, const Position& map_centre);
    // The stored speed and turn rate (the kind is the drone's make).
    void walk(StateArchive& archive);

private:
    double speed_ = 0;
    double rotation_speed_ = 0;
};
