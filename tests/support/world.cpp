/*
 * Gives the game its battlefield first and then, if a screen is wanted, builds the interface on
 * the recording window.
 */
#include "support/world.h"

TestWorld::TestWorld(std::uint64_t seed, bool with_screen)
    : random(seed), game(GameServices{clock, random, sound, game_log, scene_log, out, dir.path() / ".velmora"}) {
    scene = std::make_unique<BattlefieldScene>(game);
    game.set_scene(scene.get());
    if (with_screen) game.init_screen(window);
}

TestWorld::~TestWorld() = default;
