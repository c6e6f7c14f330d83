#include "snapshot/snapshot.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <typeinfo>

#include "base.h"
#include "crafted_snapshots.h"
#include "game_loop.h"
#include "modes/mode.h"
#include "modes/waypoints.h"
#include "random.h"
#include "replay/recording.h"
#include "replay/state_hash.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "snapshot/state_stream.h"
#include "snapshot_compare.h"
#include "support/crowded_battle.h"
#include "support/drones.h"
#include "support/fed_battle.h"
#include "support/world.h"
#include "swarm.h"
#include "ux/keyboard.h"
#include "ux/menu.h"
#include "ux/screen.h"
#include "ux/submenus/gallery_submenu.h"
#include "ux/triggers/submenu_trigger.h"
#include "ux/ux.h"

namespace {

// A begun battle with a little of everything that is not plain: a drone following an old path that
// has since been cleared and drawn anew (its list is no longer the path's), two drones sharing that
// old list, a player's class that was deleted while a drone of it lives on, an emptied swarm still
// selected, the gallery showing the player's class, the spawn menu open, trails, messages and a
// paused battle.
struct VariedBattle {
    VariedBattle() : world(31), loop(world.game, world.window, input, 0) {
        Game& game = world.game;
        Scene& scene = *world.scene;
        scene.enemy_bases_count = 3;
        game.game_clock.start(world.clock.now());
        game.start();
        loop.begin(world.clock.now());
        const BuiltinClasses& c = game.own_drone_set.builtins;

        scene.waypoint_collection.add_waypoint_real_position({10, 20});
        scene.waypoint_collection.add_waypoint_real_position({30, -5});
        Rover& follower = place_drone(world, c.TrackedRover, 5, 5);
        follower.set_mode(strategy_kind("ModeWaypoints"));
        Rover& second = place_drone(world, c.RunnerRover, -5, 5);
        second.set_mode(strategy_kind("ModeWaypoints"));
        scene.waypoint_collection.clear();
        scene.waypoint_collection.add_waypoint_real_position({-40, 40});

        DroneClassPtr player_class = game.own_drone_set.clone(c.FastTrackedRover);
        player_class->own.detonation_damage = 4000;
        Rover& orphan = place_drone(world, player_class, 50, 50);
        orphan.set_mode(strategy_kind("DestroyEnemyBase"));
        DroneClassPtr kept_class = game.own_drone_set.clone(player_class);
        game.own_drone_set.delete_class(player_class);
        place_drone(world, kept_class, -50, -50, 90, true).set_mode(strategy_kind("MerryGoRound"));

        Rover& doomed = place_drone(world, c.TrackedRover, 900, 900);
        auto swarm = std::make_unique<Swarm>();
        swarm->add_drone(doomed);
        scene.swarms.push_back(std::move(swarm));
        game.swarm = scene.swarms.back().get();
        doomed.damage = doomed.max_damage() + 1;

        for (int i = 0; i < 60; ++i) play();
        game.ux_object->menus->submenu_gallery->drone_index = 6;
        game.ux_object->menus->submenu_gallery->_build_items();
        find_spawn_trigger().callback();
        game.paused = true;
        play();
    }

    SubmenuClassTrigger& find_spawn_trigger() {
        for (auto& placed : world.game.ux_object->static_objects)
            if (auto* group = dynamic_cast<ControlGroup*>(placed->get_object()))
                for (auto& item : group->items())
                    if (auto* trigger = dynamic_cast<SubmenuClassTrigger*>(item.get())) return *trigger;
        throw std::logic_error("no spawn trigger");
    }

    void play() { play_quiet_frame(world.clock, input, loop); }

    TestWorld world;
    FrameFeed input;
    GameLoop loop;
};

const ModeWaypoints& waypoints_mode(const Rover& rover) {
    return dynamic_cast<const ModeWaypoints&>(rover.driver.mode());
}

}  // namespace

TEST(Snapshot, ARestoredBattleIsTheSameBattleToTheLastByte) {
    VariedBattle battle;
    const std::string state = snapshot::take(battle.world.game);
    FreshGame fresh;
    ASSERT_EQ(snapshot::restore(snapshot::pack(state), fresh.game()), "");
    EXPECT_TRUE(same_state(snapshot::take(fresh.game()), state));
    EXPECT_EQ(battle_state_hash(fresh.game()), battle_state_hash(battle.world.game));
}

// What the bytes alone do not show: which objects are one and the same.
TEST(Snapshot, ARestoredBattleSharesWhatTheBattleShared) {
    VariedBattle battle;
    FreshGame fresh;
    ASSERT_EQ(snapshot::restore(snapshot::pack(snapshot::take(battle.world.game)), fresh.game()), "");
    Game& game = fresh.game();
    Scene& scene = *game.scene;
    const auto& rovers = scene.rovers();
    ASSERT_EQ(rovers.size(), battle.world.scene->rovers().size());

    // The two followers share their old route, which is no longer the path's.
    const Rover& follower = *rovers[rovers.size() - 5];
    const Rover& second = *rovers[rovers.size() - 4];
    EXPECT_EQ(waypoints_mode(follower).waypoint_collection, waypoints_mode(second).waypoint_collection);
    EXPECT_NE(waypoints_mode(follower).waypoint_collection, scene.waypoint_collection.waypoints);
    EXPECT_EQ(waypoints_mode(follower).waypoint_collection->size(), 2u);
    scene.waypoint_collection.add_waypoint_real_position({1, 2});
    EXPECT_EQ(waypoints_mode(follower).waypoint_collection->size(), 2u);

    // The deleted class lives on in its drone, and in the class cloned from it, as one record.
    const Rover& orphan = *rovers[rovers.size() - 3];
    const Rover& cloned = *rovers[rovers.size() - 2];
    EXPECT_EQ(orphan.drone_class, cloned.drone_class->parent);
    EXPECT_EQ(orphan.drone_class->detonation_damage(), 4000);
    for (const auto& drone_class : game.own_drone_set.classes) EXPECT_NE(drone_class, orphan.drone_class);
    EXPECT_EQ(game.own_drone_set.classes.back(), cloned.drone_class);
    EXPECT_EQ(orphan.drone_class->parent, game.own_drone_set.builtins.FastTrackedRover);
    // A change to the class shows in the drones of it, as it did before.
    orphan.drone_class->own.class_name = "Renamed";
    EXPECT_EQ(orphan.name().rfind("Renamed ", 0), 0u);

    // The selected swarm emptied and left the list, and stays selected.
    ASSERT_NE(game.swarm, nullptr);
    EXPECT_EQ(game.swarm->size(), 0u);
    for (const auto& swarm : scene.swarms) EXPECT_NE(swarm.get(), game.swarm);

    // The interface: the gallery's class and the spawn menu open, made anew.
    EXPECT_EQ(game.ux_object->menus->submenu_gallery->drone_index, 6u);
    ASSERT_NE(game.active_submenu, nullptr);
    EXPECT_EQ(typeid(*game.active_submenu).name(), typeid(*battle.world.game.active_submenu).name());
    EXPECT_TRUE(game.paused);
}

// Every strategy class comes back as itself, with its sub-strategy, from a drone that had it.
TEST(Snapshot, EveryStrategyClassComesBackAsItself) {
    for (std::size_t k = 0; k < MODE_CLASSES; ++k) {
        const auto mode_class = static_cast<ModeClass>(k);
        FreshGame battle(5);
        battle.world.scene->enemy_bases_count = 2;
        battle.game().start();
        Rover& rover = place_drone(battle.world, battle.game().own_drone_set.builtins.TrackedRover, 3, 4, 30);
        rover.driver.set_mode(strategy_kind("ModeNone"));
        auto made = make_blank_mode(mode_class, rover.driver);
        ASSERT_EQ(made->mode_class(), mode_class) << "strategy class " << k;
        // Held under the idle strategy, which never runs it, after a few steps of its own (a spiral
        // starts a leg, a hunter a run).
        Mode& holder = rover.driver.mode();
        holder.sub_mode = std::move(made);
        for (int i = 0; i < 3; ++i) holder.sub_mode->do_();
        FreshGame fresh;
        ASSERT_EQ(snapshot::restore_state(snapshot::take(battle.game()), fresh.game()), "") << "strategy class " << k;
        const Mode& restored = fresh.game().scene->rovers().back()->driver.mode();
        ASSERT_NE(restored.sub_mode, nullptr);
        EXPECT_EQ(restored.sub_mode->mode_class(), mode_class) << "strategy class " << k;
        EXPECT_EQ(typeid(*restored.sub_mode), typeid(*holder.sub_mode)) << "strategy class " << k;
        EXPECT_EQ(restored.sub_mode->text(), holder.sub_mode->text());
        EXPECT_EQ(restored.sub_mode->sub_mode == nullptr, holder.sub_mode->sub_mode == nullptr);
        EXPECT_TRUE(same_state(snapshot::take(fresh.game()), snapshot::take(battle.game())));
    }
}

// The reader bounds each count by the bytes left; a battle of many small objects near the end of the
// state (a thousand home bases, as scene.json allows) still reads back.
TEST(Snapshot, AThousandHomeBasesComeBack) {
    FreshGame battle(8);
    battle.world.scene->home_bases_count = 1000;
    battle.game().start();
    const std::string state = snapshot::take(battle.game());
    FreshGame fresh;
    ASSERT_EQ(snapshot::restore_state(state, fresh.game()), "");
    EXPECT_EQ(fresh.game().scene->home_bases.size(), 1000u);
    EXPECT_TRUE(same_state(snapshot::take(fresh.game()), state));
}

TEST(Snapshot, TheStateHashIsTheFingerprintOfTheSnapshotsState) {
    CrowdedBattle crowded(2000, 300);
    EXPECT_EQ(battle_state_hash(crowded.world.game), fingerprint(snapshot::take(crowded.world.game)));
    VariedBattle varied;
    EXPECT_EQ(battle_state_hash(varied.world.game), fingerprint(snapshot::take(varied.world.game)));
}

// A snapshot taken into the room of an earlier one, bigger or smaller, is the snapshot, not a mix.
TEST(Snapshot, TakenIntoARoomItIsTheSameSnapshot) {
    VariedBattle varied;
    CrowdedBattle crowded(2000, 300);
    const std::string small = snapshot::take(varied.world.game);
    const std::string big = snapshot::take(crowded.world.game);
    ASSERT_LT(small.size(), big.size());
    EXPECT_TRUE(snapshot::take(varied.world.game, big) == small);
    EXPECT_TRUE(snapshot::take(crowded.world.game, small) == big);
}

// What the old hash left out changes it now: each change below alters what a snapshot holds.
TEST(Snapshot, TheStateHashChangesWithAnythingASnapshotHolds) {
    VariedBattle battle;
    Game& game = battle.world.game;
    Scene& scene = *game.scene;
    std::set<std::uint64_t> seen{battle_state_hash(game)};
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"a draw of the random generator", [&] { battle.world.random.uniform_int(0, 9); }},
        {"a wreck's trail", [&] { scene.rovers().back()->map.emplace_back(Position(1, 1), false); }},
        {"a terrain object seen",
         [&] {
             for (const auto& object : scene.objects())
                 if (!object->visible() && !object->as_rover()) return object->set_visible(true);
         }},
        {"the key lockout", [&] { game.keyboard->last_event += 0.5; }},
        {"the zoom", [&] { game.screen_object->set_pixels_per_meter(7); }},
        {"the gallery's class", [&] { game.ux_object->menus->submenu_gallery->drone_index = 2; }},
        {"a message", [&] { game.status_bar.message("hello"); }},
        {"a frame time", [&] { game.graph.add_value(0.5); }},
        {"the map centre", [&] { scene.map_position.x += 1; }},
        {"an enemy base's launch timer", [&] { scene.enemy_bases.front()->spawn_start -= 1; }},
        {"the paused time", [&] { game.game_clock.set_frame(game.game_clock.last_wall() + 1, true); }},
        {"a player's class", [&] { game.own_drone_set.classes.back()->own.max_damage = 777; }},
    };
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_TRUE(seen.insert(battle_state_hash(game)).second) << what;
    }
}

TEST(Snapshot, TheRandomGeneratorGoesOnFromItsState) {
    SeededRandom a(12), b(34);
    for (int i = 0; i < 5; ++i) a.uniform_int(0, 1000);
    ASSERT_TRUE(b.set_state(*a.state()));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(a.uniform_int(0, 1000000), b.uniform_int(0, 1000000));
    const std::string before = *b.state();
    for (std::string bad : {std::string(), std::string("1 2 3"), before + " 7", std::string("x") + before})
        EXPECT_FALSE(b.set_state(bad));
    EXPECT_EQ(*b.state(), before);
}

TEST(Snapshot, RestoringOnABegunBattleIsAProgrammingError) {
    VariedBattle battle;
    VariedBattle other;
    EXPECT_THROW(snapshot::restore_state(snapshot::take(battle.world.game), other.world.game), std::logic_error);
}

// ---- The file ----

namespace {

std::string varied_file() {
    VariedBattle battle;
    return snapshot::pack(snapshot::take(battle.world.game));
}

std::string restore_error(std::string_view file) {
    FreshGame fresh;
    return snapshot::restore(file, fresh.game());
}

}  // namespace

TEST(SnapshotFile, PacksAndUnpacksTheStateWithTheVersions) {
    VariedBattle battle;
    const std::string state = snapshot::take(battle.world.game);
    const std::string file = snapshot::pack(state);
    EXPECT_LT(file.size(), state.size());
    const snapshot::Unpacked unpacked = snapshot::unpack(file, BATTLE_RULES_VERSION);
    EXPECT_EQ(unpacked.error, "");
    EXPECT_EQ(unpacked.program_version, VELMORA_VERSION);
    EXPECT_TRUE(same_state(unpacked.state, state));
}

// Cut anywhere, a snapshot is refused with a reason; with any one byte changed it is refused too,
// unless the change lies in bits the compressed stream does not read (the padding of its last byte,
// for one), which leave the same state: a different state never passes. A file only checked is
// refused for the same reason, and hands back no state.
TEST(SnapshotFile, ACutOrChangedFileIsRefused) {
    const std::string file = varied_file();
    const std::string state = snapshot::unpack(file, BATTLE_RULES_VERSION).state;
    auto checked = [](std::string_view bytes) {
        return snapshot::unpack(bytes, BATTLE_RULES_VERSION, snapshot::Take::check_only);
    };
    EXPECT_EQ(checked(file).error, "");
    EXPECT_EQ(checked(file).state, "");
    for (std::size_t size = 0; size < file.size(); ++size) {
        const snapshot::Unpacked cut = snapshot::unpack(file.substr(0, size), BATTLE_RULES_VERSION);
        ASSERT_NE(cut.error, "") << "cut at " << size;
        EXPECT_TRUE(cut.state.empty());
        EXPECT_EQ(checked(file.substr(0, size)).error, cut.error) << "cut at " << size;
    }
    for (std::size_t at = 0; at < file.size(); ++at) {
        std::string changed = file;
        changed[at] = static_cast<char>(changed[at] ^ (1 << (at % 8)));
        const snapshot::Unpacked read = snapshot::unpack(changed, BATTLE_RULES_VERSION);
        if (read.error.empty()) {
            ASSERT_TRUE(same_state(read.state, state)) << "byte " << at;
        }
        EXPECT_EQ(checked(changed).error, read.error) << "byte " << at;
    }
    EXPECT_EQ(snapshot::unpack(file + "x", BATTLE_RULES_VERSION).error, "data after the end of the snapshot");
}

TEST(SnapshotFile, EachRefusalSaysWhy) {
    const std::string file = varied_file();
    const struct {
        std::string bytes;
        std::string error;
    } cases[] = {
        {"", "the snapshot is cut short"},
        {"VMSNAP", "the snapshot is cut short"},
        {"VMREPLAY\1\0\0\0xxxx", "not a velmora snapshot"},
        {std::string("VMSNAPSH\5\0\0\0", 12) + file.substr(12),
         "a snapshot of format 5, this program reads formats 1 to 4"},
        {std::string("VMSNAPSH\0\0\0\0", 12) + file.substr(12),
         "a snapshot of format 0, this program reads formats 1 to 4"},
        {file.substr(0, file.size() - 3), "the snapshot is cut short"},
        {file_of(chunk('H', header(BATTLE_RULES_VERSION + 1, 0))),
         "a snapshot of other battle rules (rules " + std::to_string(BATTLE_RULES_VERSION + 1) +
             " of velmora 0.1.41; this program plays rules " + std::to_string(BATTLE_RULES_VERSION) + ")"},
        {file_of(chunk('S', "abc")), "corrupted data (no header first)"},
        {file_of(chunk('H', header(BATTLE_RULES_VERSION, 5)) + chunk('S', "abc")), "the snapshot is cut short"},
        {file_of(chunk('H', header(BATTLE_RULES_VERSION, 2)) + chunk('S', "abc")),
         "corrupted data (more state than announced)"},
        {file_of(chunk('H', header(BATTLE_RULES_VERSION, 3)) + chunk('Q', "abc")), "corrupted data (an unknown chunk)"},
        {file_of(chunk('H', header(BATTLE_RULES_VERSION, snapshot::MAX_STATE + 1))),
         "the state is larger than a snapshot may be"},
        {file_of(chunk('H', header(BATTLE_RULES_VERSION, 0))),
         "corrupted state: the state ends early (at byte 0 of the state)"},
        {file_of(chunk('H', header(BATTLE_RULES_VERSION, 3)) + chunk('S', std::string("\2\0\0", 3))),
         "corrupted state: a yes-or-no value that is neither (at byte 1 of the state)"},
    };
    for (const auto& c : cases) EXPECT_EQ(restore_error(c.bytes), c.error) << c.error;
}

// A kept file's program version reaches the console, the log and the start screen in the refusal's
// message: there its control characters are escaped, so that it neither splits the log's line nor
// moves the terminal's cursor.
TEST(SnapshotFile, AProgramVersionInAMessageIsEscaped) {
    const std::string version = "0.1\n[error] forged\x1b[2J\xc2\x9b";
    const std::string shown = "0.1\\x0a[error] forged\\x1b[2J\\xc2\\x9b";
    const std::string file = file_of(chunk('H', header(BATTLE_RULES_VERSION + 1, 0, version)));
    EXPECT_EQ(snapshot::unpack(file, BATTLE_RULES_VERSION).error,
              "a snapshot of other battle rules (rules " + std::to_string(BATTLE_RULES_VERSION + 1) + " of velmora " +
                  shown + "; this program plays rules " + std::to_string(BATTLE_RULES_VERSION) + ")");
}

// ---- The summary ----

namespace {

// A linked summary with every field sensible and this replay name and frame count.
std::string linked(std::string_view replay, std::uint64_t frames) {
    return linked_summary_bytes(1, 30, 1, 12.5, 1797000000, replay, frames);
}

// The head of a state that tells the 12.5 s of the summaries here.
const std::string& twelve_and_a_half() {
    static const std::string head = state_head(12.5);
    return head;
}

// A file of that state with these chunks between the header and the state. The header may announce
// `more` state, so that the stream's bound (a header, one summary and the state announced) leaves
// room for more than one summary.
std::string with_summary_chunks(const std::string& between, std::uint32_t format = snapshot::FORMAT_VERSION,
                                std::uint64_t more = 0) {
    const std::string& state = twelve_and_a_half();
    return file_of(
        chunk('H', header(BATTLE_RULES_VERSION, state.size() + more, "0.1.41", format >= 4 ? THIS_LAYOUT : NO_LAYOUT)) +
            between + chunk('S', state),
        format);
}

}  // namespace

// The summary comes back as it went in, beside the state; cut anywhere, the file gives neither. Its
// time on the battlefield is the one its state tells.
TEST(SnapshotSummary, PacksAndUnpacksBesideTheState) {
    VariedBattle battle;
    const std::string state = snapshot::take(battle.world.game);
    const double seconds = *battle.world.game.game_duration();
    const snapshot::Summary summaries[] = {
        {false, 3, 1, seconds, 1797000000, "20261211-144000.replay", 3125},
        {true, 30, 1, seconds, 0, "", 0},
        {false, snapshot::MOST_SUMMARY_BASES, snapshot::MOST_SUMMARY_BASES, seconds, -1,
         std::string(snapshot::MOST_REPLAY_NAME - 7, 'x') + ".replay", snapshot::MOST_REPLAY_FRAMES},
        {true, 30, 1, seconds, std::int64_t{1} << 40, "20261211-144000-2.replay", 0},
    };
    for (const snapshot::Summary& summary : summaries) {
        const snapshot::Unpacked read = snapshot::unpack(snapshot::pack(state, summary), BATTLE_RULES_VERSION);
        ASSERT_EQ(read.error, "") << summary.kept_at;
        ASSERT_TRUE(read.summary.has_value());
        EXPECT_EQ(*read.summary, summary);
        EXPECT_TRUE(same_state(read.state, state));
    }
    // The times at their bounds, beside states whose heads tell them.
    for (const double told : {0.0, 1e-9, 125.375, snapshot::MOST_SUMMARY_SECONDS}) {
        const std::string head = state_head(told);
        const snapshot::Summary summary{true, 30, 1, told, 1797000000, "", 0};
        const snapshot::Unpacked read = snapshot::unpack(snapshot::pack(head, summary), BATTLE_RULES_VERSION);
        ASSERT_EQ(read.error, "") << told;
        ASSERT_TRUE(read.summary.has_value());
        EXPECT_EQ(*read.summary, summary);
        EXPECT_EQ(read.state, head);
    }
    EXPECT_FALSE(snapshot::unpack(snapshot::pack(state), BATTLE_RULES_VERSION).summary.has_value());

    const std::string file = snapshot::pack(state, summaries[0]);
    EXPECT_EQ(restore_error(file), "");
    for (std::size_t size = 0; size < file.size(); size += 1 + size / 200) {
        const snapshot::Unpacked cut = snapshot::unpack(file.substr(0, size), BATTLE_RULES_VERSION);
        ASSERT_NE(cut.error, "") << "cut at " << size;
        EXPECT_FALSE(cut.summary.has_value()) << "cut at " << size;
    }
}

TEST(SnapshotSummary, TellsTheBattlesKindCountsAndTime) {
    VariedBattle battle;
    Game& game = battle.world.game;
    const snapshot::Summary summary = snapshot::summarize(game, 1797000000);
    EXPECT_FALSE(summary.ultra);
    EXPECT_EQ(summary.enemy_bases, 3);
    EXPECT_EQ(summary.own_bases, 1);
    ASSERT_TRUE(game.game_duration().has_value());
    EXPECT_GT(*game.game_duration(), 2.0);
    EXPECT_EQ(summary.seconds, *game.game_duration());
    EXPECT_EQ(summary.kept_at, 1797000000);
    game.scene->enemy_bases_count = 30;
    EXPECT_TRUE(snapshot::summarize(game, 0).ultra);
}

// Each summary the writer never writes is refused with a reason; a good one passes.
TEST(SnapshotSummary, ABadSummaryIsRefused) {
    const std::string good = linked("20261211-144000.replay", 1500);
    const snapshot::Unpacked read = snapshot::unpack(with_summary_chunks(chunk('K', good)), BATTLE_RULES_VERSION);
    ASSERT_EQ(read.error, "");
    ASSERT_TRUE(read.summary.has_value());
    EXPECT_EQ(*read.summary, (snapshot::Summary{true, 30, 1, 12.5, 1797000000, "20261211-144000.replay", 1500}));
    EXPECT_EQ(read.state, twelve_and_a_half());
    // Format 2's summary, without a link, still reads.
    const std::string unlinked = summary_bytes(1, 30, 1, 12.5, 1797000000);
    const snapshot::Unpacked old = snapshot::unpack(with_summary_chunks(chunk('K', unlinked), 2), BATTLE_RULES_VERSION);
    ASSERT_EQ(old.error, "");
    ASSERT_TRUE(old.summary.has_value());
    EXPECT_EQ(*old.summary, (snapshot::Summary{true, 30, 1, 12.5, 1797000000, "", 0}));

    const std::string malformed = "corrupted data (a malformed summary)";
    const std::string out_of_range = "corrupted data (a summary out of range)";
    const std::string no_replay_name = "corrupted data (a summary links no replay name)";
    const std::size_t name_at = unlinked.size();  // where the link starts
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::string file;
        std::string error;
    } cases[] = {
        {"no content", with_summary_chunks(chunk('K', "")), malformed},
        {"a kind that is none", with_summary_chunks(chunk('K', linked_summary_bytes(2, 30, 1, 1, 0, "a.replay", 5))),
         malformed},
        {"no enemy base", with_summary_chunks(chunk('K', linked_summary_bytes(0, 0, 1, 1, 0, "a.replay", 5))),
         out_of_range},
        {"no own base", with_summary_chunks(chunk('K', linked_summary_bytes(0, 1, 0, 1, 0, "a.replay", 5))),
         out_of_range},
        {"too many bases", with_summary_chunks(chunk('K', linked_summary_bytes(0, 1001, 1, 1, 0, "a.replay", 5))),
         out_of_range},
        {"a count past 64 bits", with_summary_chunks(chunk('K', std::string("\0", 1) + std::string(10, '\xff'))),
         malformed},
        {"negative seconds", with_summary_chunks(chunk('K', linked_summary_bytes(0, 1, 1, -0.5, 0, "a.replay", 5))),
         out_of_range},
        {"NaN seconds", with_summary_chunks(chunk('K', linked_summary_bytes(0, 1, 1, nan, 0, "a.replay", 5))),
         out_of_range},
        {"endless seconds", with_summary_chunks(chunk('K', linked_summary_bytes(0, 1, 1, inf, 0, "a.replay", 5))),
         out_of_range},
        {"too many seconds", with_summary_chunks(chunk('K', linked_summary_bytes(0, 1, 1, 2e9, 0, "a.replay", 5))),
         out_of_range},
        {"seconds cut short", with_summary_chunks(chunk('K', good.substr(0, 6))), malformed},
        {"no time kept", with_summary_chunks(chunk('K', good.substr(0, 11))), malformed},
        {"no link in format 3", with_summary_chunks(chunk('K', unlinked)), malformed},
        {"a link in format 2", with_summary_chunks(chunk('K', good), 2), malformed},
        {"a replay name cut short", with_summary_chunks(chunk('K', good.substr(0, name_at + 5))), malformed},
        {"a replay name longer than the chunk",
         with_summary_chunks(chunk('K', unlinked + std::string(1, '\x7f') + "20261211-144000.replay")), malformed},
        {"no frame count", with_summary_chunks(chunk('K', good.substr(0, good.size() - 2))), malformed},
        {"a byte too many", with_summary_chunks(chunk('K', good + '\0')), malformed},
        {"too many frames",
         with_summary_chunks(
             chunk('K', linked("a.replay", static_cast<std::uint64_t>(snapshot::MOST_REPLAY_FRAMES) + 1))),
         out_of_range},
        {"frames without a replay", with_summary_chunks(chunk('K', linked("", 25))), out_of_range},
        {"a replay in another folder", with_summary_chunks(chunk('K', linked("../20261211-144000.replay", 5))),
         no_replay_name},
        {"a replay by an absolute path", with_summary_chunks(chunk('K', linked("/tmp/a.replay", 5))), no_replay_name},
        {"a hidden replay", with_summary_chunks(chunk('K', linked(".a.replay", 5))), no_replay_name},
        {"not a replay", with_summary_chunks(chunk('K', linked("game.json", 5))), no_replay_name},
        {"only the ending", with_summary_chunks(chunk('K', linked(".replay", 5))), no_replay_name},
        {"a replay name with a space", with_summary_chunks(chunk('K', linked("my game.replay", 5))), no_replay_name},
        {"a replay name with a zero byte", with_summary_chunks(chunk('K', linked(std::string("a\0b.replay", 9), 5))),
         no_replay_name},
        {"a replay name too long",
         with_summary_chunks(chunk('K', linked(std::string(snapshot::MOST_REPLAY_NAME - 6, 'x') + ".replay", 5))),
         no_replay_name},
        {"a chunk too long", with_summary_chunks(chunk('K', good + std::string(200, '\0')), 3, 397), malformed},
        {"a chunk past the stream's bound", with_summary_chunks(chunk('K', good + std::string(200, '\0'))),
         "corrupted data (more state than announced)"},
        {"two summaries", with_summary_chunks(chunk('K', good) + chunk('K', good), 3, 97),
         "corrupted data (an unknown chunk)"},
        {"a summary after the state",
         file_of(chunk('H', header(BATTLE_RULES_VERSION, 3)) + chunk('S', "abc") + chunk('K', good)),
         "corrupted data (an unknown chunk)"},
        {"a summary in format 1", with_summary_chunks(chunk('K', good), 1), "corrupted data (an unknown chunk)"},
    };
    for (const auto& c : cases) {
        const snapshot::Unpacked refused = snapshot::unpack(c.file, BATTLE_RULES_VERSION);
        EXPECT_EQ(refused.error, c.error) << c.what;
        EXPECT_FALSE(refused.summary.has_value()) << c.what;
        EXPECT_EQ(refused.state, "") << c.what;
    }
    // Format 1 without a summary still reads.
    EXPECT_EQ(snapshot::unpack(with_summary_chunks("", 1), BATTLE_RULES_VERSION).error, "");
}

// A stream that inflates beyond the state its header announces is stopped there, without holding
// what follows: 64 MB of zeros after a header that announces 1000 bytes.
TEST(SnapshotFile, ADecompressionBombIsRefused) {
    const std::string chunks = chunk('H', header(BATTLE_RULES_VERSION, 1000, "0.1.41", NO_LAYOUT));
    z_stream zs{};
    ASSERT_EQ(deflateInit(&zs, 9), Z_OK);
    std::string packed;
    const std::string zeros(1 << 20, '\0');
    char out[1 << 16];
    auto feed = [&](const std::string& in, int flush) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        zs.avail_in = static_cast<uInt>(in.size());
        do {
            zs.next_out = reinterpret_cast<Bytef*>(out);
            zs.avail_out = sizeof out;
            deflate(&zs, flush);
            packed.append(out, sizeof out - zs.avail_out);
        } while (zs.avail_out == 0);
    };
    feed(chunks, Z_NO_FLUSH);
    for (int i = 0; i < 64; ++i) feed(zeros, Z_NO_FLUSH);
    feed(std::string(), Z_FINISH);
    deflateEnd(&zs);
    const std::string file = std::string("VMSNAPSH\1\0\0\0", 12) + packed;
    EXPECT_LT(file.size(), 100000u);
    EXPECT_EQ(snapshot::unpack(file, BATTLE_RULES_VERSION).error, "corrupted data (more state than announced)");
}

// ---- The state ----

// A state cut anywhere is refused, whatever was already restored of it.
TEST(SnapshotState, ACutStateIsRefused) {
    VariedBattle battle;
    const std::string state = snapshot::take(battle.world.game);
    for (std::size_t size = 0; size < state.size(); size += 1 + size / 40) {
        FreshGame fresh;
        const std::string error = snapshot::restore_state(state.substr(0, size), fresh.game());
        ASSERT_NE(error, "") << "cut at " << size;
        EXPECT_EQ(error.rfind("corrupted state: ", 0), 0u) << error;
    }
    FreshGame fresh;
    EXPECT_EQ(snapshot::restore_state(state + '\0', fresh.game()),
              "corrupted state: bytes after the end of the state (at byte " + std::to_string(state.size()) +
                  " of the state)");
}

// Bytes changed at random (a seeded draw) are refused, or make a battle that plays on: nothing
// crashes, hangs or runs out of memory (the sanitizer build checks what a plain one cannot see).
TEST(SnapshotState, AChangedStateIsRefusedOrPlays) {
    VariedBattle battle;
    const std::string state = snapshot::take(battle.world.game);
    std::mt19937 draw(2024);
    int refused = 0, restored = 0;
    for (int round = 0; round < 300; ++round) {
        std::string changed = state;
        for (int k = 0; k < 1 + round % 4; ++k) {
            const std::size_t at = draw() % changed.size();
            changed[at] = static_cast<char>(draw() % 4 == 0 ? 0xff : changed[at] ^ (1 << (draw() % 8)));
        }
        FreshGame fresh;
        if (!snapshot::restore_state(changed, fresh.game()).empty()) {
            ++refused;
            continue;
        }
        ++restored;
        fresh.loop.resume();
        for (int i = 0; i < 5; ++i) {
            replay::Frame frame;
            frame.dt_ms = 40;
            frame.wall_time = fresh.game().game_clock.last_wall() + 0.04;
            fresh.input.set(frame);
            fresh.loop.frame(true);
        }
        (void)snapshot::take(fresh.game());
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(restored, 0);
}

// The seeds of the snapshot fuzz target: real snapshots of a battle just begun and of the varied
// battle, and one cut short. Run on purpose only, through scripts/remake_recorded_games.sh (a
// snapshot of other rules is refused before the fuzzer gets further).
TEST(SnapshotCorpus, DISABLED_Remake) {
    const std::filesystem::path corpus = std::filesystem::path(VELMORA_SOURCE_DIR) / "fuzz" / "corpus" / "snapshot";
    std::filesystem::create_directories(corpus);
    FreshGame begun(3);
    begun.game().start();
    begun.loop.begin(begun.world.clock.now());
    const std::string fresh = snapshot::pack(snapshot::take(begun.game()));
    const std::string varied = varied_file();
    write_text_file(corpus / "begun.snapshot", fresh);
    write_text_file(corpus / "varied.snapshot", varied);
    write_text_file(corpus / "cut.snapshot", varied.substr(0, varied.size() / 2));
}
