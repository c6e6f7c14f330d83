// The fuzz target's seed replays in fuzz/corpus/replay/ are files of this writer: a finished game, one
// cut short in a chunk of frames, and one whose rules read the mouse. This test makes the same games
// again and checks that the committed files hold them; with VELMORA_REMAKE_REPLAY_CORPUS set to a
// folder it writes them there instead (the way they were made:
// `VELMORA_REMAKE_REPLAY_CORPUS=fuzz/corpus/replay build/debug/test_replay --gtest_filter=ReplayCorpus.*`).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "replay/replay_file.h"
#include "support/fakes.h"
#include "support/replay_streams.h"

using namespace replay;

namespace {

struct Seed {
    std::string name;
    BattleStream::MouseUse mouse;
    std::size_t frames;
    bool finished;
    std::size_t cut;  // bytes taken off the end
};

const Seed SEEDS[] = {
    {"complete.replay", BattleStream::MouseUse::none, 60, true, 0},
    {"truncated.replay", BattleStream::MouseUse::none, 60, false, 7},
    {"mouse.replay", BattleStream::MouseUse::fractional, 40, true, 0},
};

Header seed_header() {
    Header header = BattleStream::header();
    header.files.resize(2);
    return header;
}

std::vector<Frame> seed_frames(const Seed& seed) {
    BattleStream stream(seed.mouse, 3);
    std::vector<Frame> frames;
    for (std::size_t i = 0; i < seed.frames; ++i) frames.push_back(stream.next());
    frames[10].paused = frames[11].paused = true;
    frames.back().quit = seed.finished;
    return frames;
}

std::string made(const Seed& seed, const std::filesystem::path& dir) {
    const auto path = dir / seed.name;
    std::filesystem::remove(path);
    std::string error;
    auto writer = Writer::create(path, seed_header(), error);
    EXPECT_TRUE(writer) << error;
    for (const Frame& frame : seed_frames(seed)) writer->add_frame(frame);
    if (seed.finished) writer->finish(Ending{static_cast<long long>(seed.frames), Outcome::quit, 99});
    writer.reset();
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    bytes.resize(bytes.size() - seed.cut);
    return bytes;
}

}  // namespace

TEST(ReplayCorpus, TheSeedReplaysAreTheWritersGames) {
    if (const char* remake = std::getenv("VELMORA_REMAKE_REPLAY_CORPUS")) {
        for (const Seed& seed : SEEDS) {
            TempDir dir;
            const std::string bytes = made(seed, dir.path());
            std::ofstream(std::filesystem::path(remake) / seed.name, std::ios::binary) << bytes;
        }
        GTEST_SKIP() << "remade in " << remake;
    }
    for (const Seed& seed : SEEDS) {
        SCOPED_TRACE(seed.name);
        const ReadResult result =
            read_file(std::filesystem::path(VELMORA_SOURCE_DIR) / "fuzz/corpus/replay" / seed.name, 1);
        ASSERT_TRUE(result.replay) << result.error;
        const std::vector<Frame> frames = seed_frames(seed);
        const std::vector<Frame>& read = result.replay->frames;
        EXPECT_EQ(result.replay->header.files, seed_header().files);
        if (seed.finished) {
            EXPECT_EQ(read, frames);
            ASSERT_TRUE(result.replay->ending);
            EXPECT_EQ(result.replay->ending->frames, static_cast<long long>(seed.frames));
        } else {
            EXPECT_FALSE(result.replay->ending);
            EXPECT_GT(read.size(), 0u);
            EXPECT_LT(read.size(), frames.size());
            EXPECT_TRUE(std::equal(read.begin(), read.end(), frames.begin()));
        }
        EXPECT_EQ(read.front().mouse.has_value(), seed.mouse != BattleStream::MouseUse::none);
    }
}
