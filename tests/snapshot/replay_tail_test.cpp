// After a crash the battle comes back from its last checkpoint and the frames its replay recorded
// after it: the battle then stands where it stood at the replay's last written frame.

#include "replay/replay_tail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game_loop.h"
#include "replay/recording.h"
#include "snapshot/snapshot.h"
#include "snapshot_compare.h"
#include "support/fed_battle.h"

namespace fs = std::filesystem;

namespace {

const fs::path GAME = fs::path(VELMORA_SOURCE_DIR) / "tests" / "replay" / "games" / "swarm_strategies_pause.replay";

struct Recorded {
    replay::Header header;
    std::vector<replay::Frame> frames;
};

Recorded recorded() {
    replay::ReadResult read = replay::read_file(GAME, BATTLE_RULES_VERSION);
    if (!read.replay) throw std::runtime_error(read.error);
    return {read.replay->header, recorded_frames(*read.replay)};
}

// The battle played straight through its first `frames` frames.
std::unique_ptr<HeaderBattle> played_to(const Recorded& game, std::size_t frames) {
    auto battle = std::make_unique<HeaderBattle>(game.header, game.header.seed);
    battle->begin();
    for (std::size_t k = 0; k < frames; ++k) battle->play(game.frames[k]);
    return battle;
}

// The state of a battle brought up by its replay's tail, with the keyboard of the loop that goes on
// from it, as the game makes one.
std::string state_after_tail(HeaderBattle& battle, const TailPlayed& played) {
    GameLoop going_on(battle.game, battle.window, battle.input, played.keyboard_last_event);
    return snapshot::take(battle.game);
}

// A fresh battle restored from the checkpoint of the battle after its first `frames` frames.
std::unique_ptr<HeaderBattle> restored_at(const Recorded& game, std::size_t frames) {
    const std::string checkpoint = snapshot::pack(snapshot::take(played_to(game, frames)->game));
    auto battle = std::make_unique<HeaderBattle>(game.header, game.header.seed + 7);
    const std::string error = battle->restore(checkpoint);
    if (!error.empty()) throw std::runtime_error(error);
    return battle;
}

std::unique_ptr<replay::Reader> open(const fs::path& file) {
    std::string error;
    auto reader = replay::Reader::open(file, BATTLE_RULES_VERSION, error);
    if (!reader) throw std::runtime_error(error);
    return reader;
}

}  // namespace

TEST(ReplayTail, BringsARestoredBattleToTheReplaysLastFrame) {
    const Recorded game = recorded();
    ASSERT_GT(game.frames.size(), 400u);
    auto battle = restored_at(game, 300);
    auto reader = open(GAME);
    const TailPlayed played =
        play_replay_tail(battle->game, battle->window, *reader, 300, battle->loop.keyboard_last_event());
    EXPECT_TRUE(played.whole) << played.why;
    EXPECT_EQ(played.frames, static_cast<long long>(game.frames.size()) - 300);
    EXPECT_TRUE(
        same_state(state_after_tail(*battle, played), snapshot::take(played_to(game, game.frames.size())->game)));
}

// A kill leaves the replay cut after its last flush: the tail ends there, and the battle stands as it
// stood after that frame.
TEST(ReplayTail, AReplayCutShortBringsTheBattleToItsLastWholeFrame) {
    const Recorded game = recorded();
    TempDir dir;
    const fs::path cut = dir.path() / "cut.replay";
    {
        std::string error;
        auto writer = replay::Writer::create(cut, game.header, error);
        ASSERT_TRUE(writer) << error;
        for (std::size_t k = 0; k < 380; ++k) writer->add_frame(game.frames[k]);
    }  // no ending, as after a kill
    auto battle = restored_at(game, 300);
    auto reader = open(cut);
    const TailPlayed played =
        play_replay_tail(battle->game, battle->window, *reader, 300, battle->loop.keyboard_last_event());
    EXPECT_TRUE(played.whole) << played.why;
    EXPECT_EQ(played.frames, 80);
    EXPECT_TRUE(same_state(state_after_tail(*battle, played), snapshot::take(played_to(game, 380)->game)));
}

TEST(ReplayTail, AReplayThatIsNotTheCheckpointsIsFound) {
    const Recorded game = recorded();
    // A checkpoint 25 frames later than the replay's frames say: the first recorded hash differs.
    auto battle = restored_at(game, 325);
    auto reader = open(GAME);
    TailPlayed played =
        play_replay_tail(battle->game, battle->window, *reader, 300, battle->loop.keyboard_last_event());
    EXPECT_FALSE(played.whole);
    EXPECT_EQ(played.why.rfind("the replay differs from the checkpoint's battle at frame ", 0), 0u) << played.why;

    // A replay shorter than the checkpoint's frame.
    battle = restored_at(game, 300);
    reader = open(GAME);
    played = play_replay_tail(battle->game, battle->window, *reader, static_cast<long long>(game.frames.size()) + 1,
                              battle->loop.keyboard_last_event());
    EXPECT_FALSE(played.whole);
    EXPECT_EQ(played.frames, 0);
    EXPECT_EQ(played.why, "the replay ends before the checkpoint");
}
