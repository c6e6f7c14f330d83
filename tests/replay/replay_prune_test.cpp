// Pruning the replays folder: the oldest games go, by the start time in their names.

#include <gtest/gtest.h>

#include <algorithm>

#include "replay/replay_file.h"
#include "support/fakes.h"

namespace {

std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(ReplayPrune, KeepsTheNewestTheSparedOneAndEveryOtherFile) {
    const std::vector<std::string> replays = {
        "20261215-235959.replay",    "20261216-080000.replay", "20261216-080000-2.replay",
        "20261216-080000-10.replay", "20261216-080001.replay", "20270101-000000.replay",
    };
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
        std::filesystem::create_directory(dir.path() / "20200101-000000.replay");  // a folder is no replay
        replay::prune(dir.path(), c.keep, c.spared);
        std::vector<std::string> expected = c.kept;
        expected.insert(expected.end(), others.begin(), others.end());
        expected.push_back("20200101-000000.replay");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names_in(dir.path()), expected) << "keep " << c.keep << " sparing " << c.spared.value_or("none");
    }
}

TEST(ReplayPrune, AMissingFolderIsNoError) {
    TempDir dir;
    EXPECT_NO_THROW(replay::prune(dir.path() / "replays", 20, std::nullopt));
    write_text_file(dir.path() / "file", "x");
    EXPECT_NO_THROW(replay::prune(dir.path() / "file", 0, std::nullopt));
    EXPECT_EQ(read_text_file(dir.path() / "file"), "x");
}
