/*
 * Checks the battlefield as a whole: how terrain, border and bases are laid out, when a game is
 * lost or won, how the map and the active home base move, and how drones are launched, listed,
 * drawn and moved. The layout tests replace the random source with scripted answers and compare
 * the recorded ranges, so the order of the draws is pinned as well as the result. The rest use a
 * TestWorld and place what they need by hand. Several call actualize_visible_objects() after a
 * death, because visibility and the lists of the living are refreshed there.
 */
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "modes/mode.h"
#include "scene/objects/borderstone.h"
#include "scene/objects/rectangle.h"
#include "scene/objects/tree.h"
#include "support/drones.h"
#include "support/scripted_world.h"
#include "swarm.h"
#include "ux/screen.h"

namespace {

using Calls = std::vector<std::pair<int, int>>;

TEST(BattlefieldTest, TerrainIsDrawnInOrderAndListedUnknownObjectsFirst) {
    ScriptedWorld world;
    // Three answers are enough for the first tree: x, y and crown radius. The later draws are
    // checked by their ranges, not by their values.
    world.random.answers = {-800, 800, 2};  // the first tree
    BattlefieldScene& scene = world.make_scene();

    Calls expected;
    // 100 trees of three draws come first, then 20 unknown objects of four (x, y, width, height),
    // 380 calls in all. Drawing in another order would give a different battlefield for the same
    // seed.
    for (int i = 0; i < 100; ++i) expected.insert(expected.end(), {{-800, 800}, {-800, 800}, {2, 4}});
    for (int i = 0; i < 20; ++i) expected.insert(expected.end(), {{-800, 800}, {-800, 800}, {5, 39}, {5, 39}});
    EXPECT_EQ(world.random.calls, expected);

    ASSERT_EQ(scene.objects().size(), 120u);
    // The list runs the other way from the draws: the unknown objects take places 0 to 19, so the
    // tree drawn first stands at 20.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(scene.objects()[i]->text(), "unknown_object");
    auto& first_tree = static_cast<Tree&>(*scene.objects()[20]);
    EXPECT_EQ(first_tree.position().x, -800);
    EXPECT_EQ(first_tree.position().y, 800);
    EXPECT_EQ(first_tree.radius_trunk, 0.2);
    EXPECT_EQ(first_tree.radius_crown, 2);
    EXPECT_EQ(scene.objects()[119]->text(), "Tree");
}

TEST(BattlefieldTest, SameSeedGivesTheSameBattlefield) {
    TestWorld a(7, false), b(7, false), c(8, false);
    // Trees have no texts, so it is the unknown objects, with their places and sizes, that are
    // compared here.
    auto places = [](const Scene& s) {
        std::vector<std::string> p;
        for (const auto& o : s.objects())
            for (const std::string& t : o->get_texts()) p.push_back(o->position().text() + t);
        return p;
    };
    EXPECT_EQ(places(*a.scene), places(*b.scene));
    EXPECT_NE(places(*a.scene), places(*c.scene));
}

TEST(BattlefieldTest, BorderstonesRingTheFieldEverySixDegrees) {
    TestWorld world(1, false);
    const auto& stones = world.scene->borderstones;
    ASSERT_EQ(stones.size(), 60u);
    auto at = [&](int k) { return stones[k]->position().vector2(); };
    EXPECT_EQ(at(0), (Vec2{1000, 0}));
    // Stone k stands at k * 6 degrees, so stone 15 is at 90. A plain cosine there gives about
    // 6e-17 instead of 0, which would leave a small error in x after multiplying by 1000.
    EXPECT_EQ(at(15), (Vec2{0, 1000}));  // exact at multiples of 90 degrees
    EXPECT_EQ(at(30), (Vec2{-1000, 0}));
    EXPECT_EQ(at(45), (Vec2{0, -1000}));
    EXPECT_NEAR(at(1).x, 1000 * std::cos(6 * std::numbers::pi / 180), 1e-9);
    EXPECT_NEAR(at(1).y, 1000 * std::sin(6 * std::numbers::pi / 180), 1e-9);
    for (const auto& s : stones) EXPECT_TRUE(s->visible());
}

TEST(BattlefieldTest, BasesArePlacedByDistanceAndDirectionDraws) {
    ScriptedWorld world;
    BattlefieldScene& scene = world.make_scene();
    scene.enemy_bases_count = 2;
    scene.home_bases_count = 2;
    // Making the scene already drew the terrain; those calls would hide the six that belong to the
    // bases.
    world.random.calls.clear();
    // Pairs of distance and direction: 100 m at 90 degrees is (0, 100), 333 m at 360 degrees is
    // (333, 0), and 50 m at 180 degrees is (-50, 0).
    world.random.answers = {100, 90, 333, 360, 50, 180};
    scene.spawn_bases();

    EXPECT_EQ(world.random.calls, (Calls{{50, 333}, {0, 360}, {50, 333}, {0, 360}, {50, 333}, {0, 360}}));
    ASSERT_EQ(scene.enemy_bases.size(), 2u);
    EXPECT_EQ(scene.enemy_bases[0]->position().vector2(), (Vec2{0, 100}));
    EXPECT_EQ(scene.enemy_bases[1]->position().vector2(), (Vec2{333, 0}));
    ASSERT_EQ(scene.home_bases.size(), 2u);
    // The first home base has a fixed place and uses no draws, which is why four bases need just
    // three pairs. It is also the one that starts active.
    EXPECT_EQ(scene.home_bases[0]->position().vector2(), (Vec2{-0.5, -0.5}));
    EXPECT_EQ(scene.home_bases[1]->position().vector2(), (Vec2{-50, 0}));
    EXPECT_EQ(scene.active_home_base, scene.home_bases[0].get());
    EXPECT_FALSE(scene.home_bases[0]->position().angle.has_value());
}

TEST(BattlefieldTest, BaseDistancesDependOnTheNumberOfEnemyBases) {
    struct Case {
        int enemies;
        int homes;
        double max_distance;
    };
    // Up to two enemy bases the ring ends at 333 m, from three on at 500 m. The number of home
    // bases does not change it, though the extra home bases use the same ring.
    for (Case c : {Case{1, 1, 333}, Case{2, 3, 333}, Case{3, 2, 500}, Case{30, 4, 500}}) {
        TestWorld world(c.enemies * 100 + c.homes, false);
        world.scene->enemy_bases_count = c.enemies;
        world.scene->home_bases_count = c.homes;
        world.scene->spawn_bases();
        ASSERT_EQ(world.scene->enemy_bases.size(), static_cast<std::size_t>(c.enemies));
        ASSERT_EQ(world.scene->home_bases.size(), static_cast<std::size_t>(c.homes));
        double farthest = 0;
        for (const auto& b : world.scene->enemy_bases) {
            double d = std::hypot(b->position().x, b->position().y);
            // Cosine and sine can leave a base drawn at exactly 50 m a hair inside the limit,
            // hence the small tolerance.
            EXPECT_GE(d, 50 - 1e-9);
            EXPECT_LE(d, c.max_distance + 1e-9);
            farthest = std::max(farthest, d);
        }
        // Starts at 1 because the first home base stands near the centre, inside the 50 m limit.
        for (std::size_t i = 1; i < world.scene->home_bases.size(); ++i) {
            double d = std::hypot(world.scene->home_bases[i]->position().x, world.scene->home_bases[i]->position().y);
            EXPECT_GE(d, 50 - 1e-9);
            EXPECT_LE(d, c.max_distance + 1e-9);
        }
        if (c.enemies == 30) {
            EXPECT_GT(farthest, 333);  // the wider ring is really used
        }
    }
}

struct SceneTest : ::testing::Test {
    // Must stay the first member: the references below are bound to parts of it, and members are
    // initialised in the order they are declared.
    TestWorld world;
    Scene& scene = *world.scene;
    BuiltinClasses& builtins = world.game.own_drone_set.builtins;
    const std::deque<Message>& status() { return world.game.status_bar.messages(); }
};

TEST_F(SceneTest, LostWithoutIntactHomeBaseOrWithoutDronesAndMoney) {
    HomeBase& home = place_home_base(world, -0.5, -0.5);
    // With a home base but no drones, 3000 is just enough to go on and 2999 is not. Once an own
    // drone lives, the money no longer matters.
    world.game.score = 3000;
    EXPECT_FALSE(scene.is_gameover());
    world.game.score = 2999;
    EXPECT_TRUE(scene.is_gameover());

    Rover& drone = place_drone(world, builtins.FastTrackedRover, 0, 0);
    EXPECT_FALSE(scene.is_gameover());
    place_drone(world, builtins.DroneViper, 5, 0, 0, true);  // enemy drones do not help
    drone.damage = drone.max_damage();
    EXPECT_TRUE(scene.is_gameover());

    // Money makes up for missing drones, but not for a missing home base.
    world.game.score = 500000;
    EXPECT_FALSE(scene.is_gameover());
    home.damage = home.max_damage();
    EXPECT_TRUE(scene.is_gameover());
}

TEST_F(SceneTest, WonOnlyWhenNoEnemyBaseIsIntactAndNoEnemyDroneLives) {
    EnemyBase& base = place_enemy_base(world, 100, 0);
    Rover& enemy = place_drone(world, builtins.DroneViper, 50, 0, 0, true);
    place_drone(world, builtins.FastTrackedRover, 0, 0);
    EXPECT_FALSE(scene.get_victory());
    base.damage = base.max_damage();
    // The last base is gone, but a living enemy drone still holds up the victory.
    EXPECT_FALSE(scene.get_victory());
    EXPECT_EQ(scene.get_enemy_bases_alive_count(), 0);
    enemy.damage = enemy.max_damage();
    EXPECT_TRUE(scene.get_victory());
}

TEST_F(SceneTest, MapMovesByHundredPixelsCutToWholeMetres) {
    struct Case {
        double zoom;
        double step;
    };
    // The step is 100 / zoom with the fraction cut off: 100 / 7.5 = 13.3 gives 13, and 100 / 100.5
    // = 0.995 gives 0, so at that zoom the map does not move at all.
    for (Case c : {Case{5, 20}, Case{7.5, 13}, Case{100, 1}, Case{100.5, 0}, Case{0.3, 333}}) {
        ASSERT_TRUE(world.game.screen_object->set_pixels_per_meter(c.zoom));
        scene.map_position.x = 1.43;
        scene.map_position.y = 2.5;
        scene.map_position_up();
        scene.map_position_right();
        EXPECT_DOUBLE_EQ(scene.map_position.y, 2.5 + c.step) << "zoom " << c.zoom;
        EXPECT_DOUBLE_EQ(scene.map_position.x, 1.43 + c.step) << "zoom " << c.zoom;
        // One step up and two down end one step below the start, while right and left cancel out.
        // Adding and subtracting may leave a rounding error, so these checks allow a small
        // difference.
        scene.map_position_down();
        scene.map_position_down();
        scene.map_position_left();
        EXPECT_NEAR(scene.map_position.y, 2.5 - c.step, 1e-9);
        EXPECT_NEAR(scene.map_position.x, 1.43, 1e-9);
    }
}

TEST_F(SceneTest, CyclingHomeBasesSkipsDestroyedOnesAndMovesTheMap) {
    world.scene->home_bases_count = 3;
    world.scene->spawn_bases();
    auto& bases = scene.home_bases;
    scene.cycle_home_bases();
    EXPECT_EQ(scene.active_home_base, bases[1].get());
    scene.cycle_home_bases();
    scene.cycle_home_bases();
    EXPECT_EQ(scene.active_home_base, bases[0].get());
    // The newest status line is at the front. The coordinates are shown without decimals, and -0.5
    // rounds to -0, sign included.
    EXPECT_EQ(status().front().message, "home base switched to HomeBase at [-0, -0]");
    EXPECT_EQ(status().front().color, Statusbar::MESSAGE_COLOR);
    EXPECT_TRUE(world.scene_log.contains("INFO:home base switched to HomeBase at [-0, -0]"));
    EXPECT_EQ(scene.map_position.x, -0.5);
    EXPECT_EQ(scene.map_position.y, -0.5);

    // The active base destroyed: the walk ends on the last intact base.
    bases[0]->damage = bases[0]->max_damage();
    scene.cycle_home_bases();
    EXPECT_EQ(scene.active_home_base, bases[2].get());
    // From base 2 the walk wraps round, passes the destroyed base 0 and stops at base 1.
    scene.cycle_home_bases();
    EXPECT_EQ(scene.active_home_base, bases[1].get());

    // None intact: nothing changes, nothing is shown.
    bases[1]->damage = bases[1]->max_damage();
    bases[2]->damage = bases[2]->max_damage();
    std::size_t lines = status().size();
    scene.cycle_home_bases();
    EXPECT_EQ(scene.active_home_base, bases[1].get());
    EXPECT_EQ(status().size(), lines);
}

TEST_F(SceneTest, SpawnBatchSizeRefusesValuesOutsideOneToTen) {
    EXPECT_EQ(scene.spawn_batch_size(), 3);
    EXPECT_TRUE(scene.set_spawn_batch_size(10));
    std::size_t lines = status().size();
    // Both limits, 1 and 10, are allowed. A refused value is reported by the return value and
    // leaves the old size in force.
    EXPECT_FALSE(scene.set_spawn_batch_size(11));
    EXPECT_EQ(scene.spawn_batch_size(), 10);
    EXPECT_EQ(status().size(), lines);  // the swarm-size control keeps the old value silently
    EXPECT_FALSE(scene.set_spawn_batch_size(0));
    EXPECT_TRUE(scene.set_spawn_batch_size(1));
    EXPECT_EQ(scene.spawn_batch_size(), 1);
}

TEST_F(SceneTest, TheEdgeOfTheBattlefieldIsOutside) {
    // 600² + 800² = 1000², so this stone lies exactly on the edge without being on an axis. The
    // test for the field is a strict "less than 1000 m" from the centre.
    Borderstone on_edge(1000, 0), off_axis(600, 800), inside(999.999, 0);
    EXPECT_FALSE(scene.is_on_battlefield(on_edge));
    EXPECT_FALSE(scene.is_on_battlefield(off_axis));
    EXPECT_TRUE(scene.is_on_battlefield(inside));
}

TEST_F(SceneTest, AddedDronesAreLoggedListedAndNumbered) {
    Rover& a = place_drone(world, builtins.FastTrackedRover, 0, 0);
    Rover& b = place_drone(world, builtins.DroneViper, 0, 0, 0, true);
    // The index is the number the next drone will get. It starts at 1 and is shared by both sides,
    // so the enemy continues the count with #2.
    EXPECT_EQ(scene.drone_index, 3);
    EXPECT_EQ(a.name(), "Sprinter #1");
    EXPECT_EQ(b.name(), "Viper #2");
    EXPECT_EQ(world.scene_log.records,
              (std::vector<std::string>{"INFO:Added drone Sprinter #1 to scene BattlefieldScene",
                                        "INFO:Added drone Viper #2 to scene BattlefieldScene"}));
    // New drones go to the end of the object list, behind the terrain.
    EXPECT_EQ(scene.objects().back().get(), &b);
    EXPECT_EQ(scene.rovers(), (std::vector<Rover*>{&a, &b}));
    EXPECT_EQ(scene.own_alive_rovers(), std::vector<Rover*>{&a});
    EXPECT_EQ(scene.enemy_rovers(), std::vector<Rover*>{&b});
}

TEST_F(SceneTest, OtherDamageableObjectsAreLiveDronesThenHomeThenEnemyBases) {
    EnemyBase& enemy_base = place_enemy_base(world, 100, 0);
    HomeBase& home = place_home_base(world, 0, 0);
    HomeBase& dead_home = place_home_base(world, 10, 0);
    dead_home.damage = dead_home.max_damage();
    std::vector<Rover*> drones;
    // The odd drones are enemies: the list is not about sides, and holds friends and foes alike.
    for (int i = 0; i < 8; ++i) drones.push_back(&place_drone(world, builtins.FastTrackedRover, i, 0, 0, i % 2));
    drones[2]->damage = drones[2]->max_damage();
    drones[5]->damage = drones[5]->max_damage();

    // Drones 2 and 5 and the second home base are dead, and drone 3 is the one asking. The home
    // base comes before the enemy base although it was placed later, so the order is by kind
    // there, not by placing.
    std::vector<DamageableObject*> expected = {drones[0], drones[1], drones[4],  drones[6],
                                               drones[7], &home,     &enemy_base};
    EXPECT_EQ(scene.get_other_damageable_objects(drones[3]), expected);
    // Asked again after more deaths: still in launch order, the dead left out.
    drones[0]->damage = drones[0]->max_damage();
    // Drone 3 is back in the list, and the home base that asks is now the one left out.
    EXPECT_EQ(scene.get_other_damageable_objects(&home),
              (std::vector<DamageableObject*>{drones[1], drones[3], drones[4], drones[6], drones[7], &enemy_base}));
    EXPECT_EQ(scene.alive_rovers().size(), 5u);
}

TEST_F(SceneTest, FirstSpawnsLaunchSprintersThenOneEnemyPerBaseNumberedInTurn) {
    scene.enemy_bases_count = 2;
    scene.spawn_bases();
    scene.spawn_drones();
    // Position 0 means that the line is the first thing printed.
    EXPECT_EQ(world.stdout_text().find("Spawning some drones\n"), 0u);
    // Three own drones, the default batch size, plus one for each of the two enemy bases.
    ASSERT_EQ(scene.rovers().size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.rovers()[i]->name(), "Sprinter #" + std::to_string(i + 1));
        EXPECT_FALSE(scene.rovers()[i]->enemy);
    }
    EXPECT_TRUE(scene.rovers()[3]->enemy);
    EXPECT_EQ(scene.rovers()[3]->ip, "#4");
    EXPECT_EQ(scene.rovers()[4]->ip, "#5");
    // The own batch forms one swarm; the enemies join none.
    ASSERT_EQ(scene.swarms.size(), 1u);
    EXPECT_EQ(scene.swarms[0]->text(), "Swarm of 3 Sprinters");
    // The three Sprinters are paid for at 3833 each, leaving 488501; enemy drones cost the player
    // nothing.
    EXPECT_EQ(world.game.score, 500000 - 3 * 3833);
}

TEST_F(SceneTest, DrawGivesOnlyVisibleObjectsTheirOverlays) {
    // The drone under direct control draws a long heading line; hidden, it draws nothing.
    Rover& own = place_drone(world, builtins.FastTrackedRover, 0, 0);
    Rover& enemy = place_drone(world, builtins.DroneViper, 0, 0, 0, true);
    world.game.rover = &enemy;
    scene.actualize_visible_objects();
    ASSERT_TRUE(enemy.visible());
    // Clears what was drawn before, so that the lines counted next come from this one call.
    world.canvas().clear();
    scene.draw(*world.game.ux_object, scene.map_position);
    EXPECT_FALSE(world.canvas().of(CanvasOp::line).empty());

    // The own drone was what made the enemy visible. With it dead, the refresh hides the enemy,
    // which is still under direct control.
    own.damage = own.max_damage();
    scene.actualize_visible_objects();
    ASSERT_FALSE(enemy.visible());
    world.canvas().clear();
    scene.draw(*world.game.ux_object, scene.map_position);
    EXPECT_TRUE(world.canvas().of(CanvasOp::line).empty());
}

}  // namespace

TEST_F(SceneTest, TheDronesMovesReachEveryLiveDroneAndEveryNewWreck) {
    // Gives a drone a strategy and a speed, so that movement and the later loss of the strategy
    // can both be seen. The returned pointer stays good as more drones are added, because the
    // scene owns drones through pointers.
    auto moving = [&](Rover& r) {
        r.set_mode(strategy_kind("MerryGoRound"));
        r.chassis.set_speed(10);
        return &r;
    };
    Rover* runner = moving(place_drone(world, builtins.TrackedRover, 0, 0, 90));
    Rover* lost = moving(place_drone(world, builtins.TrackedRover, 50, 0, 90));
    lost->damage = lost->max_damage();  // destroyed in the drivers' turn, say
    scene.actualize_visible_objects();  // which the next frame's step drops from the live drones
    // A wreck that joins the battlefield already destroyed (from a saved game).
    auto loaded = std::make_unique<Rover>(builtins.TrackedRover, Position(90, 0, 90), "#9", scene, false);
    loaded->set_mode(strategy_kind("MerryGoRound"));
    loaded->damage = loaded->max_damage();
    // Ownership passes to the scene here and loaded is empty afterwards, so the wreck is reached
    // through the returned reference.
    Rover* wreck = &scene.add_rover(std::move(loaded));

    // Neither wreck can be counted on to be among the live drones now, so a pass over those alone
    // could leave both with their strategy. The step has to reach new wrecks as well, once, to
    // take it away.
    scene.update_drones(1);
    EXPECT_GT(std::hypot(runner->position().x, runner->position().y), 1) << "a live drone moves";
    for (Rover* r : {lost, wreck}) {
        EXPECT_EQ(r->mode()->text(), "ModeNone") << r->name() << " drops its strategy at the next moves";
    }
    // Losing the strategy must not come with a last move: the drone stays where it was destroyed.
    EXPECT_EQ(lost->position().x, 50);
}
