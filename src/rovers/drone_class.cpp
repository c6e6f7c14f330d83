/*
 * Answers a drone class's parameters by searching the record and then its parents at each call,
 * derives the price and file name from those answers, and walks the record's own values through an
 * archive. Nothing is cached, so a change to a parent shows in the next answer of every record
 * that does not override it.
 */
#include "rovers/drone_class.h"

#include <cmath>
#include <stdexcept>

#include "chassis/chassis.h"
#include "modes/mode.h"
#include "snapshot/state_archive.h"

namespace {

// The value of a field from the nearest record of the chain that sets it, or none.
template <typename T>
const T* lookup(const DroneClass* record, std::optional<T> DroneClass::Fields::*field) {
    // What counts is whether the field is set, not its value: a record that sets false, null or an
    // empty inner optional ends the search and hides its parent's value. The pointer leads into
    // the record itself, so the getters copy from it at once.
    for (; record; record = record->parent.get())
        if (const auto& value = record->own.*field) return &*value;
    return nullptr;
}

}  // namespace

// The getters fall back to the generic record's defaults when no record of the chain sets a field.

std::string DroneClass::class_name() const {
    const auto* v = lookup(this, &Fields::class_name);
    return v ? *v : "generic drone";
}

const ChassisKind* DroneClass::chassis_class() const {
    const auto* v = lookup(this, &Fields::chassis_class);
    return v ? *v : nullptr;
}

double DroneClass::max_damage() const {
    const auto* v = lookup(this, &Fields::max_damage);
    // Durability has no default, so the price of such a class throws as well.
    if (!v) throw std::logic_error("drone class " + class_name() + " has no durability");
    return *v;
}

double DroneClass::detonation_damage() const {
    const auto* v = lookup(this, &Fields::detonation_damage);
    return v ? *v : 5000;
}

double DroneClass::detect_distance() const {
    const auto* v = lookup(this, &Fields::detect_distance);
    return v ? *v : 3;
}

std::optional<double> DroneClass::downlink_connection_distance() const {
    const auto* v = lookup(this, &Fields::downlink_connection_distance);
    // The outer optional says whether a record sets the field, the inner one whether there is a
    // distance, so a class can set "none" over a parent that has one.
    return v ? *v : std::nullopt;
}

std::optional<Key> DroneClass::spawn_key() const {
    const auto* v = lookup(this, &Fields::spawn_key);
    return v ? *v : std::nullopt;
}

const StrategyKind& DroneClass::strategy_after_spawn() const {
    const auto* v = lookup(this, &Fields::strategy_after_spawn);
    // A strategy set to null gets the default too; the parents are not asked again.
    return (v && *v) ? **v : strategy_kind("RoamAndDestroy");
}

double DroneClass::waypoint_proximity() const {
    const auto* v = lookup(this, &Fields::waypoint_proximity);
    return v ? *v : 1;
}

int DroneClass::wreck_cross_size() const {
    const auto* v = lookup(this, &Fields::wreck_cross_size);
    return v ? *v : 7;
}

bool DroneClass::user_defined() const {
    const auto* v = lookup(this, &Fields::user_defined);
    return v ? *v : false;
}

long long DroneClass::get_price() const {
    // With warhead 5000, detection 3 and durability 100: 500 + 166 + 150 + 200 = 1016.
    double price = 500 + std::trunc(detonation_damage() / 30) + detect_distance() * 50 + max_damage() * 2;
    // Values read from a hand-edited file may be huge: the price saturates instead of overflowing.
    constexpr double limit = 9e18;
    // Converting a double that long long cannot hold is undefined, so the limit lies just below
    // the type's maximum of about 9.22e18.
    if (price > limit) return static_cast<long long>(limit);
    if (price < -limit) return static_cast<long long>(-limit);
    return static_cast<long long>(std::trunc(price));
}

std::filesystem::path DroneClass::get_filename(const std::filesystem::path& drones_dir) const {
    return drones_dir / (class_name() + ".json");
}

void DroneClass::walk(StateArchive& archive) {
    archive.field(own.class_name);
    archive.field(own.chassis_class);
    archive.field(own.max_damage);
    archive.field(own.detonation_damage);
    archive.field(own.detect_distance);
    archive.field(own.downlink_connection_distance);
    archive.field(own.spawn_key);
    archive.field(own.strategy_after_spawn);
    archive.field(own.waypoint_proximity);
    archive.field(own.wreck_cross_size);
    archive.field(own.user_defined);
    // As the class files hold them: a durability above 0, no negative warhead or distance; and none
    // so great that the rules' sums of them overflow.
    auto within = [](const std::optional<double>& value, double least) {
        // Written as what is allowed, so that NaN, which fails every comparison, is refused.
        return !value || (*value >= least && *value <= MOST_STRENGTH);
    };
    // Only the record's own values are checked; an unset field passes.
    archive.check(!own.max_damage || *own.max_damage > 0, "a drone class of no durability");
    archive.check(!own.detonation_damage || *own.detonation_damage >= 0, "a drone class of negative warhead");
    archive.check(!own.detect_distance || *own.detect_distance >= 0, "a drone class of negative detection");
    // The lower bound of 0 is inclusive here; a durability of exactly 0 is refused by its own
    // check above.
    archive.check(within(own.max_damage, 0) && within(own.detonation_damage, 0) && within(own.detect_distance, 0) &&
                      (!own.downlink_connection_distance || within(*own.downlink_connection_distance, 0)) &&
                      within(own.waypoint_proximity, 0),
                  "a drone class's number out of range");
    archive.check(!own.class_name || own.class_name->size() <= 256, "a drone class name too long");
}
