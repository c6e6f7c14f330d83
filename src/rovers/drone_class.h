#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ux/input.h"

class StateArchive;
struct ChassisKind;
struct StrategyKind;

// A named record of drone parameters. A field the record does not set is read from its parent at
// the moment of use, so a change of a parent shows through. Records are shared by the drone set,
// every drone built from them and every record derived from them.
class DroneClass {
public:
    explicit DroneClass(std::shared_ptr<DroneClass> parent = nullptr) : parent(std::move(parent)) {}

    std::shared_ptr<DroneClass> parent;

    // Values set on this record itself; unset ones come from the parent.
    struct Fields {
        std::optional<std::string> class_name;
        std::optional<const ChassisKind*> chassis_class;
        std::optional<double> max_damage;
        std::optional<double> detonation_damage;
        std::optional<double> detect_distance;
        std::optional<std::optional<double>> downlink_connection_distance;
        std::optional<std::optional<Key>> spawn_key;
        std::optional<const StrategyKind*> strategy_after_spawn;
        std::optional<double> waypoint_proximity;
        std::optional<int> wreck_cross_size;
        std::optional<bool> user_defined;
    } own;

    std::string class_name() const;
    const ChassisKind* chassis_class() const;
    double max_damage() const;
    double detonation_damage() const;
    double detect_distance() const;
    std::optional<double> downlink_connection_distance() const;
    std::optional<Key> spawn_key() const;
    const StrategyKind& strategy_after_spawn() const;
    double waypoint_proximity() const;
    int wreck_cross_size() const;
    bool user_defined() const;

    // 500 + floor(warhead / 30) + detection * 50 + durability * 2, from the current values.
    long long get_price() const;

    // The class file: the drones directory joined with "{class_name}.json".
    std::filesystem::path get_filename(const std::filesystem::path& drones_dir) const;

    // The values set on the record itself (its parent is named by whoever walks the record).
    void walk(StateArchive& archive);
};

using DroneClassPtr = std::shared_ptr<DroneClass>;
