#pragma once

#include <cstdint>

#include "support/world.h"

// A seeded battlefield of a long Ultra game: 1 home base, 30 enemy bases and `drones` drones of
// which `alive` still fight, half of them the player's, one of the player's a transponder; the
// rest are wrecks spread over the whole battlefield. Every enemy base has been seen. The interface
// is not built: give the game a window with `world.game.init_screen` to draw the battle. The seed
// places the drones; the benchmarks keep the first.
struct CrowdedBattle {
    CrowdedBattle(int drones, int alive, std::uint64_t seed = 1234);

    TestWorld world;
};
