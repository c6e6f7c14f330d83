#pragma once

#include <filesystem>
#include <functional>
#include <ostream>

#include "services.h"

class Window;

// Everything the run needs from the platform, wired by main (or a test).
struct Platform {
    Window& window;
    Clock& clock;
    RandomSource& random;
    SoundPlayer& sound;
    Browser& browser;
    HttpClient* http;  // none: no update check
    Logger& game_log;
    Logger& scene_log;
    std::ostream& out;
    std::filesystem::path data_dir;
    bool on_steam;
    // Turns the log file and the console on; run once after set-up.
    std::function<void()> configure_logging;
};

// The whole run: set-up, update check, start, loading and armed screens, the battle, the Ultra
// record, the end screen, saving. Answers the process's exit status.
int run_program(Platform& platform);
