#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/sdl_canvas.h"
#include "platform/sdl_system.h"
#include "support/fakes.h"

// SDL, the fonts and the mixer started once for a suite, on the dummy video and audio drivers, so
// the tests need neither a display nor a sound card.
class SdlTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        system_log = std::make_unique<RecordingLogger>();
        system = std::make_unique<SdlSystem>(*system_log);
    }
    static void TearDownTestSuite() {
        system.reset();
        system_log.reset();
    }

    // The font shipped with the game, in the source tree.
    static std::filesystem::path fallback_font() {
        return std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "fonts" / "DejaVuSansMono.ttf";
    }
    // The game's sound files in the source tree.
    static std::filesystem::path source_snd_dir() { return std::filesystem::path(VELMORA_SOURCE_DIR) / "src" / "snd"; }

    static bool is_black(Color c) { return c.r == 0 && c.g == 0 && c.b == 0; }

    static inline std::unique_ptr<RecordingLogger> system_log;
    static inline std::unique_ptr<SdlSystem> system;
};
