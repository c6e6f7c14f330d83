/*
 * Exercises launching drones from home and enemy bases: price checks against the score, the
 * one-Transponder limit, the enemy's timed launches, and how bases are named and drawn. Home tests
 * act on one placed base, either through the scene's swarm launch, which makes three attempts at
 * the active base, or by calling the base directly. Enemy tests replace chance with scripted
 * answers and move a clock by hand, so class, heading and launch time are exact. Results are read
 * from the state both sides share: the score, the scene's drone list and number counter, the
 * played sounds and the status bar.
 */
#include "base.h"

#include <gtest/gtest.h>

#include "modes/mode.h"
#include "support/drones.h"
#include "support/scripted_world.h"
#include "swarm.h"

namespace {

// Status lines of one colour, oldest first.
std::vector<std::string> lines(const Game& game, Color color) {
    std::vector<std::string> out;
    const auto& messages = game.status_bar.messages();
    // The status bar keeps its newest message at the front, so walking it backwards gives the
    // order in which things happened.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if (it->color == color) out.push_back(it->message);
    return out;
}

// Members are initialised in the order they are declared, and the references below are bound from
// world, so world has to stay first.
struct HomeBaseTest : ::testing::Test {
    TestWorld world;
    Scene& scene = *world.scene;
    BuiltinClasses& builtins = world.game.own_drone_set.builtins;
    HomeBase& home = place_home_base(world, -0.5, -0.5);

    // The swarm launch goes through the scene's active base, so one must be set before each test;
    // tests that call home.spawn_drone directly don't depend on it.
    void SetUp() override { scene.active_home_base = &home; }
    std::vector<std::string> warnings() { return lines(world.game, Statusbar::WARNING_COLOR); }
};

TEST_F(HomeBaseTest, ASwarmIsLaunchedWhileTheBudgetLastsAndEachDroneIsPaid) {
    // Two launches fit: 8000 - 3833 = 4167, then 4167 - 3833 = 334. The third attempt is refused
    // with the 334 that is left, and the two paid drones still form a swarm.
    world.game.score = 8000;
    scene.spawn_swarm_from_active_home_base(builtins.FastTrackedRover);

    EXPECT_EQ(warnings(),
              (std::vector<std::string>{"Drone Sprinter #1 spawned by us", "Drone Sprinter #2 spawned by us",
                                        "Drone costs 3833, you have only 334"}));
    EXPECT_EQ(world.game.score, 334);
    EXPECT_EQ(world.sound.played, (std::vector<std::string>{"spawned_own.flac", "spawned_own.flac"}));
    ASSERT_EQ(scene.swarms.size(), 1u);
    EXPECT_EQ(scene.swarms[0]->size(), 2u);
    EXPECT_EQ(scene.swarms[0]->members, scene.rovers());
}

TEST_F(HomeBaseTest, ABudgetEqualToThePriceIsEnough) {
    world.game.score = 3833;
    EXPECT_NE(home.spawn_drone(builtins.FastTrackedRover), nullptr);
    EXPECT_EQ(world.game.score, 0);
}

TEST_F(HomeBaseTest, TooSmallABudgetLaunchesNothingAndListsNoSwarm) {
    world.game.score = 3832;
    scene.spawn_swarm_from_active_home_base(builtins.FastTrackedRover);
    // A refusal doesn't end the swarm launch: all three attempts are made, and each reports the
    // same untouched 3832.
    EXPECT_EQ(warnings(), std::vector<std::string>(3, "Drone costs 3833, you have only 3832"));
    EXPECT_TRUE(scene.rovers().empty());
    EXPECT_TRUE(scene.swarms.empty());
    EXPECT_TRUE(world.sound.played.empty());
    EXPECT_EQ(world.game.score, 3832);
}

TEST_F(HomeBaseTest, ALaunchedDroneStandsOnTheBaseWithItsStrategyAndAWholeHeading) {
    Rover* drone = home.spawn_drone(builtins.HeavyTrackedRover);
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->position().vector2(), (Vec2{-0.5, -0.5}));
    ASSERT_TRUE(drone->position().angle.has_value());
    double heading = *drone->position().angle;
    // The heading is drawn at random here, so the test can pin only its form: a whole number of
    // degrees from 0 to 359.
    EXPECT_EQ(heading, std::floor(heading));
    EXPECT_GE(heading, 0);
    EXPECT_LE(heading, 359);
    EXPECT_FALSE(drone->enemy);
    EXPECT_EQ(drone->mode()->text(), "DestroyEnemyBase");
    // The strategy notice and the launch notice differ in colour, which is why each is looked up
    // in its own list.
    EXPECT_EQ(lines(world.game, Statusbar::MESSAGE_COLOR),
              std::vector<std::string>{"Bobby #1 strategy set to DestroyEnemyBase"});
    EXPECT_EQ(warnings(), std::vector<std::string>{"Drone Bobby #1 spawned by us"});
}

TEST_F(HomeBaseTest, OnlyOneTransponderAtATimeAndTheRefusedOnesCostNothing) {
    const long long start = world.game.score;
    scene.spawn_swarm_from_active_home_base(builtins.TransponderRover);
    const std::string refusal =
        "Cannot spawn another Transponder, already have one. This is HACK, more transponders interfere";
    // One attempt of the three succeeds and two are refused, so the price of 2503 is taken once
    // and the swarm has a single member.
    EXPECT_EQ(warnings(), (std::vector<std::string>{"Drone Transponder #1 spawned by us", refusal, refusal}));
    EXPECT_EQ(world.game.score, start - 2503);
    EXPECT_EQ(world.sound.played, std::vector<std::string>{"spawned_own.flac"});
    ASSERT_EQ(scene.swarms.size(), 1u);
    EXPECT_EQ(scene.swarms[0]->size(), 1u);

    // A player's clone of it is not limited; neither is it once the first one is dead.
    auto clone = std::make_shared<DroneClass>(builtins.TransponderRover);
    clone->own.class_name = "Echo";
    EXPECT_NE(home.spawn_drone(clone), nullptr);
    // Damage far above the maximum makes the first Transponder a wreck. It stays in the drone
    // list, so the limit has to count living ones only.
    scene.rovers()[0]->damage = 1e9;
    EXPECT_NE(home.spawn_drone(builtins.TransponderRover), nullptr);
}

// The last argument places the drone on the enemy's side, while the limit looks at the player's
// own drones.
TEST_F(HomeBaseTest, AnEnemyTransponderDoesNotCountAgainstTheLimit) {
    place_drone(world, builtins.TransponderRover, 300, 300, 0, true);
    EXPECT_NE(home.spawn_drone(builtins.TransponderRover), nullptr);
}

TEST_F(HomeBaseTest, ADestroyedBaseLaunchesNothingSilentlyAndTakesNoMoney) {
    // Damage equal to the maximum already counts as destroyed. Such a base differs from one short
    // of money: it gives no warning at all, where a lack of budget is reported on every attempt.
    home.damage = home.max_damage();
    const long long start = world.game.score;
    scene.spawn_swarm_from_active_home_base(builtins.FastTrackedRover);
    EXPECT_TRUE(scene.rovers().empty());
    EXPECT_TRUE(scene.swarms.empty());
    EXPECT_EQ(world.game.score, start);
    EXPECT_TRUE(world.sound.played.empty());
    EXPECT_TRUE(world.game.status_bar.messages().empty());
}

TEST_F(HomeBaseTest, NameAndSymbolShowHealthOrTheWreck) {
    EXPECT_EQ(home.get_name(), "Home base (100%)");
    EXPECT_EQ(home.label(), "Home base (100%)");
    EXPECT_EQ(home.text(), "HomeBase");
    DrawEntries intact;
    home.get_drawing_functions(5, intact);
    ASSERT_EQ(intact.size(), 1u);  // the square only, no relay ring
    EXPECT_EQ(std::get<RectShape>(intact[0].shape), (RectShape{20, 20, colors::blue, 0}));
    // An offset of -10 on both axes centres the 20 wide square on the base's position.
    EXPECT_EQ(intact[0].offset, (Vec2{-10, -10}));
    EXPECT_EQ(intact[0].layer, "objects");

    home.damage = 10000.5;
    EXPECT_EQ(home.get_name(), "Home base (50%)");
    EnemyBase& enemy = place_enemy_base(world, 10, 10);
    enemy.damage = 20000;
    EXPECT_EQ(enemy.get_name(), "Enemy base wreck");
    DrawEntries wreck;
    enemy.get_drawing_functions(5, wreck);
    // A wreck is drawn as two entries instead of the square; the first is a red diagonal across
    // the same area, from -10 to 10.
    ASSERT_EQ(wreck.size(), 2u);
    EXPECT_EQ(std::get<LineShape>(wreck[0].shape), (LineShape{{-10, -10}, {10, 10}, colors::red}));
}

// Enemy launches, on a random source the test chooses.
struct EnemyBaseTest : ::testing::Test {
    ScriptedWorld world;
    Scene& scene = world.make_scene();
    BuiltinClasses& builtins = world.game.own_drone_set.builtins;

    EnemyBase& add_enemy_base(double x, double y) {
        // The scene owns the base through a unique_ptr, so the returned reference stays valid when
        // the list grows and its pointers are moved.
        scene.enemy_bases.push_back(std::make_unique<EnemyBase>(scene, x, y));
        return *scene.enemy_bases.back();
    }
};

TEST_F(EnemyBaseTest, TheClassIsDrawnFromTwoVipersAPiggyAndATango) {
    EnemyBase& base = add_enemy_base(100, 50);
    // The list position is the random answer that selects the class. The Viper fills positions 0
    // and 1, which gives it two chances in four.
    const std::vector<DroneClassPtr> expected = {builtins.DroneViper, builtins.DroneViper, builtins.DronePiggy,
                                                 builtins.DroneTango};
    for (int choice = 0; choice < 4; ++choice) {
        world.random.calls.clear();
        // The order of the answers matters: the first draw, from 0 to 3, picks the class and the
        // second, from 0 to 359, the heading. Clearing the recorded calls beforehand lets the
        // check below see just this launch.
        world.random.answers = {choice, 359};
        base.spawn_rover();
        Rover& drone = *scene.rovers().back();
        EXPECT_EQ(drone.drone_class, expected[choice]) << choice;
        EXPECT_TRUE(drone.enemy);
        EXPECT_EQ(drone.position().angle, 359.0);
        EXPECT_EQ(world.random.calls, (std::vector<std::pair<int, int>>{{0, 3}, {0, 359}}));
    }
    EXPECT_EQ(world.sound.played, std::vector<std::string>(4, "spawned_enemy.wav"));
    EXPECT_EQ(lines(world.game, Statusbar::WARNING_COLOR).back(),
              "Drone " + builtins.DroneTango->class_name() + " #4 spawned by enemy");
    // Enemy drones are launched singly and are not grouped into swarms, unlike the player's.
    EXPECT_TRUE(scene.swarms.empty());
}

// The limit is strict: at exactly 40 seconds nothing happens, at 40.01 a drone is launched and the
// timer restarts from that moment. Another 39 seconds are then too few for a second one.
TEST_F(EnemyBaseTest, TheTimerLaunchesOnlyAfterMoreThanFortySeconds) {
    EnemyBase& base = add_enemy_base(100, 50);
    const double placed = world.clock.now();
    EXPECT_EQ(base.spawn_start, placed);
    world.clock.advance(40);
    base.do_();
    EXPECT_TRUE(scene.rovers().empty());
    world.clock.advance(0.01);
    base.do_();
    EXPECT_EQ(scene.rovers().size(), 1u);
    EXPECT_EQ(base.spawn_start, placed + 40.01);
    world.clock.advance(39);
    base.do_();
    EXPECT_EQ(scene.rovers().size(), 1u);
}

TEST_F(EnemyBaseTest, ADestroyedBaseKeepsItsTimerButLaunchesNothingAndIsSilent) {
    EnemyBase& base = add_enemy_base(100, 50);
    base.damage = base.max_damage();
    world.clock.advance(41);
    base.do_();
    EXPECT_TRUE(scene.rovers().empty());
    EXPECT_TRUE(world.sound.played.empty());
    EXPECT_TRUE(world.game.status_bar.messages().empty());
    // The timer restarts on a wreck too, at 41 seconds here, although no drone comes out.
    EXPECT_EQ(base.spawn_start, world.clock.now());
}

// The number comes from a counter in the scene, not from the base or the class, so the enemy's
// launch takes #2 and the next Sprinter becomes #3.
TEST_F(EnemyBaseTest, DroneNumbersAreSharedByBothSides) {
    EnemyBase& base = add_enemy_base(100, 50);
    scene.home_bases.push_back(std::make_unique<HomeBase>(scene, 0, 0));
    HomeBase& home = *scene.home_bases.back();
    home.spawn_drone(builtins.FastTrackedRover);
    base.spawn_rover();
    home.spawn_drone(builtins.FastTrackedRover);
    ASSERT_EQ(scene.rovers().size(), 3u);
    EXPECT_EQ(scene.rovers()[0]->name(), "Sprinter #1");
    EXPECT_EQ(scene.rovers()[1]->ip, "#2");
    EXPECT_EQ(scene.rovers()[2]->name(), "Sprinter #3");
    // The counter holds the number the next drone will get, hence 4 after three launches.
    EXPECT_EQ(scene.drone_index, 4);
}

}  // namespace
