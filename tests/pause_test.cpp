#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base.h"
#include "game.h"
#include "game_loop.h"
#include "modes/mode.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "support/world.h"
#include "swarm.h"
#include "ux/keyboard.h"

namespace {

// The battle as it plays, leaving out the clocks' bookkeeping (the wall time and the paused time,
// which a pause changes, and the key lockout): every drone's place, heading, speeds, damage and
// strategies, the bases' damage, the budget, the frame counter and the selection.
std::string battle_in_play(const Game& game) {
    std::ostringstream s;
    s.precision(17);
    s << game.loop << ' ' << game.score << ' ' << game.paused << '\n';
    for (const Rover* r : game.scene->rovers()) {
        s << r->position().x << ' ' << r->position().y << ' ' << r->position().angle.value_or(-1) << ' ' << r->damage
          << ' ' << r->chassis.speed() << ' ' << r->chassis.rotation_speed();
        for (const Mode* mode = &r->driver.mode(); mode; mode = mode->sub_mode.get()) s << ' ' << mode->text();
        s << '\n';
    }
    for (const auto& base : game.scene->home_bases) s << base->damage << ' ';
    for (const auto& base : game.scene->enemy_bases) s << base->damage << ' ';
    s << (game.rover ? game.rover->name() : "-") << ' ' << (game.swarm ? game.swarm->size() : 0);
    return s.str();
}

// A battle run by the real frame loop on a fake clock, drawn or not.
struct LoopBattle {
    explicit LoopBattle(std::uint64_t seed = 7, int enemy_bases = 3) : w(seed) {
        w.scene->enemy_bases_count = enemy_bases;
        w.game.start();
        loop.begin();
    }
    void frames(int n, bool show = false) {
        for (int i = 0; i < n; ++i) loop.frame(show);
    }
    // Holds the key for one frame and lets it go.
    void tap(Key key, bool show = false) {
        w.window.keys_.press(key);
        loop.frame(show);
        w.window.keys_.release(key);
    }
    std::string state() const { return battle_in_play(w.game); }

    TestWorld w;
    Keyboard keyboard{w.clock, w.window.keys_};
    GameLoop loop{w.game, w.window, keyboard};
};

}  // namespace

// Two battles from one seed: one plays 1400 frames straight, the other pauses for 1100 frames
// (44 s, longer than an enemy base's launch interval) after frame 300. Both end in the same state:
// the same drones at the same places with the same damage and strategies, the same budget and the
// same launches, and the paused one's battle time leaves the pause out.
TEST(Pause, APausedAndResumedBattleReachesTheSameStateAsOneNeverPaused) {
    for (Key pause_key : {keys::Pause, keys::PauseAlt}) {
        LoopBattle straight;
        straight.frames(1400);

        LoopBattle paused;
        paused.frames(300);
        paused.tap(pause_key);  // frame 301 takes the key and plays no step
        ASSERT_TRUE(paused.w.game.paused);
        paused.frames(1100);
        paused.tap(pause_key);  // plays step 301
        ASSERT_FALSE(paused.w.game.paused);
        paused.frames(1099);

        EXPECT_EQ(paused.w.game.loop, straight.w.game.loop);
        EXPECT_EQ(paused.w.scene->rovers().size(), straight.w.scene->rovers().size());
        EXPECT_EQ(paused.w.game.score, straight.w.game.score);
        EXPECT_EQ(paused.state(), straight.state());
        EXPECT_NEAR(*paused.w.game.game_duration(), *straight.w.game.game_duration(), 1e-6);
        EXPECT_GT(paused.w.clock.now() - straight.w.clock.now(), 1100 * 0.04 - 1e-6);
    }
}

TEST(Pause, NothingOfTheBattleMovesWhilePaused) {
    LoopBattle b;
    b.frames(40);
    b.tap(keys::Pause);
    const std::string state = b.state();
    const long long loop = b.w.game.loop;
    const double duration = *b.w.game.game_duration();
    const std::size_t graph_values = b.w.game.graph.values.size();
    const std::size_t drones = b.w.scene->rovers().size();
    b.w.clock.advance(45);  // an enemy base's launch timer runs out on the wall clock
    b.frames(200);
    EXPECT_EQ(b.state(), state);
    EXPECT_EQ(b.w.game.loop, loop);
    EXPECT_EQ(*b.w.game.game_duration(), duration);
    EXPECT_EQ(b.w.game.graph.values.size(), graph_values);
    EXPECT_EQ(b.w.scene->rovers().size(), drones) << "an enemy base launched while paused";
}

TEST(Pause, TheMapShowsABannerThatNamesTheKeysAndTheSubmenuStaysOpen) {
    LoopBattle b;
    b.frames(10, true);
    b.tap(keys::letter('h'), true);  // the help submenu
    ASSERT_NE(b.w.game.active_submenu, nullptr);
    b.frames(6, true);  // the key lockout
    b.w.canvas().clear();
    b.tap(keys::PauseAlt, true);
    b.w.canvas().clear();
    b.frames(1, true);
    EXPECT_TRUE(b.w.game.paused);
    EXPECT_NE(b.w.game.active_submenu, nullptr);
    const CanvasOp* banner = b.w.canvas().find_text(Game::PAUSED_BANNER);
    ASSERT_NE(banner, nullptr);
    EXPECT_GT(banner->a.x, 1920 / 3.0) << "the banner stands on the map, right of the menus";
    EXPECT_TRUE(b.w.canvas().has_text("PAUSE,F9: pause battle"));

    b.frames(6, true);
    b.tap(keys::Pause, true);
    b.w.canvas().clear();
    b.frames(1, true);
    EXPECT_FALSE(b.w.game.paused);
    EXPECT_FALSE(b.w.canvas().has_text(Game::PAUSED_BANNER));
}

// Orders given while paused are taken at once and carried out when the battle goes on.
TEST(Pause, KeysWorkWhilePausedAndTakeEffectOnResume) {
    LoopBattle b;
    b.frames(10);
    b.tap(keys::Pause);
    b.frames(6);
    b.tap(keys::F(3));  // select a drone
    ASSERT_NE(b.w.game.rover, nullptr);
    Rover& rover = *b.w.game.rover;
    b.frames(6);
    const double speed = rover.chassis.speed();
    b.tap(keys::Down);  // slower, under direct control
    EXPECT_NE(rover.chassis.speed(), speed) << "the order was not taken while paused";
    const double x = rover.position().x, y = rover.position().y;
    b.frames(20);
    EXPECT_EQ(rover.position().x, x);
    EXPECT_EQ(rover.position().y, y);
    b.tap(keys::Pause);
    b.frames(20);
    EXPECT_NE(std::make_pair(rover.position().x, rover.position().y), std::make_pair(x, y));
}
