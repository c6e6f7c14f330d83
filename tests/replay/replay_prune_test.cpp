// Pruning the replays folder: the oldest games go, by the start time in their names.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "replay/recording.h"
#include "replay/replay_file.h"
#include "support/fakes.h"
#include "support/replay_streams.h"

namespace {

// Directory iteration comes in no set order, so the names are sorted to let tests compare whole
// lists. Folders are listed as well as files, and a dir that can't be opened throws.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(ReplayPrune, KeepsTheNewestTheSparedOneAndEveryOtherFile) {
    // Listed oldest first. A suffix counts as a number, so -2 comes before -10 and the name
    // without one before both; as plain text the order would be -10, -2, none. Keeping 3 tells
    // them apart: -10 must stay and the unsuffixed name must go.
    const std::vector<std::string> replays = {
        "20261215-235959.replay",    "20261216-080000.replay", "20261216-080000-2.replay",
        "20261216-080000-10.replay", "20261216-080001.replay", "20270101-000000.replay",
    };
    // Near misses of the name pattern: an extra ending, a seven-digit date, an underscore, and a
    // suffix that is zero, a letter or empty. They must survive even when keep is 0, and they take
    // up none of the places.
    const std::vector<std::string> others = {
        "notes.txt",
        "20261216-080000.replay.tmp",
        "2026121-080000.replay",
        "20261216_080000.replay",
        "20261216-080000-0.replay",
        "20261216-080000-x.replay",
        "latest.replay",
        "20261216-080000-.replay",
    };
    // The spared file stays on top of the keep newest: keep 2 sparing the oldest leaves three
    // files. It may be given as a path from elsewhere, since just its file name is matched, and a
    // name that isn't in the folder changes nothing.
    const struct {
        std::size_t keep;
        std::optional<std::string> spared;
        std::vector<std::string> kept;  // of the replays
    } cases[] = {
        {10, std::nullopt, replays},
        {6, std::nullopt, replays},
        {3, std::nullopt, {"20261216-080000-10.replay", "20261216-080001.replay", "20270101-000000.replay"}},
        {2, "20261215-235959.replay", {"20261215-235959.replay", "20261216-080001.replay", "20270101-000000.replay"}},
        {1, "20261216-080000-2.replay", {"20261216-080000-2.replay", "20270101-000000.replay"}},
        {1,
         "/home/someone/.velmora/replays/20261216-080000.replay",
         {"20261216-080000.replay", "20270101-000000.replay"}},
        {0, "20270101-000000.replay", {"20270101-000000.replay"}},
        {0, std::nullopt, {}},
        {2, "not-there.replay", {"20261216-080001.replay", "20270101-000000.replay"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const auto& name : replays) write_text_file(dir.path() / name, "r");
        for (const auto& name : others) write_text_file(dir.path() / name, "o");
        // Its name is older than all the replays, so it would be the first to go if prune looked
        // at names alone.
        std::filesystem::create_directory(dir.path() / "20200101-000000.replay");  // a folder is no replay
        replay::prune(dir.path(), c.keep, c.spared);
        std::vector<std::string> expected = c.kept;
        expected.insert(expected.end(), others.begin(), others.end());
        expected.push_back("20200101-000000.replay");
        // names_in returns sorted names, so the joined list has to be sorted too.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names_in(dir.path()), expected) << "keep " << c.keep << " sparing " << c.spared.value_or("none");
    }
}

// The replay being recorded stays whatever its name and takes one of the places kept; the record's
// replay stays besides.
TEST(ReplayPrune, TheRecordingStaysAndCountsAmongTheKept) {
    const std::vector<std::string> replays = {"20261216-080000.replay", "20261216-080001.replay",
                                              "20261216-080002.replay", "20261216-080003.replay"};
    // With keep 2 and the oldest being recorded, the recording takes one place and 080003 the
    // other, so 080002 goes. With keep 1 even the newest goes, and with keep 0 the recording still
    // stays. The kept lists must be written in sorted order, as they are compared unsorted.
    const struct {
        std::size_t keep;
        std::optional<std::string> record;
        std::string recording;
        std::vector<std::string> kept;
    } cases[] = {
        {2, std::nullopt, "20261216-080003.replay", {"20261216-080002.replay", "20261216-080003.replay"}},
        {2, std::nullopt, "20261216-080000.replay", {"20261216-080000.replay", "20261216-080003.replay"}},
        {1, std::nullopt, "20261216-080000.replay", {"20261216-080000.replay"}},
        {0, std::nullopt, "20261216-080001.replay", {"20261216-080001.replay"}},
        {2,
         "20261216-080001.replay",
         "20261216-080000.replay",
         {"20261216-080000.replay", "20261216-080001.replay", "20261216-080003.replay"}},
        {4, std::nullopt, "20261216-080000.replay", replays},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const auto& name : replays) write_text_file(dir.path() / name, "r");
        replay::prune(dir.path(), c.keep, c.record, (dir.path() / c.recording).string());
        EXPECT_EQ(names_in(dir.path()), c.kept) << "keep " << c.keep << " recording " << c.recording;
    }
}

TEST(ReplayPrune, AMissingFolderIsNoError) {
    TempDir dir;
    EXPECT_NO_THROW(replay::prune(dir.path() / "replays", 20, std::nullopt));
    write_text_file(dir.path() / "file", "x");
    // A path that is a plain file is no folder to prune: even with keep 0 it must neither throw
    // nor lose its content.
    EXPECT_NO_THROW(replay::prune(dir.path() / "file", 0, std::nullopt));
    EXPECT_EQ(read_text_file(dir.path() / "file"), "x");
}

// The clock was set back, or replays were copied from another machine: the folder holds as many
// replays as it keeps, all named later than the game that starts now. The new file sorts first, yet
// it is the one being written: it stays and counts among those kept, and the oldest of the others
// goes. What the writer then writes reads back.
TEST(ReplayPrune, TheReplayBeingRecordedIsNeverDeleted) {
    TempDir dir;
    const std::filesystem::path folder = replays_folder(dir.path());
    std::vector<std::string> later;
    for (std::size_t i = 0; i < REPLAYS_KEPT; ++i) {
        char name[32];
        // Two padded digits make the names sort in the order of i, so the first of later is the
        // oldest.
        std::snprintf(name, sizeof name, "20300101-1200%02zu.replay", i);
        later.push_back(name);
        write_text_file(folder / name, "from another machine");
    }
    using namespace std::chrono;
    // sys_days is midnight UTC, so this is 08:00:00 UTC, the time expected in the file name below.
    const system_clock::time_point now = sys_days(year(2026) / 12 / 16) + hours(8);

    std::filesystem::path file;
    std::string error;
    auto writer = start_replay_file(dir.path(), now, BattleStream::header(), file, error);
    ASSERT_TRUE(writer) << error;
    EXPECT_EQ(file.filename(), "20261216-080000.replay");
    BattleStream stream;
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(writer->add_frame(stream.next()));
    ASSERT_TRUE(writer->finish({60, replay::Outcome::quit, 7}));

    // Reading by path matters: on POSIX a deleted file that is still open goes on taking writes
    // without an error, so the writer's success alone wouldn't show that the file is still there.
    replay::ReadResult read = replay::read_file(file, BattleStream::header().rules_version);
    ASSERT_TRUE(read.replay) << read.error;
    EXPECT_EQ(read.replay->frames.size(), 60u);
    // The new file takes one of the REPLAYS_KEPT places, so just the oldest of the later ones
    // drops out. Putting the 2026 name in front of the 2030 ones keeps the list sorted.
    std::vector<std::string> expected(later.begin() + 1, later.end());
    expected.insert(expected.begin(), "20261216-080000.replay");
    EXPECT_EQ(names_in(folder), expected);
}
