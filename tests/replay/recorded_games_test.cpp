// The recorded games kept in tests/replay/games: short battles that between them launch swarms,
// give several strategies, select drones, swarms and targets, draw and follow a path, detonate a
// drone and pause. The test script checks each with `velmora --check-replay`, so a change to how a
// battle plays fails until its author remakes them on purpose (scripts/remake_recorded_games.sh),
// which runs the one disabled test here.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "replay/recording.h"
#include "support/whole_run.h"

namespace fs = std::filesystem;

namespace {

using Hold = TimedKeysWindow::Hold;
using MouseHold = TimedKeysWindow::MouseHold;

struct Script {
    std::string name;
    std::vector<Hold> keys;
    std::vector<MouseHold> mouse;
};

// Start (Return), arm (Return); the battle begins about 2.6 s after the start of the script.
std::vector<Script> scripts() {
    const Key q = keys::letter('q');
    return {
        {"swarm_strategies_pause",
         {{0.5, keys::Return},       {2.5, keys::Return},       {4.0, keys::letter('p')}, {4.5, keys::digit(2)},
          {5.5, keys::F(2)},         {6.0, keys::Return},       {6.5, keys::letter('r')}, {7.5, keys::F(3)},
          {8.0, keys::Return},       {8.5, keys::letter('o')},  {9.5, keys::F(3)},        {10.0, keys::Return},
          {10.5, keys::Left},        {11.5, keys::F(2)},        {12.0, keys::Return},     {12.5, keys::letter('e')},
          {13.0, keys::F(4)},        {13.5, keys::F(4)},        {14.5, keys::PauseAlt},   {16.0, keys::letter('h')},
          {16.5, keys::Escape},      {17.0, keys::Pause},       {18.0, keys::F(3)},       {18.5, keys::Down},
          {19.0, keys::letter('u')}, {21.0, keys::letter('p')}, {21.5, keys::digit(1)},   {30.0, q},
          {30.5, keys::Return},      {32.0, keys::Return}},
         {}},
        {"drawn_path",
         {{0.5, keys::Return},
          {2.5, keys::Return},
          {4.0, keys::F(10)},
          {5.5, keys::F(10)},
          {6.0, keys::letter('p')},
          {6.5, keys::digit(2)},
          {7.5, keys::F(3)},
          {8.0, keys::Return},
          {8.5, keys::letter('w')},
          {9.0, keys::letter('l')},
          {9.5, keys::Return},
          {10.5, keys::letter('o')},
          {11.0, keys::letter('d')},
          {26.0, q},
          {26.5, keys::Return},
          {28.0, keys::Return}},
         {{4.4, {1400, 500}}, {4.6, {1500, 450}}, {4.8, {1560, 560}}, {5.0, {1450, 640}}}},
        {"ultra_minute",
         {{0.5, keys::letter('u')},
          {2.5, keys::Return},
          {4.0, keys::letter('p')},
          {4.5, keys::digit(2)},
          {5.5, keys::F(2)},
          {6.0, keys::Return},
          {6.5, keys::letter('d')},
          {8.0, keys::F(1)},
          {9.0, keys::letter('p')},
          {9.5, keys::digit(3)},
          {62.0, q},
          {62.5, keys::Return},
          {64.0, keys::Return}},
         {}},
    };
}

}  // namespace

// Plays each script and keeps its replay in the source tree. Run on purpose only, through
// scripts/remake_recorded_games.sh.
TEST(RecordedGames, DISABLED_Remake) {
    const fs::path games = fs::path(VELMORA_SOURCE_DIR) / "tests" / "replay" / "games";
    fs::create_directories(games);
    for (const Script& script : scripts()) {
        WholeRun r(script.keys);
        r.window.mouse_script = script.mouse;
        ASSERT_EQ(r.run(), 0) << script.name;
        std::vector<fs::path> made;
        for (const auto& entry : fs::directory_iterator(replays_folder(r.dir.path() / ".velmora")))
            if (entry.path().extension() == ".replay") made.push_back(entry.path());
        ASSERT_EQ(made.size(), 1u) << script.name;
        fs::copy_file(made[0], games / (script.name + ".replay"), fs::copy_options::overwrite_existing);
    }
}
