#pragma once

#include <memory>
#include <sstream>

#include "game.h"
#include "scene/scene.h"
#include "support/fakes.h"
#include "support/scripted_random.h"

// A whole game like TestWorld, but on a random source whose answers the test chooses, and without
// a screen. The battlefield is made when the test calls make_scene(), after filling the answers.
struct ScriptedWorld {
    ScriptedWorld() : game(GameServices{clock, random, sound, game_log, scene_log, out, dir.path() / ".velmora"}) {}

    BattlefieldScene& make_scene() {
        scene = std::make_unique<BattlefieldScene>(game);
        game.set_scene(scene.get());
        return *scene;
    }

    TempDir dir;
    FakeClock clock;
    ScriptedRandom random;
    FakeSound sound;
    RecordingLogger game_log;
    RecordingLogger scene_log;
    std::ostringstream out;
    Game game;
    std::unique_ptr<BattlefieldScene> scene;
};
