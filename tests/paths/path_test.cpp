/*
 * Checks how a route of waypoints is built, reported and turned into drawing entries. Points go in
 * as real positions or relative to the map centre and land in a list that others can hold on to;
 * adding a point and clearing the route both post a status message. Drawing gives four lines per
 * point, its diamond, followed by the lines that join neighbouring points.
 */
#include "paths/path.h"

#include <gtest/gtest.h>

#include "support/world.h"

namespace {

struct PathTest : ::testing::Test {
    TestWorld world{1, false};
    Path& path = world.scene->waypoint_collection;

    std::vector<std::string> messages() {
        std::vector<std::string> out;
        // The status bar holds its newest message first; walking it backwards gives the order in
        // which they were posted.
        for (auto it = world.game.status_bar.messages().rbegin(); it != world.game.status_bar.messages().rend(); ++it)
            out.push_back(it->message);
        return out;
    }
    DrawEntries entries(double scale) {
        DrawEntries out;
        path.get_drawing_functions(scale, out);
        return out;
    }
};

TEST(WaypointTest, CoordinatesShowInShortPlainDecimals) {
    struct Case {
        Vec2 point;
        std::string text;
    };
    // Minus zero loses its sign, 1e-7 and 1e22 are written out without an exponent, and
    // 0.30000000000000004 keeps the digits that tell it from 0.3.
    for (const Case& c :
         {Case{{1.5, 2}, "[1.5, 2]"}, Case{{-3, 0.1}, "[-3, 0.1]"}, Case{{-0.0, 12}, "[0, 12]"},
          Case{{1e-7, 1e22}, "[0.0000001, 10000000000000000000000]"},
          Case{{0.30000000000000004, -347.3783456064983}, "[0.30000000000000004, -347.3783456064983]"}}) {
        EXPECT_EQ((Waypoint{c.point, Color{}}).text(), c.text);
    }
}

TEST(WaypointTest, DiamondKeepsSixPixelsAtEveryZoom) {
    Waypoint w{{10, 20}, Color{1, 2, 3}};
    for (double scale : {0.5, 5.0, 40.0}) {
        DrawEntries out;
        w.get_drawing_functions(scale, out);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(std::get<LineShape>(out[0].shape), (LineShape{{-6, 0}, {0, 6}, Color{1, 2, 3}}));
        EXPECT_EQ(std::get<LineShape>(out[1].shape), (LineShape{{-6, 0}, {0, -6}, Color{1, 2, 3}}));
        EXPECT_EQ(std::get<LineShape>(out[2].shape), (LineShape{{6, 0}, {0, 6}, Color{1, 2, 3}}));
        EXPECT_EQ(std::get<LineShape>(out[3].shape), (LineShape{{6, 0}, {0, -6}, Color{1, 2, 3}}));
        for (const DrawEntry& e : out) {
            // The waypoint stands at (10, 20), yet its own lines have offset zero: the offset is
            // set when the path draws its points.
            EXPECT_EQ(e.offset, (Vec2{0, 0}));
            EXPECT_EQ(e.layer, "paths_and_areas");
        }
    }
}

TEST_F(PathTest, AddingTheLastPointAgainAddsNothingButAnEarlierPointIsAdded) {
    path.add_waypoint_real_position({1.5, 2});
    path.add_waypoint_real_position({1.5, 2});
    path.add_waypoint_real_position({-3, 4});
    path.add_waypoint_real_position({1.5, 2});
    // Four calls give three points: a new point is compared with the last one only, so a route may
    // come back to an earlier point. The repeat posts no message either.
    EXPECT_EQ(path.as_json(), (std::vector<Vec2>{{1.5, 2}, {-3, 4}, {1.5, 2}}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"Added waypoint at [1.5, 2], total 1 waypoints",
                                                    "Added waypoint at [-3, 4], total 2 waypoints",
                                                    "Added waypoint at [1.5, 2], total 3 waypoints"}));
    EXPECT_EQ(world.game.status_bar.messages().front().color, Statusbar::MESSAGE_COLOR);
    EXPECT_NE(world.stdout_text().find("Added waypoint at [-3, 4], total 2 waypoints"), std::string::npos);
    EXPECT_EQ((*path.waypoints)[0].color, (Color{255, 100, 200}));
}

TEST_F(PathTest, AMousePointIsTakenFromTheMapCentre) {
    world.scene->map_position.x = 100;
    world.scene->map_position.y = -20;
    path.add_waypoint({5, 2.5});
    // The point is added to the map position as it is, with no scaling: 100 + 5 = 105 and -20 +
    // 2.5 = -17.5.
    EXPECT_EQ(path.as_json(), std::vector<Vec2>{(Vec2{105, -17.5})});
}

TEST_F(PathTest, ClearingGivesANewListAndAlwaysSaysSo) {
    path.clear();
    EXPECT_EQ(messages(), std::vector<std::string>{"Waypoints cleared"});

    path.add_waypoint_real_position({1, 1});
    path.add_waypoint_real_position({2, 2});
    // This copies the handle and not the list. Were the list emptied in place, the size checked
    // after clear() would be 0 and not 2.
    auto followed = path.waypoints;  // as a drone following the route holds it
    path.clear();
    EXPECT_TRUE(path.as_json().empty());
    EXPECT_EQ(followed->size(), 2u);
    path.add_waypoint_real_position({3, 3});
    EXPECT_EQ(followed->size(), 2u);
    EXPECT_EQ(messages().back(), "Added waypoint at [3, 3], total 1 waypoints");
}

TEST_F(PathTest, DiamondsStayFixedWhileJoiningLinesFollowTheZoom) {
    path.add_waypoint_real_position({10, 20});
    DrawEntries one = entries(5);
    ASSERT_EQ(one.size(), 4u);  // one diamond, no line
    // The offset is the point times the scale with y negated: 10 * 5 = 50 and -20 * 5 = -100.
    for (const DrawEntry& e : one) EXPECT_EQ(e.offset, (Vec2{50, -100}));

    path.add_waypoint_real_position({-4, 0});
    path.add_waypoint_real_position({0, 8});
    for (double scale : {5.0, 10.0}) {
        DrawEntries all = entries(scale);
        ASSERT_EQ(all.size(), 14u);  // three diamonds, two lines
        EXPECT_EQ(all[4].offset, (Vec2{-4 * scale, 0}));
        EXPECT_EQ(std::get<LineShape>(all[4].shape).end, (Vec2{0, 6}));  // the diamond keeps its size
        EXPECT_EQ(all[8].offset, (Vec2{0, -8 * scale}));
        // Entries 0 to 11 are the diamonds, 12 and 13 the lines. A line carries its scaled end
        // points in its shape, with y not negated and no offset, while a diamond's place is in its
        // offset.
        EXPECT_EQ(std::get<LineShape>(all[12].shape),
                  (LineShape{{10 * scale, 20 * scale}, {-4 * scale, 0}, Color{255, 100, 200}}));
        EXPECT_EQ(std::get<LineShape>(all[13].shape),
                  (LineShape{{-4 * scale, 0}, {0, 8 * scale}, Color{255, 100, 200}}));
        EXPECT_EQ(all[13].offset, (Vec2{0, 0}));
        EXPECT_EQ(all[13].layer, "paths_and_areas");
    }
}

TEST_F(PathTest, ThePathIsNamedAndStandsAtTheOrigin) {
    EXPECT_EQ(path.text(), "Path");
    EXPECT_TRUE(path.get_texts().empty());
    EXPECT_EQ(path.map_layer(), "paths_and_areas");
    EXPECT_EQ(path.map_layer_for_name(), "entity_names");
    EXPECT_EQ(path.position().vector2(), (Vec2{0, 0}));
    EXPECT_EQ(path.position().angle, 0.0);
    EXPECT_EQ(path.get_color(), (Color{255, 100, 200}));
    EXPECT_TRUE(path.as_json().empty());
}

}  // namespace
