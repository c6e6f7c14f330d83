#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "base.h"
#include "game.h"
#include "game_loop.h"
#include "modes/mode.h"
#include "modes/straight.h"
#include "replay/state_hash.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "support/world.h"
#include "swarm.h"
#include "ux/groups.h"
#include "ux/keyboard.h"
#include "ux/statusbar.h"
#include "ux/submenus/spawn_submenu.h"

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

// The periodic actions run by the battle's frame number: the enemy bases' launch timers every 5th
// step, the budget bonus every 40th. Pauses taken and ended on frames around those numbers shift them
// by the paused frames and never skip or repeat one. The pause as the keys leave it governs the whole
// frame: the frame counter moves exactly in the frames in which the battle's clock moves, and the
// pause the frame ends with (the one a replay records) says whether it stood still.
TEST(Pause, PeriodicActionsRunOnceForEachFrameNumberAcrossPauses) {
    constexpr int FRAMES = 170;
    // The frames (counted from 1) in which a pause key is taken.
    const std::vector<std::vector<int>> cases = {{},       {40, 50}, {39, 45},   {41, 80},         {10, 16},
                                                 {35, 41}, {6, 12},  {120, 126}, {38, 44, 79, 85}, {40}};
    for (const auto& toggles : cases) {
        SCOPED_TRACE(::testing::PrintToString(toggles));
        LoopBattle b(7, 1);
        Game& game = b.w.game;
        // The own drones are wrecks: no detonation of theirs moves the budget.
        for (Rover* r : b.w.scene->rovers())
            if (!r->enemy) r->damage = r->max_damage();
        EnemyBase& base = *b.w.scene->enemy_bases.front();
        std::vector<long long> steps, checks, bonuses;
        int paused_frames = 0;
        for (int frame = 1; frame <= FRAMES; ++frame) {
            base.spawn_start = -1e9;  // its launch timer has always run out: every check launches
            const long long loop = game.loop, score = game.score;
            const std::size_t drones = b.w.scene->rovers().size();
            const double time = game.game_clock.now();
            if (std::find(toggles.begin(), toggles.end(), frame) != toggles.end())
                b.tap(keys::Pause);
            else
                b.frames(1);
            const bool stepped = game.game_clock.now() != time;
            ASSERT_EQ(stepped, !game.paused) << "frame " << frame;
            ASSERT_EQ(game.loop - loop, stepped ? 1 : 0) << "frame " << frame;
            if (!stepped) ++paused_frames;
            if (stepped) steps.push_back(game.loop);
            if (b.w.scene->rovers().size() > drones) checks.push_back(game.loop);
            if (game.score != score) {
                EXPECT_EQ(game.score - score, 1) << "frame " << frame;
                bonuses.push_back(game.loop);
            }
        }
        const long long played = FRAMES - paused_frames;
        EXPECT_EQ(game.loop, played);
        std::vector<long long> expected_steps, expected_checks, expected_bonuses;
        for (long long n = 1; n <= played; ++n) {
            expected_steps.push_back(n);
            if (n % 5 == 0) expected_checks.push_back(n);
            if (n % 40 == 0) expected_bonuses.push_back(n);
        }
        EXPECT_EQ(steps, expected_steps);
        EXPECT_EQ(checks, expected_checks);
        EXPECT_EQ(bonuses, expected_bonuses);
    }
}

namespace {

// The straight leg a spiral strategy drives now, if any.
const ModeGoStraightForTime* straight_leg(const Rover& drone) {
    return dynamic_cast<const ModeGoStraightForTime*>(drone.driver.mode().sub_mode.get());
}

}  // namespace

// A spiral strategy started by a key drives its first leg for the leg's whole time. The leg's clock
// starts at the battle's time from which its drone moves under it (the step of the frame whose key
// made it, or the first step after a pause), and the leg ends at the first step that reaches its end:
// the battle's time the drone drove it is the leg's length, rounded up to whole frames. The spiral is
// launched with a class of the player's from the spawn menu, given to a drone from the strategy
// menu, or given while paused and driven after it.
TEST(Pause, ASpiralStartedByKeyDrivesItsFirstLegForItsWholeTime) {
    enum class Start { launched, given, given_while_paused };
    for (Start start : {Start::launched, Start::given, Start::given_while_paused}) {
        SCOPED_TRACE(static_cast<int>(start));
        LoopBattle b;
        Game& game = b.w.game;
        auto coiler = std::make_shared<DroneClass>(game.own_drone_set.builtins.TrackedRover);
        coiler->own.class_name = "Coiler";
        coiler->own.spawn_key.emplace(keys::letter('z'));
        coiler->own.strategy_after_spawn = &strategy_kind("ModeTightSpiral");
        coiler->own.user_defined = true;
        game.own_drone_set.classes.push_back(coiler);
        b.frames(10);

        const Rover* drone = nullptr;
        const ModeGoStraightForTime* leg = nullptr;
        double timeout = 0, end_time = 0, driven = 0;
        std::optional<double> moving_from;            // the battle's time when the drone began to drive the leg
        double last_step_from = 0, last_step_to = 0;  // the step that ended the leg
        bool ended = false;
        // Plays one frame, with `key` held when given, and follows the first leg.
        auto play = [&](std::optional<Key> key) {
            const double before = game.game_clock.now();
            bool driving = leg && !ended;
            const std::size_t drones = b.w.scene->rovers().size();
            if (key)
                b.tap(*key);
            else
                b.frames(1);
            const double after = game.game_clock.now();
            if (!drone && b.w.scene->rovers().size() > drones) drone = b.w.scene->rovers()[drones];
            if (!leg && drone && straight_leg(*drone)) {
                // Made by this frame's key, which comes before the frame's step.
                leg = straight_leg(*drone);
                timeout = leg->timeout;
                end_time = leg->end_time;
                driving = true;
            }
            if (!driving) return;
            if (after != before && !moving_from) moving_from = before;
            driven += after - before;
            if (straight_leg(*drone) != leg) {
                ended = true;
                last_step_from = before;
                last_step_to = after;
            }
        };
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) play(std::nullopt);
        };
        if (start == Start::launched) {
            play(keys::letter('p'));
            frames(6);
            play(keys::letter('z'));
            ASSERT_NE(drone, nullptr);
            EXPECT_EQ(drone->drone_class, coiler);
        } else {
            play(keys::F(3));
            drone = game.rover;
            ASSERT_NE(drone, nullptr);
            frames(6);
            if (start == Start::given_while_paused) {
                play(keys::Pause);
                frames(6);
            }
            play(keys::Return);
            frames(6);
            play(keys::letter('o'));  // Merry go round
            EXPECT_EQ(drone->driver.mode().text(), "MerryGoRound");
            if (start == Start::given_while_paused) {
                EXPECT_TRUE(game.paused);
                frames(20);
                play(keys::Pause);
            }
        }
        ASSERT_NE(leg, nullptr);
        for (int i = 0; i < 200 && !ended; ++i) play(std::nullopt);
        ASSERT_TRUE(ended);
        ASSERT_TRUE(moving_from);
        EXPECT_DOUBLE_EQ(end_time, *moving_from + timeout) << "the leg's clock did not start with its drone";
        EXPECT_LT(last_step_from, end_time);
        EXPECT_GE(last_step_to, end_time);
        EXPECT_GE(driven, timeout - 1e-9);
        EXPECT_LT(driven, timeout + 1.0 / GameLoop::FPS + 1e-6);
    }
}
