/*
 * Checks how a game's settings pass through its JSON file and how the selection moves between
 * drones and swarms. The file tests put text at the game's own path or let serialize write it,
 * then compare the exact text or the state after deserialize. The cycling tests share one fixture
 * of drones added in a known order, change the selection through the cycle calls or by setting it
 * directly, and read the result from the game, the caption, the map centre and the status bar.
 * Housekeeping through do_ is what drops a selection that no longer counts.
 */
#include <gtest/gtest.h>

#include "base.h"
#include "io/json_file.h"
#include "modes/mode.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "support/world.h"
#include "swarm.h"
#include "ux/screen.h"

namespace {

std::filesystem::path game_json(TestWorld& w) { return w.game.filename(); }

// The name takes its number from drone_index before the rover is handed over. The scene then owns
// the rover, so the returned reference is good only while the scene keeps it.
Rover& add_drone(TestWorld& w, const DroneClassPtr& cls, double x, double y, bool enemy = false) {
    auto r =
        std::make_unique<Rover>(cls, Position(x, y, 0), "#" + std::to_string(w.scene->drone_index), *w.scene, enemy);
    return w.scene->add_rover(std::move(r));
}

}  // namespace

TEST(GameFile, FreshInstallationWritesTheDefaults) {
    TestWorld w;
    w.game.serialize();
    // The comparison is exact: keys in alphabetical order, four spaces of indent, no newline at
    // the end, null for a score not yet set and a whole zoom written as 5, not 5.0.
    EXPECT_EQ(read_text_file(game_json(w)),
              "{\n    \"grid_visible\": false,\n    \"highest_score\": null,\n    \"pixels_per_meter\": 5\n}");
}

TEST(GameFile, WritesAndReadsBackChangedSettings) {
    std::string text;
    {
        // Only the text leaves this block, so the second world can get the changed values from
        // nowhere but the file.
        TestWorld w;
        w.game.grid.visible = true;
        w.game.highest_score = 287.5;
        w.game.screen_object->set_pixels_per_meter(7.5);
        w.game.serialize();
        text = read_text_file(game_json(w));
    }
    EXPECT_EQ(text, "{\n    \"grid_visible\": true,\n    \"highest_score\": 287.5,\n    \"pixels_per_meter\": 7.5\n}");
    TestWorld again;
    write_text_file(game_json(again), text);
    again.game.deserialize();
    EXPECT_TRUE(again.game.grid.visible);
    EXPECT_EQ(again.game.highest_score, 287.5);
    EXPECT_EQ(again.game.screen_object->pixels_per_meter(), 7.5);
}

TEST(GameFile, ZoomNotAboveTwoTenthsIsIgnoredAndMissingKeysKeepDefaults) {
    TestWorld w;
    // The zoom of 0.1 is dropped and stays at the default 5, while the two absent keys are simply
    // left alone.
    write_text_file(game_json(w), "{\"pixels_per_meter\": 0.1}");
    w.game.deserialize();
    EXPECT_EQ(w.game.screen_object->pixels_per_meter(), 5);
    EXPECT_FALSE(w.game.grid.visible);
    EXPECT_FALSE(w.game.highest_score.has_value());
}

TEST(GameFile, BadFilesLeaveDefaultsWarnAndKeepACopy) {
    // Each text fails in its own way: JSON cut off in the middle, valid JSON that is not an
    // object, an object whose values all have the wrong type, and an empty file.
    const char* bad_files[] = {
        "{\"grid_visible\": tru",
        "[1, 2, 3]",
        "{\"grid_visible\": \"yes\", \"highest_score\": \"long\", \"pixels_per_meter\": [5]}",
        "",
    };
    for (const char* content : bad_files) {
        TestWorld w;
        write_text_file(game_json(w), content);
        w.game.deserialize();
        EXPECT_FALSE(w.game.grid.visible) << content;
        EXPECT_FALSE(w.game.highest_score.has_value()) << content;
        EXPECT_EQ(w.game.screen_object->pixels_per_meter(), 5) << content;
        EXPECT_TRUE(w.game_log.contains("WARNING:")) << content;
        auto bad = game_json(w);
        // This appends to the whole path instead of replacing the extension, so a name ending in
        // .json would end in .json.bad.
        bad += ".bad";
        EXPECT_EQ(read_text_file(bad), content);
    }
}

TEST(GameFile, AGoodValueNextToABadOneIsStillTaken) {
    TestWorld w;
    write_text_file(game_json(w), "{\"grid_visible\": true, \"highest_score\": \"x\"}");
    w.game.deserialize();
    EXPECT_TRUE(w.game.grid.visible);
    EXPECT_FALSE(w.game.highest_score.has_value());
}

// The enemy stands between b and c in the list, so a cycle that took enemies would stop on it
// after b. The three pointers refer to rovers owned by the scene in w.
class Cycling : public ::testing::Test {
protected:
    void SetUp() override {
        w.scene->spawn_bases();
        auto& peon = w.game.own_drone_set.builtins.TrackedRover;
        a = &add_drone(w, peon, 10, 0);
        b = &add_drone(w, peon, 20, 0);
        add_drone(w, peon, 30, 0, true);  // enemies are never candidates
        c = &add_drone(w, peon, 40, 0);
    }
    TestWorld w;
    Rover* a = nullptr;
    Rover* b = nullptr;
    Rover* c = nullptr;
};

TEST_F(Cycling, DronesInListOrderWrapping) {
    w.game.cycle_rovers();
    EXPECT_EQ(w.game.rover, a);
    // Setting the selection directly makes the next call start from b; it must pass over the enemy
    // to reach c, and the call after that wraps round to a.
    w.game.rover = b;
    w.game.cycle_rovers();
    EXPECT_EQ(w.game.rover, c);
    w.game.cycle_rovers();
    EXPECT_EQ(w.game.rover, a);
    EXPECT_EQ(w.game.caption(), a->name() + " @ velmora");
    EXPECT_EQ(w.window.caption, a->name() + " @ velmora");
    // The map centre follows the selected drone, and a stands at x = 10.
    EXPECT_EQ(w.scene->map_position.x, 10);
    EXPECT_TRUE(w.game_log.contains("INFO:Drone switched to " + a->name()));
    EXPECT_EQ(w.game.status_bar.messages().front().message, "Drone switched to " + a->name());
}

TEST_F(Cycling, ASelectedDroneThatIsNoCandidateGoesToTheLastCandidate) {
    w.game.rover = b;
    // Full damage takes b out of the candidates, leaving a and c; the cycle goes to c, not back to
    // the start at a.
    b->damage = b->max_damage();
    w.game.cycle_rovers();
    EXPECT_EQ(w.game.rover, c);
}

TEST_F(Cycling, OfflineDroneIsDroppedByHousekeepingButTheCaptionStays) {
    w.game.cycle_rovers();
    ASSERT_EQ(w.game.rover, a);
    a->position().x = 900;  // out of the home base's reach
    // do_ clears the selected rover but does not rebuild the caption, which still names a.
    w.game.do_();
    EXPECT_EQ(w.game.rover, nullptr);
    EXPECT_EQ(w.game.caption(), a->name() + " @ velmora");
}

TEST_F(Cycling, SwarmSelectionClearsTheDroneAndKeepsTheMapCentre) {
    w.scene->spawn_swarm_from_active_home_base(w.game.own_drone_set.builtins.FastTrackedRover);
    w.game.cycle_rovers();
    // A copy is needed here, since a reference would follow the very change the test looks for.
    Position before = w.scene->map_position;
    w.game.cycle_swarms();
    EXPECT_EQ(w.game.rover, nullptr);
    ASSERT_NE(w.game.swarm, nullptr);
    EXPECT_EQ(w.game.caption(), "velmora");
    EXPECT_EQ(w.scene->map_position.x, before.x);
    EXPECT_EQ(w.game.selected_unit(), w.game.swarm);
    // The front message is the newest: the earlier drone switch has already left its own line.
    EXPECT_TRUE(w.game.status_bar.messages().front().message.starts_with("Swarm switched to Swarm of 3 Sprinters"));
}

TEST_F(Cycling, AnEmptiedSwarmCountsAsNoSelectionAndIsDropped) {
    auto sprinter = w.game.own_drone_set.builtins.FastTrackedRover;
    w.scene->spawn_swarm_from_active_home_base(sprinter);
    w.game.cycle_swarms();
    // All members must be out of action before do_ removes the swarm from the scene's list.
    for (Rover* r : w.game.swarm->members) r->damage = r->max_damage();
    w.game.do_();
    EXPECT_TRUE(w.scene->swarms.empty());
    EXPECT_EQ(w.game.selected_unit(), nullptr);

    // The next swarm key starts from the emptied swarm, which is no longer listed: the last swarm.
    w.scene->spawn_swarm_from_active_home_base(sprinter);
    w.scene->spawn_swarm_from_active_home_base(sprinter);
    ASSERT_EQ(w.scene->swarms.size(), 2u);
    Swarm* second = w.scene->swarms[0].get();
    Swarm* third = w.scene->swarms[1].get();
    w.game.cycle_swarms();
    EXPECT_EQ(w.game.swarm, third);
    EXPECT_EQ(w.game.selected_unit(), third);
    w.game.cycle_swarms();
    EXPECT_EQ(w.game.swarm, second);
}

// The fixture's world already has drones, so a second, bare one is needed to have no candidates at
// all.
TEST_F(Cycling, NoCandidatesChangesNothing) {
    TestWorld empty;
    empty.game.cycle_rovers();
    empty.game.cycle_swarms();
    EXPECT_EQ(empty.game.rover, nullptr);
    EXPECT_TRUE(empty.game.status_bar.messages().empty());
}

TEST_F(Cycling, StopAllActsOnlyOnTheDroneUnderDirectControl) {
    b->chassis.set_speed(5);
    w.game.rover = b;
    w.game.stop_all();
    EXPECT_EQ(b->chassis.speed(), 0);
    EXPECT_EQ(b->mode()->text(), "ModeNone");
    EXPECT_EQ(w.game.status_bar.messages().front().message, "Drone " + b->name() + " stopped");

    c->chassis.set_speed(5);
    w.game.rover = nullptr;
    w.scene->spawn_swarm_from_active_home_base(w.game.own_drone_set.builtins.FastTrackedRover);
    w.game.cycle_swarms();
    // Counted after cycle_swarms, which adds a message itself, so any further line could come only
    // from stop_all.
    auto lines = w.game.status_bar.messages().size();
    w.game.stop_all();
    EXPECT_EQ(c->chassis.speed(), 5);
    EXPECT_EQ(w.game.status_bar.messages().size(), lines);
}

TEST(Game, UltraNeedsExactlyThirtyEnemyBasesAndOneOwn) {
    TestWorld w;
    w.scene->enemy_bases_count = 30;
    w.scene->home_bases_count = 1;
    EXPECT_TRUE(w.game.is_ultra());
    w.scene->home_bases_count = 2;
    EXPECT_FALSE(w.game.is_ultra());
    // Back to one home base, so that the count of 29 alone decides the last answer.
    w.scene->home_bases_count = 1;
    w.scene->enemy_bases_count = 29;
    EXPECT_FALSE(w.game.is_ultra());
}

TEST(Game, QuitLogsAndStops) {
    TestWorld w;
    w.game.quit();
    EXPECT_FALSE(w.game.running);
    EXPECT_TRUE(w.game_log.contains("INFO:Quitting"));
}
