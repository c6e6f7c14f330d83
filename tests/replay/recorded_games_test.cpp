// The recorded games kept in tests/replay/games: short battles that between them launch swarms,
// give several strategies, select drones, swarms and targets, draw and follow a path, detonate a
// drone, pause, and play with classes of the player's. The test script checks each with
// `velmora --check-replay`, so a change to how a battle plays fails until its author remakes them on
// purpose (scripts/remake_recorded_games.sh), which runs the one disabled test here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "replay/playback.h"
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
    // Files in the data folder before the run, by their path in it.
    std::vector<std::pair<std::string, std::string>> files = {};
};

// Two classes of the player's with the spawn key X, "Zulu" (heavy, a tight spiral) in a.json and
// "Alpha" (fast, a merry-go-round) in b.json: the game has them in the order of the file names.
std::vector<std::pair<std::string, std::string>> class_order_files() {
    return {{"drones/a.json", R"({"chassis_class": "HeavySimpleChassis", "class_name": "Zulu", "spawn_key": 120,)"
                              R"( "strategy_after_spawn": "ModeTightSpiral"})"},
            {"drones/b.json", R"({"chassis_class": "FastSimpleChassis", "class_name": "Alpha", "spawn_key": 120,)"
                              R"( "strategy_after_spawn": "MerryGoRound"})"}};
}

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
        // Two classes of the player's with one spawn key, read from files named in the other order than
        // the classes: the gallery's Tab reaches the second and a setter raises its detection distance,
        // and the spawn key launches the first.
        {"class_order",
         {{0.5, keys::Return},      {2.5, keys::Return},       {4.0, keys::letter('g')},
          {4.5, keys::Tab},         {5.0, keys::Tab},          {5.5, keys::Tab},
          {6.0, keys::Tab},         {6.5, keys::Tab},          {7.0, keys::Tab},
          {7.5, keys::Tab},         {8.0, keys::letter('d')},  {8.5, keys::Escape},
          {9.0, keys::letter('p')}, {9.5, keys::letter('x')},  {10.5, keys::F(2)},
          {11.0, keys::Return},     {11.5, keys::letter('o')}, {20.0, q},
          {20.5, keys::Return},     {22.0, keys::Return}},
         {},
         class_order_files()},
    };
}

// Plays the script on a fresh data folder holding its files.
void play(const Script& script, WholeRun& r) {
    r.window.mouse_script = script.mouse;
    for (const auto& [name, text] : script.files) write_text_file(r.dir.path() / ".velmora" / name, text);
    ASSERT_EQ(r.run(), 0) << script.name;
}

// The replays the run left.
std::vector<fs::path> replays_made(WholeRun& r) {
    std::vector<fs::path> made;
    for (const auto& entry : fs::directory_iterator(replays_folder(r.dir.path() / ".velmora")))
        if (entry.path().extension() == ".replay") made.push_back(entry.path());
    return made;
}

}  // namespace

// The game with the player's classes in another order than their names plays back as it was played:
// the replay restores the classes in the game's order, so the gallery and the spawn key reach the
// same classes (the second class's file shows the setter's change, the drones launched are the
// first class's).
TEST(RecordedGames, ThePlayersClassesComeBackInTheGamesOrder) {
    const auto all = scripts();
    const Script& script =
        *std::find_if(all.begin(), all.end(), [](const Script& s) { return s.name == "class_order"; });
    WholeRun r(script.keys);
    ASSERT_NO_FATAL_FAILURE(play(script, r));
    EXPECT_NE(r.file("drones/Alpha.json").find("\"detect_distance\": 30"), std::string::npos)
        << r.file("drones/Alpha.json");
    EXPECT_NE(r.out.str().find("Zulu #"), std::string::npos) << "no drone of the first class was launched";
    EXPECT_EQ(r.out.str().find("Alpha #"), std::string::npos);
    auto made = replays_made(r);
    ASSERT_EQ(made.size(), 1u);

    FakeClock clock;
    FakeSound sound;
    RecordingLogger game_log, scene_log;
    std::ostringstream out, err;
    EXPECT_EQ(check_replay(made[0], {clock, sound, game_log, scene_log}, out, err), 0) << err.str();
}

// Plays each script and keeps its replay in the source tree. Run on purpose only, through
// scripts/remake_recorded_games.sh.
TEST(RecordedGames, DISABLED_Remake) {
    const fs::path games = fs::path(VELMORA_SOURCE_DIR) / "tests" / "replay" / "games";
    fs::create_directories(games);
    for (const Script& script : scripts()) {
        WholeRun r(script.keys);
        ASSERT_NO_FATAL_FAILURE(play(script, r));
        std::vector<fs::path> made = replays_made(r);
        ASSERT_EQ(made.size(), 1u) << script.name;
        fs::copy_file(made[0], games / (script.name + ".replay"), fs::copy_options::overwrite_existing);
    }
}
