// What a kept file claims is checked before the start screen shows it: its summary's time against
// its state's, and the state's size against what a battle of that time can hold.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <string>

#include "crafted_snapshots.h"
#include "replay/recording.h"
#include "rovers/rover.h"
#include "snapshot/snapshot.h"
#include "support/crowded_battle.h"

namespace {

// A battle begun and played for `frames` quiet frames of 40 ms.
struct PlayedBattle {
    explicit PlayedBattle(int frames) {
        Game& game = battle.game();
        game.scene->enemy_bases_count = 30;
        game.game_clock.start(battle.world.clock.now());
        game.start();
        battle.loop.begin(battle.world.clock.now());
        for (int i = 0; i < frames; ++i) play_quiet_frame(battle.world.clock, battle.input, battle.loop);
    }
    FreshGame battle{12};
};

std::string error_of(const std::string& file, snapshot::Take take = snapshot::Take::state) {
    return snapshot::unpack_kept(file, take).error;
}

}  // namespace

// A crafted summary once showed "Ultra, 1000000000 s" on the start screen and could set the record
// when abandoned: a summary whose time is not to the bit the one its state's clock and start time
// give is refused, whether the state is taken or only checked.
TEST(KeptSummary, ATimeOtherThanTheStatesIsRefused) {
    PlayedBattle played(250);
    const Game& game = played.battle.game();
    const std::string state = snapshot::take(game);
    snapshot::Summary summary = snapshot::summarize(game, 1797000000);
    const double seconds = summary.seconds;
    ASSERT_NEAR(seconds, 10, 1e-6);
    ASSERT_EQ(error_of(snapshot::pack(state, summary)), "");
    ASSERT_EQ(error_of(snapshot::pack(state, summary), snapshot::Take::check_only), "");

    const std::string differs = "corrupted data (the summary's time differs from the state's)";
    for (const double told : {snapshot::MOST_SUMMARY_SECONDS, std::nextafter(seconds, 11.0),
                              std::nextafter(seconds, 9.0), 0.0, 2 * seconds}) {
        summary.seconds = told;
        const std::string file = snapshot::pack(state, summary);
        EXPECT_EQ(error_of(file), differs) << told;
        EXPECT_EQ(error_of(file, snapshot::Take::check_only), differs) << told;
        EXPECT_EQ(snapshot::unpack(file, BATTLE_RULES_VERSION).error, differs) << told;
        EXPECT_FALSE(snapshot::unpack_kept(file).summary.has_value()) << told;
    }
}

// Before its start a battle has no time on the battlefield, and its summary tells 0; a clock that
// never ran tells no time at all; a state whose first fields do not read tells none either.
TEST(KeptSummary, AStateThatTellsNoSuchTimeIsRefused) {
    FreshGame unbegun(3);
    const std::string state = snapshot::take(unbegun.game());
    snapshot::Summary summary = snapshot::summarize(unbegun.game(), 0);
    ASSERT_EQ(summary.seconds, 0);
    EXPECT_EQ(error_of(snapshot::pack(state, summary)), "");
    summary.seconds = 5;
    EXPECT_EQ(error_of(snapshot::pack(state, summary)), "corrupted data (the summary's time differs from the state's)");

    FreshGame unset(3);
    unset.game().start();  // on the wall clock: no frame has set the game clock
    ASSERT_FALSE(unset.game().game_clock.is_set());
    summary = snapshot::summarize(unset.game(), 0);
    EXPECT_EQ(error_of(snapshot::pack(snapshot::take(unset.game()), summary)),
              "corrupted data (a summary of a battle whose clock never ran)");

    summary.seconds = 0;
    const struct {
        std::string state;
        std::string error;
    } cases[] = {
        {"", "corrupted state: the state ends early (at byte 0 of the state)"},
        {"abc", "corrupted state: a yes-or-no value that is neither (at byte 1 of the state)"},
        {state.substr(0, 100), "corrupted state: the state ends early (at byte 3 of the state)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(snapshot::pack(c.state, summary)), c.error);
        EXPECT_EQ(error_of(snapshot::pack(c.state, summary), snapshot::Take::check_only), c.error);
    }
}

// A battle holds the more state the longer it has been on the battlefield, never more than
// MAX_STATE; the most crowded battle the launch rules let a minute of Ultra make, every trail full,
// holds no more than that.
TEST(KeptBounds, TheMostCrowdedBattleOfAMinuteFits) {
    for (double seconds = 0; seconds < 1e4; seconds = seconds * 2 + 1)
        EXPECT_LE(snapshot::most_state(seconds, 30), snapshot::most_state(seconds * 2 + 1, 30));
    EXPECT_EQ(snapshot::most_state(snapshot::MOST_SUMMARY_SECONDS, snapshot::MOST_SUMMARY_BASES), snapshot::MAX_STATE);
    EXPECT_LT(snapshot::most_state(60, 30), snapshot::MAX_STATE);

    // The first spawns, a drone a base each launch interval, a swarm of ten each key.
    const int drones = 10 + 30 * (1 + 1) + 10 * (1 + 300);
    CrowdedBattle battle(drones, 300);
    Game& game = battle.world.game;
    game.game_clock.start(*game.start_time + 60);
    for (Rover* rover : game.scene->rovers())
        while (rover->map.size() < Rover::MAX_TRAIL)
            rover->map.emplace_back(Position(0.1 * rover->map.size() + 0.3, -4.7), rover->enemy);
    const std::string state = snapshot::take(game);
    const snapshot::Summary summary = snapshot::summarize(game, 1797000000);
    ASSERT_EQ(summary.seconds, 60);
    EXPECT_LE(state.size(), snapshot::most_state(60, 30));
    const snapshot::Unpacked read = snapshot::unpack_kept(snapshot::pack(state, summary));
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.state.size(), state.size());
}

// A file whose header announces more state than the battle its summary tells can hold is refused as
// soon as the summary is read, before any of its state is inflated (here the file holds none).
TEST(KeptBounds, MoreStateThanTheBattleCanHoldIsRefusedUninflated) {
    const std::string head = state_head(12.5);
    const std::string summary = summary_bytes(1, 30, 1, 12.5, 1797000000) + std::string(2, '\0');
    auto announcing = [&](std::uint64_t size) {
        return file_of(chunk('H', header(BATTLE_RULES_VERSION, size)) + chunk('K', summary));
    };
    const std::uint64_t most = snapshot::most_state(12.5, 30);
    EXPECT_EQ(error_of(announcing(most + 1)), "corrupted data (more state than a battle of 13 s can hold)");
    EXPECT_EQ(error_of(announcing(most + 1), snapshot::Take::check_only),
              "corrupted data (more state than a battle of 13 s can hold)");
    EXPECT_EQ(error_of(announcing(most)), "the snapshot is cut short");
    EXPECT_EQ(error_of(announcing(snapshot::MAX_STATE + 1)), "the state is larger than a snapshot may be");
}
