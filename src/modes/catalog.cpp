// The catalogue of strategy kinds that a driver can build for itself.

#include <array>
#include <stdexcept>
#include <string>

#include "modes/combat.h"
#include "modes/mode.h"
#include "modes/spirals.h"
#include "modes/straight.h"
#include "modes/to_position.h"
#include "modes/turns.h"
#include "modes/waypoints.h"
#include "paths/waypoint.h"

namespace {

// Each instantiation is a plain function whose address fits StrategyKind::make, so M must be
// constructible from the driver alone. ModeTurn, ModeToPosition and ModeGoStraightForTime are
// built with further arguments, so they have no row in KINDS.
template <typename M>
std::unique_ptr<Mode> make(Driver& driver) {
    return std::make_unique<M>(driver);
}

// Class names are the values stored in drone class files; spell them exactly.
constexpr std::array<StrategyKind, 12> KINDS{{
    {"ModeNone", "", &make<ModeNone>},
    {"ModeGoStraight", "Go straight", &make<ModeGoStraight>},
    {"ModeTurnLeft", "Turn 90° left", &make<ModeTurnLeft>},
    {"ModeTurnRight", "Turn 90° right", &make<ModeTurnRight>},
    {"ModeTurn180", "Turn 180°", &make<ModeTurn180>},
    {"ModeWaypoints", "", &make<ModeWaypoints>},
    {"ModeTightSpiral", "Tight spiral", &make<ModeTightSpiral>},
    {"MerryGoRound", "Merry go round", &make<MerryGoRound>},
    {"RoamAndDestroy", "Roam and destroy", &make<RoamAndDestroy>},
    {"FindEnemyBase", "Find enemy base", &make<FindEnemyBase>},
    {"DestroyEnemyBase", "Destroy enemy base", &make<DestroyEnemyBase>},
    {"DestroyClosestEnemy", "Destroy closest enemy", &make<DestroyClosestEnemy>},
}};

}  // namespace

// Compares whole names, case included, so "ModeTurn" gives nullptr although ModeClass::turn
// exists. The pointer leads into the constant table and stays valid for the whole run; callers
// must not delete it.
const StrategyKind* find_strategy_kind(std::string_view class_name) {
    for (const auto& kind : KINDS) {
        if (kind.class_name == class_name) return &kind;
    }
    return nullptr;
}

const std::vector<const StrategyKind*>& strategy_kinds() {
    // Built once, on the first call, and then shared by reference. It holds pointers into KINDS,
    // so an entry compares equal to what find_strategy_kind() returns. Kinds with an empty display
    // name are in it too; a menu has to leave them out itself.
    static const std::vector<const StrategyKind*> all = [] {
        std::vector<const StrategyKind*> kinds;
        for (const auto& kind : KINDS) kinds.push_back(&kind);
        return kinds;
    }();
    return all;
}

const StrategyKind& strategy_kind(std::string_view class_name) {
    if (const auto* kind = find_strategy_kind(class_name)) return *kind;
    throw std::out_of_range("Unknown strategy kind: " + std::string(class_name));
}

// The strategies' own constructors read the drone and the clock, and a spiral sets the drone's
// speed and starts its first leg; a restore sets all of that again afterwards.
std::unique_ptr<Mode> make_blank_mode(ModeClass mode_class, Driver& driver) {
    // There is no default case: a number outside the enumeration, such as 200 cast from a byte,
    // matches nothing and reaches the throw below, just as `unknown` does.
    switch (mode_class) {
        case ModeClass::none:
            return std::make_unique<ModeNone>(driver);
        case ModeClass::go_straight:
            return std::make_unique<ModeGoStraight>(driver);
        case ModeClass::go_straight_for_time:
            // The heading and duration are placeholders for the walk to overwrite. Until then the
            // end time is the moment of construction, so finished() is already true.
            return std::make_unique<ModeGoStraightForTime>(driver, Angle(), 0);
        case ModeClass::turn_left:
            return std::make_unique<ModeTurnLeft>(driver);
        case ModeClass::turn_right:
            return std::make_unique<ModeTurnRight>(driver);
        case ModeClass::turn_180:
            return std::make_unique<ModeTurn180>(driver);
        case ModeClass::turn:
            return std::make_unique<ModeTurn>(driver, Angle());
        case ModeClass::waypoints:
            return std::make_unique<ModeWaypoints>(driver);
        case ModeClass::to_position:
            return std::make_unique<ModeToPosition>(driver, Waypoint{});
        case ModeClass::tight_spiral:
            return std::make_unique<ModeTightSpiral>(driver);
        case ModeClass::merry_go_round:
            return std::make_unique<MerryGoRound>(driver);
        case ModeClass::roam_and_destroy:
            return std::make_unique<RoamAndDestroy>(driver);
        case ModeClass::find_enemy_base:
            return std::make_unique<FindEnemyBase>(driver);
        case ModeClass::destroy_enemy_base:
            return std::make_unique<DestroyEnemyBase>(driver);
        case ModeClass::destroy_closest_enemy:
            return std::make_unique<DestroyClosestEnemy>(driver);
        case ModeClass::unknown:
            break;
    }
    // The cast is needed because a scoped enumeration does not convert to a number by itself;
    // `unknown` is reported as 255.
    throw std::out_of_range("Unknown strategy class " + std::to_string(static_cast<int>(mode_class)));
}
