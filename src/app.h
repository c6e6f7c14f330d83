#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "services.h"

class Window;

// Everything the run needs from the platform, wired by main (or a test).
struct Platform {
    Window& window;
    Clock& clock;
    // The random source's seed: the battle's draws follow from it alone, so a replay keeps only it.
    std::uint64_t seed;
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

// Whether the game can keep its files in the data directory, and if not, why.
struct DataDirStatus {
    bool writable = true;
    std::string reason;  // empty when writable: "Read-only file system", "Not a directory"
};

// Creates the data directory if it is missing and tries a small write in it (a temporary file that
// is removed again), so a read-only file system, a missing permission, a full disk or a file in the
// place of the directory is found before the game relies on it. Never throws.
DataDirStatus prepare_data_dir(const std::filesystem::path& dir);

// The whole run: set-up, update check, start, loading and armed screens, the battle, the Ultra
// record, the end screen, saving. Answers the process's exit status. When the data directory cannot
// be written the game still plays: one warning on the console and the status bar says that nothing
// will be saved and why, logging stays on the console, and no file is written or touched. Otherwise
// the battle is recorded as a replay in the replays folder.
// "Suspend" in the quit submenu keeps the battle in the data folder (suspended.snapshot) and closes
// with a screen of its own; the next run's start screen offers it (C), and a new battle abandons it.
// A kept battle that cannot be read or restored is set aside and the start screen says why.
int run_program(Platform& platform);
