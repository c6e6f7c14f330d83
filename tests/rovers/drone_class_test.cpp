/*
 * Checks drone class records, which form a chain: a record holds the fields set on it and reads
 * the rest from its parent at the moment of use. The tests build a set with make_builtin_classes,
 * hang new records under it, write to a record's own fields and read back through the getters of
 * that record or its descendants. A table pins the built-in values, and the other tests pin the
 * root record, live inheritance, price rounding and the file name.
 */
#include "rovers/drone_class.h"

#include <gtest/gtest.h>

#include "chassis/chassis.h"
#include "modes/mode.h"
#include "rovers/tracked.h"

namespace {

struct BuiltinCase {
    // A pointer to member, so a row can name its record before any BuiltinClasses object exists.
    DroneClassPtr BuiltinClasses::*record;
    const char* name;
    const ChassisKind* chassis;
    double max_damage, detonation_damage, detect_distance;
    std::optional<Key> spawn_key;
    const char* strategy;
    std::optional<double> relay;
    // The prices fit 500 + detonation damage / 30 + 50 per metre of sight + 2 per point of
    // durability: 500 + 1666 + 1000 + 2000 = 5166 for the Peon. Chassis and relay add nothing: the
    // Transponder costs 500 + 3 + 1000 + 1000 = 2503.
    long long price;
};

TEST(DroneClassTest, BuiltinClassesHaveTheirValuesAndPrices) {
    using B = BuiltinClasses;
    const ChassisKind* simple = &chassis_kinds::SimpleChassis;
    const ChassisKind* fast = &chassis_kinds::FastSimpleChassis;
    const ChassisKind* super_fast = &chassis_kinds::SuperFastSimpleChassis;
    const ChassisKind* heavy = &chassis_kinds::HeavySimpleChassis;
    const BuiltinCase cases[] = {
        {&B::TrackedRover, "Peon", simple, 1000, 50000, 20, '1', "RoamAndDestroy", {}, 5166},
        {&B::FastTrackedRover, "Sprinter", fast, 500, 10000, 40, '2', "DestroyClosestEnemy", {}, 3833},
        {&B::HeavyTrackedRover, "Bobby", heavy, 2000, 100000, 10, '3', "DestroyEnemyBase", {}, 8333},
        {&B::ObserverRover, "Falcon", fast, 50, 1000, 100, '4', "FindEnemyBase", {}, 5633},
        {&B::RunnerRover, "Runner", super_fast, 500, 20000, 40, '5', "RoamAndDestroy", {}, 4166},
        {&B::TransponderRover, "Transponder", fast, 500, 100, 20, '6', "RoamAndDestroy", 300, 2503},
        {&B::DroneViper, "Viper", fast, 500, 10000, 40, '2', "DestroyClosestEnemy", {}, 3833},
        {&B::DronePiggy, "Piggy", heavy, 2000, 100000, 10, '3', "DestroyEnemyBase", {}, 8333},
        {&B::DroneTango, "Tango", simple, 1000, 50000, 20, '1', "RoamAndDestroy", {}, 5166},
    };
    BuiltinClasses builtins = make_builtin_classes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DroneClass& record = *(builtins.*c.record);
        EXPECT_EQ(record.class_name(), c.name);
        // Compares addresses, so an equal copy of a chassis kind would not pass.
        EXPECT_EQ(record.chassis_class(), c.chassis);
        EXPECT_EQ(record.max_damage(), c.max_damage);
        EXPECT_EQ(record.detonation_damage(), c.detonation_damage);
        EXPECT_EQ(record.detect_distance(), c.detect_distance);
        EXPECT_EQ(record.spawn_key(), c.spawn_key);
        EXPECT_EQ(record.strategy_after_spawn().class_name, c.strategy);
        EXPECT_EQ(record.downlink_connection_distance(), c.relay);
        EXPECT_EQ(record.get_price(), c.price);
        EXPECT_EQ(record.waypoint_proximity(), 1);
        EXPECT_EQ(record.wreck_cross_size(), 7);
        EXPECT_FALSE(record.user_defined());
    }
}

TEST(DroneClassTest, TheGenericRecordHoldsTheDefaultsAndBuildsNoDrone) {
    BuiltinClasses builtins = make_builtin_classes();
    const DroneClass& generic = *builtins.generic;
    EXPECT_EQ(generic.class_name(), "generic drone");
    EXPECT_EQ(generic.chassis_class(), nullptr);
    EXPECT_EQ(generic.detonation_damage(), 5000);
    EXPECT_EQ(generic.detect_distance(), 3);
    EXPECT_EQ(generic.strategy_after_spawn().class_name, "RoamAndDestroy");
    // Durability has no default: reading it from the root throws instead of giving a number.
    EXPECT_THROW(generic.max_damage(), std::logic_error);
    EXPECT_EQ(builtins.TrackedRover->parent, builtins.generic);
    EXPECT_EQ(builtins.DroneViper->parent, builtins.FastTrackedRover);
}

TEST(DroneClassTest, UnsetFieldsAreReadFromTheParentAtTheMomentOfUse) {
    BuiltinClasses builtins = make_builtin_classes();
    auto a = std::make_shared<DroneClass>(builtins.TrackedRover);
    auto b = std::make_shared<DroneClass>(a);
    // The value is set on a after b was made, so b can only show it by asking its parent on each
    // read.
    a->own.detonation_damage = 60000;
    EXPECT_EQ(b->detonation_damage(), 60000);
    a->own.detonation_damage = 70000;
    EXPECT_EQ(b->detonation_damage(), 70000);
    EXPECT_EQ(b->get_price(), 500 + 2333 + 1000 + 2000);
    // From here b has its own value, and the next change to a must no longer reach it.
    b->own.detonation_damage = 40000;
    a->own.detonation_damage = 80000;
    EXPECT_EQ(b->detonation_damage(), 40000);
    // A change two generations up still shows through where nobody set the field.
    builtins.TrackedRover->own.max_damage = 1200;
    EXPECT_EQ(b->max_damage(), 1200);
    // An explicit "none" on a record hides the parent's value.
    auto c = std::make_shared<DroneClass>(builtins.TransponderRover);
    EXPECT_EQ(c->downlink_connection_distance(), 300);
    // The field is an optional inside an optional: the outer one says whether it is set here, the
    // inner one holds the value. Plain assignment of nullopt would empty the outer one and let the
    // parent's 300 through again.
    c->own.downlink_connection_distance.emplace(std::nullopt);
    EXPECT_EQ(c->downlink_connection_distance(), std::nullopt);
}

TEST(DroneClassTest, PriceDropsTheFractionOfTheWarheadTerm) {
    BuiltinClasses builtins = make_builtin_classes();
    auto record = std::make_shared<DroneClass>(builtins.TrackedRover);
    record->own.detonation_damage = 51000;  // 1700 exactly
    EXPECT_EQ(record->get_price(), 5200);
    record->own.detonation_damage = 51029;  // 1700.97 -> 1700
    // Rounding to the nearest whole number would give 5201.
    EXPECT_EQ(record->get_price(), 5200);
}

TEST(DroneClassTest, FileNameIsTheClassNameInTheDronesDirectory) {
    BuiltinClasses builtins = make_builtin_classes();
    EXPECT_EQ(builtins.FastTrackedRover->get_filename("/data/drones"),
              std::filesystem::path("/data/drones/Sprinter.json"));
}

}  // namespace
