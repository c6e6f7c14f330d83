/*
 * Checks a key-driven chooser: each accepted press steps an index through the current candidates,
 * wraps at the end and applies the value it lands on, or clears the value if there are none. The
 * first tests use a cycler over names that records what it applies. The last two step the real
 * targets of a selected drone and read the outcome from its mode and the status bar.
 */
#include "ux/cycler.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "modes/combat.h"
#include "modes/mode.h"
#include "scene/scene.h"
#include "support/drones.h"
#include "ux_fixture.h"

namespace {

// A cycler over a list of names that remembers what it applied.
class NameCycler : public Cycler<std::string> {
public:
    NameCycler() : Cycler("Names", keys::F(4)) {}
    std::vector<std::string> candidates;
    // An entry of nullopt records that the value was cleared.
    std::vector<std::optional<std::string>> applied;
    std::vector<std::string> get_possible_values() override { return candidates; }
    void set_value(std::optional<std::string> value) override { applied.push_back(value); }
};

}  // namespace

using Cyclers = UxTest;

TEST_F(Cyclers, FirstPressPicksTheSecondCandidateAndWraps) {
    NameCycler cycler;
    cycler.candidates = {"A", "B", "C"};
    // The index starts at 0 and moves before it is used: four presses over three candidates give
    // 1, 2, 0, 1.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(press_on(cycler, keys::F(4)));
    std::vector<std::optional<std::string>> expected{"B", "C", "A", "B"};
    EXPECT_EQ(cycler.applied, expected);
}

TEST_F(Cyclers, OneCandidateIsPickedEveryTimeAndNoneClears) {
    NameCycler cycler;
    cycler.candidates = {"only"};
    press_on(cycler, keys::F(4));
    press_on(cycler, keys::F(4));
    // Candidates are asked for again at each press, so emptying the list between presses takes
    // effect at once.
    cycler.candidates.clear();
    press_on(cycler, keys::F(4));
    std::vector<std::optional<std::string>> expected{"only", "only", std::nullopt};
    EXPECT_EQ(cycler.applied, expected);
}

TEST_F(Cyclers, CyclerDrawsLikeATrigger) {
    NameCycler cycler;
    canvas().clear();
    cycler.draw(ux(), {2, 100});
    ASSERT_NE(canvas().find_text("Names"), nullptr);
    // The label stands 40 pixels right of the given position and 2 below it: 2 + 40 and 100 + 2.
    EXPECT_EQ(canvas().find_text("Names")->a, (Vec2{42, 102}));
    EXPECT_TRUE(canvas().has_text("F4"));
    EXPECT_EQ(canvas().of(CanvasOp::rect).size(), 2u) << "a key cap and no switch box";
}

TEST_F(Cyclers, TargetCyclerStepsTheSelectedDronesTargets) {
    Rover& hunter = place_drone(world, world.game.own_drone_set.builtins.ObserverRover, 0, 0);
    EnemyBase& a = place_enemy_base(world, 30, 0);
    EnemyBase& b = place_enemy_base(world, 0, 40);
    EnemyBase& c = place_enemy_base(world, -50, 0);
    hunter.set_mode(strategy_kind("DestroyEnemyBase"));
    world.scene->actualize_visible_objects();
    game().rover = &hunter;
    // Fetched after set_mode, since the targets picked below are read from this very object.
    auto* mode = dynamic_cast<FindAndDestroy*>(hunter.mode());
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(hunter.get_possible_targets().size(), 3u);

    TargetCycler cycler("Switch target", keys::F(4), game());
    std::vector<SceneObject*> picked;
    for (int k = 0; k < 4; ++k) {
        press_on(cycler, keys::F(4));
        picked.push_back(mode->target);
    }
    // Targets come in the order the bases were placed. The first press gives b, as the index steps
    // off a before use.
    EXPECT_EQ(picked, (std::vector<SceneObject*>{&b, &c, &a, &b}));
    EXPECT_EQ(game().status_bar.messages().front().message, hunter.text() + " target set to EnemyBase");
}

TEST_F(Cyclers, TargetCyclerDoesNothingWithoutASelection) {
    TargetCycler cycler("Switch target", keys::F(4), game());
    // Lines are compared by count because the log need not be empty here.
    std::size_t lines = game().status_bar.messages().size();
    EXPECT_TRUE(press_on(cycler, keys::F(4))) << "the key still counts as accepted";
    EXPECT_EQ(game().status_bar.messages().size(), lines);
    EXPECT_EQ(cycler.values_index, 0u);
}
