// The replay writer's syncs to the disk: when the file is made, during the battle at least every 10 s
// of wall time, and at the end, made off the frame thread while the battle runs.

#include <gtest/gtest.h>

#include <vector>

#include "replay/replay_file.h"
#include "support/fakes.h"
#include "support/replay_streams.h"

using namespace replay;

// One sync with the making of the file (its header and its entry in the folder), then one at the
// first write of frames 10 s or more of wall time after the last sync, and one at the end; the file
// reads back whole.
TEST(ReplaySync, TheFileIsSyncedWhenMadeEveryTenSecondsAndAtTheEnd) {
    TempDir dir;
    const auto path = dir.path() / "a.replay";
    Header header = BattleStream::header();
    std::string error;
    auto writer = Writer::create(path, header, error);
    ASSERT_TRUE(writer) << error;
    EXPECT_EQ(writer->syncs_asked(), 1u);

    // 25 s of frames a frame apart; chunks go out every 25 frames.
    std::vector<double> synced_at{header.start_time};
    BattleStream stream;
    constexpr int FRAMES = 625;
    double last_wall_time = 0;
    for (int i = 0; i < FRAMES; ++i) {
        Frame frame = stream.next();
        last_wall_time = frame.wall_time;
        const std::uint64_t before = writer->syncs_asked();
        ASSERT_TRUE(writer->add_frame(frame)) << writer->error();
        if (writer->syncs_asked() != before) synced_at.push_back(frame.wall_time);
    }
    ASSERT_EQ(synced_at.size(), 3u);
    for (std::size_t i = 1; i < synced_at.size(); ++i) {
        EXPECT_GE(synced_at[i] - synced_at[i - 1], Writer::SECONDS_PER_SYNC);
        EXPECT_LT(synced_at[i] - synced_at[i - 1], Writer::SECONDS_PER_SYNC + 1.1) << "a sync came late";
    }
    EXPECT_LT(last_wall_time - synced_at.back(), Writer::SECONDS_PER_SYNC);

    ASSERT_TRUE(writer->finish({FRAMES, Outcome::quit, 1})) << writer->error();
    EXPECT_EQ(writer->syncs_asked(), 4u);
    ReadResult read = read_file(path, header.rules_version);
    ASSERT_TRUE(read.replay) << read.error;
    EXPECT_EQ(read.replay->frames.size(), static_cast<std::size_t>(FRAMES));
    EXPECT_TRUE(read.replay->ending);
}

// A wall clock set back during the battle syncs at the next write instead of waiting for it to
// catch up.
TEST(ReplaySync, AClockSetBackSyncsAtTheNextWrite) {
    TempDir dir;
    Header header = BattleStream::header();
    std::string error;
    auto writer = Writer::create(dir.path() / "a.replay", header, error);
    ASSERT_TRUE(writer) << error;
    Frame frame;
    frame.dt_ms = 40;
    frame.wall_time = header.start_time - 3600;
    for (std::size_t i = 0; i < 25; ++i) ASSERT_TRUE(writer->add_frame(frame));
    EXPECT_EQ(writer->syncs_asked(), 2u);
    for (std::size_t i = 0; i < 25; ++i) ASSERT_TRUE(writer->add_frame(frame));
    EXPECT_EQ(writer->syncs_asked(), 2u) << "synced again at once on the clock set back";
    ASSERT_TRUE(writer->finish({50, Outcome::quit, 1}));
}
