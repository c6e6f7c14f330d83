#include "scene/nearby_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "base.h"
#include "game.h"
#include "random.h"
#include "support/drones.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// The nearby rule as written: every other live damageable object, in the scene's order, whose
// straight-line distance from the drone is at most the drone's detection distance.
std::vector<DamageableObject*> plain_rule(const Scene& scene, const Rover& rover) {
    std::vector<DamageableObject*> result;
    for (DamageableObject* object : scene.get_other_damageable_objects(&rover))
        if (rover.distance_to(*object) <= rover.detect_distance) result.push_back(object);
    return result;
}

// A real number from lo to hi in steps of (hi - lo) / 1e6.
double uniform(RandomSource& random, double lo, double hi) {
    return lo + (hi - lo) * random.uniform_int(0, 1000000) / 1e6;
}

// A class like the Peon that sees `distance` metres.
DroneClassPtr seeing(const TestWorld& world, double distance) {
    auto record = std::make_shared<DroneClass>(world.game.own_drone_set.builtins.TrackedRover);
    record->own.detect_distance = distance;
    return record;
}

// A crowded battlefield: drones of many sights, clustered, spread and far outside, some exactly at the
// detection distance of another and some a hair beyond; wrecks among them and a destroyed base.
void populate(TestWorld& world, RandomSource& random, int drones) {
    Scene& scene = *world.scene;
    std::vector<DroneClassPtr> classes;
    for (double s : {0.0, 1e-9, 3.0, 10.0, 20.0, 40.0, 100.0, 500.0, INF}) classes.push_back(seeing(world, s));
    for (int i = 0; i < 2; ++i) place_home_base(world, uniform(random, -600, 600), uniform(random, -600, 600));
    for (int i = 0; i < 5; ++i) place_enemy_base(world, uniform(random, -600, 600), uniform(random, -600, 600));
    scene.enemy_bases[1]->damage = scene.enemy_bases[1]->max_damage();
    for (int i = 0; i < drones; ++i) {
        const DroneClassPtr& cls = classes[random.uniform_int(0, static_cast<int>(classes.size()) - 1)];
        double x, y;
        int kind = random.uniform_int(0, 9);
        if (kind == 0 && !scene.rovers().empty()) {
            // On or just past the sight circle of an earlier drone.
            const Rover& other = *scene.rovers()[random.uniform_int(0, static_cast<int>(scene.rovers().size()) - 1)];
            double d = std::isfinite(other.detect_distance) ? other.detect_distance : 50;
            const double dx[] = {d, 0, -0.6 * d, d};
            const double dy[] = {0, -d, 0.8 * d, 0};
            int k = random.uniform_int(0, 3);
            x = other.position().x + dx[k];
            y = other.position().y + dy[k];
            if (k == 3) x = std::nextafter(x, INF);
        } else if (kind == 1) {
            x = uniform(random, -1e7, 1e7);
            y = uniform(random, -1e5, 1e5);
        } else if (kind <= 4) {
            x = uniform(random, 100, 130);
            y = uniform(random, -20, 10);
        } else {
            x = uniform(random, -950, 950);
            y = uniform(random, -950, 950);
        }
        Rover& r = place_drone(world, cls, x, y, 0, random.uniform_int(0, 1) == 1);
        if (random.uniform_int(0, 4) == 0) r.damage = r.max_damage() + 1;
    }
}

// Every drone's answer, through the scene and through the drone, against the plain rule; and the
// seen live drones of each side against every drone's flags.
void expect_every_answer_plain(const Scene& scene, const char* when) {
    for (bool enemy_side : {false, true}) {
        std::vector<Rover*> expected;
        for (Rover* r : scene.rovers())
            if (r->enemy == enemy_side && r->visible() && r->alive()) expected.push_back(r);
        EXPECT_FALSE(expected.empty()) << when << ": a side without seen drones shows nothing";
        EXPECT_EQ(scene.seen_alive_rovers(enemy_side), expected) << when << ", enemy side: " << enemy_side;
    }
    for (Rover* r : scene.rovers()) {
        auto expected = plain_rule(scene, *r);
        EXPECT_EQ(scene.get_nearby_damageable_objects(*r), expected) << when << ": " << r->name();
        EXPECT_EQ(r->get_nearby_damageable_objects(), expected) << when << ": " << r->name();
        std::erase_if(expected, [r](const DamageableObject* object) { return !object->is_foe_of(*r); });
        EXPECT_EQ(r->get_nearby_foes(), expected) << when << ": foes of " << r->name();
    }
}

TEST(NearbyIndexScene, IndexedAnswersEqualThePlainRuleOnRandomBattlefields) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        TestWorld world(seed, false);
        Scene& scene = *world.scene;
        SeededRandom random(seed);
        populate(world, random, 600);
        scene.actualize_visible_objects();  // drops the wrecks from the short list, as a frame does
        for (int i = 0; i < 30; ++i) scene.rovers()[i * 7]->damage = 1e9;  // and more are lost after it
        expect_every_answer_plain(scene, "no index");
        {
            Scene::NearbyIndexScope scope(scene);
            ASSERT_TRUE(scene.has_nearby_index());
            expect_every_answer_plain(scene, "index");
            // Detonations in the drivers' turn: the destroyed drop out of later answers at once.
            for (std::size_t i = 0; i < scene.rovers().size(); i += 3)
                scene.rovers()[i]->damage = scene.rovers()[i]->max_damage() + 1;
            scene.home_bases[0]->damage = scene.home_bases[0]->max_damage();
            expect_every_answer_plain(scene, "index after losses");
        }
        EXPECT_FALSE(scene.has_nearby_index());
        expect_every_answer_plain(scene, "after the scope");
        if (::testing::Test::HasFailure()) return;
    }
}

struct NearbyIndexTest : ::testing::Test {
    TestWorld world{7, false};
    Scene& scene = *world.scene;
    const BuiltinClasses& builtins = world.game.own_drone_set.builtins;
};

TEST_F(NearbyIndexTest, AnswersKeepTheSceneOrderAcrossCells) {
    // Drones launched round the asker with neighbours in launch order far apart, then bases, all
    // within its 100 m: the answer lists the drones in launch order and the bases after them. A crowd
    // far off fills the grid.
    Rover& eye = place_drone(world, seeing(world, 100), 0, 0);
    EnemyBase& enemy_base = place_enemy_base(world, -60, 60);
    HomeBase& home_base = place_home_base(world, 60, -60);
    std::vector<DamageableObject*> expected;
    for (int i = 0; i < 40; ++i) {
        double a = i * 2.3999632;  // about the golden angle
        expected.push_back(&place_drone(world, builtins.DroneViper, 95 * std::cos(a), 95 * std::sin(a), 0, true));
        place_drone(world, builtins.DroneViper, 800 - 5 * i, 800, 0, true);
        place_drone(world, builtins.DroneViper, -800, -800 + 5 * i, 0, true);
    }
    expected.push_back(&home_base);
    expected.push_back(&enemy_base);
    Scene::NearbyIndexScope scope(scene);
    EXPECT_EQ(scene.get_nearby_damageable_objects(eye), expected);
}

TEST_F(NearbyIndexTest, TheIndexLivesOnlyInsideItsScope) {
    Rover& eye = place_drone(world, builtins.TrackedRover, 0, 0);  // sees 20 m
    Rover& other = place_drone(world, builtins.DroneViper, 100, 0, 0, true);
    {
        Scene::NearbyIndexScope outer(scene);
        {
            Scene::NearbyIndexScope inner(scene);
            EXPECT_TRUE(scene.has_nearby_index());
        }
        EXPECT_TRUE(scene.has_nearby_index()) << "an inner scope leaves the outer one's index alone";
        EXPECT_TRUE(eye.get_nearby_damageable_objects().empty());
    }
    EXPECT_FALSE(scene.has_nearby_index());
    // Moved by hand after the scope: the plain question sees the drone where it is now.
    other.position().x = 19.5;
    EXPECT_EQ(eye.get_nearby_damageable_objects(), (std::vector<DamageableObject*>{&other}));
}

TEST_F(NearbyIndexTest, ANewDroneOrTheFogStepDropsTheIndex) {
    Rover& eye = place_drone(world, builtins.TrackedRover, 0, 0);
    Scene::NearbyIndexScope scope(scene);
    ASSERT_TRUE(scene.has_nearby_index());
    Rover& newcomer = place_drone(world, builtins.DroneViper, 5, 5, 0, true);
    EXPECT_FALSE(scene.has_nearby_index());
    EXPECT_EQ(eye.get_nearby_damageable_objects(), (std::vector<DamageableObject*>{&newcomer}));

    Scene::NearbyIndexScope again(scene);
    ASSERT_TRUE(scene.has_nearby_index());
    scene.actualize_visible_objects();
    EXPECT_FALSE(scene.has_nearby_index());
}

TEST_F(NearbyIndexTest, AFrameOfTheGameLeavesNoIndexBehind) {
    Rover& eye = place_drone(world, builtins.TrackedRover, 0, 0);
    Rover& other = place_drone(world, builtins.TrackedRover, 300, 0);
    world.game.do_();
    EXPECT_FALSE(scene.has_nearby_index());
    other.position().x = 10;
    EXPECT_EQ(eye.get_nearby_damageable_objects(), (std::vector<DamageableObject*>{&other}));
}

// The index on its own, on places that strain a grid: spreads whose width overflows, places at no
// finite point, and ranges from nothing to infinite.
TEST_F(NearbyIndexTest, ExtremePlacesAndRangesGiveThePlainAnswer) {
    const double big = std::numeric_limits<double>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Place {
        double x, y;
    };
    const std::vector<std::vector<Place>> layouts = {
        {{-big, 0}, {big, 0}, {0, 0}, {5, 0}, {0, -5}, {3, 4}},
        {{0, 0}, {1e9, 1e9}, {-1e9, 3}, {4, 3}, {1e9 + 40, 1e9}},
        {{0, 0}, {nan, 0}, {INF, 0}, {-INF, INF}, {7, 0}, {0, nan}},
        {{1, 1}, {1, 1}, {1, 1}, {1, std::nextafter(1.0, 2.0)}},
    };
    const double ranges[] = {-1.0, -0.0, 0, 1e-300, 4.9999999, 5, 40, 1e9, 1e300, big, INF, nan};
    for (std::size_t l = 0; l < layouts.size(); ++l) {
        TestWorld local(l, false);
        std::vector<DamageableObject*> objects;
        for (Place p : layouts[l]) objects.push_back(&place_drone(local, builtins.TrackedRover, p.x, p.y));
        objects[objects.size() - 1]->damage = objects[objects.size() - 1]->max_damage();  // the last is a wreck
        NearbyIndex index;
        index.build(objects);
        EXPECT_LE(index.cell_count(), NearbyIndex::MAX_SIDE * NearbyIndex::MAX_SIDE);
        for (DamageableObject* from : objects) {
            for (double range : ranges) {
                std::vector<DamageableObject*> expected;
                for (DamageableObject* o : objects)
                    if (o != from && o->alive() && from->distance_to(*o) <= range) expected.push_back(o);
                EXPECT_EQ(index.nearby(*from, range), expected) << "layout " << l << " from [" << from->position().x
                                                                << ", " << from->position().y << "] range " << range;
            }
        }
    }
}

TEST_F(NearbyIndexTest, AMatchJustPastACellBorderIsFound) {
    // Cells of exactly 32 m from x = -32 + 2^-35. From x = -1e6 with a range of 1e6 the object at
    // x = 2^-35 is within range (the difference rounds to 1e6), though -1e6 + 1e6 = 0 falls in the
    // cell before the object's.
    const double tiny = std::ldexp(1.0, -35);
    std::vector<DamageableObject*> objects{&place_drone(world, builtins.TrackedRover, -32 + tiny, 0),
                                           &place_drone(world, builtins.TrackedRover, 4032 + tiny, 0),
                                           &place_drone(world, builtins.TrackedRover, tiny, 0)};
    Rover& eye = place_drone(world, builtins.TrackedRover, -1e6, 0);
    NearbyIndex index;
    index.build(objects);
    ASSERT_EQ(index.cell_count(), NearbyIndex::MAX_SIDE);
    ASSERT_EQ(eye.distance_to(*objects[2]), 1e6);
    EXPECT_EQ(index.nearby(eye, 1e6), (std::vector<DamageableObject*>{objects[0], objects[2]}));
}

TEST(IsWithin, AgreesWithTheExactDistanceAtTheEdge) {
    TestWorld world(3, false);
    const BuiltinClasses& builtins = world.game.own_drone_set.builtins;
    Rover& a = place_drone(world, builtins.TrackedRover, 0.1, 0.7);
    Rover& b = place_drone(world, builtins.TrackedRover, 0.1, 0.7);
    SeededRandom random(11);
    for (int i = 0; i < 20000; ++i) {
        b.position().x = uniform(random, -1000, 1000);
        b.position().y = uniform(random, -1000, 1000);
        double d = a.distance_to(b);
        for (double range : {d, std::nextafter(d, 0.0), std::nextafter(d, INF), d * (1 - 1e-12), d * (1 + 1e-12)})
            ASSERT_EQ(is_within(a, b, range), d <= range) << b.position().x << ", " << b.position().y;
    }
}

}  // namespace
