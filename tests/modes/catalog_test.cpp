/*
 * Checks the strategy catalogue from both ends: the order, names and lookups of strategy_kinds()
 * against the EXPECTED table, then the modes its entries build. Lookups by class name must lead
 * back to the very objects in the list, because drone class files store those names. The later
 * tests put a real drone from ModesTest behind the kinds, so that make() and set_mode() work on a
 * live driver and their text, type and status output can be compared.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "modes/combat.h"
#include "modes/spirals.h"
#include "modes/straight.h"
#include "modes/turns.h"
#include "modes/waypoints.h"
#include "modes_fixture.h"

namespace {

struct Entry {
    std::string class_name;
    std::string display_name;
};

// The catalogue in its order; the class names are what drone class files store.
const std::vector<Entry> EXPECTED{
    {"ModeNone", ""},
    {"ModeGoStraight", "Go straight"},
    {"ModeTurnLeft", "Turn 90° left"},
    {"ModeTurnRight", "Turn 90° right"},
    {"ModeTurn180", "Turn 180°"},
    {"ModeWaypoints", ""},
    {"ModeTightSpiral", "Tight spiral"},
    {"MerryGoRound", "Merry go round"},
    {"RoamAndDestroy", "Roam and destroy"},
    {"FindEnemyBase", "Find enemy base"},
    {"DestroyEnemyBase", "Destroy enemy base"},
    {"DestroyClosestEnemy", "Destroy closest enemy"},
};

TEST(StrategyCatalog, ListsEveryKindInOrderWithItsDisplayName) {
    const auto& kinds = strategy_kinds();
    // Fatal on purpose: the loop indexes EXPECTED with positions taken from kinds, so a longer
    // catalogue would read past the table.
    ASSERT_EQ(kinds.size(), EXPECTED.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(kinds[i]->class_name, EXPECTED[i].class_name) << i;
        EXPECT_EQ(kinds[i]->display_name, EXPECTED[i].display_name) << i;
        // Pointers are compared, not contents, so both lookups have to return the catalogue's own
        // entry rather than an equal copy.
        EXPECT_EQ(find_strategy_kind(EXPECTED[i].class_name), kinds[i]);
        EXPECT_EQ(&strategy_kind(EXPECTED[i].class_name), kinds[i]);
    }
}

TEST(StrategyCatalog, KindsThatNeedMoreThanTheDriverAreNotListed) {
    // These names differ from a listed one by more than formatting, except "modetightspiral",
    // which shows that the match is case-sensitive. A miss is null from find_strategy_kind but an
    // exception from strategy_kind.
    for (const char* name : {"ModeGoStraightForTime", "ModeToPosition", "ModeTurn", "TurnMode", "Spiral",
                             "FindAndDestroy", "modetightspiral", ""}) {
        EXPECT_EQ(find_strategy_kind(name), nullptr) << name;
        EXPECT_THROW(strategy_kind(name), std::out_of_range) << name;
    }
}

class StrategyKinds : public ModesTest {};

TEST_F(StrategyKinds, EveryKindBuildsItsOwnClassWithItsTextForm) {
    Rover& rover = drone(0, 0, 0);
    for (const StrategyKind* kind : strategy_kinds()) {
        auto mode = kind->make(rover.driver);
        ASSERT_NE(mode, nullptr);
        // Addresses are compared because the mode must steer this drone's driver itself, not a
        // copy of it.
        EXPECT_EQ(&mode->driver, &rover.driver);
        std::string name(kind->class_name);
        if (name == "ModeTurnLeft") {
            // The drone faces 0, so a quarter turn left gives 0 - 90 = -90, which wraps to 270.
            EXPECT_EQ(mode->text(), "turn (0->270)");
            EXPECT_NE(as<ModeTurnLeft>(mode.get()), nullptr);
        } else if (name == "ModeTurnRight") {
            EXPECT_EQ(mode->text(), "turn (0->90)");
            EXPECT_NE(as<ModeTurnRight>(mode.get()), nullptr);
        } else if (name == "ModeTurn180") {
            EXPECT_EQ(mode->text(), "turn (0->180)");
            EXPECT_NE(as<ModeTurn180>(mode.get()), nullptr);
        } else {
            // Kinds other than the three turns show their class name as text, including ModeNone
            // and ModeWaypoints, whose display names are empty.
            EXPECT_EQ(mode->text(), name);
        }
    }
    // The text alone can't prove the type, so a cast checks it here. The temporary mode lives
    // until the end of the full expression, long enough for the null comparison.
    EXPECT_NE(as<DestroyClosestEnemy>(strategy_kind("DestroyClosestEnemy").make(rover.driver).get()), nullptr);
    EXPECT_NE(as<DestroyEnemyBase>(strategy_kind("DestroyEnemyBase").make(rover.driver).get()), nullptr);
    EXPECT_NE(as<FindEnemyBase>(strategy_kind("FindEnemyBase").make(rover.driver).get()), nullptr);
    EXPECT_NE(as<MerryGoRound>(strategy_kind("MerryGoRound").make(rover.driver).get()), nullptr);
    EXPECT_NE(as<ModeWaypoints>(strategy_kind("ModeWaypoints").make(rover.driver).get()), nullptr);
}

TEST_F(StrategyKinds, SettingAKindAnnouncesItOnce) {
    Rover& rover = drone(0, 0, 0);
    // Output accumulates in the world, so the earlier length is cut off to leave just what
    // set_mode printed; a second announcement would make the remainder differ.
    std::string before = world.stdout_text();
    rover.driver.set_mode(strategy_kind("MerryGoRound"));
    EXPECT_EQ(world.stdout_text().substr(before.size()), "Peon #1 strategy set to MerryGoRound\n");
    EXPECT_EQ(world.game.status_bar.messages().front().message, "Peon #1 strategy set to MerryGoRound");
    // Taken again after the first switch, so that equality below proves that ModeNone is set
    // without a line.
    before = world.stdout_text();
    rover.driver.set_mode(strategy_kind("ModeNone"));
    EXPECT_EQ(world.stdout_text(), before);
}

}  // namespace
