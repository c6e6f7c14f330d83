// A kill at any moment loses nothing a player keeps: the record an ended battle set, a suspended
// battle as it is continued, a kept battle on the start screen, and a battle that could not be
// suspended.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app.h"
#include "io/json_file.h"
#include "kept_battle.h"
#include "replay/recording.h"
#include "snapshot/snapshot.h"
#include "support/run_data.h"

namespace fs = std::filesystem;

namespace {

// U and Return: an Ultra battle from 2.5 s; Q then S at 6 s suspends it, Return closes the screen.
struct SuspendedUltra : WholeRun {
    SuspendedUltra()
        : WholeRun({{0.5, keys::letter('u')},
                    {2.5, keys::Return},
                    {6.0, keys::letter('q')},
                    {6.5, keys::letter('s')},
                    {8.0, keys::Return}}) {
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(fs::exists(data_of(*this) / kept_battle::FILE_NAME));
    }
};

// The replays in the data folder, by name.
std::vector<std::string> replay_names(WholeRun& r) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(replays_folder(data_of(r)), ec))
        if (entry.path().extension() == ".replay") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The *.continued.snapshot files earlier versions left in the data folder.
int continued_files(const fs::path& data) {
    int found = 0;
    for (const auto& entry : fs::directory_iterator(data))
        found += entry.path().filename().string().ends_with(".continued.snapshot");
    return found;
}

}  // namespace

// Ended through the quit menu, the first Ultra battle sets the record: it is in game.json, and its
// replay is named the record's, before the end screen waits for Return; a kill there loses nothing.
TEST(Kills, AKillOnTheEndScreenKeepsTheNewUltraRecord) {
    WholeRun r({{0.5, keys::letter('u')}, {2.5, keys::Return}, {8.0, keys::letter('q')}, {8.5, keys::Return}});
    const fs::path data = data_of(r);
    bool on_end_screen = false;
    r.window.on_pass = [&](double t) {
        if (t < 10) return;
        on_end_screen = text_starting(r, "Time on battlefield: ").has_value();
        throw Crash();
    };
    EXPECT_THROW(r.run(), Crash);
    ASSERT_TRUE(on_end_screen);
    auto j = OrderedJson::parse(read_text_file(data / "game.json"));
    ASSERT_TRUE(j["highest_score"].is_number()) << j.dump();
    EXPECT_NEAR(j["highest_score"].get<double>(), 6.0, 0.2);
    ASSERT_EQ(replay_names(r).size(), 1u);
    EXPECT_EQ(record_replay(data), replay_names(r)[0]);
    EXPECT_FALSE(fs::exists(data / kept_battle::CHECKPOINT_NAME)) << "the ended battle would be offered again";
}

// C continues the suspended battle (Return on the armed screen at 2.5 s). Killed at any pass after
// that, before its first checkpoint is on disk or after, the data folder holds a battle the next
// start offers, and a battle left as continued by an earlier version is tidied on the way.
TEST(Kills, AKillAtAnyMomentOfContinuingLeavesABattleToOffer) {
    SuspendedUltra suspended;
    for (int passes : {1, 2, 3, 4, 6, 10, 40}) {
        SCOPED_TRACE(passes);
        WholeRun continuing({{0.5, keys::letter('c')}, {2.5, keys::Return}});
        copy_data(suspended, continuing);
        int after = 0;
        continuing.window.on_pass = [&](double t) {
            if (t >= 2.5 && ++after == passes) throw Crash();
        };
        EXPECT_THROW(continuing.run(), Crash);

        WholeRun next({{0.5, keys::letter('c')},
                       {2.5, keys::Return},
                       {4.0, keys::letter('q')},
                       {4.5, keys::Return},
                       {6.0, keys::Return}});
        copy_data(continuing, next);
        next.window.on_pass = [](double t) {
            if (t > 30) throw std::runtime_error("C continued nothing");
        };
        EXPECT_EQ(next.run(), 0);
        EXPECT_TRUE(text_starting(next, "[C] to continue").has_value());
        EXPECT_GE(logged_seconds(next.game_log, "Battle continued at "), 3.0);
        EXPECT_EQ(continued_files(data_of(next)), 0);
        EXPECT_FALSE(fs::exists(data_of(next) / kept_battle::FILE_NAME)) << "the continued battle ended";
        EXPECT_FALSE(fs::exists(data_of(next) / kept_battle::CHECKPOINT_NAME));
    }
}

// A close request on the start screen that offers a kept battle (a window closed, a logout's
// SIGTERM) leaves the program and keeps the battle; a second one cannot start a battle either.
TEST(Kills, ACloseRequestOnTheStartScreenKeepsTheBattle) {
    SuspendedUltra suspended;
    const std::string kept = read_text_file(data_of(suspended) / kept_battle::FILE_NAME);
    WholeRun closing({});
    copy_data(suspended, closing);
    closing.window.quit_at = 1.0;
    closing.window.on_pass = [&](double t) {
        if (t > 2 && t < 2.1) closing.window.quit_at = t;  // the second close request
        if (t > 30) throw std::runtime_error("the program did not leave");
    };
    EXPECT_EQ(closing.run(), 0);
    EXPECT_EQ(read_text_file(data_of(closing) / kept_battle::FILE_NAME), kept);
    EXPECT_EQ(replay_names(closing), replay_names(suspended)) << "a battle was started";
}

// S when the suspended battle cannot be written (a folder stands in its place): nothing kept goes.
// The battle's last checkpoint stays, the closing screen says so with the system's reason, the
// battle is not over (no record), and the next start offers the checkpoint.
TEST(Kills, ASuspendThatCannotBeWrittenKeepsTheLastCheckpoint) {
    WholeRun r({{0.5, keys::letter('u')},
                {2.5, keys::Return},
                {10.0, keys::letter('q')},
                {10.5, keys::letter('s')},
                {12.0, keys::Return}});
    const fs::path data = data_of(r);
    r.window.on_pass = [&](double t) {
        if (t > 9 && !fs::exists(data / kept_battle::FILE_NAME))
            fs::create_directories(data / kept_battle::FILE_NAME / "in the way");
    };
    EXPECT_EQ(r.run(), 0);
    EXPECT_TRUE(text_starting(r, "The battle could not be kept: cannot write").has_value());
    EXPECT_TRUE(text_starting(r, (data / kept_battle::FILE_NAME).string() + " (Is a directory)").has_value());
    EXPECT_TRUE(text_starting(r, "It stays kept as it was at 0 s on battlefield").has_value())
        << "the checkpoint of the first frame stays";
    const kept_battle::Lookup checkpoint = kept_battle::find(data, kept_battle::INTERRUPTED);
    ASSERT_TRUE(checkpoint.battle.has_value()) << checkpoint.error;
    EXPECT_TRUE(checkpoint.battle->summary.ultra);
    auto j = OrderedJson::parse(read_text_file(data / "game.json"));
    EXPECT_TRUE(j["highest_score"].is_null()) << "a battle that stays kept is not over";
}

// A new battle abandons a suspended Ultra battle, which sets the record with its time on the
// battlefield: game.json has it at once, and the record's replay is the suspended battle's.
TEST(Kills, AnAbandonedSuspendedBattleNamesItsReplayAsTheRecords) {
    SuspendedUltra suspended;
    ASSERT_EQ(replay_names(suspended).size(), 1u);
    WholeRun abandoning({{0.5, keys::Down}, {1.0, keys::Return}, {3.0, keys::Return}});
    copy_data(suspended, abandoning);
    abandoning.window.on_pass = [&](double t) {
        if (t > 5) throw Crash();
    };
    EXPECT_THROW(abandoning.run(), Crash);
    auto j = OrderedJson::parse(read_text_file(data_of(abandoning) / "game.json"));
    ASSERT_TRUE(j["highest_score"].is_number());
    EXPECT_NEAR(j["highest_score"].get<double>(), 4.0, 0.1);
    EXPECT_EQ(record_replay(data_of(abandoning)), replay_names(suspended)[0]);
}
