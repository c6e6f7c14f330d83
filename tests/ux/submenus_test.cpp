/*
 * Walks through the submenus and the waypoints dialog by key presses, checking their rows, their
 * effect on drones, swarms, map layers and the game, and whether they stay open. A test usually
 * selects a drone or swarm first, opens a submenu from the main menu and presses a key inside it;
 * the game's active submenu then tells who receives the next key. Some choices outlive the
 * submenu, such as the loop box and the swarm size.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base.h"
#include "game.h"
#include "modes/mode.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "support/drones.h"
#include "swarm.h"
#include "ux/dialogs/waypoints_dialog.h"
#include "ux/map_display.h"
#include "ux/menu.h"
#include "ux/submenus/map_submenu.h"
#include "ux/submenus/spawn_submenu.h"
#include "ux/submenus/strategy_submenu.h"
#include "ux_fixture.h"

class Submenus : public UxTest {
protected:
    // Places a drone and selects it directly, as opposed to through a swarm; the strategy keys and
    // the dialog tell the two apart.
    Rover& direct_drone() {
        Rover& drone = place_drone(world, game().own_drone_set.builtins.TrackedRover, 0, 0);
        game().rover = &drone;
        return drone;
    }
    std::string mode_of(Rover& drone) { return drone.driver.mode().text(); }
    // Needs an open submenu, as a null one would be dereferenced, and one whose object is a
    // ControlGroup, because the cast does not check it.
    ControlGroup* open_group() { return static_cast<ControlGroup*>(game().active_submenu->get_object()); }
};

TEST_F(Submenus, StrategyKeysSetTheSelectedDronesStrategyAndClose) {
    Rover& drone = direct_drone();
    press(keys::Return);
    redraw();
    for (const char* label : {"Back", "Turn 90° left", "Turn 90° right", "Roam and destroy", "Find enemy base",
                              "Destroy enemy base", "Destroy closest enemy", "Merry go round", "Waypoints"})
        EXPECT_TRUE(canvas().has_text(label)) << label;
    // The ninth row, counted from 0: 30 + 12 + 128 + 2 = 172.
    EXPECT_EQ(canvas().find_text("Waypoints")->a, (Vec2{72, 30 + 12 + 16 * 8 + 2}));

    press(keys::letter('D'));
    EXPECT_EQ(mode_of(drone), "DestroyEnemyBase");
    EXPECT_EQ(game().active_submenu, nullptr);
    press_all({keys::Return, keys::Right});
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // mode's text begins with "turn".
    EXPECT_EQ(drone.driver.mode().text().rfind("turn", 0), 0u) << mode_of(drone);
    EXPECT_EQ(game().active_submenu, nullptr);
}

TEST_F(Submenus, StrategyForASwarmReachesEveryMember) {
    auto swarm = std::make_unique<Swarm>();
    Rover& a = place_drone(world, game().own_drone_set.builtins.FastTrackedRover, 0, 0);
    Rover& b = place_drone(world, game().own_drone_set.builtins.FastTrackedRover, 5, 0);
    swarm->add_drone(a);
    swarm->add_drone(b);
    // The plain pointer is taken while the test still owns the swarm. Moving the unique_ptr into
    // the scene hands over ownership but leaves the swarm where it is, so the selection stays
    // valid.
    game().swarm = swarm.get();
    world.scene->swarms.push_back(std::move(swarm));
    press_all({keys::Return, keys::letter('R')});
    EXPECT_EQ(mode_of(a), "RoamAndDestroy");
    EXPECT_EQ(mode_of(b), "RoamAndDestroy");
}

TEST_F(Submenus, StrategyKeyWithNothingSelectedKeepsTheSubmenuOpen) {
    // No drone or swarm can take the strategy, so the key has no effect and the player is still in
    // the submenu.
    press_all({keys::Return, keys::letter('R')});
    EXPECT_EQ(game().active_submenu, ux().menus->submenu_driver.get());
}

TEST_F(Submenus, WaypointsDialogSendsTheDroneAlongThePathInALoop) {
    Rover& drone = direct_drone();
    // W does not set a mode yet: the dialog takes the submenu's place and the mode waits for OK.
    press_all({keys::Return, keys::letter('W')});
    EXPECT_EQ(game().active_submenu, ux().menus->waypoints_dialog.get());
    redraw();
    // Three rows of 16 pixels plus the 16 that a frame adds make 64.
    EXPECT_EQ(rects_at({30, 30, 220, 64}).size(), 1u) << "three rows, 220 wide";
    const char* labels[] = {"Loop", "Cancel", "OK"};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(canvas().find_text(labels[k])->a, (Vec2{72, 30 + 12 + 16.0 * k + 2}));

    // L lights the loop box and Return presses OK, which hands the box's state to the driver
    // together with the new mode.
    press_all({keys::letter('L'), keys::Return});
    EXPECT_EQ(game().active_submenu, nullptr);
    EXPECT_EQ(mode_of(drone), "ModeWaypoints");
    EXPECT_TRUE(drone.driver.mode_waypoints_loop);
    redraw();
    EXPECT_TRUE(canvas().has_text("Strategy ModeWaypoints"));
}

TEST_F(Submenus, EscapeFromTheDialogReturnsToTheMainMenuAndKeepsLoop) {
    Rover& drone = direct_drone();
    // A mode other than the starting one makes it visible that Escape leaves the drone's strategy
    // alone.
    drone.set_mode(strategy_kind("MerryGoRound"));
    press_all({keys::Return, keys::letter('W'), keys::letter('L'), keys::Escape});
    EXPECT_EQ(game().active_submenu, nullptr);
    EXPECT_EQ(mode_of(drone), "MerryGoRound");
    EXPECT_FALSE(drone.driver.mode_waypoints_loop);

    press_all({keys::Return, keys::letter('W')});
    // The box belongs to the dialog and stays lit after Escape, while the drone's own loop flag,
    // checked above, is untouched until OK.
    EXPECT_TRUE(ux().menus->waypoints_dialog->loop);
    redraw();
    EXPECT_EQ(canvas().find_text("Loop")->color, colors::black) << "the box is lit";
}

TEST_F(Submenus, OkWithASwarmSelectedOnlyClosesTheDialog) {
    Rover& drone = place_drone(world, game().own_drone_set.builtins.TrackedRover, 0, 0);
    auto swarm = std::make_unique<Swarm>();
    swarm->add_drone(drone);
    game().swarm = swarm.get();
    world.scene->swarms.push_back(std::move(swarm));
    // The dialog's OK acts on a directly selected drone. Here the drone is reached only through
    // its swarm, so its mode stays ModeNone although the dialog closes.
    press_all({keys::Return, keys::letter('W'), keys::Return});
    EXPECT_EQ(game().active_submenu, nullptr);
    EXPECT_EQ(mode_of(drone), "ModeNone");
}

TEST_F(Submenus, MapSwitchesFlipLayersAndStayOpen) {
    press(keys::letter('M'));
    redraw();
    EXPECT_EQ(rects_at({30, 30, 300, 160}).size(), 1u);
    const char* labels[] = {"drones",       "vision_circles", "history",     "objects",
                            "entity_names", "static names",   "entity_data", "paths"};
    // The switches begin in row 1, so "drones" is at 30 + 12 + 16 + 2 = 60; nine rows give the
    // frame's height of 9 * 16 + 16 = 160.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(canvas().find_text(labels[k])->a, (Vec2{72, 30 + 12 + 16.0 * (k + 1) + 2}));

    // A reference into the map display, so each press can be read off without asking for the layer
    // again. The row labelled "drones" switches the layer named "rovers".
    MapLayer& rovers = *ux().map_display->get_layer("rovers");
    press(keys::letter('D'));
    EXPECT_FALSE(rovers.visible);
    press(keys::letter('D'));
    EXPECT_TRUE(rovers.visible);
    press(keys::letter('H'));
    EXPECT_TRUE(ux().map_display->get_layer("history")->visible);
    press(keys::letter('S'));
    EXPECT_FALSE(ux().map_display->get_layer("static_object_names")->visible);
    EXPECT_EQ(game().active_submenu, ux().menus->submenu_map.get());
}

TEST_F(Submenus, SpawnSubmenuListsEveryClassWithItsKey) {
    auto& set = game().own_drone_set;
    // Two clones bring the list to eight classes. The clones come after the six present at the
    // start, so classes[6] below is the copy of the first one and has the same price.
    set.clone(set.classes[0]);
    set.clone(set.classes[1]);
    press(keys::letter('P'));
    ControlGroup* group = open_group();
    // Eleven rows: 11 * 16 + 16 = 192. Eight belong to the classes and three to the other items,
    // so the submenu grows by 16 pixels with every class.
    EXPECT_EQ(group->height(), 192);
    std::vector<std::string> caps;
    for (const auto& item : group->items())
        if (auto* trigger = dynamic_cast<SpawnTrigger*>(item.get())) caps.push_back(trigger->key_char(ux()));
    EXPECT_EQ(caps, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "A", "B"}));
    redraw();
    EXPECT_TRUE(canvas().has_text("Peon, price 5166"));
    EXPECT_TRUE(canvas().has_text(set.classes[6]->class_name() + ", price 5166"));
    EXPECT_TRUE(canvas().has_text("---"));
    EXPECT_TRUE(canvas().has_text("Swarmsize"));
}

TEST_F(Submenus, SpawnLaunchesASwarmAndCloses) {
    HomeBase& base = place_home_base(world, 0, 0);
    // The swarm needs a home base to start from, so one is made active before the key is pressed.
    world.scene->active_home_base = &base;
    press_all({keys::letter('P'), keys::digit(2)});
    EXPECT_EQ(game().active_submenu, nullptr);
    EXPECT_EQ(world.scene->own_alive_rovers().size(), 3u);
    EXPECT_EQ(world.scene->own_alive_rovers()[0]->drone_class->class_name(), "Sprinter");
    // Three drones at 3833 each are charged for the launch: 500000 - 11499 = 488501. Placing the
    // base itself costs nothing here.
    EXPECT_EQ(game().score, 500000 - 3 * 3833);
}

TEST_F(Submenus, SwarmSizeStaysWithinItsRangeAcrossOpenings) {
    press(keys::letter('P'));
    // From the starting size of 3, nine steps up would give 12, but the size stops at 10. It is
    // stored in the scene, which is why it is still there when the submenu is opened again.
    for (int k = 0; k < 9; ++k) press(keys::Up);
    EXPECT_EQ(world.scene->spawn_batch_size(), 10);
    press(keys::Escape);
    press(keys::letter('P'));
    redraw();
    EXPECT_TRUE(canvas().has_text("10"));
    // Twelve steps down from 10 would pass zero; the size stops at 1, so a launch has at least one
    // drone.
    for (int k = 0; k < 12; ++k) press(keys::Down);
    EXPECT_EQ(world.scene->spawn_batch_size(), 1);
}

TEST_F(Submenus, AKeyOutsideTheCapTableShowsThePlatformsNameInCapitals) {
    constexpr Key home = 0x4000004A;
    // The platform's name is entered before the submenu is drawn, since without one the label
    // would be a question mark.
    world.window.key_names_.named[home] = "Home";
    auto homed = std::make_shared<DroneClass>(game().own_drone_set.builtins.TrackedRover);
    homed->own.class_name = "Homed";
    homed->own.spawn_key = std::optional<Key>(home);
    homed->own.user_defined = true;
    // The class is put into the list directly instead of through clone, so that it keeps the spawn
    // key chosen here.
    game().own_drone_set.classes.push_back(homed);
    press(keys::letter('P'));
    redraw();
    const CanvasOp* cap = canvas().find_text("HOME");
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->font, 2);
    EXPECT_FALSE(canvas().has_text("?"));
}

TEST_F(Submenus, ClassWithoutSpawnKeyIsListedButNeverFires) {
    auto keyless = std::make_shared<DroneClass>(game().own_drone_set.builtins.TrackedRover);
    keyless->own.class_name = "Keyless";
    // The key is explicitly set to none, which differs from leaving the built-in class's key in
    // place.
    keyless->own.spawn_key = std::optional<Key>();
    keyless->own.user_defined = true;
    game().own_drone_set.classes.push_back(keyless);
    press(keys::letter('P'));
    // Seven classes and the three other rows: 10 * 16 + 16 = 176. The class takes up a row even
    // without a key.
    EXPECT_EQ(open_group()->height(), 176);
    redraw();
    EXPECT_TRUE(canvas().has_text("Keyless, price 5166"));
    // The row has an empty key cap, and the code standing in for its missing key never fires it.
    const ObjectAtPosition* spawn_menu = game().active_submenu;
    auto keyless_row = std::find_if(open_group()->items().begin(), open_group()->items().end(), [](const auto& item) {
        auto* trigger = dynamic_cast<SpawnTrigger*>(item.get());
        return trigger && trigger->drone_class->class_name() == "Keyless";
    });
    // Must hold before the iterator is used below. The casts that follow need no check, since the
    // search accepted only a SpawnTrigger.
    ASSERT_NE(keyless_row, open_group()->items().end());
    EXPECT_EQ(static_cast<SpawnTrigger&>(**keyless_row).key_char(ux()), "");
    press(static_cast<SpawnTrigger&>(**keyless_row).key_code);
    EXPECT_EQ(game().active_submenu, spawn_menu) << "nothing was launched, so the submenu stays open";
    EXPECT_EQ(world.scene->own_alive_rovers().size(), 0u);
}

TEST_F(Submenus, HelpAndQuit) {
    press(keys::letter('H'));
    redraw();
    EXPECT_EQ(rects_at({30, 30, 300, 96}).size(), 1u);
    for (const char* line :
         {"Arrows  : move drone", "SPACE   : stop drone", "W,A,S,D : move map", "PAUSE,F9: pause battle"})
        EXPECT_TRUE(canvas().has_text(line)) << line;
    press(keys::Escape);

    press(keys::letter('Q'));
    redraw();
    EXPECT_EQ(rects_at({30, 30, 300, 64}).size(), 1u);
    EXPECT_TRUE(canvas().has_text(" Quit program?"));
    press(keys::Escape);
    EXPECT_EQ(game().active_submenu, nullptr);
    EXPECT_TRUE(game().running);
    // Return ends the battle without closing the submenu, in contrast to Escape, which closes it
    // and lets the battle go on.
    press_all({keys::letter('Q'), keys::Return});
    EXPECT_FALSE(game().running);
    EXPECT_EQ(game().active_submenu, ux().menus->submenu_quit.get()) << "the battle ends with the submenu open";
}

// The quit submenu's third row, "Suspend" on S, ends the battle to keep it; Return ends it for good
// and Escape goes back, neither of them suspending.
TEST_F(Submenus, SuspendEndsTheBattleToKeepIt) {
    press(keys::letter('Q'));
    redraw();
    const CanvasOp* quit = canvas().find_text("Quit");
    const CanvasOp* suspend = canvas().find_text("Suspend");
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(suspend, nullptr);
    // Both labels share a column, and rows are 16 pixels high, so the new choice lies directly
    // beneath Quit.
    EXPECT_EQ(suspend->a.x, quit->a.x);
    EXPECT_EQ(suspend->a.y, quit->a.y + 16) << "the row under Quit";
    EXPECT_TRUE(canvas().has_text("S")) << "its key cap";

    press(keys::Escape);
    EXPECT_TRUE(game().running);
    EXPECT_FALSE(game().suspending);
    // The first S arrives while no submenu is open and is one of the keys that move the map; the
    // one after Q reaches the quit submenu. The small letter there stands for the same key as the
    // capital.
    press_all({keys::letter('S'), keys::letter('Q'), keys::letter('s')});
    EXPECT_FALSE(game().running);
    EXPECT_TRUE(game().suspending);
    EXPECT_TRUE(world.game_log.contains("INFO:Suspending"));
}

TEST_F(Submenus, QuitDoesNotSuspend) {
    // Return and S both stop the battle, so running alone cannot tell them apart; the suspending
    // flag has to stay false here.
    press_all({keys::letter('Q'), keys::Return});
    EXPECT_FALSE(game().running);
    EXPECT_FALSE(game().suspending);
}
