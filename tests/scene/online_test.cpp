/*
 * Checks when an object counts as online: it needs a chain of living relays, each within range of
 * the next, that ends at an intact home base. The tests place bases and drones at chosen distances
 * in a TestWorld, ask is_online(), then destroy or add a relay and ask again. One test covers the
 * friend-or-foe answer, and the last compares the search with a literal statement of the rule on
 * random battlefields.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "random.h"
#include "scene/objects/tree.h"
#include "support/drones.h"
#include "support/literal_rules.h"

namespace {

struct OnlineTest : ::testing::Test {
    TestWorld world;
    BuiltinClasses& builtins = world.game.own_drone_set.builtins;

    // A player's class with a relay range of its own.
    DroneClassPtr relay_class(double range) {
        // The name and range are set on a new class derived from TransponderRover, so the builtin
        // that other drones use stays as it is. A range of 300 gives the name "Relay300".
        auto c = std::make_shared<DroneClass>(builtins.TransponderRover);
        c->own.class_name = "Relay" + std::to_string(static_cast<int>(range));
        c->own.downlink_connection_distance = range;
        return c;
    }
};

TEST_F(OnlineTest, ADroneFarFromHomeIsOnlineThroughATransponderUntilItDies) {
    place_home_base(world, 0, 0);
    Rover& transponder = place_drone(world, builtins.TransponderRover, 450, 0);
    // 600 m from the home base and 250 m from the transponder.
    double x = 500000.0 / 900, y = std::sqrt(600.0 * 600 - x * x);
    // Subtracting the two circle equations, x² + y² = 600² and (x - 450)² + y² = 250², leaves 900x
    // = 500000, which gives x; y then follows from the first. The assertion below guards this
    // arithmetic.
    Rover& drone = place_drone(world, builtins.FastTrackedRover, x, y);
    ASSERT_NEAR(drone.distance_to(transponder), 250, 1e-9);

    EXPECT_TRUE(transponder.is_online());
    EXPECT_TRUE(drone.is_online());
    EXPECT_EQ(drone.get_texts().back(), "online");

    // The scene has not refreshed its relay list yet, so the dead transponder may still be in it.
    // The answer must change at once all the same, which means the search has to look at the
    // damage itself.
    transponder.damage = transponder.max_damage();
    EXPECT_FALSE(drone.is_online());
    EXPECT_EQ(drone.get_texts().back(), "offline");
    world.scene->actualize_visible_objects();  // drops the dead relay from the relay list
    EXPECT_FALSE(drone.is_online());
}

TEST_F(OnlineTest, RelayRangeMustBeStrictlyGreaterThanTheDistance) {
    place_home_base(world, 0, 0);
    // The home base reaches 500 m: exactly 500 is out of range, 499.999 is within it.
    Rover& at_edge = place_drone(world, builtins.FastTrackedRover, 500, 0);
    Rover& inside = place_drone(world, builtins.FastTrackedRover, 0, -499.999);
    EXPECT_FALSE(at_edge.is_online());
    EXPECT_TRUE(inside.is_online());
}

TEST_F(OnlineTest, TwoRelaysInEachOthersRangeFarFromHomeAreOfflineAndTheQuestionEnds) {
    place_home_base(world, 0, 0);
    // The relays are 100 m apart with a range of 300, so each reaches the other, but home is 800 m
    // and about 806 m away. A search that did not remember where it had been would go round
    // between them without end.
    Rover& a = place_drone(world, relay_class(300), 800, 0);
    Rover& b = place_drone(world, relay_class(300), 800, 100);
    EXPECT_FALSE(a.is_online());
    EXPECT_FALSE(b.is_online());
}

TEST_F(OnlineTest, ARelayDoesNotServeItselfAndEnemyOrDeadRelaysServeNobody) {
    place_home_base(world, 0, 0);
    // A relay 700 m out, and a drone near it; only a relay between them and home would help.
    Rover& far_relay = place_drone(world, relay_class(300), 700, 0);
    Rover& drone = place_drone(world, builtins.FastTrackedRover, 750, 0);
    EXPECT_FALSE(far_relay.is_online());
    EXPECT_FALSE(drone.is_online());

    // At 400 m this relay has a link home, and with its range of 400 it would reach both the far
    // relay (300 m) and the drone (350 m) if it were on our side.
    Rover& enemy_bridge = place_drone(world, relay_class(400), 400, 0, 0, true);
    EXPECT_FALSE(drone.is_online());
    EXPECT_TRUE(enemy_bridge.is_online());  // the side of the asking object plays no part

    // Now the chain closes: home to bridge is 450 m, bridge to far relay 250 m and bridge to drone
    // 300 m, all within range.
    Rover& own_bridge = place_drone(world, relay_class(400), 450, 0);
    EXPECT_TRUE(far_relay.is_online());
    EXPECT_TRUE(drone.is_online());
    own_bridge.damage = own_bridge.max_damage();
    EXPECT_FALSE(drone.is_online());
}

TEST_F(OnlineTest, EnemyObjectsNearTheHomeBaseCountAsOnlineAndHomeBasesAlwaysAre) {
    HomeBase& home = place_home_base(world, 0, 0);
    Rover& enemy = place_drone(world, builtins.DroneViper, 100, 0, 0, true);
    EnemyBase& enemy_base = place_enemy_base(world, 0, 300);
    EXPECT_TRUE(enemy.is_online());
    EXPECT_EQ(enemy.get_texts().back(), "online");
    EXPECT_TRUE(enemy_base.is_online());

    // A destroyed home base is still online itself, but relays nothing.
    home.damage = home.max_damage();
    EXPECT_TRUE(home.is_online());
    EXPECT_FALSE(enemy.is_online());
}

TEST_F(OnlineTest, FriendOrFoeNeedsASideOnBothObjects) {
    Rover& own = place_drone(world, builtins.FastTrackedRover, 0, 0);
    Rover& other_own = place_drone(world, builtins.FastTrackedRover, 5, 0);
    Rover& enemy = place_drone(world, builtins.DroneViper, 10, 0, 0, true);
    Tree tree(0, 0, 0.2, 3);
    EXPECT_EQ(own.is_foe(enemy), Foe::foe);
    EXPECT_EQ(own.is_foe(other_own), Foe::friendly);
    // A tree has no side, which gives a third answer rather than friendly; is_foe_of() counts
    // undecided as not a foe.
    EXPECT_EQ(own.is_foe(tree), Foe::undecided);
    EXPECT_FALSE(tree.is_foe_of(own));
}

TEST_F(OnlineTest, SearchAgreesWithTheLiteralRuleOnRandomBattlefields) {
    SeededRandom random(11);
    auto coordinate = [&] { return random.uniform_int(-900, 900); };
    std::vector<DroneClassPtr> relays = {relay_class(150), relay_class(300), relay_class(450)};
    for (int i = 0; i < 3; ++i) {
        HomeBase& h = place_home_base(world, coordinate(), coordinate());
        // One home base of the three is dead, so the search also meets a base that must not serve.
        if (i == 2) h.damage = h.max_damage();
    }
    place_enemy_base(world, coordinate(), coordinate());
    for (int i = 0; i < 10; ++i) {
        // Relays 3 and 7 are enemies and relays 4 and 9 are dead, so the ten cover each reason for
        // a relay not to serve, in a mix of the three ranges.
        bool enemy = i % 4 == 3;
        Rover& r = place_drone(world, relays[i % 3], coordinate(), coordinate(), 0, enemy);
        if (i % 5 == 4) r.damage = r.max_damage();
    }
    for (int i = 0; i < 60; ++i)
        place_drone(world, i % 2 ? builtins.FastTrackedRover : builtins.DroneViper, coordinate(), coordinate(), 0,
                    i % 2 == 0);

    int online = 0, offline = 0;
    for (int round = 0; round < 4; ++round) {
        for (SceneObject* o : world.scene->get_all_objects()) {
            if (!o->as_connectable()) continue;
            bool expected = literal_online(*world.scene, *o->as_connectable());
            // An assertion rather than an expectation: after the first disagreement the test stops
            // instead of repeating it for many objects.
            ASSERT_EQ(o->as_connectable()->is_online(), expected) << o->text() << " in round " << round;
            (expected ? online : offline)++;
        }
        // Kill a relay and move everyone a little before asking again.
        world.scene->rovers()[round]->damage = 1e9;
        // The positions are written directly, so the refresh that follows is needed before the
        // next round asks again; it also takes the killed relay off the lists.
        for (Rover* r : world.scene->rovers()) r->position().x += random.uniform_int(-50, 50);
        world.scene->actualize_visible_objects();
    }
    // The scenes were mixed: both answers occurred often.
    EXPECT_GT(online, 40);
    EXPECT_GT(offline, 40);
}

}  // namespace
