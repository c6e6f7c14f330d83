// A kept battle outlives an update: its file names the state's layout and the battle rules it was
// kept under, an older layout is read through upgrade steps, and a battle of older rules goes on
// under the new ones. A replay's snapshot stays an exact record of its own rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crafted_snapshots.h"
#include "replay/recording.h"
#include "snapshot/snapshot.h"
#include "snapshot/state_stream.h"
#include "snapshot_compare.h"

namespace {

// ---- A made-up later layout, to show the readers' upgrades at work ----

// The layouts a later release might add: one that puts a count of escorts into a convoy, another
// that adds its fuel.
constexpr StateLayout ESCORTS = static_cast<StateLayout>(static_cast<int>(CURRENT_LAYOUT) + 1);
constexpr StateLayout FUEL = static_cast<StateLayout>(static_cast<int>(CURRENT_LAYOUT) + 2);

// A walked thing of that later release: the new fields sit between the old ones, so that a reader
// that took them from a state without them would read the rest askew.
struct Convoy {
    double speed = 0;
    int escorts = -1;
    double fuel = -1;
    int trucks = 0;
    std::vector<std::string> log;  // the upgrade steps that ran, in their order

    void walk(StateArchive& archive) {
        archive.field(speed);
        archive.field_since(ESCORTS, escorts);
        archive.field_since(FUEL, fuel);
        archive.field(trucks);
    }
};

// Its upgrade steps: two escorts a truck in a state from before the escorts, and a full tank (which
// the escorts' count sizes) in one from before the fuel.
constexpr UpgradeStep<Convoy> CONVOY_UPGRADES[] = {
    {ESCORTS,
     [](Convoy& convoy) {
         convoy.escorts = 2 * convoy.trucks;
         convoy.log.push_back("escorts");
     }},
    {FUEL,
     [](Convoy& convoy) {
         convoy.fuel = 100.0 * (convoy.trucks + convoy.escorts);
         convoy.log.push_back("fuel");
     }},
};

// A writer of that later release's layouts.
class ReleaseWriter : public StateWriter {
public:
    explicit ReleaseWriter(StateLayout layout) : StateWriter(layout, {}) {}
};

std::string written(Convoy convoy, StateLayout layout) {
    ReleaseWriter writer(layout);
    convoy.walk(writer);
    return writer.take_bytes();
}

// The convoy a program of the latest layout reads from bytes of `layout`, upgraded.
Convoy read_convoy(const std::string& bytes, StateLayout layout, bool& at_end) {
    Convoy convoy;
    StateReader reader(bytes, layout);
    convoy.walk(reader);
    at_end = reader.at_end();
    upgrade(convoy, reader.layout(), std::span<const UpgradeStep<Convoy>>(CONVOY_UPGRADES));
    return convoy;
}

}  // namespace

// Each layout's bytes are read as that layout wrote them; what an older layout lacks comes from the
// upgrade steps it needs, the oldest first.
TEST(StateLayouts, AnOlderLayoutIsReadThroughItsUpgradeSteps) {
    const Convoy kept{12.5, 7, 640, 3, {}};
    const struct {
        StateLayout layout;
        int escorts;
        double fuel;
        std::vector<std::string> steps;
    } cases[] = {
        {CURRENT_LAYOUT, 6, 900, {"escorts", "fuel"}},  // today's layout, as this release keeps it
        {ESCORTS, 7, 1000, {"fuel"}},
        {FUEL, 7, 640, {}},
    };
    for (const auto& c : cases) {
        const std::string bytes = written(kept, c.layout);
        bool at_end = false;
        const Convoy read = read_convoy(bytes, c.layout, at_end);
        const int layout = static_cast<int>(c.layout);
        EXPECT_TRUE(at_end) << "layout " << layout;
        EXPECT_EQ(read.speed, 12.5) << "layout " << layout;
        EXPECT_EQ(read.trucks, 3) << "layout " << layout;
        EXPECT_EQ(read.escorts, c.escorts) << "layout " << layout;
        EXPECT_EQ(read.fuel, c.fuel) << "layout " << layout;
        EXPECT_EQ(read.log, c.steps) << "layout " << layout;
    }
    // Bytes of the current layout read as the later one's give another convoy or none: the layout
    // a state is read in is the one it was written in, which the file names.
    const std::string today = written(kept, CURRENT_LAYOUT);
    Convoy misread;
    StateReader reader(today, FUEL);
    EXPECT_THROW(misread.walk(reader), SnapshotError);
}

// The file names its state's layout; formats that did not name one hold the first layout. A layout
// newer than this program's is refused, saying by what it was kept.
TEST(StateLayouts, TheFileNamesItsStatesLayout) {
    FreshGame battle(4);
    battle.game().start();
    const std::string state = snapshot::take(battle.game());
    const snapshot::Unpacked packed = snapshot::unpack(snapshot::pack(state), BATTLE_RULES_VERSION);
    ASSERT_EQ(packed.error, "");
    EXPECT_EQ(packed.layout, CURRENT_LAYOUT);

    const std::string old_header = chunk('H', header(BATTLE_RULES_VERSION, state.size(), "0.1.40", NO_LAYOUT));
    const snapshot::Unpacked format3 =
        snapshot::unpack(file_of(old_header + chunk('S', state), 3), BATTLE_RULES_VERSION);
    ASSERT_EQ(format3.error, "");
    EXPECT_EQ(format3.layout, StateLayout::FIRST);
    EXPECT_TRUE(same_state(format3.state, state));

    const auto newer = static_cast<std::uint64_t>(CURRENT_LAYOUT) + 1;
    const struct {
        std::uint64_t layout;
        std::string error;
    } refused[] = {
        {newer, "kept by a newer velmora (0.9.0, state layout " + std::to_string(newer) +
                    "; this program reads layouts up to " + std::to_string(newer - 1) + ")"},
        {0, "corrupted data (no such state layout)"},
        {std::uint64_t{1} << 40,
         "kept by a newer velmora (0.9.0, state layout 1099511627776; this program reads "
         "layouts up to " +
             std::to_string(newer - 1) + ")"},
    };
    for (const auto& c : refused) {
        const std::string file =
            file_of(chunk('H', header(BATTLE_RULES_VERSION, state.size(), "0.9.0", c.layout)) + chunk('S', state));
        EXPECT_EQ(snapshot::unpack(file, BATTLE_RULES_VERSION).error, c.error);
        EXPECT_EQ(snapshot::unpack_kept(file).error, c.error);
    }
    FreshGame fresh;
    EXPECT_EQ(snapshot::restore_state(state, fresh.game(), static_cast<StateLayout>(newer)),
              "corrupted state: a layout this program does not read");
}

// A battle kept under any rules from the oldest still read to this program's goes on under this
// program's, and tells the rules and the program it was kept with; one of rules outside that range is
// refused with a message that says which. A replay's snapshot is read under its own rules only.
TEST(KeptRules, AKeptBattleOfOlderRulesGoesOnUnderTheNewOnes) {
    FreshGame battle(6);
    battle.game().game_clock.start(battle.world.clock.now());
    battle.game().start();
    battle.loop.begin(battle.world.clock.now());
    for (int i = 0; i < 30; ++i) play_quiet_frame(battle.world.clock, battle.input, battle.loop);
    const std::string state = snapshot::take(battle.game());
    auto kept_under = [&state](int rules) {
        return file_of(chunk('H', header(rules, state.size(), "0.1.39")) + chunk('S', state));
    };
    for (int rules = snapshot::OLDEST_KEPT_RULES_VERSION; rules <= BATTLE_RULES_VERSION; ++rules) {
        const snapshot::Unpacked read = snapshot::unpack_kept(kept_under(rules));
        ASSERT_EQ(read.error, "") << "rules " << rules;
        EXPECT_EQ(read.rules_version, rules);
        EXPECT_EQ(read.program_version, "0.1.39");
        EXPECT_TRUE(same_state(read.state, state)) << "rules " << rules;
        FreshGame fresh;
        ASSERT_EQ(snapshot::restore_kept(kept_under(rules), fresh.game()), "") << "rules " << rules;
        EXPECT_TRUE(same_state(snapshot::take(fresh.game()), state)) << "rules " << rules;
        const std::string replays = snapshot::unpack(kept_under(rules), BATTLE_RULES_VERSION).error;
        if (rules == BATTLE_RULES_VERSION)
            EXPECT_EQ(replays, "");
        else
            EXPECT_EQ(replays, "a snapshot of other battle rules (rules " + std::to_string(rules) +
                                   " of velmora 0.1.39; this program plays rules " +
                                   std::to_string(BATTLE_RULES_VERSION) + ")");
    }

    const int newer = BATTLE_RULES_VERSION + 1, older = snapshot::OLDEST_KEPT_RULES_VERSION - 1;
    const std::string range =
        std::to_string(snapshot::OLDEST_KEPT_RULES_VERSION) + " to " + std::to_string(BATTLE_RULES_VERSION);
    const struct {
        int rules;
        std::string error;
    } refused[] = {
        {newer, "kept by a newer velmora (0.1.39, battle rules " + std::to_string(newer) +
                    "; this program plays rules " + std::to_string(BATTLE_RULES_VERSION) + ")"},
        {older, "kept by velmora 0.1.39 under battle rules " + std::to_string(older) +
                    ", older than this program goes on from (rules " + range + ")"},
        {-1000,
         "kept by velmora 0.1.39 under battle rules -1000, older than this program goes on from (rules " + range + ")"},
    };
    for (const auto& c : refused) {
        const snapshot::Unpacked read = snapshot::unpack_kept(kept_under(c.rules));
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.state, "");
        FreshGame fresh;
        EXPECT_EQ(snapshot::restore_kept(kept_under(c.rules), fresh.game()), c.error);
        EXPECT_NE(snapshot::restore(kept_under(c.rules), fresh.game()), "");
    }
}
