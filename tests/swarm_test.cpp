/*
 * Checks how a group of drones acts as one unit: its description, its membership rule, and the
 * detonation, strategy and target orders it hands on to its members. Each test builds its swarm
 * through the fixture, which places drones in a test world, and reads the result from the members
 * or from the status bar log. World and log are shared within a test, so drone numbers and log
 * lines run on from one swarm to the next.
 */
#include "swarm.h"

#include <gtest/gtest.h>

#include "modes/combat.h"
#include "modes/mode.h"
#include "support/drones.h"

namespace {

struct SwarmTest : ::testing::Test {
    TestWorld world;
    Scene& scene = *world.scene;
    BuiltinClasses& builtins = world.game.own_drone_set.builtins;

    // A swarm of own Sprinters at the given x positions on the x axis.
    Swarm& sprinters(std::vector<double> xs) {
        auto swarm = std::make_unique<Swarm>();
        for (double x : xs) swarm->add_drone(place_drone(world, builtins.FastTrackedRover, x, 0));
        // The scene takes over ownership. The returned reference stays valid while the scene keeps
        // the swarm, even if the list grows later.
        scene.swarms.push_back(std::move(swarm));
        return *scene.swarms.back();
    }
    // Errors are told apart by colour alone. The log's order is kept, newest first, so front() is
    // the latest error.
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (const Message& m : world.game.status_bar.messages())
            if (m.color == Statusbar::ERROR_COLOR) out.push_back(m.message);
        return out;
    }
};

TEST_F(SwarmTest, TextCountsTheMembersLeftAfterPurify) {
    EXPECT_EQ(Swarm().text(), "Swarm");
    Swarm& swarm = sprinters({0, 100, 200});
    EXPECT_EQ(swarm.text(), "Swarm of 3 Sprinters");
    // Saved before the purge because this drone's index moves from 2 to 0.
    Rover* last = swarm.members[2];
    swarm.members[0]->damage = 1e9;
    swarm.members[1]->damage = 1e9;
    swarm.purify();
    EXPECT_EQ(swarm.members, std::vector<Rover*>{last});
    EXPECT_EQ(swarm.text(), "Swarm of 1 Sprinters");
}

TEST_F(SwarmTest, MembersShareOneClassAndAreKnownByIdentity) {
    Swarm& swarm = sprinters({0});
    Rover& other_class = place_drone(world, builtins.TrackedRover, 0, 0);
    try {
        swarm.add_drone(other_class);
        FAIL() << "a Peon joined a swarm of Sprinters";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "This swarm accepts only drones of class Sprinter");
    }
    EXPECT_EQ(swarm.size(), 1u);
    // Same class and same place as the member, so only the object's identity can tell them apart.
    Rover& outsider = place_drone(world, builtins.FastTrackedRover, 0, 0);
    EXPECT_TRUE(swarm.contains(*swarm.members[0]));
    EXPECT_FALSE(swarm.contains(outsider));
}

TEST_F(SwarmTest, DetonateLetsEachMemberBlowUnlessAnEarlierBlastDestroyedIt) {
    Swarm& apart = sprinters({0, 300, 600});
    apart.detonate();
    EXPECT_EQ(errors().size(), 3u);
    for (Rover* r : apart.members) EXPECT_FALSE(r->alive());

    // Half a unit apart, so one blast reaches all three. Three errors are already logged, and this
    // swarm's first drone is number 4 of the world.
    Swarm& together = sprinters({-300, -300.5, -299.5});
    together.detonate();
    // The first blast destroys the two others, which then do nothing.
    ASSERT_EQ(errors().size(), 4u);
    EXPECT_EQ(errors().front().rfind("Drone Sprinter #4 (our) detonated at [", 0), 0u);
    for (Rover* r : together.members) EXPECT_FALSE(r->alive());
}

TEST_F(SwarmTest, StrategyGoesToEveryMemberAndIsReadFromTheFirst) {
    Swarm& swarm = sprinters({0, 10, 20});
    swarm.set_mode(strategy_kind("ModeTightSpiral"));
    for (Rover* r : swarm.members) EXPECT_EQ(r->mode()->text(), "ModeTightSpiral");
    // Compares pointers: the swarm hands back the first member's own mode object.
    EXPECT_EQ(swarm.mode(), swarm.members[0]->mode());
    EXPECT_EQ(world.game.status_bar.messages().size(), 3u);  // each member announces itself
}

TEST_F(SwarmTest, PossibleTargetsAreWhatAnyMemberSeesEachOnce) {
    Swarm& swarm = sprinters({0, 10, 20, 30});
    Rover& enemy = place_drone(world, builtins.DroneViper, 15, 5, 0, true);
    EnemyBase& base = place_enemy_base(world, 25, -5);
    scene.actualize_visible_objects();
    swarm.members[0]->set_mode(strategy_kind("DestroyClosestEnemy"));
    swarm.members[1]->set_mode(strategy_kind("DestroyEnemyBase"));
    swarm.members[2]->set_mode(strategy_kind("DestroyClosestEnemy"));  // the same target again
    // The fourth keeps the idle strategy, which offers no targets.
    EXPECT_EQ(swarm.get_possible_targets(), (std::vector<SceneObject*>{&enemy, &base}));

    std::size_t lines = world.game.status_bar.messages().size();
    swarm.set_target(&enemy);  // members without targets are skipped quietly
    // Member 1 looks for bases, yet it takes the enemy drone as well. The cast is valid for these
    // three only, since member 3 has the idle mode.
    for (int i : {0, 1, 2}) EXPECT_EQ(static_cast<FindAndDestroy*>(swarm.members[i]->mode())->target, &enemy);
    EXPECT_EQ(swarm.members[3]->mode()->text(), "ModeNone");
    EXPECT_EQ(world.game.status_bar.messages().size(), lines);
}

}  // namespace
