#pragma once

#include <memory>
#include <sstream>

#include "game.h"
#include "scene/scene.h"
#include "support/fakes.h"

// A whole game for a test: a fake clock, a seeded random source, fake sound, recording loggers and
// canvas, a temporary data directory, the Game and its battlefield (terrain made, no bases yet).
struct TestWorld {
    // With `with_screen` the interface is built on a 1920x1080 recording window.
    explicit TestWorld(std::uint64_t seed = 42, bool with_screen = true);
    ~TestWorld();

    TempDir dir;
    FakeClock clock;
    SeededRandom random;
    FakeSound sound;
    RecordingLogger game_log;
    RecordingLogger scene_log;
    std::ostringstream out;
    FakeWindow window;
    Game game;
    std::unique_ptr<BattlefieldScene> scene;

    RecordingCanvas& canvas() { return window.canvas_; }
    // Everything written to standard output so far.
    std::string stdout_text() const { return out.str(); }
};
