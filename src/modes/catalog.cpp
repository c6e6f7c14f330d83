// The catalogue of strategy kinds that a driver can build for itself.

#include <array>
#include <stdexcept>
#include <string>

#include "modes/combat.h"
#include "modes/mode.h"
#include "modes/spirals.h"
#include "modes/straight.h"
#include "modes/turns.h"
#include "modes/waypoints.h"

namespace {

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

const StrategyKind* find_strategy_kind(std::string_view class_name) {
    for (const auto& kind : KINDS) {
        if (kind.class_name == class_name) return &kind;
    }
    return nullptr;
}

const std::vector<const StrategyKind*>& strategy_kinds() {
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
