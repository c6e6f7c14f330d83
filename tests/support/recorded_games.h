#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

// The recorded games of tests/replay/games, in name order. For test targets built with
// VELMORA_SOURCE_DIR.
inline std::vector<std::filesystem::path> recorded_games() {
    std::vector<std::filesystem::path> games;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(VELMORA_SOURCE_DIR) / "tests" / "replay" / "games"))
        if (entry.path().extension() == ".replay") games.push_back(entry.path());
    std::sort(games.begin(), games.end());
    return games;
}
