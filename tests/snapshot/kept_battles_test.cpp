// The battles that earlier releases kept must go on in this one. tests/snapshot/kept/ holds a folder
// for each release (scripts/make_kept_battles.sh, run with that release's program): a suspended
// battle, and the checkpoint of an interrupted one with the replay it names, as the data folder had
// them. Each is found, restored into a game made as the program makes one and played on; a battle
// kept again by this release restores to the same state and plays the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "game_loop.h"
#include "kept_battle.h"
#include "random.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "snapshot/snapshot.h"
#include "support/fakes.h"
#include "support/fed_battle.h"
#include "ux/keyboard.h"

namespace fs = std::filesystem;

namespace {

const fs::path KEPT = fs::path(VELMORA_SOURCE_DIR) / "tests" / "snapshot" / "kept";

// The kept folders, in name order.
std::vector<fs::path> kept_folders() {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(KEPT))
        if (entry.is_directory()) folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    return folders;
}

// The names of the files in a folder (none when it is missing).
std::vector<std::string> file_names(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A game made as the program makes one for a pass from the start screen (src/app.cpp): the game on
// the data folder, its battlefield, its screen and the player's files read, then the kept battle
// restored with a keyboard of its own, and the loop made after it. The battle goes on at the
// wall time `wall`.
struct ProgramGame {
    ProgramGame(const fs::path& data_dir, std::uint64_t seed, double wall)
        : clock(wall),
          random(seed),
          game(GameServices{clock, random, sound, game_log, scene_log, out, data_dir}),
          scene(game) {
        game.set_scene(&scene);
        game.init_screen(window);
        game.deserialize();
        game.own_drone_set.deserialize();
    }

    // Restores the battle and lets it go on; why it cannot be restored, or empty.
    std::string continue_battle(const kept_battle::Found& battle) {
        Keyboard restoring(clock, window.keys());
        game.keyboard = &restoring;
        const std::string error = kept_battle::restore(game, battle);
        game.keyboard = nullptr;
        if (!error.empty()) return error;
        kept_battle::go_on(game, clock.now());
        // The last key of the start and armed screens a second ago.
        loop = std::make_unique<GameLoop>(game, window, input, clock.now() - 1);
        loop->resume();
        return {};
    }

    // One frame of 40 ms with these keys down, not drawn.
    void play(std::vector<Key> down = {}) {
        replay::Frame frame;
        frame.dt_ms = 40;
        clock.advance(0.04);
        frame.wall_time = clock.now();
        frame.keys = std::move(down);
        input.set(frame);
        loop->frame(false);
    }

    FakeClock clock;
    SeededRandom random;
    FakeSound sound;
    RecordingLogger game_log;
    RecordingLogger scene_log;
    std::ostringstream out;
    FakeWindow window;
    Game game;
    BattlefieldScene scene;
    FrameFeed input;
    std::unique_ptr<GameLoop> loop;
};

// Where each drone on the battlefield stands, wrecks left out, by its name.
std::map<std::string, Vec2> drones_alive(const Game& game) {
    std::map<std::string, Vec2> drones;
    for (const Rover* rover : game.scene->rovers())
        if (rover->alive()) drones[rover->name()] = rover->position().vector2();
    return drones;
}

// How many of the drones of `before` that are still alive in `after` stand elsewhere.
int drones_moved(const std::map<std::string, Vec2>& before, const std::map<std::string, Vec2>& after) {
    int moved = 0;
    for (const auto& [name, at] : before) {
        const auto now = after.find(name);
        if (now != after.end() && (now->second.x != at.x || now->second.y != at.y)) ++moved;
    }
    return moved;
}

// The wall time the kept battles go on at, on a clock that began anew (a restart): far below the
// one the release that kept them ran on.
constexpr double GO_ON_AT = 50.0;
// How long each kept battle is played on: 30 s of battle at 25 frames a second.
constexpr int FRAMES = 750;

// Continues the kept battle of `place` in the data folder `data` (which holds it): checks what a
// kept battle must keep, plays it on, and keeps it again to check that nothing changes.
void continue_kept_battle(const fs::path& data, const kept_battle::Place& place) {
    const kept_battle::Lookup lookup = kept_battle::find(data, place);
    ASSERT_EQ(lookup.error, "");
    ASSERT_TRUE(lookup.battle.has_value());
    const snapshot::Summary& summary = lookup.battle->summary;
    EXPECT_GT(summary.seconds, 0);
    EXPECT_GT(summary.kept_at, 0);

    ProgramGame played(data, 7, GO_ON_AT);
    Game& game = played.game;
    ASSERT_EQ(played.continue_battle(*lookup.battle), "");
    EXPECT_TRUE(game.running);
    ASSERT_TRUE(game.game_duration().has_value());
    EXPECT_EQ(*game.game_duration(), summary.seconds) << "the time on the battlefield the summary tells";
    // The summary tells the battle that the state holds.
    const snapshot::Summary restored = snapshot::summarize(game, summary.kept_at);
    EXPECT_EQ(restored.ultra, summary.ultra);
    EXPECT_EQ(restored.enemy_bases, summary.enemy_bases);
    EXPECT_EQ(restored.own_bases, summary.own_bases);
    EXPECT_EQ(game.scene->enemy_bases.size(), static_cast<std::size_t>(summary.enemy_bases));
    const long long frames_at_restore = game.loop;
    EXPECT_GT(frames_at_restore, 0);
    const std::map<std::string, Vec2> drones_at_restore = drones_alive(game);
    EXPECT_FALSE(drones_at_restore.empty());

    // Kept again by this release, as a suspend keeps it, and continued in another game whose random
    // source starts elsewhere: the same state, and the same battle from there.
    TempDir again_home;
    const fs::path again = again_home.path() / ".velmora";
    fs::create_directories(again);
    ASSERT_TRUE(kept_battle::keep(game, again, summary.kept_at));
    const kept_battle::Lookup kept_again = kept_battle::find(again);
    ASSERT_EQ(kept_again.error, "");
    ASSERT_TRUE(kept_again.battle.has_value());
    EXPECT_EQ(kept_again.battle->summary.seconds, summary.seconds);
    ProgramGame reloaded(again, 99, GO_ON_AT);
    ASSERT_EQ(reloaded.continue_battle(*kept_again.battle), "");
    EXPECT_EQ(snapshot::state_hash(reloaded.game), snapshot::state_hash(game)) << "kept again and restored";

    // A battle kept as it was paused (a checkpoint F9 wrote) goes on with the pause key.
    const bool paused = game.paused;
    long long frames_played = 0;
    for (int frame = 0; frame < FRAMES && game.running; ++frame) {
        std::vector<Key> down;
        if (frame == 0 && paused) down.push_back(keys::Pause);
        played.play(down);
        reloaded.play(down);
        ++frames_played;
        if (frame % 125 == 124) {
            ASSERT_EQ(snapshot::state_hash(reloaded.game), snapshot::state_hash(game)) << "after frame " << frame;
        }
    }
    EXPECT_FALSE(game.paused);
    EXPECT_EQ(snapshot::state_hash(reloaded.game), snapshot::state_hash(game));
    EXPECT_EQ(reloaded.game.running, game.running);
    // Whether or not the battle ended on the way, it went on from where it was kept.
    EXPECT_GE(frames_played, 25) << "the battle ended within a second of going on";
    EXPECT_EQ(game.loop, frames_at_restore + frames_played);
    EXPECT_NEAR(*game.game_duration(), summary.seconds + 0.04 * static_cast<double>(frames_played), 1e-6);
    EXPECT_GT(drones_moved(drones_at_restore, drones_alive(game)), 0) << "no drone moved";
}

// A copy of the kept folder's files `names` (paths in the folder) in a data folder of its own.
fs::path data_folder_with(const TempDir& home, const fs::path& folder, const std::vector<fs::path>& names) {
    const fs::path data = home.path() / ".velmora";
    for (const fs::path& name : names) {
        fs::create_directories((data / name).parent_path());
        fs::copy_file(folder / name, data / name);
    }
    return data;
}

}  // namespace

TEST(KeptBattles, EveryReleasesKeptBattlesGoOn) {
    const std::vector<fs::path> folders = kept_folders();
    ASSERT_FALSE(folders.empty()) << "no kept folder in " << KEPT;
    for (const fs::path& folder : folders) {
        SCOPED_TRACE(folder.filename().string());
        // Made by the script, which keeps both battles and says how it made them.
        EXPECT_TRUE(fs::is_regular_file(folder / "MADE.txt"));

        {
            SCOPED_TRACE("suspended");
            ASSERT_TRUE(fs::is_regular_file(folder / kept_battle::FILE_NAME));
            TempDir home;
            continue_kept_battle(data_folder_with(home, folder, {kept_battle::FILE_NAME}), kept_battle::SUSPENDED);
        }
        {
            SCOPED_TRACE("interrupted");
            ASSERT_TRUE(fs::is_regular_file(folder / kept_battle::CHECKPOINT_NAME));
            // The checkpoint names the replay kept beside it, which the data folder had.
            const std::vector<std::string> replays = file_names(folder / "replays");
            ASSERT_EQ(replays.size(), 1u) << "one replay, the checkpoint's";
            TempDir home;
            const fs::path data =
                data_folder_with(home, folder, {kept_battle::CHECKPOINT_NAME, fs::path("replays") / replays.front()});
            const kept_battle::Lookup lookup = kept_battle::find(data, kept_battle::INTERRUPTED);
            ASSERT_TRUE(lookup.battle.has_value()) << lookup.error;
            EXPECT_EQ(lookup.battle->summary.replay, replays.front());
            EXPECT_GT(lookup.battle->summary.replay_frames, 0);
            continue_kept_battle(data, kept_battle::INTERRUPTED);
        }
    }
}
