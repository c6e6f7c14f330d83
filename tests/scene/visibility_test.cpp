/*
 * Places drones, bases and wrecks at chosen distances, runs scene.actualize_visible_objects() and
 * reads the visible() flag of the objects it leaves behind. Flags outlive a call, so a test that
 * moves or destroys a drone runs the update again before looking. Two tests compare the flags of
 * the whole scene with literal_visibility, taken before the update so that both start from the
 * flags of the previous frame. Others check that the list of visible objects matches the flags.
 */
#include <gtest/gtest.h>

#include "random.h"
#include "scene/objects/tree.h"
#include "support/drones.h"
#include "support/literal_rules.h"

namespace {

// The flags come in the order of get_all_objects(), so two results can be compared index by index
// as long as no object is added or removed in between.
std::vector<bool> flags(const Scene& scene) {
    std::vector<bool> shown;
    for (SceneObject* o : scene.get_all_objects()) shown.push_back(o->visible());
    return shown;
}

// Keeps the scene's own order, so comparing this with get_all_visible_objects() checks the order
// of that list as well as its contents.
std::vector<SceneObject*> flagged(const Scene& scene) {
    std::vector<SceneObject*> result;
    for (SceneObject* o : scene.get_all_objects())
        if (o->visible()) result.push_back(o);
    return result;
}

// scene and builtins are references into world. Members are initialised in the order of
// declaration, so world has to stay first.
struct VisibilityTest : ::testing::Test {
    TestWorld world;
    Scene& scene = *world.scene;
    BuiltinClasses& builtins = world.game.own_drone_set.builtins;

    // Makes a new class from FastTrackedRover on each call and sets its name and detection
    // distance. The name drops any fraction: 100 gives "Eye100", and 3.7 would give "Eye3", the
    // same as 3.
    DroneClassPtr sighted_class(double detect) {
        auto c = std::make_shared<DroneClass>(builtins.FastTrackedRover);
        c->own.class_name = "Eye" + std::to_string(static_cast<int>(detect));
        c->own.detect_distance = detect;
        return c;
    }
    // The cast is unchecked and relies on text() returning "Tree" just for Tree objects. Throwing
    // when there is none spares the callers a null check.
    Tree& first_tree() {
        for (SceneObject* o : scene.get_all_objects())
            if (o->text() == "Tree") return static_cast<Tree&>(*o);
        throw std::logic_error("no tree");
    }
};

// The observer stands 40 m west of the tree. One enemy is 40 m from it along y, the other 40.001 m
// the opposite way, so the limit itself counts as seen and a millimetre more does not.
TEST_F(VisibilityTest, AnObjectExactlyAtTheDetectionDistanceIsSeen) {
    Tree& tree = first_tree();
    double x = tree.position().x, y = tree.position().y;
    place_drone(world, builtins.FastTrackedRover, x - 40, y);  // Sprinter: 40 m
    Rover& enemy_at_edge = place_drone(world, builtins.DroneViper, x - 40, y + 40, 0, true);
    Rover& enemy_beyond = place_drone(world, builtins.DroneViper, x - 40, y - 40.001, 0, true);
    scene.actualize_visible_objects();
    EXPECT_TRUE(tree.visible());
    EXPECT_TRUE(enemy_at_edge.visible());
    EXPECT_FALSE(enemy_beyond.visible());
}

TEST_F(VisibilityTest, AnObjectAtTheDetectionDistanceJustInsideTheNeighbouringCellIsSeen) {
    // With the terrain seen already, the sight grid holds only these drones and the path at the
    // origin: the western drone sets the grid's west edge, and the cells are 20 m wide. The observer's
    // x minus its 100 m lands exactly on a cell border, while the object at exactly 100 m lies, after
    // rounding, in the cell west of that border.
    for (SceneObject* o : scene.get_all_objects())
        if (o->seen_forever()) o->set_visible(true);
    // 65.2023 - 100 gives -34.7977, and three 20 m cells east of the west edge, -94.7977 + 60,
    // give the same border. at_edge differs from that border only in the last digits. The western
    // drone is 160 m from the observer and stays unseen.
    Rover& eye = place_drone(world, sighted_class(100), 65.20230283303795, 0);
    Rover& at_edge = place_drone(world, builtins.DroneViper, -34.79769716696206, 0, 0, true);
    Rover& west = place_drone(world, builtins.DroneViper, -94.79769716696205, 0, 0, true);
    // The case depends on the distance being exactly 100 as a double. Should the arithmetic
    // change, this stops the test instead of letting it pass without touching the edge.
    ASSERT_EQ(eye.distance_to(at_edge), 100);
    std::vector<bool> expected = literal_visibility(scene);
    scene.actualize_visible_objects();
    EXPECT_EQ(flags(scene), expected);
    EXPECT_TRUE(at_edge.visible());
    EXPECT_FALSE(west.visible());
}

TEST_F(VisibilityTest, TerrainAndBasesStaySeenWhileDronesAndWrecksDoNot) {
    Tree& tree = first_tree();
    Vec2 t = tree.position().vector2();
    EnemyBase& base = place_enemy_base(world, t.x + 10, t.y);
    Rover& eye = place_drone(world, builtins.FastTrackedRover, t.x, t.y);
    Rover& enemy = place_drone(world, builtins.DroneViper, t.x, t.y + 5, 0, true);
    Rover& wreck = place_drone(world, builtins.DroneViper, t.x, t.y - 5, 0, true);
    // Damage equal to the maximum makes the drone a wreck. It stays in the scene and can be seen
    // like a live enemy while an observer is near.
    wreck.damage = wreck.max_damage();
    scene.actualize_visible_objects();
    for (SceneObject* o : std::vector<SceneObject*>{&tree, &base, &eye, &enemy, &wreck}) EXPECT_TRUE(o->visible());

    // 500 m is far beyond the 40 m range, so whatever is still visible after the next update is
    // kept by memory and not by sight.
    eye.position().x += 500;  // the observer drives away
    scene.actualize_visible_objects();
    EXPECT_TRUE(tree.visible());
    EXPECT_TRUE(base.visible());
    EXPECT_FALSE(enemy.visible());
    EXPECT_FALSE(wreck.visible());

    eye.position().x -= 500;  // back, and then destroyed: a dead drone sees nothing
    // The observer is back beside the tree, with the enemy 5 m away, but dead. It no longer
    // reveals even itself, while the tree keeps its flag from the first frame.
    eye.damage = eye.max_damage();
    scene.actualize_visible_objects();
    EXPECT_TRUE(tree.visible());
    EXPECT_FALSE(enemy.visible());
    EXPECT_FALSE(eye.visible());
}

// The test places no own drone, so the home base is shown without being sighted. The two enemies
// stand 1 m apart and still do not reveal each other.
TEST_F(VisibilityTest, HomeBasesAreShownEvenDestroyedAndEnemyDronesSeeNothing) {
    HomeBase& home = place_home_base(world, 900, 900);
    home.damage = home.max_damage();
    Rover& enemy = place_drone(world, builtins.DroneViper, 0, 0, 0, true);
    Rover& near_enemy = place_drone(world, builtins.DroneViper, 1, 0, 0, true);
    scene.actualize_visible_objects();
    EXPECT_TRUE(home.visible());
    EXPECT_FALSE(enemy.visible());
    EXPECT_FALSE(near_enemy.visible());
    EXPECT_EQ(scene.get_all_visible_objects(), flagged(scene));
}

TEST_F(VisibilityTest, ThePathIsShownOnlyWhileAnOwnDroneSeesTheOrigin) {
    // The waypoint lies about 424 m from the origin, out of the drone's reach. Moving the drone
    // from 30 to 41 m therefore shows that the origin decides, against a range of 40 m.
    scene.waypoint_collection.add_waypoint_real_position({300, 300});
    Rover& eye = place_drone(world, builtins.FastTrackedRover, 30, 0);
    scene.actualize_visible_objects();
    EXPECT_TRUE(scene.waypoint_collection.visible());
    eye.position().x = 41;
    scene.actualize_visible_objects();
    EXPECT_FALSE(scene.waypoint_collection.visible());
    // The path still exists and can be followed.
    EXPECT_EQ(scene.waypoint_collection.waypoints->size(), 1u);
}

TEST_F(VisibilityTest, VisibleListFollowsTheOrderOfAllObjectsAndBorderstonesShowFromTheStart) {
    EXPECT_EQ(scene.get_all_visible_objects().size(), 60u);  // the border stones, before any frame
    place_home_base(world, -0.5, -0.5);
    place_enemy_base(world, 20, 0);
    place_drone(world, builtins.ObserverRover, 0, 0);  // Falcon: 100 m
    place_drone(world, builtins.DroneViper, -10, 0, 0, true);
    scene.actualize_visible_objects();
    EXPECT_EQ(scene.get_all_visible_objects(), flagged(scene));
    // The stones and the four objects placed here make 64, so more than 65 needs at least two
    // further objects in sight.
    EXPECT_GT(scene.get_all_visible_objects().size(), 60u + 5u);
}

TEST_F(VisibilityTest, GridAgreesWithTheLiteralRuleOnRandomBattlefields) {
    SeededRandom random(5);
    std::vector<DroneClassPtr> classes = {builtins.FastTrackedRover, builtins.ObserverRover, sighted_class(3),
                                          builtins.DroneViper};
    // Two far-sighted observers; more would see nearly everything and hide the edge cases below.
    place_drone(world, sighted_class(500), -600, -600);
    place_drone(world, sighted_class(500), 700, 500);
    for (int i = 0; i < 3; ++i) place_home_base(world, random.uniform_int(-400, 400), random.uniform_int(-400, 400));
    for (int i = 0; i < 10; ++i) place_enemy_base(world, random.uniform_int(-500, 500), random.uniform_int(-500, 500));
    for (int i = 0; i < 1500; ++i) {
        bool enemy = random.uniform_int(0, 2) == 0;
        Rover& r = place_drone(world, classes[i % classes.size()], random.uniform_int(-1100, 1100),
                               random.uniform_int(-1100, 1100), 0, enemy);
        if (random.uniform_int(0, 9) < 8) r.damage = r.max_damage();  // most drones are wrecks
    }
    // Objects placed exactly at the edge of an observer's sight, and just past it.
    for (int i = 0; i < 40; ++i) {
        // The coordinates are whole numbers, which doubles hold exactly, so the offsets below give
        // distances free of rounding.
        Rover& eye =
            place_drone(world, builtins.FastTrackedRover, random.uniform_int(-800, 800), random.uniform_int(-800, 800));
        Vec2 p = eye.position().vector2();
        // Odd i puts the enemy at (40, 0) from the observer, even i at (24, 32): 576 + 1024 =
        // 1600, the square of 40. Both are exactly at the range, one along an axis and one on a
        // slant.
        place_drone(world, builtins.DroneViper, p.x + (i % 2 ? 40 : 24), p.y + (i % 2 ? 0 : 32), 0, true);
        place_drone(world, builtins.DroneViper, p.x, p.y - 40.000001, 0, true);
    }

    int shown = 0;
    for (int frame = 0; frame < 6; ++frame) {
        // Must come before the update, which overwrites the flags that decide what terrain and
        // bases have already been seen.
        std::vector<bool> expected = literal_visibility(scene);
        scene.actualize_visible_objects();
        // Stops at the first differing frame, because later frames build on its flags and would
        // repeat the same error.
        ASSERT_EQ(flags(scene), expected) << "frame " << frame;
        ASSERT_EQ(scene.get_all_visible_objects(), flagged(scene));
        shown += static_cast<int>(scene.get_all_visible_objects().size());
        // Live drones move and some die between frames.
        for (Rover* r : scene.alive_rovers()) {
            r->position().x += random.uniform_int(-60, 60);
            r->position().y += random.uniform_int(-60, 60);
            if (random.uniform_int(0, 19) == 0) r->damage = r->max_damage();
        }
    }
    // Demands more than 300 visible objects per frame on average, so that the agreement above is
    // not reached on nearly empty lists.
    EXPECT_GT(shown, 6 * 300);
}

}  // namespace
