/*
 * Checks the lists and indexes that a SceneCache keeps between frames, and when each of them may
 * be out of date. Drones enter through launched(), the dead leave at frame(), visible objects are
 * listed by list_visible() or frame(), and a nearby index lives from its opening until something
 * invalidates it. The tests drive these calls by hand, so they can look at the cache at moments
 * between two frames. The last test runs the sight grid through several fog-of-war steps.
 */
#include "scene/scene_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/nearby_index.h"
#include "scene/objects/tree.h"
#include "scene/sight_grid.h"
#include "support/drones.h"

namespace {

// Changes the damage and nothing else: the cache is not told, so its lists keep the drone until
// the next frame.
void destroy(Rover& rover) { rover.damage = rover.max_damage(); }

// A cache of its own beside the world's scene, told of the drones the test places.
struct CacheTest : ::testing::Test {
    TestWorld world{7, false};
    SceneCache cache;
    const BuiltinClasses& builtins = world.game.own_drone_set.builtins;
    std::size_t launched = 0;  // the place of the next drone in the cache's idea of the object list

    // The drone is placed in the world first and then reported to the cache, with places counting
    // up from 0 in launch order. A test that calls cache.launched() itself must advance the same
    // counter.
    Rover& launch(const DroneClassPtr& drone_class, double x, bool enemy = false) {
        Rover& rover = place_drone(world, drone_class, x, 0, 0, enemy);
        cache.launched(rover, launched++);
        return rover;
    }
};

}  // namespace

TEST_F(CacheTest, LaunchedDronesJoinTheListsTheyBelongTo) {
    Rover& peon = launch(builtins.TrackedRover, 0);
    Rover& relay = launch(builtins.TransponderRover, 10);
    launch(builtins.TransponderRover, 20, true);  // an enemy relay never carries our link
    // Placed without launch(), because it has to be dead before the cache hears of it. It then
    // joins no list, which leaves the three living drones.
    Rover& wreck = place_drone(world, builtins.TrackedRover, 30, 0);
    destroy(wreck);
    cache.launched(wreck, launched++);
    EXPECT_EQ(cache.maybe_alive().size(), 3u);
    EXPECT_EQ(cache.maybe_alive().front(), &peon);
    ASSERT_EQ(cache.relays().size(), 1u);
    EXPECT_EQ(cache.relays().front(), &relay);
}

TEST_F(CacheTest, TheDeadStayUntilTheNextFrame) {
    Rover& relay = launch(builtins.TransponderRover, 0);
    Rover& peon = launch(builtins.TrackedRover, 10);
    destroy(relay);
    EXPECT_EQ(cache.maybe_alive().size(), 2u) << "a superset of the live drones between frames";
    EXPECT_EQ(cache.relays().size(), 1u);
    // The frame is what drops the dead from both lists; the empty arguments just mean that no
    // objects are listed as visible.
    cache.frame({}, {});
    EXPECT_EQ(cache.maybe_alive(), std::vector<Rover*>{&peon});
    EXPECT_TRUE(cache.relays().empty());
}

TEST_F(CacheTest, VisibleObjectsAreListedAtFramesOnly) {
    Rover& a = launch(builtins.TrackedRover, 0);
    Rover& b = launch(builtins.TrackedRover, 10);
    a.set_visible(false);
    b.set_visible(true);
    std::vector<SceneObject*> all{&a, &b};
    cache.list_visible(all);
    EXPECT_EQ(cache.visible_objects(), std::vector<SceneObject*>{&b});
    a.set_visible(true);
    EXPECT_EQ(cache.visible_objects().size(), 1u) << "stale until told";
    // The flags stand in the same order as the objects, one for each.
    cache.frame(all, {a.visible(), b.visible()});
    EXPECT_EQ(cache.visible_objects(), (std::vector<SceneObject*>{&a, &b}));
}

TEST_F(CacheTest, TheNearbyIndexLivesUntilALaunchAFrameOrItsClose) {
    Rover& own = launch(builtins.TrackedRover, 0);
    Rover& enemy = launch(builtins.TrackedRover, 5, true);
    // The drone launched in the second turn below is not marked visible, so the third turn still
    // expects just these two.
    own.set_visible(true);
    enemy.set_visible(true);
    for (int stale_by : {0, 1, 2}) {
        ASSERT_TRUE(cache.open_nearby_index({}, 100));
        // Opening reports failure while an index is open, and the first one stays usable.
        EXPECT_FALSE(cache.open_nearby_index({}, 100)) << "one index at a time";
        ASSERT_NE(cache.nearby_index(), nullptr);
        EXPECT_EQ(cache.seen_rovers(false), std::vector<Rover*>{&own});
        EXPECT_EQ(cache.seen_rovers(true), std::vector<Rover*>{&enemy});
        // One way to end the index per turn: an explicit close, a launch, a frame. After any of
        // them the pointer is null and both seen lists are empty, so a caller must not hold on to
        // an index across these calls.
        if (stale_by == 0) cache.close_nearby_index();
        if (stale_by == 1) launch(builtins.TrackedRover, 50);
        if (stale_by == 2) cache.frame({}, {});
        EXPECT_EQ(cache.nearby_index(), nullptr) << stale_by;
        EXPECT_TRUE(cache.seen_rovers(false).empty()) << stale_by;
        EXPECT_TRUE(cache.seen_rovers(true).empty()) << stale_by;
    }
}

TEST_F(CacheTest, TheIndexAnswersForTheDronesThenTheBases) {
    Rover& asking = launch(builtins.TrackedRover, 0);
    Rover& near = launch(builtins.TrackedRover, 3);
    EnemyBase& base = place_enemy_base(world, 4, 0);
    ASSERT_TRUE(cache.open_nearby_index({&base}, 100));
    // Vectors compare in order, so the drone has to come before the base. The asking drone is 0 m
    // from itself but is not part of its own answer.
    std::vector<DamageableObject*> expected{&near, &base};
    EXPECT_EQ(cache.nearby_index()->nearby(asking, 10), expected);
}

TEST_F(CacheTest, TheSightGridKeepsSettledFlagsUntilOthersSetThem) {
    std::vector<std::unique_ptr<SceneObject>> list;
    list.push_back(std::make_unique<Tree>(0, 0, 0.2, 2));
    list.push_back(std::make_unique<Tree>(100, 0, 0.2, 2));
    // Raw pointers in the order of the owning list, since settle() takes the owners while the grid
    // takes these; the flags read back follow the same order.
    const std::vector<SceneObject*> all{list[0].get(), list[1].get()};
    SightGrid& grid = cache.sight_grid();
    // One fog-of-war step with an observer at the first tree, or none.
    auto step = [&](bool observer) {
        // The order matters: settle, rebuild the grid, reveal around observers, then finish, after
        // which the shown flags can be read. They are copied, because the next step overwrites the
        // grid.
        cache.settle(list);
        grid.reset_and_build(all);
        if (observer) grid.reveal(Position{0, 0, 0}, 10);
        grid.finish(all);
        return std::vector<bool>(grid.shown().begin(), grid.shown().end());
    };
    EXPECT_EQ(step(true), (std::vector<bool>{true, false}));
    EXPECT_EQ(step(false), (std::vector<bool>{true, false})) << "a tree once seen stays seen";
    // The result also reached the objects themselves, not just the grid's own flags.
    EXPECT_TRUE(all[0]->visible());
    EXPECT_FALSE(all[1]->visible());
    // A flag set outside the fog of war, and the visible objects listed again: the grid reads it.
    all[1]->set_visible(true);
    cache.list_visible(all);
    EXPECT_EQ(step(false), (std::vector<bool>{true, true}));
    EXPECT_TRUE(all[1]->visible());
}
