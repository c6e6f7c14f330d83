// Save, restore, and nothing changes: a battle restored from a snapshot into a fresh game (of
// another seed, so that nothing comes from the game it is restored into) plays on with the same
// input exactly as the battle it was taken from. Checked over the recorded games, restoring from a
// snapshot every 250 frames, and over the crowded battles of the benchmarks under a script of keys
// and mouse clicks. Whatever the snapshot misses makes the two battles part here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game_loop.h"
#include "replay/recording.h"
#include "replay/state_hash.h"
#include "rovers/rover.h"
#include "snapshot/snapshot.h"
#include "snapshot_compare.h"
#include "support/crowded_battle.h"
#include "support/fed_battle.h"
#include "support/recorded_games.h"
#include "support/world.h"

namespace fs = std::filesystem;

namespace {

// Plays the recorded game from its start and, from every 250th frame on, a battle restored from a
// snapshot of it taken there, until the next such frame: the two agree on the state after every
// frame, and at the next such frame the restored battle's snapshot is byte for byte the one of the
// battle played through.
void check_restores(const fs::path& file) {
    SCOPED_TRACE(file.filename().string());
    replay::ReadResult read = replay::read_file(file, BATTLE_RULES_VERSION);
    ASSERT_TRUE(read.replay) << read.error;
    const replay::Header& header = read.replay->header;
    const std::vector<replay::Frame> frames = recorded_frames(*read.replay);

    HeaderBattle played(header, header.seed);
    played.begin();
    std::unique_ptr<HeaderBattle> restored;
    int restores = 0;
    for (std::size_t k = 0; k < frames.size() && played.game.running; ++k) {
        if (k % 250 == 0) {
            const std::string state = snapshot::take(played.game);
            if (restored) {
                ASSERT_TRUE(same_state(snapshot::take(restored->game), state)) << "at frame " << k;
            }
            restored = std::make_unique<HeaderBattle>(header, header.seed + 1 + k);
            ASSERT_EQ(restored->restore(snapshot::pack(state)), "") << "at frame " << k;
            // Restored, it is the same battle to the last byte.
            ASSERT_TRUE(same_state(snapshot::take(restored->game), state)) << "at frame " << k;
            ++restores;
        }
        played.play(frames[k]);
        restored->play(frames[k]);
        // The battle played through plays as recorded: the set-up is the replay's.
        if (frames[k].state_hash) {
            ASSERT_EQ(battle_state_hash(played.game), *frames[k].state_hash) << "frame " << k + 1;
        }
        ASSERT_EQ(battle_state_hash(restored->game), battle_state_hash(played.game)) << "after frame " << k + 1;
        ASSERT_EQ(restored->game.running, played.game.running);
    }
    EXPECT_TRUE(same_state(snapshot::take(restored->game), snapshot::take(played.game)));
    EXPECT_EQ(restored->game.exit_message, played.game.exit_message);
    EXPECT_GE(restores, 2);
}

}  // namespace

TEST(SnapshotExactness, RecordedGamesPlayOnAfterEveryRestore) {
    const std::vector<fs::path> games = recorded_games();
    ASSERT_GE(games.size(), 3u);
    for (const fs::path& game : games) check_restores(game);
}

namespace {

// A test world given a headless window and a loop that plays the frames handed to it.
struct LoopedWorld {
    explicit LoopedWorld(TestWorld& world) : world(world), window({1920, 1080}), loop(world.game, window, input, 0) {
        world.game.init_screen(window);
    }
    void play(const replay::Frame& frame) {
        input.set(frame);
        loop.frame(false);
    }
    TestWorld& world;
    HeadlessWindow window;
    FrameFeed input;
    GameLoop loop;
};

// The player's hands over a crowded battle, a key every 5 frames (the lockout lets no faster key
// through): steering a drone, strategies, a target, a launch of four, a swarm order, a drawn path
// followed in a loop, the gallery (a clone, made stronger), a pause, a detonation, the map, the zoom,
// and an open quit menu left again.
std::vector<replay::Frame> player_script(int frames) {
    const std::vector<Key> keys{
        keys::F(3),        keys::Up,          keys::Left,        keys::Return,      keys::letter('e'),
        keys::F(4),        keys::letter('p'), keys::Up,          keys::digit(2),    keys::F(2),
        keys::Return,      keys::letter('o'), keys::F(10),       keys::F(10),       keys::F(3),
        keys::Return,      keys::letter('w'), keys::letter('l'), keys::Return,      keys::letter('g'),
        keys::Tab,         keys::letter('c'), keys::letter('a'), keys::Escape,      keys::PauseAlt,
        keys::PauseAlt,    keys::letter('u'), keys::F(1),        keys::letter('d'), keys::letter('l'),
        keys::F(2),        keys::letter('u'), keys::letter('p'), keys::Down,        keys::digit(5),
        keys::letter('q'), keys::Escape,      keys::F(3),        keys::F(4),        keys::Down};
    // A key every 7 frames, 0.28 s apart: clear of the lockout's 0.2 s.
    constexpr int EVERY = 7;
    const int path_start = 12 * EVERY + 5, path_end = 13 * EVERY + 5;
    std::vector<replay::Frame> script(static_cast<std::size_t>(frames));
    for (int k = 0; k < frames; ++k) {
        replay::Frame& frame = script[static_cast<std::size_t>(k)];
        frame.dt_ms = 40;
        frame.wall_time = 1000.0 + 0.04 * (k + 1);
        const int n = (k - 5) / EVERY;
        if (k >= 5 && (k - 5) % EVERY == 0 && n < static_cast<int>(keys.size()))
            frame.keys.push_back(keys[static_cast<std::size_t>(n)]);
        // Path points while the path is being drawn.
        if (k > path_start && k < path_end)
            frame.mouse = replay::MouseSample{true, 1200.0 + 20 * (k - path_start), 400.0 + 15 * (k % 3)};
    }
    return script;
}

// Drones placed so that the home base lives through the script, which launches from it (in the
// benchmarks' battle an own drone's blast destroys it in the fifth frame).
constexpr std::uint64_t CROWDED_SEED = 1;

// Plays the crowded battle under the script and, from every `every` frames on, a battle restored
// from a snapshot of it into a fresh game of another seed; the two agree after every frame and at
// the next snapshot to the byte.
void check_crowded(int drones, int every) {
    SCOPED_TRACE(std::to_string(drones) + " drones");
    CrowdedBattle battle(drones, 300, CROWDED_SEED);
    LoopedWorld played(battle.world);
    battle.world.game.game_clock.start(battle.world.clock.now());
    played.loop.resume();
    const std::vector<replay::Frame> frames = player_script(300);

    std::unique_ptr<TestWorld> fresh;
    std::unique_ptr<LoopedWorld> restored;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        if (k % static_cast<std::size_t>(every) == 0) {
            const std::string state = snapshot::take(battle.world.game);
            if (restored) {
                ASSERT_TRUE(same_state(snapshot::take(fresh->game), state)) << "at frame " << k;
            }
            restored.reset();
            fresh = std::make_unique<TestWorld>(77 + k, false);
            restored = std::make_unique<LoopedWorld>(*fresh);
            ASSERT_EQ(snapshot::restore(snapshot::pack(state), fresh->game), "") << "at frame " << k;
            restored->loop.resume();
            ASSERT_TRUE(same_state(snapshot::take(fresh->game), state)) << "at frame " << k;
        }
        played.play(frames[k]);
        restored->play(frames[k]);
        ASSERT_EQ(battle_state_hash(fresh->game), battle_state_hash(battle.world.game)) << "after frame " << k + 1;
    }
    EXPECT_TRUE(same_state(snapshot::take(fresh->game), snapshot::take(battle.world.game)));
    // The script did what it says: a launch, a path, a clone, drones lost.
    const Game& game = battle.world.game;

    EXPECT_GT(game.scene->rovers().size(), static_cast<std::size_t>(drones));
    EXPECT_GE(game.scene->waypoint_collection.waypoints->size(), 4u);
    EXPECT_EQ(game.own_drone_set.classes.size(), 7u);
    EXPECT_LT(game.scene->alive_rovers().size(), 300u + 4);
}

}  // namespace

TEST(SnapshotExactness, CrowdedBattlePlaysOnAfterEveryRestore) { check_crowded(300, 10); }

TEST(SnapshotExactness, CrowdedBattleOfManyWrecksPlaysOnAfterEveryRestore) { check_crowded(8000, 46); }
