#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game.h"
#include "game_loop.h"
#include "scene/scene.h"
#include "support/world.h"
#include "ux/keyboard.h"

// A battle that plays itself at 25 frames a second on a fake clock: each frame runs as the main
// loop runs it, without drawing and keys.
struct HeadlessBattle {
    static constexpr double DT = 0.04;
    static constexpr int FRAMES_PER_SECOND = 25;

    explicit HeadlessBattle(std::uint64_t seed);

    Game& game() { return world.game; }
    Scene& scene() { return *world.scene; }
    void frame();

    TestWorld world;
    Keyboard keyboard;
    GameLoop loop;
};

// The rules a battle keeps from frame to frame, checked after each one: every drone has a number
// of its own; the budget moves only by the player's launches, the bonus every 40th frame and the
// points for damage dealt; positions stay finite; damage never heals; a wreck never comes back; and
// the selected swarm is listed with live members, or has emptied and shows as no selection.
// Lean on memory (a flag and a number a drone), so that a soak of hours measures the game's heap.
class BattleRules {
public:
    // Takes the drones on the battlefield and the budget as they are now.
    explicit BattleRules(HeadlessBattle& battle);

    // Counts the drones launched since the last call and the price of the player's ones.
    void take_new_drones();
    // After a frame: checks every rule. `out` is what standard output received during the frame.
    // Use with ASSERT_NO_FATAL_FAILURE.
    void check_frame(long long frame, const std::string& out);

    int own_launched() const { return own_launched_; }
    std::size_t wrecks() const { return wrecks_; }

private:
    HeadlessBattle& battle_;
    std::set<std::string> names_;
    std::vector<char> wrecked_;         // by index in the drone list
    std::vector<double> drone_damage_;  // by index in the drone list
    std::vector<double> base_damage_;   // home bases, then enemy bases
    std::size_t known_ = 0;
    int own_launched_ = 0;
    std::size_t wrecks_ = 0;
    long long cost_ = 0;  // price of the player's drones launched since the last check
    long long score_ = 0;
};

// Points for damage dealt that detonations reported in `out`.
long long points_reported(const std::string& out);
