// A battle continued from a snapshot is recorded as a replay of its own, whose header carries the
// snapshot: checking it restores the battle and plays the frames after it, as any other replay.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "replay/playback.h"
#include "replay/recording.h"
#include "support/fed_battle.h"

namespace fs = std::filesystem;

namespace {

struct Continued {
    replay::Header header;
    std::vector<replay::Frame> frames;  // the frames after the snapshot
    replay::Ending ending;
};

// The recorded game played to frame `at`, then its header as the game writes it for a battle that
// goes on from there, and the rest of the recorded frames and the ending as they would be recorded
// after it: the same frames with the same state hashes, counted from the snapshot.
Continued continued_at(const fs::path& game, std::size_t at) {
    replay::ReadResult read = replay::read_file(game, BATTLE_RULES_VERSION);
    if (!read.replay || !read.replay->ending) throw std::runtime_error("unreadable recorded game: " + read.error);
    const std::vector<replay::Frame> frames = recorded_frames(*read.replay);
    if (at >= frames.size()) throw std::runtime_error("a recorded game shorter than expected");
    HeaderBattle played(read.replay->header, read.replay->header.seed);
    played.begin();
    for (std::size_t k = 0; k < at; ++k) played.play(frames[k]);
    Continued continued{continued_battle_header(played.game, 99, false, played.loop.keyboard_last_event()),
                        std::vector<replay::Frame>(frames.begin() + static_cast<std::ptrdiff_t>(at), frames.end()),
                        *read.replay->ending};
    continued.ending.frames -= static_cast<long long>(at);
    return continued;
}

fs::path write(const fs::path& path, const Continued& continued) {
    std::string error;
    auto writer = replay::Writer::create(path, continued.header, error);
    if (!writer) throw std::runtime_error(error);
    for (const replay::Frame& frame : continued.frames) writer->add_frame(frame);
    writer->finish(continued.ending);
    return path;
}

struct Checked {
    int status;
    std::string out;
    std::string err;
};

Checked check(const fs::path& file) {
    FakeClock clock;
    FakeSound sound;
    RecordingLogger game_log, scene_log;
    std::ostringstream out, err;
    const int status = check_replay(file, {clock, sound, game_log, scene_log}, out, err);
    return {status, out.str(), err.str()};
}

const fs::path GAMES = fs::path(VELMORA_SOURCE_DIR) / "tests" / "replay" / "games";

}  // namespace

TEST(ContinuedReplay, PlaysOnFromItsSnapshotAsRecorded) {
    TempDir dir;
    for (const char* name : {"swarm_strategies_pause", "ultra_minute"}) {
        SCOPED_TRACE(name);
        const Continued continued = continued_at(GAMES / (std::string(name) + ".replay"), 300);
        ASSERT_FALSE(continued.header.snapshot.empty());
        const Checked checked = check(write(dir.path() / (std::string(name) + ".replay"), continued));
        EXPECT_EQ(checked.status, 0) << checked.err;
        EXPECT_EQ(checked.out.rfind("replay ok: " + std::to_string(continued.frames.size()) + " frames, ", 0), 0u)
            << checked.out;
    }
}

// The frames of the battle after the snapshot do not fit a battle restored elsewhere: a snapshot
// taken 25 frames later makes the first recorded hash differ, and a damaged snapshot is said to be
// one.
TEST(ContinuedReplay, ASnapshotOfAnotherMomentOrDamagedIsFound) {
    TempDir dir;
    const fs::path game = GAMES / "swarm_strategies_pause.replay";
    Continued continued = continued_at(game, 300);
    continued.header.snapshot = continued_at(game, 325).header.snapshot;
    Checked checked = check(write(dir.path() / "later.replay", continued));
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.err.find("differs from the recorded game at frame"), std::string::npos) << checked.err;

    continued = continued_at(game, 300);
    continued.header.snapshot[continued.header.snapshot.size() / 2] ^= 0x20;
    checked = check(write(dir.path() / "damaged.replay", continued));
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.err.find(": its snapshot cannot be restored: "), std::string::npos) << checked.err;
}
