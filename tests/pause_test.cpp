#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "game.h"
#include "game_loop.h"
#include "replay/state_hash.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "support/world.h"
#include "ux/groups.h"
#include "ux/keyboard.h"
#include "ux/statusbar.h"
#include "ux/submenus/spawn_submenu.h"

namespace {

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
    std::uint64_t state() const { return battle_state_hash(w.game); }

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
    const std::uint64_t state = b.state();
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

// While paused nothing changes the battle. A launch from the spawn menu and a detonation are refused,
// each with one warning line that says how to go on, and nothing is spent: after going on, the
// battle reaches the same state as a twin in which those keys were never pressed (the same budget,
// drones, damage and random draws). The menus and the swarm size still answer.
TEST(Pause, LaunchesAndDetonationsAreRefusedWhilePausedAndNothingIsSpent) {
    const Message refusal{Game::PAUSED_REFUSAL, Statusbar::WARNING_COLOR};
    auto play = [&refusal](bool press) {
        auto b = std::make_unique<LoopBattle>();
        b->frames(10);
        b->tap(keys::F(3));  // select a drone
        b->frames(6);
        b->tap(keys::Pause);
        b->frames(6);
        if (!press) {
            b->frames(29);
        } else {
            Game& game = b->w.game;
            const long long score = game.score;
            const std::size_t drones = b->w.scene->rovers().size();
            b->tap(keys::letter('p'));
            EXPECT_NE(game.active_submenu, nullptr);
            b->frames(6);
            b->tap(keys::Up);  // the swarm size still steps
            EXPECT_EQ(b->w.scene->spawn_batch_size(), 4);
            b->frames(6);
            auto refusals = [&game, &refusal] {
                const auto& lines = game.status_bar.messages();
                return std::count_if(lines.begin(), lines.end(), [&refusal](const Message& line) {
                    return line.message == refusal.message && line.color == refusal.color;
                });
            };
            b->tap(keys::digit(2));  // Sprinters
            EXPECT_EQ(game.score, score) << "a launch was paid for while paused";
            EXPECT_EQ(b->w.scene->rovers().size(), drones) << "drones were launched while paused";
            EXPECT_EQ(refusals(), 1);
            EXPECT_EQ(game.status_bar.messages().front().message, refusal.message);
            EXPECT_NE(game.active_submenu, nullptr) << "the spawn menu stays open for a launch after going on";
            b->frames(6);
            b->tap(keys::Escape);
            b->frames(6);
            Rover* rover = game.rover;
            EXPECT_NE(rover, nullptr);
            b->tap(keys::letter('u'));
            EXPECT_TRUE(rover && rover->alive()) << "a drone detonated while paused";
            EXPECT_EQ(game.score, score);
            EXPECT_EQ(refusals(), 2);
            EXPECT_EQ(game.status_bar.messages().front().message, refusal.message);
        }
        b->frames(6);
        b->tap(keys::Pause);
        EXPECT_FALSE(b->w.game.paused);
        b->frames(300);
        return b;
    };
    auto pressed = play(true);
    auto untouched = play(false);
    EXPECT_EQ(pressed->w.game.loop, untouched->w.game.loop);
    EXPECT_EQ(pressed->w.game.score, untouched->w.game.score);
    EXPECT_EQ(pressed->w.scene->rovers().size(), untouched->w.scene->rovers().size());
    EXPECT_EQ(pressed->state(), untouched->state());
    EXPECT_EQ(pressed->w.random.uniform_int(0, 1 << 30), untouched->w.random.uniform_int(0, 1 << 30))
        << "the random source was drawn from while paused";
}

namespace {

// The spawn menu's row of the class of that name, when the spawn menu is open.
SpawnTrigger* spawn_row(Game& game, const std::string& class_name) {
    if (!game.active_submenu) return nullptr;
    auto* group = dynamic_cast<ControlGroup*>(game.active_submenu->get_object());
    if (!group) return nullptr;
    for (const auto& item : group->items())
        if (auto* row = dynamic_cast<SpawnTrigger*>(item.get()); row && row->drone_class->class_name() == class_name)
            return row;
    return nullptr;
}

}  // namespace

// A hand-edited class file may give a pause key as a class's spawn key. The pause keys pause and do
// nothing else, anywhere: the spawn menu lists that class with an empty key cap, like a class with no
// key, its key pauses and lets the battle go on, and the row never launches on it.
TEST(Pause, AClassWhoseSpawnKeyIsAPauseKeyNeverLaunches) {
    for (Key pause_key : {keys::Pause, keys::PauseAlt}) {
        LoopBattle b;
        Game& game = b.w.game;
        write_text_file(game.own_drone_set.drones_dir / "Pauser.json",
                        "{\"class_name\": \"Pauser\", \"spawn_key\": " + std::to_string(pause_key) + "}");
        game.own_drone_set.deserialize();
        ASSERT_EQ(game.own_drone_set.classes.back()->class_name(), "Pauser");
        ASSERT_EQ(game.own_drone_set.classes.back()->spawn_key(), pause_key);
        b.frames(6);
        b.tap(keys::letter('p'));
        SpawnTrigger* row = spawn_row(game, "Pauser");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->key_char(*game.ux_object), "");
        b.w.canvas().clear();
        b.frames(1, true);
        EXPECT_TRUE(
            b.w.canvas().has_text("Pauser, price " + std::to_string(game.own_drone_set.classes.back()->get_price())));

        const long long score = game.score;
        const std::size_t drones = b.w.scene->rovers().size();
        b.frames(6);
        b.tap(pause_key);
        EXPECT_TRUE(game.paused);
        b.frames(6);
        b.tap(pause_key);
        EXPECT_FALSE(game.paused);
        EXPECT_EQ(game.score, score);
        EXPECT_EQ(b.w.scene->rovers().size(), drones);
        ASSERT_EQ(spawn_row(game, "Pauser"), row) << "the spawn menu closed as after a launch";

        // Asked on its own, the row does not take its key either.
        b.w.clock.advance(1);
        b.w.window.keys_.press(pause_key);
        EXPECT_FALSE(row->test_key(b.keyboard));
        b.w.window.keys_.release(pause_key);
        EXPECT_EQ(game.score, score);
        EXPECT_EQ(b.w.scene->rovers().size(), drones);
    }
}
