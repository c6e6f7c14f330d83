/*
 * Checks how a battlefield writes its waypoints and base counts to scene.json and reads them back.
 * A test writes the file, through serialize() or as raw text, and then builds a second
 * BattlefieldScene on the same game, whose constructor does the reading. Input that cannot be used
 * must leave defaults in place, log a warning and keep a copy of the original beside the file. The
 * cases run from an exact byte comparison to files broken in part or altogether.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/world.h"

namespace {

struct SceneFileTest : ::testing::Test {
    TestWorld world{1, false};
    std::filesystem::path file() const { return world.scene->filename(); }
    // The suffix goes after the whole name, giving scene.json.bad.
    std::filesystem::path bad_copy() const { return file().string() + ".bad"; }

    // A battlefield made anew, which reads scene.json as the game does at start-up.
    std::unique_ptr<BattlefieldScene> reread() { return std::make_unique<BattlefieldScene>(world.game); }
    std::vector<Vec2> points(const Scene& scene) { return scene.waypoint_collection.as_json(); }
};

TEST_F(SceneFileTest, WrittenInTheFixedFormExactly) {
    world.scene->waypoint_collection.add_waypoint_real_position({12, -3.5});
    world.scene->waypoint_collection.add_waypoint_real_position({0.1, -347.3783456064983});
    world.scene->enemy_bases_count = 30;
    world.scene->serialize();
    EXPECT_EQ(file().filename(), "scene.json");
    // The comparison is byte for byte: four spaces of indentation, whole coordinates written with
    // ".0", counts written without it, and no line break after the last brace.
    EXPECT_EQ(read_text_file(file()),
              "{\n"
              "    \"waypoints\": [\n"
              "        [\n"
              "            12.0,\n"
              "            -3.5\n"
              "        ],\n"
              "        [\n"
              "            0.1,\n"
              "            -347.3783456064983\n"
              "        ]\n"
              "    ],\n"
              "    \"enemy_bases_count\": 30,\n"
              "    \"home_bases_count\": 1\n"
              "}");
}

TEST_F(SceneFileTest, AnEmptyPathIsAnEmptyList) {
    world.scene->serialize();
    EXPECT_EQ(read_text_file(file()),
              "{\n    \"waypoints\": [],\n    \"enemy_bases_count\": 1,\n    \"home_bases_count\": 1\n}");
}

TEST_F(SceneFileTest, ReadBackGivesTheSamePathAndCounts) {
    // These values suffer if digits are cut: 0.30000000000000004 is the next double above 0.3, and
    // 1e-7 is so small that a fixed number of decimals could lose it.
    std::vector<Vec2> path = {{1.5, 2}, {-3, 4}, {0.30000000000000004, 1e-7}, {123456.789, -0.0001}};
    for (Vec2 p : path) world.scene->waypoint_collection.add_waypoint_real_position(p);
    world.scene->enemy_bases_count = 7;
    world.scene->home_bases_count = 2;
    world.scene->serialize();
    std::string written = read_text_file(file());

    auto again = reread();
    EXPECT_EQ(points(*again), path);
    EXPECT_EQ(again->enemy_bases_count, 7);
    EXPECT_EQ(again->home_bases_count, 2);
    // The file holds coordinates but no colours, so the colour must be supplied on reading.
    EXPECT_EQ((*again->waypoint_collection.waypoints)[0].color, (Color{255, 100, 200}));
    // Reading adds no status lines, and writing again gives the same bytes.
    again->serialize();
    EXPECT_EQ(read_text_file(file()), written);
    EXPECT_FALSE(std::filesystem::exists(bad_copy()));
}

TEST_F(SceneFileTest, MissingFileOrKeysKeepTheDefaults) {
    // No file has been written yet, so this scene started from defaults, and a missing file is no
    // reason for a warning.
    EXPECT_TRUE(points(*world.scene).empty());
    EXPECT_TRUE(world.scene_log.records.empty());

    write_text_file(file(), R"({"enemy_bases_count": 3})");
    auto again = reread();
    EXPECT_TRUE(points(*again).empty());
    EXPECT_EQ(again->enemy_bases_count, 3);
    EXPECT_EQ(again->home_bases_count, 1);
    EXPECT_FALSE(std::filesystem::exists(bad_copy()));
}

TEST_F(SceneFileTest, AFileThatIsNoJsonKeepsTheDefaultsAndACopy) {
    // A list cut off in the middle, valid JSON whose outermost value is not an object, and an
    // empty file.
    for (std::string text : {"{\"waypoints\": [[1, 2]", "[1, 2]", ""}) {
        // The copy and the log of the previous turn must go, or they could satisfy the checks of
        // this one.
        std::filesystem::remove(bad_copy());
        write_text_file(file(), text);
        world.scene_log.records.clear();
        auto again = reread();
        EXPECT_TRUE(points(*again).empty()) << text;
        EXPECT_EQ(again->enemy_bases_count, 1);
        EXPECT_TRUE(world.scene_log.contains("WARNING:")) << text;
        EXPECT_EQ(read_text_file(bad_copy()), text);
    }
}

TEST_F(SceneFileTest, UnreadablePartsKeepTheirDefaultsAndTheRestIsTaken) {
    struct Case {
        std::string json;
        std::vector<Vec2> path;
        int enemies;
        int homes;
    };
    // Each waypoint stands or falls alone: of the seven in the first case, only [1, 2] and [9,
    // 10.5] are pairs of numbers, and true does not count as one. 1e400 is too large for a double.
    // A count may be written 3.0 but not 2.5 or "2", and one bad count does not affect the other.
    for (const Case& c : {
             Case{R"({"waypoints": [[1, 2], [3], [4, "5"], [6, 7, 8], [9, 10.5], null, [true, 1]]})",
                  {{1, 2}, {9, 10.5}},
                  1,
                  1},
             Case{R"({"waypoints": {"x": 1}, "enemy_bases_count": 4, "home_bases_count": 2})", {}, 4, 2},
             Case{R"({"waypoints": [[1e400, 2]], "enemy_bases_count": 2.5, "home_bases_count": "2"})", {}, 1, 1},
             Case{R"({"enemy_bases_count": 3.0, "home_bases_count": -2})", {}, 3, 1},
             Case{R"({"enemy_bases_count": 0, "home_bases_count": 99999999999})", {}, 1, 1},
         }) {
        std::filesystem::remove(bad_copy());
        write_text_file(file(), c.json);
        world.scene_log.records.clear();
        auto again = reread();
        EXPECT_EQ(points(*again), c.path) << c.json;
        EXPECT_EQ(again->enemy_bases_count, c.enemies) << c.json;
        EXPECT_EQ(again->home_bases_count, c.homes) << c.json;
        // One warning per file, however many of its parts were refused.
        EXPECT_EQ(world.scene_log.records.size(), 1u) << c.json;
        EXPECT_TRUE(world.scene_log.contains("WARNING:")) << c.json;
        EXPECT_EQ(read_text_file(bad_copy()), c.json);
    }
}

}  // namespace

TEST_F(SceneFileTest, TheWarningSaysEveryPartThatWasWrong) {
    struct Case {
        const char* json;
        const char* why;
    } cases[] = {
        {R"({"enemy_bases_count": 0, "home_bases_count": "2", "waypoints": [[1, 2], [3], [true, 1]]})",
         "enemy_bases_count is not a whole number from 1 to 1000; home_bases_count is not a whole number from 1 to "
         "1000; waypoint 2 is not a pair of numbers; waypoint 3 is not a pair of numbers"},
        {R"({"enemy_bases_count": 1001.0, "waypoints": 5})",
         "enemy_bases_count is not a whole number from 1 to 1000; waypoints is not a list"},
        {R"({"waypoints": [[1, 2, 3], [4, 5]]})", "waypoint 1 is not a pair of numbers"},
    };
    for (const Case& c : cases) {
        write_text_file(file(), c.json);
        world.scene_log.records.clear();
        // The new scene is dropped at once; the log it leaves behind is what is examined.
        reread();
        std::string warning =
            "Could not read " + file().string() + " (" + c.why + "); using defaults, a copy is kept as scene.json.bad";
        EXPECT_TRUE(world.scene_log.contains(warning)) << warning;
    }
}
