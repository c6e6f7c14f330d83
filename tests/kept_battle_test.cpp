#include "kept_battle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "battle_input.h"
#include "game_loop.h"
#include "io/json_file.h"
#include "replay/recording.h"
#include "scene/scene.h"
#include "support/fakes.h"
#include "support/fed_battle.h"
#include "support/world.h"

namespace fs = std::filesystem;

namespace {

// A battle against three enemy bases, begun and played for two seconds, then stopped as a suspend
// stops it: between two frames, its loop ended.
struct PlayedBattle {
    PlayedBattle() : world(31), loop(world.game, world.window, input, 0) {
        Game& game = world.game;
        world.scene->enemy_bases_count = 3;
        game.game_clock.start(world.clock.now());
        game.start();
        loop.begin(world.clock.now());
        for (int i = 0; i < 50; ++i) play();
        game.suspend();
    }

    void play() { play_quiet_frame(world.clock, input, loop); }

    TestWorld world;
    FrameFeed input;
    GameLoop loop;
};

// Every file of the folder by name, with its bytes.
std::map<std::string, std::string> files_in(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = read_text_file(entry.path());
    return files;
}

const fs::path kept_name{kept_battle::FILE_NAME};

}  // namespace

TEST(KeptBattle, NothingIsFoundWhereNothingIsKept) {
    TempDir dir;
    const kept_battle::Lookup lookup = kept_battle::find(dir.path());
    EXPECT_FALSE(lookup.battle.has_value());
    EXPECT_EQ(lookup.error, "");
    EXPECT_TRUE(lookup.set_aside.empty());
}

TEST(KeptBattle, AKeptBattleIsFoundWithItsSummaryAndState) {
    PlayedBattle battle;
    TempDir dir;
    ASSERT_TRUE(kept_battle::keep(battle.world.game, dir.path(), 1797000000));
    // Written through a temporary file that is gone again.
    EXPECT_EQ(files_in(dir.path()).size(), 1u);
    const kept_battle::Lookup lookup = kept_battle::find(dir.path());
    ASSERT_EQ(lookup.error, "");
    ASSERT_TRUE(lookup.battle.has_value());
    EXPECT_EQ(lookup.battle->summary, snapshot::summarize(battle.world.game, 1797000000));
    EXPECT_EQ(lookup.battle->summary.enemy_bases, 3);
    EXPECT_NEAR(lookup.battle->summary.seconds, 2.0, 0.05);
    EXPECT_EQ(lookup.battle->file, dir.path() / kept_name);
    EXPECT_TRUE(fs::exists(dir.path() / kept_name)) << "finding it leaves it in its place";
    const snapshot::Unpacked unpacked = snapshot::unpack(read_text_file(lookup.battle->file), BATTLE_RULES_VERSION);
    EXPECT_TRUE(unpacked.state == snapshot::take(battle.world.game));
}

// Whatever is wrong with it, a kept battle that cannot be read is set aside under a name that says
// so, with its bytes, and never over one set aside before; the reason is one line.
TEST(KeptBattle, AnUnreadableKeptBattleIsSetAsideNeverOverAnEarlierOne) {
    PlayedBattle battle;
    const std::string state = snapshot::take(battle.world.game);
    const snapshot::Summary summary = snapshot::summarize(battle.world.game, 1797000000);
    const std::string good = snapshot::pack(state, summary);
    const struct {
        const char* what;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"not a snapshot", "hello", "not a velmora snapshot"},
        {"cut", good.substr(0, good.size() / 2), "the snapshot is cut short"},
        {"empty", "", "the snapshot is cut short"},
        {"without a summary", snapshot::pack(state), "a snapshot without the summary of its battle"},
        {"changed", good.substr(0, 30) + std::string(1, static_cast<char>(good[30] ^ 0x10)) + good.substr(31), ""},
    };
    TempDir dir;
    std::map<std::string, std::string> expected;
    int n = 0;
    for (const auto& c : cases) {
        write_text_file(dir.path() / kept_name, c.bytes);
        const kept_battle::Lookup lookup = kept_battle::find(dir.path());
        EXPECT_FALSE(lookup.battle.has_value()) << c.what;
        if (!std::string(c.error).empty()) {
            EXPECT_EQ(lookup.error, c.error) << c.what;
        } else {
            EXPECT_NE(lookup.error, "") << c.what;
        }
        EXPECT_EQ(lookup.error.find('\n'), std::string::npos) << c.what;
        const std::string name =
            ++n == 1 ? "suspended.unreadable.snapshot" : "suspended.unreadable." + std::to_string(n) + ".snapshot";
        EXPECT_EQ(lookup.set_aside, dir.path() / name) << c.what;
        expected[name] = c.bytes;
        EXPECT_EQ(files_in(dir.path()), expected) << c.what;
    }
}

// A link to nowhere under the set-aside name is a name taken: the bad file goes under the next one,
// and is not reported again at the next start.
TEST(KeptBattle, ADanglingLinkUnderTheSetAsideNameIsPassedOver) {
    TempDir dir;
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "suspended.unreadable.snapshot");
    write_text_file(dir.path() / kept_name, "hello");
    const kept_battle::Lookup lookup = kept_battle::find(dir.path());
    EXPECT_EQ(lookup.error, "not a velmora snapshot");
    EXPECT_EQ(lookup.set_aside, dir.path() / "suspended.unreadable.2.snapshot");
    EXPECT_EQ(read_text_file(dir.path() / "suspended.unreadable.2.snapshot"), "hello");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "suspended.unreadable.snapshot"));
    const kept_battle::Lookup again = kept_battle::find(dir.path());
    EXPECT_EQ(again.error, "") << "reported at every start";
}

// A kept battle the player may not read (its permissions) is not damaged: it is not offered, the
// reason is said, and it stays where it is, to be offered once the player can read it again. Run as
// an ordinary user (a child process that gives up root, which reads every file).
TEST(KeptBattle, AFileThePlayerMayNotReadIsNotSetAside) {
    PlayedBattle battle;
    TempDir dir;
    ASSERT_TRUE(kept_battle::keep(battle.world.game, dir.path(), 1797000000));
    fs::permissions(dir.path(), fs::perms::all);
    fs::permissions(dir.path() / kept_name, fs::perms::none);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
            const kept_battle::Lookup lookup = kept_battle::find(dir.path());
            const bool said =
                lookup.error == "cannot read suspended.snapshot (Permission denied); it stays where it is";
            std::_Exit(!lookup.battle && said && lookup.set_aside.empty() && fs::exists(dir.path() / kept_name) &&
                               !fs::exists(dir.path() / "suspended.unreadable.snapshot")
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
    fs::permissions(dir.path() / kept_name, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(kept_battle::find(dir.path()).battle.has_value()) << "offered once it can be read";
}

// A continued battle's first frame is one frame long: the time its set-up took (the replay's header,
// the file) counts in neither its step nor, as for a new battle, against the frame cap.
TEST(KeptBattle, AContinuedBattlesFirstFrameLeavesItsSetUpOut) {
    PlayedBattle battle;
    TempDir dir;
    ASSERT_TRUE(kept_battle::keep(battle.world.game, dir.path(), 1797000000));
    const kept_battle::Lookup lookup = kept_battle::find(dir.path());
    ASSERT_TRUE(lookup.battle.has_value());
    TestWorld fresh(999);
    ASSERT_EQ(kept_battle::restore(fresh.game, *lookup.battle), "");
    fresh.clock.t = battle.world.clock.now() + 100;
    kept_battle::go_on(fresh.game, fresh.clock.now());
    fresh.clock.advance(0.7);  // the header's snapshot is packed and the replay file made
    LiveInput live(fresh.window, fresh.clock, GameLoop::FPS);
    GameLoop loop(fresh.game, fresh.window, live, 0);
    loop.resume();
    const std::size_t steps = fresh.game.graph.values.size();
    loop.frame();
    ASSERT_EQ(fresh.game.graph.values.size(), steps + 1);
    EXPECT_DOUBLE_EQ(fresh.game.graph.values.back(), 0.04);
}

TEST(KeptBattle, ADirectoryInItsPlaceIsSetAsideToo) {
    TempDir dir;
    fs::create_directories(dir.path() / kept_name / "inner");
    const kept_battle::Lookup lookup = kept_battle::find(dir.path());
    EXPECT_FALSE(lookup.battle.has_value());
    EXPECT_EQ(lookup.error, "not a file");
    EXPECT_TRUE(fs::is_directory(dir.path() / "suspended.unreadable.snapshot" / "inner"));
    EXPECT_FALSE(fs::exists(dir.path() / kept_name));
}

// A battle left under the name earlier versions gave it as it went on (a kill before the continued
// battle's first checkpoint) is offered again when its place is empty, and removed when a later
// state of it stands there; removing a kept battle takes it from its place.
TEST(KeptBattle, ABattleLeftAsContinuedIsOfferedAgainOrTidied) {
    PlayedBattle battle;
    TempDir dir;
    ASSERT_TRUE(kept_battle::keep(battle.world.game, dir.path(), 1797000000));
    const std::string bytes = read_text_file(dir.path() / kept_name);
    fs::rename(dir.path() / kept_name, dir.path() / kept_battle::CONTINUED_NAME);
    kept_battle::tidy_continued(dir.path());
    EXPECT_EQ(files_in(dir.path()), (std::map<std::string, std::string>{{std::string(kept_battle::FILE_NAME), bytes}}));
    ASSERT_TRUE(kept_battle::find(dir.path()).battle.has_value());

    // A later state in its place: the one left as continued goes.
    fs::copy_file(dir.path() / kept_name, dir.path() / "checkpoint.continued.snapshot");
    write_file_atomically(dir.path() / kept_battle::CHECKPOINT_NAME, "a later state");
    fs::copy_file(dir.path() / kept_name, dir.path() / kept_battle::CONTINUED_NAME);
    write_file_atomically(dir.path() / kept_name, "a later state");
    kept_battle::tidy_continued(dir.path());
    EXPECT_EQ(files_in(dir.path()),
              (std::map<std::string, std::string>{{std::string(kept_battle::FILE_NAME), "a later state"},
                                                  {std::string(kept_battle::CHECKPOINT_NAME), "a later state"}}));
    EXPECT_TRUE(kept_battle::remove(dir.path()));
    EXPECT_TRUE(kept_battle::remove(dir.path(), kept_battle::INTERRUPTED));
    EXPECT_TRUE(files_in(dir.path()).empty());
    EXPECT_TRUE(kept_battle::remove(dir.path())) << "nothing there is nothing to remove";
}

// A restored battle goes on from the frame it was kept at: its frame count, its clock and its time
// on the battlefield go on from where they stood, and the time away, however long and on whatever
// clock the new run has (one that reads less after a restart), counts as paused.
TEST(KeptBattle, AContinuedBattleGoesOnFromWhereItStoodAndTheTimeAwayIsPaused) {
    for (double gap : {5000.0, 0.0, -900.0}) {
        PlayedBattle battle;
        Game& kept = battle.world.game;
        const long long frames = kept.loop;
        const double seconds = *kept.game_duration();
        const double paused = kept.game_clock.paused_total();
        const double clock = kept.game_clock.now();
        TempDir dir;
        ASSERT_TRUE(kept_battle::keep(kept, dir.path(), 1797000000));
        const kept_battle::Lookup lookup = kept_battle::find(dir.path());
        ASSERT_TRUE(lookup.battle.has_value());

        TestWorld fresh(999);
        Game& game = fresh.game;
        ASSERT_EQ(kept_battle::restore(game, *lookup.battle), "");
        EXPECT_TRUE(game.running) << "kept as its loop ended, it runs again";
        EXPECT_FALSE(game.suspending);
        const double wall = kept.game_clock.last_wall() + gap;
        fresh.clock.t = wall;
        kept_battle::go_on(game, wall);
        EXPECT_EQ(game.game_clock.now(), clock) << gap;
        EXPECT_EQ(*game.game_duration(), seconds) << gap;
        EXPECT_NEAR(game.game_clock.paused_total(), paused + gap, 1e-6) << gap;

        FrameFeed input;
        GameLoop loop(game, fresh.window, input, 0);
        loop.resume();
        replay::Frame frame;
        frame.dt_ms = 40;
        frame.wall_time = wall + 0.04;
        input.set(frame);
        loop.frame(false);
        EXPECT_EQ(game.loop, frames + 1) << gap;
        EXPECT_NEAR(*game.game_duration(), seconds + 0.04, 1e-6) << gap;
        EXPECT_NEAR(game.game_clock.paused_total(), paused + gap, 1e-6) << gap;
    }
}

// A new battle abandons the kept one: an Ultra battle counts for the record with its time on the
// battlefield, written to game.json at once when it sets one; any other does not; the kept battle
// goes in every case.
TEST(KeptBattle, AbandoningCountsAnUltraBattleForTheRecord) {
    const struct {
        const char* what;
        bool ultra;
        double seconds;
        std::optional<double> record_before;
        std::optional<double> record_after;
    } cases[] = {
        {"the first Ultra record", true, 300.5, std::nullopt, 300.5},
        {"a longer Ultra battle", true, 300.5, 200.0, 300.5},
        {"a shorter Ultra battle", true, 100.0, 200.0, 200.0},
        {"an Ultra battle as long as the record", true, 200.0, 200.0, 200.0},
        {"another battle", false, 900.0, 200.0, 200.0},
        {"another battle without a record", false, 900.0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        TestWorld world;
        Game& game = world.game;
        game.highest_score = c.record_before;
        const fs::path data = game.services.data_dir;
        write_text_file(data / kept_name, "kept");
        kept_battle::Found found{
            {c.ultra, c.ultra ? 30 : 3, 1, c.seconds, 1797000000, "", 0}, 3, "0.1.41", data / kept_name};
        const bool record = kept_battle::abandon(game, found, data);
        EXPECT_EQ(game.highest_score, c.record_after) << c.what;
        EXPECT_EQ(record, c.record_after != c.record_before) << c.what;
        EXPECT_FALSE(fs::exists(data / kept_name)) << c.what;
        if (record) {
            auto j = OrderedJson::parse(read_text_file(game.filename()));
            EXPECT_EQ(j["highest_score"].get<double>(), *c.record_after) << c.what;
        } else {
            EXPECT_FALSE(fs::exists(game.filename())) << c.what;
        }
    }
}
