/*
 * Drives the main menu by key presses and checks what it draws and what it changes in the game.
 * Layout tests redraw and look up texts and frames by exact pixel; the others press keys and then
 * read the game, the selected drone, the screen or the scene. While a submenu is active it takes
 * over both the drawing and the keys, and Escape gives them back to the main menu.
 */
#include "ux/menu.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base.h"
#include "game.h"
#include "modes/mode.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "settings.h"
#include "support/drones.h"
#include "ux/screen.h"
#include "ux/submenus/map_submenu.h"
#include "ux/submenus/strategy_submenu.h"
#include "ux_fixture.h"

using MainMenu = UxTest;

// A group's height is 16 pixels for each row plus 16, so the unit group with eight rows is 8 * 16
// + 16 = 144 high. From " Program" down the groups stand 2 pixels apart: 104 + 64 + 2 = 170, then
// 316 and 398. A change in the number of rows therefore moves the groups below.
TEST_F(MainMenu, GroupsStandInTheirPlaces) {
    redraw();
    struct Placed {
        const char* title;
        RectF frame;
    } groups[] = {
        {" Program", {0, 104, 220, 64}},     {" Combat unit", {0, 170, 220, 144}},
        {" Battlefield", {0, 316, 220, 80}}, {" Paths", {0, 398, 220, 48}},
        {" Stats", {225, 0, 85, 176}},       {" Loop delta time (max: 0)", {0, 20, 220, 80}},
    };
    for (const auto& g : groups) {
        auto frames = rects_at(g.frame);
        // Asserted rather than expected, because the next line reads the first frame and would
        // otherwise index an empty list.
        ASSERT_FALSE(frames.empty()) << g.title;
        EXPECT_EQ(frames[0].width, 1) << g.title;
        const CanvasOp* title = canvas().find_text(g.title);
        ASSERT_NE(title, nullptr) << g.title;
        EXPECT_EQ(title->a, (Vec2{g.frame.x, g.frame.y})) << g.title;
    }
    const CanvasOp* name = canvas().find_text(std::string(settings::PROGRAM_NAME));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->a, (Vec2{2, 0}));
    EXPECT_EQ(name->font, 1);
    EXPECT_EQ(name->color, settings::TITLE_TEXT_COLOR);
    EXPECT_EQ(ux().static_objects.size(), 7u);
}

TEST_F(MainMenu, RowsOfTheUnitAndPathsGroups) {
    redraw();
    // Unit group at (0, 170): two text rows, then the six drawn triggers.
    ASSERT_TRUE(canvas().has_text("Nothing selected"));
    EXPECT_EQ(canvas().find_text("Nothing selected")->a, (Vec2{4, 182}));
    const char* triggers[] = {"Select strategy", "DETONATE",     "Switch homebase",
                              "Switch swarm",    "Switch drone", "Switch target"};
    for (int k = 0; k < 6; ++k) {
        ASSERT_TRUE(canvas().has_text(triggers[k])) << triggers[k];
        // Rows start 12 pixels below the group's top and are 16 high, and a trigger's label sits 2
        // pixels into its row. The two text rows come first, so "Select strategy" in row 2 is at
        // 170 + 12 + 32 + 2 = 216.
        EXPECT_EQ(canvas().find_text(triggers[k])->a, (Vec2{42, 170 + 12 + 16.0 * (k + 2) + 2})) << triggers[k];
    }
    const char* battlefield[] = {"Grid 10x10", "Map layers", "Spawn drone swarm"};
    // Row 1 is left out here because the zoom line fills it; its label and value have columns of
    // their own, at 82 and 152, and lack the 2 pixels added for triggers.
    const double rows[] = {0, 2, 3};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(canvas().find_text(battlefield[k])->a, (Vec2{42, 316 + 12 + 16 * rows[k] + 2})) << battlefield[k];
    EXPECT_EQ(canvas().find_text("Zoom map")->a, (Vec2{82, 316 + 12 + 16}));
    EXPECT_EQ(canvas().find_text("5.0")->a, (Vec2{152, 316 + 12 + 16}));
    EXPECT_EQ(canvas().find_text("Delete paths")->a, (Vec2{42, 398 + 14}));
    EXPECT_EQ(canvas().find_text("Path def")->a, (Vec2{42, 398 + 30}));
}

TEST_F(MainMenu, StatsRowsShowTheSession) {
    redraw();
    const char* before_start[] = {"LOP: 0", "TOB: -", "FPS: 0",    "BGT: 500000", "-- Own --",
                                  "ODR: 0", "OBS: 0", "-- Enm --", "EDR: 0",      "EBS: 0"};
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(canvas().has_text(before_start[k])) << before_start[k];
        EXPECT_EQ(canvas().find_text(before_start[k])->a, (Vec2{229, 12 + 16.0 * k})) << before_start[k];
    }

    // The battle's time counts from start_time, so it is set before the clock moves on. 12.6 s is
    // shown rounded as 13 s, and 24.96 frames per second as 25.0.
    game().start_time = world.clock.now();
    world.clock.advance(12.6);
    game().loop = 315;
    game().fps = 24.96;
    game().score = 1234;
    // Placing bases and drones this way changes the counts but not the budget, which still reads
    // 1234 below.
    place_home_base(world, 0, 0);
    place_enemy_base(world, 300, 0);
    place_drone(world, game().own_drone_set.builtins.TrackedRover, 0, 0);
    redraw();
    for (const char* text : {"LOP: 315", "TOB: 13 s", "FPS: 25.0", "BGT: 1234", "ODR: 1", "OBS: 1", "EDR: 0", "EBS: 1"})
        EXPECT_TRUE(canvas().has_text(text)) << text;
}

TEST_F(MainMenu, UnitGroupFollowsTheSelection) {
    Rover& drone = place_drone(world, game().own_drone_set.builtins.TrackedRover, 0, 0);
    // Selection is a plain pointer in the game; the unit group reads the drone through it on the
    // next redraw.
    game().rover = &drone;
    drone.set_mode(strategy_kind("MerryGoRound"));
    redraw();
    EXPECT_TRUE(canvas().has_text(" Unit: " + drone.text()));
    EXPECT_TRUE(canvas().has_text("Strategy MerryGoRound"));
}

TEST_F(MainMenu, SubmenuReplacesTheWholeMainMenu) {
    press(keys::Return);
    EXPECT_EQ(game().active_submenu, ux().menus->submenu_driver.get());
    redraw();
    EXPECT_TRUE(canvas().has_text(" Select strategy"));
    EXPECT_EQ(canvas().find_text(" Select strategy")->a, (Vec2{30, 30}));
    // Exactly one frame of this size also shows that the submenu is not drawn twice.
    EXPECT_EQ(rects_at({30, 30, 300, 160}).size(), 1u);
    for (const char* main_menu_text : {" Program", " Stats", "LOP: 0", " Loop delta time (max: 0)"})
        EXPECT_FALSE(canvas().has_text(main_menu_text)) << main_menu_text;
    EXPECT_FALSE(canvas().has_text(std::string(settings::PROGRAM_NAME)));

    press(keys::Escape);
    EXPECT_EQ(game().active_submenu, nullptr);
    redraw();
    EXPECT_TRUE(canvas().has_text(" Program"));
}

TEST_F(MainMenu, KeysReachOnlyTheOpenSubmenu) {
    // A drone is selected so that Up would have something to act on; without it the unchanged
    // speed would prove nothing.
    Rover& drone = place_drone(world, game().own_drone_set.builtins.TrackedRover, 0, 0);
    game().rover = &drone;
    press(keys::letter('H'));
    ASSERT_EQ(game().active_submenu, ux().menus->submenu_help.get());
    press_all({keys::letter('R'), keys::Up, keys::letter('L'), keys::F(10)});
    EXPECT_FALSE(game().grid.visible);
    EXPECT_EQ(drone.chassis.speed(), 0);
    EXPECT_EQ(ux().screen.pixels_per_meter(), 5);
    EXPECT_FALSE(game().path_definition_mode);
    EXPECT_EQ(game().active_submenu, ux().menus->submenu_help.get()) << "the submenu stays open";

    press(keys::Escape);
    // The same keys with the submenu closed do take effect, which shows that the submenu was what
    // held them back and not the keys or the set-up.
    press_all({keys::letter('R'), keys::Up, keys::F(10)});
    EXPECT_TRUE(game().grid.visible);
    EXPECT_GT(drone.chassis.speed(), 0);
    EXPECT_TRUE(game().path_definition_mode);
}

TEST_F(MainMenu, ZoomStepsByHalfAgain) {
    press(keys::letter('L'));
    EXPECT_DOUBLE_EQ(ux().screen.pixels_per_meter(), 7.5);
    redraw();
    EXPECT_TRUE(canvas().has_text("7.5"));
    press(keys::letter('O'));
    EXPECT_DOUBLE_EQ(ux().screen.pixels_per_meter(), 5);
    press(keys::letter('O'));
    redraw();
    EXPECT_TRUE(canvas().has_text("3.3"));
    // Seven steps down from 5 reach about 0.293; the eighth would fall to 0.2 or less and is refused.
    for (int k = 0; k < 10; ++k) press(keys::letter('O'));
    EXPECT_NEAR(ux().screen.pixels_per_meter(), 5 / std::pow(1.5, 7), 1e-12);
}

TEST_F(MainMenu, OfTwoHeldKeysTheOneAskedFirstWins) {
    // Both keys are held down for a single pass of test_key, which pressing them one after the
    // other would not do. The clock first moves past the 200 ms lockout; then M is accepted, and
    // its own lockout refuses P in the same pass.
    world.clock.advance(0.25);
    world.window.keys_.press(keys::letter('M'));
    world.window.keys_.press(keys::letter('P'));
    ux().test_key(keyboard);
    EXPECT_EQ(game().active_submenu, ux().menus->submenu_map.get());
}

TEST_F(MainMenu, UnitActionsWithNothingSelectedChangeNothing) {
    Rover& drone = place_drone(world, game().own_drone_set.builtins.TrackedRover, 0, 0);
    // The number of status lines is remembered to show that the ignored keys are not reported
    // either. The drone exists but is not selected, so it must neither move nor be destroyed.
    std::size_t lines = game().status_bar.messages().size();
    press_all({keys::Left, keys::Up, keys::Space, keys::letter('U'), keys::F(4)});
    EXPECT_EQ(drone.chassis.speed(), 0);
    EXPECT_EQ(drone.chassis.rotation_speed(), 0);
    EXPECT_TRUE(drone.alive());
    EXPECT_EQ(game().status_bar.messages().size(), lines);
}

TEST_F(MainMenu, MapMovesAndPathKeys) {
    // Held by value, so that the comparisons below are against the old place and not against the
    // position that the keys are changing.
    Position before = world.scene->map_position;
    press(keys::letter('W'));
    EXPECT_GT(world.scene->map_position.y, before.y);
    press(keys::letter('D'));
    EXPECT_GT(world.scene->map_position.x, before.x);
    // A waypoint is added first, since an empty collection after Delete would otherwise say
    // nothing.
    world.scene->waypoint_collection.add_waypoint_real_position({10, 10});
    press(keys::Delete);
    EXPECT_TRUE(world.scene->waypoint_collection.waypoints->empty());
    EXPECT_EQ(game().status_bar.messages().front().message, "Waypoints cleared");
}
