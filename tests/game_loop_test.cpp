#include "game_loop.h"

#include <gtest/gtest.h>

#include "base.h"
#include "battle_input.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "support/recording_canvas.h"
#include "support/world.h"
#include "ux/keyboard.h"
#include "ux/screen.h"

namespace {

struct Battle {
    explicit Battle(int enemy_bases = 1) {
        w.scene->enemy_bases_count = enemy_bases;
        w.game.start();
    }
    TestWorld w;
    Keyboard keyboard{w.clock, w.window.keys_};
    GameLoop loop{w.game, w.window, keyboard};
};

void destroy(DamageableObject& o) { o.damage = o.max_damage(); }

}  // namespace

TEST(GameLoop, FirstSpawnsThenFramesCountFromOne) {
    Battle b(2);
    b.loop.begin();
    EXPECT_EQ(b.w.scene->rovers().size(), 3u + 2u);  // a swarm of 3 Sprinters and one drone per enemy base
    EXPECT_NE(b.w.stdout_text().find("Spawning some drones"), std::string::npos);
    b.loop.frame();
    EXPECT_EQ(b.w.game.loop, 1);
    EXPECT_EQ(b.w.window.presented, 1);
}

TEST(GameLoop, FirstFrameLastsOneFrameHoweverLongTheScreensTook) {
    Battle b;
    b.w.clock.advance(45);
    b.loop.begin();
    b.loop.frame();
    ASSERT_EQ(b.w.game.graph.values.size(), 1u);
    EXPECT_DOUBLE_EQ(b.w.game.graph.values.front(), 0.04);
}

// The set-up between the battle's start and its first frame (placing the bases, making and pruning
// the replay file) is not in the first frame's time step, which steps the drones by one frame, but
// it is in the battle's time, which runs from the start. The keyboard's lockout reads the start's
// time in the first frame, as a replay gives it back.
TEST(GameLoop, SetUpBeforeTheFirstFrameIsLeftOutOfItsStepButCountsInTheBattlesTime) {
    TestWorld w;
    w.scene->enemy_bases_count = 1;
    const double start = w.clock.now();
    w.game.game_clock.start(start);
    w.game.start();
    w.clock.advance(0.7);  // the replay file is made and the replays folder pruned
    LiveInput live(w.window, w.clock, GameLoop::FPS);
    GameLoop loop(w.game, w.window, live, start - 0.1);
    loop.begin(start);
    w.window.keys_.press(keys::letter('h'));  // the lockout ran out at start + 0.1
    loop.frame();
    ASSERT_EQ(w.game.graph.values.size(), 1u);
    EXPECT_DOUBLE_EQ(w.game.graph.values.front(), 0.04);
    // The start time was set before the bases were placed: the battle's time includes the set-up.
    EXPECT_NEAR(*w.game.game_duration(), 0.74, 1e-9);
    EXPECT_EQ(w.game.active_submenu, nullptr) << "the first frame's keys read a time past the start";
    w.window.keys_.release(keys::letter('h'));
    for (int i = 0; i < 9; ++i) loop.frame();
    EXPECT_NEAR(*w.game.game_duration(), 1.1, 1e-9);
}

// The Stats show the frame counter as it is in the frame drawn: "LOP: n" in frame n. A frame in which
// the battle stands paused is not counted, also the one that takes the pause key, and the one that
// takes the key to go on is.
TEST(GameLoop, EachFrameDrawsItsOwnNumberAndPausedFramesAreNotCounted) {
    Battle b;
    b.loop.begin();
    auto drawn_count = [&b] {
        b.w.canvas().clear();
        b.loop.frame();
        for (const auto& op : b.w.canvas().ops)
            if (op.kind == CanvasOp::text && op.str.starts_with("LOP: ")) return std::stoll(op.str.substr(5));
        return -1LL;
    };
    EXPECT_EQ(drawn_count(), 1);
    EXPECT_EQ(drawn_count(), 2);
    b.w.clock.advance(1);  // past the key lockout
    b.w.window.keys_.press(keys::Pause);
    EXPECT_EQ(drawn_count(), 3);  // drawn before its keys paused it
    b.w.window.keys_.release(keys::Pause);
    EXPECT_EQ(b.w.game.loop, 2);
    b.w.clock.advance(1);
    EXPECT_EQ(drawn_count(), 2);
    EXPECT_EQ(b.w.game.loop, 2);
    b.w.window.keys_.press(keys::Pause);
    EXPECT_EQ(drawn_count(), 2);  // drawn while it still stood
    EXPECT_EQ(b.w.game.loop, 3);
    b.w.window.keys_.release(keys::Pause);
    EXPECT_EQ(drawn_count(), 4);
}

TEST(GameLoop, AverageFrameRateIsFirstWorkedOutInFrameTen) {
    Battle b;
    b.loop.begin();
    for (int i = 0; i < 9; ++i) b.loop.frame();
    EXPECT_EQ(b.w.game.fps, 0);
    b.loop.frame();
    EXPECT_GT(b.w.game.fps, 20);
    EXPECT_LE(b.w.game.fps, 25.01);
}

TEST(GameLoop, CloseRequestEndsAfterTheFrameWithoutAnExitMessage) {
    Battle b;
    b.loop.begin();
    b.w.window.quit_requested = true;
    b.loop.frame();
    EXPECT_FALSE(b.w.game.running);
    EXPECT_EQ(b.w.game.loop, 1);
    EXPECT_EQ(b.w.window.presented, 1);  // the frame still ran to its end
    EXPECT_FALSE(b.w.game.exit_message.has_value());
}

TEST(GameLoop, BudgetGrowsByEveryEnemyBaseEvenDestroyedOnesEveryFortiethFrame) {
    Battle b(30);
    for (int i = 0; i < 12; ++i) destroy(*b.w.scene->enemy_bases[i]);
    b.w.game.score = 100000;
    b.w.game.loop = 39;
    b.loop.update_periodic_actions();
    EXPECT_EQ(b.w.game.score, 100000);
    b.w.game.loop = 40;
    b.loop.update_periodic_actions();
    EXPECT_EQ(b.w.game.score, 100030);
}

TEST(GameLoop, VictoryWinsOverDefeatInTheSameFrame) {
    Battle b;
    for (auto& base : b.w.scene->home_bases) destroy(*base);
    for (auto& base : b.w.scene->enemy_bases) destroy(*base);
    b.w.game.loop = 1;
    b.loop.update_periodic_actions();
    EXPECT_FALSE(b.w.game.running);
    EXPECT_EQ(b.w.game.exit_message, "Mission successful.");
}

// S taken in the quit submenu in the very frame in which an end check fires: the battle is over, and
// is not kept as suspended.
TEST(GameLoop, ABattleThatEndsInTheFrameItIsSuspendedInIsOver) {
    Battle b;
    b.loop.begin();
    b.loop.frame();
    b.w.clock.advance(1);
    b.w.window.keys_.press(keys::letter('q'));
    b.loop.frame();
    b.w.window.keys_.release(keys::letter('q'));
    for (auto& base : b.w.scene->enemy_bases) destroy(*base);
    for (Rover* r : b.w.scene->rovers())
        if (r->enemy) destroy(*r);
    b.w.clock.advance(1);
    b.w.window.keys_.press(keys::letter('s'));
    b.loop.frame();
    ASSERT_TRUE(b.w.game_log.contains("INFO:Suspending")) << "S was taken in that frame";
    EXPECT_FALSE(b.w.game.running);
    EXPECT_EQ(b.w.game.exit_message, "Mission successful.");
    EXPECT_FALSE(b.w.game.suspending) << "an ended battle kept as suspended";
}

TEST(GameLoop, LosingAllHomeBasesFailsTheMission) {
    Battle b;
    for (auto& base : b.w.scene->home_bases) destroy(*base);
    b.w.game.loop = 1;
    b.loop.update_periodic_actions();
    EXPECT_EQ(b.w.game.exit_message, "Mission failed.");
}

TEST(GameLoop, EnemyTimersAreLookedAtEveryFifthFrame) {
    Battle b;
    b.w.clock.advance(41);  // every enemy timer has run out
    std::size_t before = b.w.scene->rovers().size();
    b.w.game.loop = 4;
    b.loop.update_periodic_actions();
    EXPECT_EQ(b.w.scene->rovers().size(), before);
    b.w.game.loop = 5;
    b.loop.update_periodic_actions();
    EXPECT_EQ(b.w.scene->rovers().size(), before + 1);
}

TEST(GameLoop, HeldButtonInPathModeAddsOnePointButPausesEveryFrame) {
    Battle b;
    b.loop.begin();
    b.w.game.path_definition_mode = true;
    b.w.window.mouse_.left = true;
    b.w.window.mouse_.pos = {1280 + 50, 540 - 25};  // 10 m east, 5 m north of the map centre at zoom 5
    double t0 = b.w.clock.now();
    for (int i = 0; i < 3; ++i) b.loop.frame();
    const auto& points = *b.w.scene->waypoint_collection.waypoints;
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].position.x, 10 + 1.43, 1e-9);
    EXPECT_NEAR(points[0].position.y, 5 + 2.5, 1e-9);
    EXPECT_GE(b.w.clock.now() - t0, 3 * 0.1);
    EXPECT_GE(b.w.game.graph.values.back(), 0.1);  // the longer frame shows up in dt
}

TEST(GameLoop, MouseIsIgnoredOutsidePathMode) {
    Battle b;
    b.loop.begin();
    b.w.window.mouse_.left = true;
    b.loop.frame();
    EXPECT_TRUE(b.w.scene->waypoint_collection.waypoints->empty());
}
