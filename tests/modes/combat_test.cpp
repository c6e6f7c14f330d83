/*
 * Tests how the fighting and searching strategies choose a target and turn the choice into
 * movement. A strategy picks from the candidates its drone knows of, stores the pick in target and
 * steers through a ModeToPosition held in sub_mode; without a target it falls back to a spiral.
 * Most tests use step(), which refreshes visibility before it runs the strategy, since the choice
 * depends on what has been seen. The search for a base runs in whole frames instead, and the last
 * group looks at the line drawn to a target.
 */
#include "modes/combat.h"

#include <string>

#include "base.h"
#include "modes/straight.h"
#include "modes/to_position.h"
#include "modes_fixture.h"
#include "random.h"
#include "scene/scene.h"
#include "ux/screen.h"
#include "ux/ux.h"

namespace {

class Combat : public ModesTest {
protected:
    // Gives the drone the kind and answers its strategy.
    template <typename M>
    M& give(Rover& rover, const char* kind) {
        // M must be the class that the kind builds, since the result is dereferenced even if the
        // expectation fails. EXPECT is used because a fatal ASSERT can't return from a function
        // with a return value.
        rover.driver.set_mode(strategy_kind(kind));
        auto* mode = as<M>(&rover.driver.mode());
        EXPECT_NE(mode, nullptr);
        return *mode;
    }

    // The visibility step, then one step of the strategy alone (no detonation rule).
    void step(Mode& mode) {
        // Must come first, or the strategy would choose from an outdated view after a test has
        // placed, moved or killed something. Neither the clock nor rover.update() runs, so drones
        // stay exactly where the test put them.
        world.scene->actualize_visible_objects();
        mode.do_();
    }

    static SceneObject* run_target(Mode& mode) {
        // The result is null both when there is no sub-mode and when it is another kind, such as a
        // spiral leg, because the cast accepts a null pointer.
        auto* run = as<ModeToPosition>(mode.sub_mode.get());
        return run ? run->target_object() : nullptr;
    }

    // Damage equal to the maximum is already enough to count as dead; it need not be exceeded.
    static void kill(DamageableObject& object) { object.damage = object.max_damage(); }
};

TEST_F(Combat, DestroyEnemyBaseTakesTheNearestSeenFoeBaseAndTheFirstAmongEquals) {
    struct Case {
        double second_x;
        int expected;
    };
    // The first base is 10 m away. A second one at 10 m ties and loses to the earlier candidate,
    // one at 9.99 m wins, and one at 10.01 m loses.
    for (Case c : {Case{10, 0}, Case{9.99, 1}, Case{10.01, 0}}) {
        // A new world for each case keeps the bases of the previous case out of the candidates.
        TestWorld fresh;
        Rover& rover = place_drone(fresh, fresh.game.own_drone_set.builtins.TrackedRover, 0, 0);
        place_home_base(fresh, 0, 2);  // nearer, but a friend
        EnemyBase& first = place_enemy_base(fresh, -10, 0);
        EnemyBase& second = place_enemy_base(fresh, c.second_x, 0);
        rover.driver.set_mode(strategy_kind("DestroyEnemyBase"));
        auto& mode = *as<DestroyEnemyBase>(&rover.driver.mode());
        fresh.scene->actualize_visible_objects();
        // The order matters as much as the content: the index checked next points into this list,
        // and ties are settled by it. The home base at 2 m must be absent, or it would win.
        EXPECT_EQ(mode.get_possible_targets(), (std::vector<SceneObject*>{&first, &second}));
        EXPECT_EQ(mode.get_target_index(), static_cast<std::size_t>(c.expected)) << c.second_x;
        mode.do_();
        SceneObject* expected = c.expected == 0 ? static_cast<SceneObject*>(&first) : &second;
        EXPECT_EQ(mode.target, expected) << c.second_x;
        EXPECT_EQ(run_target(mode), expected);
        EXPECT_NE(fresh.stdout_text().find("Target for Peon #1 set to EnemyBase\n"), std::string::npos);
    }
}

TEST_F(Combat, DestroyEnemyBaseCirclesUntilABaseIsSeenByAnyOwnDrone) {
    Rover& hunter = drone(0, 0, 0);
    EnemyBase& base = place_enemy_base(world, 300, 0);
    auto& mode = give<DestroyEnemyBase>(hunter, "DestroyEnemyBase");
    // The base is 300 m off and a Peon detects up to 20 m, so the spiral goes on. The turn rate
    // climbs by 6 a step, from 0 to 6, 12 and 18, and then stays at the limit of 18.
    for (double rotation : {6.0, 12.0, 18.0, 18.0}) {
        step(mode);
        EXPECT_EQ(mode.target, nullptr);
        EXPECT_NE(as<ModeTightSpiral>(mode.sub_mode.get()), nullptr);
        EXPECT_DOUBLE_EQ(hunter.chassis.speed(), hunter.chassis.max_speed());
        EXPECT_DOUBLE_EQ(hunter.chassis.rotation_speed(), rotation);
    }
    // At 290 the scout is 10 m from the base, inside its own 20 m range, while the hunter is still
    // 300 m away.
    drone(290, 0, 0);  // a scout sees the base
    step(mode);
    EXPECT_EQ(mode.target, &base);
    EXPECT_EQ(run_target(mode), &base);
    EXPECT_DOUBLE_EQ(hunter.chassis.rotation_speed(), 18) << "the base lies 90 degrees to the right";
}

// The nearest pick as written: the first candidate strictly nearer than everything before it,
// starting from 9,999,999 m.
std::size_t plain_nearest(const Rover& rover, const std::vector<SceneObject*>& candidates) {
    // The start value acts as a limit: a candidate at or beyond it can't be strictly nearer. The
    // strict comparison also keeps the earlier of two equal distances.
    double best = 9999999;
    std::size_t index = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (rover.distance_to(*candidates[i]) < best) {
            best = rover.distance_to(*candidates[i]);
            index = i;
        }
    }
    // Stays 0 when nothing is under the limit, which selects the first candidate, but also when
    // the list is empty. Callers must therefore check for an empty list before they index with it.
    return index;
}

TEST_F(Combat, NearestPickEqualsThePlainRuleAmongManyTies) {
    // Foes on whole metres round the hunter share many distances (5 m: (3, 4), (4, 3), (5, 0), ...);
    // some stand beyond 9,999,999 m, where none may be picked. The hunter stands amid them, or far
    // off, or beyond the reach of the drivers' nearby index.
    const Vec2 hunter_places[] = {{0.5, -0.25}, {0.5, -0.25}, {1500.5, -900.25}, {-2e5, 3e4}};
    for (std::uint64_t seed : {3u, 4u, 5u, 6u}) {
        TestWorld fresh(seed, false);
        SeededRandom random(seed);
        // Seeds 3 to 6 map to places 0 to 3, so a new seed needs a matching entry in
        // hunter_places.
        const Vec2 at = hunter_places[seed - 3];
        Rover& hunter = place_drone(fresh, fresh.game.own_drone_set.builtins.DroneViper, at.x, at.y, 0, true);
        int spread = random.uniform_int(1, 40);
        for (int i = 0; i < 150; ++i) {
            // Now and then a foe is put 20,000,000 m out, well beyond the 9,999,999 m limit, to
            // mix unpickable candidates with the near ones.
            double far = random.uniform_int(0, 30) == 0 ? 2e7 : 0;
            // The offsets 0.5 and -0.25 match the fractions of the first three hunter places. Both
            // are exact in binary, so the differences there are whole metres and equal distances
            // tie exactly instead of differing by rounding.
            place_drone(fresh, fresh.game.own_drone_set.builtins.TrackedRover,
                        0.5 + random.uniform_int(-spread, spread) + far, -0.25 + random.uniform_int(-spread, spread));
        }
        hunter.driver.set_mode(strategy_kind("DestroyClosestEnemy"));
        auto& mode = *as<DestroyClosestEnemy>(&hunter.driver.mode());
        fresh.scene->actualize_visible_objects();
        // The pick as the strategy makes it, without and with the drivers' nearby index.
        auto check_pick = [&](const std::vector<SceneObject*>& candidates) {
            SceneObject* expected = candidates.empty() ? nullptr : candidates[plain_nearest(hunter, candidates)];
            EXPECT_EQ(mode.nearest_candidate(), expected) << "seed " << seed;
            // Opened after the first comparison, so that one runs without the index and the next
            // with it. The scope ends with the lambda, which leaves the following round without an
            // index again.
            Scene::NearbyIndexScope index(*fresh.scene);
            // Without this check, a scope that built no index would let the second comparison
            // repeat the first unnoticed.
            ASSERT_TRUE(fresh.scene->has_nearby_index());
            EXPECT_EQ(mode.nearest_candidate(), expected) << "seed " << seed << ", with the index";
        };
        // Up to 20 of the 150 foes are removed this way, so ties are met again with changing sets
        // of candidates.
        for (int round = 0; round < 20; ++round) {
            auto candidates = mode.get_possible_targets();
            // Compares positions in the list, while check_pick compares the chosen objects; the
            // two ways of picking have to agree.
            ASSERT_EQ(mode.get_target_index(), plain_nearest(hunter, candidates)) << "seed " << seed;
            check_pick(candidates);
            // The nearest goes; the next pick is among the rest.
            if (candidates.empty()) break;
            auto* nearest = dynamic_cast<Rover*>(candidates[plain_nearest(hunter, candidates)]);
            nearest->damage = nearest->max_damage() + 1;
        }
        // Only the far ones left: the first of them is the pick. Then none at all.
        for (SceneObject* foe : mode.get_possible_targets())
            if (hunter.distance_to(*foe) < 9999999) static_cast<Rover*>(foe)->damage = 1e9;
        // With just the distant foes left, plain_nearest finds nothing under its limit and returns
        // 0, so the first of them is expected.
        check_pick(mode.get_possible_targets());
        for (SceneObject* foe : mode.get_possible_targets()) static_cast<Rover*>(foe)->damage = 1e9;
        // The list is empty now, so the expected pick is null, with and without the index.
        check_pick(mode.get_possible_targets());
    }
}

TEST_F(Combat, DestroyClosestEnemyKeepsItsTargetUntilItDies) {
    // An enemy hunter sees every live drone of the player, however far.
    Rover& hunter = drone(0, 0, 0, true);
    Rover& far = drone(0, 100);
    Rover& farther = drone(0, -200);
    drone(0, 90, 0, true);  // seen beside `far`, nearer, but a friend of the hunter
    auto& mode = give<DestroyClosestEnemy>(hunter, "DestroyClosestEnemy");
    step(mode);
    // The distances are 100 m and 200 m; the friend at 90 m would win if sides were ignored.
    EXPECT_EQ(mode.target, &far);
    EXPECT_EQ(run_target(mode), &far);

    // The distance drops from 200 m to 50 m, half that of the current target, so a strategy that
    // chose anew in each step would switch here.
    farther.position().y = -50;  // now nearer: no effect while the target lives
    step(mode);
    EXPECT_EQ(mode.target, &far);
    EXPECT_EQ(run_target(mode), &far);

    kill(far);
    step(mode);
    EXPECT_EQ(mode.target, &farther) << "picks again in the frame the target is found dead";
    EXPECT_EQ(run_target(mode), &farther);

    kill(farther);
    // The runs before this left a turn rate behind. Clearing it lets the sequence below start at
    // 6.
    hunter.chassis.set_rotation_speed(0);
    for (double rotation : {6.0, 12.0, 18.0, 18.0}) {
        // A fresh spiral every frame: it starts from the heading the drone has at that moment.
        hunter.position().angle = *hunter.position().angle + 7;
        step(mode);
        EXPECT_EQ(mode.target, nullptr);
        auto* spiral = as<ModeTightSpiral>(mode.sub_mode.get());
        ASSERT_NE(spiral, nullptr);
        EXPECT_DOUBLE_EQ(spiral->initial_direction.value(), heading(hunter));
        EXPECT_DOUBLE_EQ(hunter.chassis.rotation_speed(), rotation);
        EXPECT_DOUBLE_EQ(hunter.chassis.speed(), hunter.chassis.max_speed());
    }
}

TEST_F(Combat, ATargetSetFromOutsideIsFollowedAtOnceOnlyByDestroyClosestEnemy) {
    Rover& closest = drone(0, 0, 0, true);
    Rover& bases_hunter = drone(0, 10, 0, true);
    Rover& a = drone(0, 100);
    Rover& b = drone(100, 0);
    HomeBase& home1 = place_home_base(world, -300, 0);
    HomeBase& home2 = place_home_base(world, 300, 0);

    auto& chase = give<DestroyClosestEnemy>(closest, "DestroyClosestEnemy");
    step(chase);
    // Both foes are 100 m away, so the one placed first is chosen.
    ASSERT_EQ(chase.target, &a);
    closest.set_target(&b);
    // The target changes within set_target itself; the run towards it is replaced in the next
    // step.
    EXPECT_EQ(chase.target, &b);
    step(chase);
    EXPECT_EQ(chase.target, &b);
    EXPECT_EQ(run_target(chase), &b);

    auto& raid = give<DestroyEnemyBase>(bases_hunter, "DestroyEnemyBase");
    step(raid);
    // From (0, 10) both home bases are equally far, so the tie goes to the first.
    ASSERT_EQ(raid.target, &home1);
    bases_hunter.set_target(&home2);
    step(raid);
    EXPECT_EQ(raid.target, &home2);
    EXPECT_EQ(run_target(raid), &home1) << "the run towards the old target goes on";

    // An empty target makes the strategy choose again.
    bases_hunter.set_target(nullptr);
    step(raid);
    // Choosing again meets the same tie and returns to the first base, which shows that home2 was
    // not remembered.
    EXPECT_EQ(raid.target, &home1);
}

TEST_F(Combat, StrategiesWithoutTargetsOfferNoneAndIgnoreOne) {
    Rover& rover = drone();
    // At 500 m the foe is far outside the 20 m detection range, so RoamAndDestroy has no reason of
    // its own to run at it. A run could come just from the target set below.
    Rover& foe = drone(0, 500, 0, true);
    for (const char* kind : {"RoamAndDestroy", "FindEnemyBase", "ModeTightSpiral"}) {
        rover.driver.set_mode(strategy_kind(kind));
        rover.set_target(&foe);
        EXPECT_TRUE(rover.get_possible_targets().empty()) << kind;
        step(rover.driver.mode());
        EXPECT_EQ(run_target(rover.driver.mode()), nullptr) << kind;
    }
}

TEST_F(Combat, RoamAndDestroyHeadsForTheFirstFoeInRangeADroneBeforeABase) {
    Rover& rover = drone(0, 0, 0);
    drone(3, 0);  // a friend in range changes nothing
    auto& mode = give<RoamAndDestroy>(rover, "RoamAndDestroy");
    step(mode);
    EXPECT_NE(as<ModeGoStraightForTime>(mode.sub_mode.get()), nullptr) << "no foe: the spiral goes on";

    // The base is 5 m away, within detection range, and its run replaces the straight leg checked
    // above.
    EnemyBase& base = place_enemy_base(world, 0, -5);
    step(mode);
    EXPECT_EQ(run_target(mode), &base);

    // At 15 m the drone is three times as far as the base. The run is redirected although the base
    // is still there, so the choice is made anew in this step.
    Rover& foe = drone(0, 15, 0, true);  // farther than the base, but drones come first
    step(mode);
    EXPECT_EQ(run_target(mode), &foe);
    // The foe lies dead ahead at bearing 0, so no slowing down for a turn is expected.
    EXPECT_DOUBLE_EQ(rover.chassis.speed(), rover.chassis.max_speed());
}

TEST_F(Combat, FindEnemyBaseStopsInTheFrameAFoeBaseComesInRange) {
    Rover& falcon = place_drone(world, builtins().ObserverRover, 0, 0, 90);
    place_home_base(world, 20, 0);  // a friend base does not count
    EnemyBase& base = place_enemy_base(world, 140, 0);
    falcon.driver.set_mode(strategy_kind("FindEnemyBase"));
    const double range = falcon.detect_distance;
    int frames = 0;
    // The cap of 500 frames is 20 s of game time at 0.04 s a frame; it keeps a search that fails
    // to end from hanging the test.
    while (!is_idle(falcon) && frames < 500) {
        double before = falcon.distance_to(base);
        // A drone that is still searching must be out of range before the frame. Together with the
        // check after the switch, this pins the stop to the first frame in range, neither early
        // nor late.
        EXPECT_GT(before, range);
        std::string out = world.stdout_text();
        std::size_t lines = world.game.status_bar.messages().size();
        frame(falcon);
        ++frames;
        if (is_idle(falcon)) {
            EXPECT_LE(falcon.distance_to(base), range);
            EXPECT_EQ(world.stdout_text(), out) << "no status line for the switch";
            EXPECT_EQ(world.game.status_bar.messages().size(), lines);
        }
    }
    // Tells a real stop from a loop that ran into the frame cap.
    ASSERT_TRUE(is_idle(falcon));
    EXPECT_TRUE(falcon.alive());
    EXPECT_EQ(falcon.chassis.speed(), 0);
    EXPECT_EQ(falcon.chassis.rotation_speed(), 0);
}

class CombatDrawing : public ModesTest {
protected:
    // Drawing needs a world with a screen, which ModesTest leaves out by default.
    CombatDrawing() : ModesTest(true) {}

    // Drawing a drone may produce other lines too, so the strategy mark is picked out by its
    // colour. A change of that colour has to be made here as well, or the checks for no line would
    // pass without meaning.
    std::vector<CanvasOp> target_lines() const {
        std::vector<CanvasOp> lines;
        for (const CanvasOp& op : world.window.canvas_.of(CanvasOp::line))
            if (op.color == Color{100, 100, 255}) lines.push_back(op);
        return lines;
    }
};

TEST_F(CombatDrawing, OwnDronesDrawALineToTheirTargetWhileOneIsSet) {
    Rover& own = drone(10, 20, 0);
    Rover& enemy = drone(-50, 20, 0, true);
    EnemyBase& base = place_enemy_base(world, 60, 80);
    HomeBase& home = place_home_base(world, -100, -100);
    UX& ux = *world.game.ux_object;
    const Position centre(5, 5);

    own.driver.set_mode(strategy_kind("DestroyEnemyBase"));
    enemy.driver.set_mode(strategy_kind("DestroyEnemyBase"));
    // The canvas keeps its operations, so it is cleared before each round of drawing to count just
    // the new ones.
    world.canvas().clear();
    own.draw(ux, centre);
    EXPECT_TRUE(target_lines().empty()) << "no target yet";

    own.set_target(&base);
    // The enemy gets a target as well; otherwise its missing line could be explained by having
    // nothing to point at.
    enemy.set_target(&home);
    world.canvas().clear();
    own.draw(ux, centre);
    enemy.draw(ux, centre);
    auto lines = target_lines();
    ASSERT_EQ(lines.size(), 1u) << "enemy drones draw no strategy marks";
    // Points are drawn relative to the centre (5, 5): the drone at (10, 20) becomes (5, 15) and
    // the base at (60, 80) becomes (55, 75).
    EXPECT_EQ(lines[0].a, ux.screen.translate_position_to_screen({5, 15}));
    EXPECT_EQ(lines[0].b, ux.screen.translate_position_to_screen({55, 75}));

    own.set_target(nullptr);
    world.canvas().clear();
    own.draw(ux, centre);
    EXPECT_TRUE(target_lines().empty());
}

}  // namespace
