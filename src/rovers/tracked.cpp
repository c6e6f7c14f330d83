/*
 * Builds the family of parameter records that drones are made from, as a tree three levels deep. A
 * root record holds the defaults, six records under it set their own figures and launch key, and
 * three more hang under some of those six with nothing but a new name. Parents must be filled in
 * the result before their children are derived, because each child takes its parent pointer at
 * that moment.
 */
#include "rovers/tracked.h"

#include "chassis/chassis.h"
#include "modes/mode.h"

namespace {

// A record derived from `parent` with its name set.
DroneClassPtr derive(const DroneClassPtr& parent, const char* class_name) {
    // The new record shares ownership of its parent, so the parent lives at least as long as
    // anything derived from it.
    auto record = std::make_shared<DroneClass>(parent);
    record->own.class_name = class_name;
    return record;
}

// One of the six classes the player launches: all derive from the generic record.
DroneClassPtr player_class(const DroneClassPtr& generic, const char* class_name, const ChassisKind& chassis,
                           double max_damage, double detonation_damage, double detect_distance, int digit) {
    auto record = derive(generic, class_name);
    // Only the address is kept, so the chassis kind must outlive the record.
    record->own.chassis_class = &chassis;
    record->own.max_damage = max_damage;
    record->own.detonation_damage = detonation_damage;
    record->own.detect_distance = detect_distance;
    record->own.spawn_key.emplace(keys::digit(digit));
    return record;
}

}  // namespace

BuiltinClasses make_builtin_classes() {
    BuiltinClasses b;

    // The defaults of every drone; no drone is built from it (it has no chassis and no durability).
    b.generic = std::make_shared<DroneClass>();
    auto& g = b.generic->own;
    g.class_name = "generic drone";
    g.chassis_class = nullptr;
    g.detonation_damage = 5000;
    g.detect_distance = 3;
    // The outer optional is set and the inner one empty, meaning "no distance". Assigning
    // std::nullopt would instead leave the field unset, with no parent here to read it from.
    g.downlink_connection_distance.emplace(std::nullopt);
    g.spawn_key.emplace(std::nullopt);
    g.strategy_after_spawn = &strategy_kind("RoamAndDestroy");
    g.waypoint_proximity = 1;
    g.wreck_cross_size = 7;
    g.user_defined = false;

    b.TrackedRover = player_class(b.generic, "Peon", chassis_kinds::SimpleChassis, 1000, 50000, 20, 1);
    b.FastTrackedRover = player_class(b.generic, "Sprinter", chassis_kinds::FastSimpleChassis, 500, 10000, 40, 2);
    // Replaces the inherited RoamAndDestroy, which Peon, Runner and Transponder keep by leaving
    // this field unset.
    b.FastTrackedRover->own.strategy_after_spawn = &strategy_kind("DestroyClosestEnemy");
    b.HeavyTrackedRover = player_class(b.generic, "Bobby", chassis_kinds::HeavySimpleChassis, 2000, 100000, 10, 3);
    b.HeavyTrackedRover->own.strategy_after_spawn = &strategy_kind("DestroyEnemyBase");
    b.ObserverRover = player_class(b.generic, "Falcon", chassis_kinds::FastSimpleChassis, 50, 1000, 100, 4);
    b.ObserverRover->own.strategy_after_spawn = &strategy_kind("FindEnemyBase");
    b.RunnerRover = player_class(b.generic, "Runner", chassis_kinds::SuperFastSimpleChassis, 500, 20000, 40, 5);
    b.TransponderRover = player_class(b.generic, "Transponder", chassis_kinds::FastSimpleChassis, 500, 100, 20, 6);
    b.TransponderRover->own.downlink_connection_distance.emplace(300);

    // Viper reads durability 500 and DestroyClosestEnemy from Sprinter, and wreck cross size 7
    // from the generic record one step further up. Retuning Sprinter therefore retunes Viper too.
    b.DroneViper = derive(b.FastTrackedRover, "Viper");
    b.DronePiggy = derive(b.HeavyTrackedRover, "Piggy");
    b.DroneTango = derive(b.TrackedRover, "Tango");
    return b;
}
