#include "rovers/rover.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "modes/mode.h"
#include "scene/scene.h"
#include "snapshot/state_archive.h"
#include "swarm.h"
#include "ux/screen.h"
#include "ux/statusbar.h"
#include "ux/ux.h"

namespace {

// The chassis kind of a class; a record without one (the generic record) builds no drone.
const ChassisKind& chassis_kind_of(const DroneClass& drone_class) {
    const ChassisKind* kind = drone_class.chassis_class();
    if (!kind) throw std::invalid_argument("drone class " + drone_class.class_name() + " has no chassis");
    return *kind;
}

// A coordinate as the detonation message shows it: one decimal, never "-0.0".
std::string one_decimal(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", value);
    std::string text = buf;
    if (text == "-0.0") text = "0.0";
    return text;
}

}  // namespace

Rover::Rover(DroneClassPtr drone_class_, Position position, std::string ip_, Scene& scene, bool enemy_)
    : ConnectableObject(position, scene),
      enemy(enemy_),
      max_damage_(drone_class_->max_damage()),
      detect_distance(drone_class_->detect_distance()),
      detonation_damage(drone_class_->detonation_damage()),
      drone_class(std::move(drone_class_)),
      ip(std::move(ip_)),
      driver(*this),
      chassis(*this, position_, chassis_kind_of(*drone_class)) {}

Rover::Rover(DroneClassPtr drone_class_, std::string ip_, Scene& scene, bool enemy_, const Make& make)
    : ConnectableObject(Position(0, 0), scene),
      enemy(enemy_),
      max_damage_(make.max_damage),
      detect_distance(make.detect_distance),
      detonation_damage(make.detonation_damage),
      drone_class(std::move(drone_class_)),
      ip(std::move(ip_)),
      driver(*this),
      chassis(*this, position_, make.chassis) {}

Rover::~Rover() = default;

void Rover::walk(StateArchive& archive) {
    archive.metres(position_.x);
    archive.metres(position_.y);
    archive.degrees(position_.angle);
    archive.field(visible_);
    archive.field(damage);
    // Damage only grows, from none.
    archive.check(damage >= 0, "a negative damage");
    // The strategy before the chassis: a restored spiral sets the drone's speed as it is made.
    driver.walk(archive);
    chassis.walk(archive);
    std::size_t points = archive.items(map.size(), 16, MAX_TRAIL);
    if (archive.reading()) map.assign(points, HistoricalPosition(Position(0, 0), enemy));
    for (HistoricalPosition& point : map) archive.metres(point.position);
    archive.field(historical_position_skip_counter);
    archive.check(
        historical_position_skip_counter >= 0 && historical_position_skip_counter <= historical_position_frequency,
        "a trail counter out of range");
}

int Rover::wreck_cross_size() const { return drone_class->wreck_cross_size(); }

std::optional<double> Rover::downlink_connection_distance() const {
    return drone_class->downlink_connection_distance();
}

std::string Rover::name() const { return drone_class->class_name() + " " + ip; }

std::string Rover::text() const { return alive() ? name() : name() + " wreck"; }

Mode* Rover::mode() { return &driver.mode(); }

void Rover::set_mode(const StrategyKind& kind) { driver.set_mode(kind); }

std::vector<SceneObject*> Rover::get_possible_targets() { return driver.mode().get_possible_targets(); }

void Rover::set_target(SceneObject* target) { driver.mode().set_target(target); }

// One frame of life: a wreck only drops to the idle strategy; a live drone moves, destroys itself
// off the battlefield and leaves a trail point on every 21st update.
void Rover::update(double time_elapsed) {
    if (!alive()) {
        // The same as setting ModeNone every frame, without making a new one for every wreck (nor
        // looking at the strategy of a wreck that is idle already).
        if (!driver.idle()) driver.set_mode_to_none();
        return;
    }
    chassis.update(time_elapsed);
    if (!scene.is_on_battlefield(*this)) {
        scene.world.status_bar.warning("Drone " + text() + " out of battlefield, self-destruction activated");
        detonate();
    }
    ++historical_position_skip_counter;
    if (historical_position_skip_counter > historical_position_frequency) {
        historical_position_skip_counter = 0;
        map.emplace_back(position(), enemy);
        if (map.size() > MAX_TRAIL) map.erase(map.begin());
    }
}

// The blast: the drone destroys itself and every other live damageable object takes damage falling
// off with the square of the distance; the whole part of each hit goes to the budget.
void Rover::detonate() {
    if (!alive()) return;
    World& world = scene.world;
    world.status_bar.error("Drone " + text() + " (" + (enemy ? "enemy" : "our") + ") detonated at [" +
                           one_decimal(position().x) + ", " + one_decimal(position().y) + "]");
    damage = max_damage() + 1;
    world.sound.play("detonation.wav");
    for (DamageableObject* object : scene.get_other_damageable_objects(this)) {
        double dealt = object->get_expected_damage(*this, detonation_damage);
        object->damage += dealt;
        auto points = static_cast<long long>(dealt);
        world.score += points;
        if (points > 0) world.out << "Dron " << object->text() << " was damaged by " << points << '\n';
    }
}

std::vector<DamageableObject*> Rover::get_nearby_damageable_objects() const {
    return scene.get_nearby_damageable_objects(*this);
}

std::vector<DamageableObject*> Rover::get_nearby_foes() const { return scene.get_nearby_foes(*this); }

bool Rover::is_selected_in_game() const { return scene.world.selected_rover == this; }

bool Rover::is_in_selected_swarm() const {
    return scene.world.selected_swarm && scene.world.selected_swarm->contains(*this);
}

namespace {

// Out of line on purpose: made straight into the optional, the colour was put together byte by
// byte in memory and read back whole, which stalls every wreck drawn.
[[gnu::noinline]] Color rover_color(const Rover& rover) {
    if (rover.enemy) return rover.alive() ? colors::red : Color{96, 0, 0};
    if (!rover.alive()) return Color{0, 0, 96};
    if (!rover.is_online()) return Color{70, 70, 100};
    if (rover.is_in_selected_swarm()) return Color{200, 200, 255};
    if (rover.is_selected_in_game()) return colors::lightblue;
    return colors::blue;
}

}  // namespace

std::optional<Color> Rover::get_color() const { return rover_color(*this); }

// The connectable symbol on "rovers", plus the vision disc of a live own drone, which lies under
// everything else.
void Rover::get_drawing_functions(double scale, DrawEntries& out) const {
    ConnectableObject::get_drawing_functions(scale, out);
    if (!enemy && alive())
        out.push_back({CircleShape{detect_distance * scale, Color{15, 15, 15}, 0}, {0, 0}, "vision_circles"});
}

// The overlays after the map: speed bar and heading line for the drone under direct control, the
// strategy's marks for own drones, and the trail.
void Rover::draw(UX& ux, const Position& map_centre) {
    bool selected = is_selected_in_game();
    if (selected) chassis.draw_speed_indicator(ux, map_centre);
    if (!enemy) driver.draw(ux, map_centre);
    if (!map.empty() && HistoricalPosition::shown(ux, enemy))
        for (const HistoricalPosition& point : map) point.draw(ux, map_centre);
    if (selected) {
        Vec2 point = ux.screen.world_to_screen(position().vector2(), map_centre.vector2());
        ux.draw_angled_line(point, 500, 450 - position().angle.value_or(0), colors::lightyellow);
    }
}
