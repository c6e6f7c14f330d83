#pragma once

#include <functional>
#include <vector>

#include "base.h"
#include "battle_input.h"
#include "rovers/rover.h"
#include "rovers/tracked.h"
#include "scene/scene.h"
#include "support/fakes.h"
#include "ux/input.h"

// The player of a benchmark's battle: keys pressed for one frame as a script says, on a fake clock
// at 25 frames a second.
class ScriptedPlayer : public BattleInput {
public:
    // Presses the keys of frame `frame` (1 for the first).
    using Script = std::function<void(long long frame, FakeKeys& pressed)>;

    ScriptedPlayer(FakeClock& clock, Script script) : clock_(clock), script_(std::move(script)) {}
    void start(double) override {}
    bool poll_quit() override {
        ++frame_;
        keys_.release_all();
        script_(frame_, keys_);
        return false;
    }
    const KeyState& keys() const override { return keys_; }
    const Mouse& mouse() const override { return mouse_; }
    FrameTime tick() override {
        clock_.advance(0.04);
        return {40, clock_.now()};
    }
    void sleep(double seconds) override { clock_.advance(seconds); }

    // Every 20 s a unit is selected and sent after the nearest enemy (F2, Return, E). With nothing to
    // select, E leaves the strategy menu open, which would take the script's later keys: Escape then
    // closes it (and does nothing in the main menu).
    static void send_one_after_the_nearest_enemy(long long frame, FakeKeys& pressed) {
        const long long step = frame % 500;
        const Key order[] = {keys::F(2), keys::Return, keys::letter('e'), keys::Escape};
        if (step >= 15 && step < 55 && step % 10 == 5) pressed.press(order[(step - 15) / 10]);
    }

private:
    FakeClock& clock_;
    Script script_;
    FakeKeys keys_;
    FakeMouse mouse_;
    long long frame_ = 0;
};

// A player that holds the crowded Ultra battle of 8,000 drones (seed 5) for three hours, neither
// losing nor winning it. It reads the battlefield as it stands, seen or not. The swarm size is set to
// 10 first (P, Up, Escape); then once a second:
//   - while more than five enemy bases stand: ten Sprinters when its drones within 300 m of the home
//     base are fewer than five for each enemy drone there; with ten bases or fewer left, Sprinters
//     every 2 s while a Piggy is within 150 m; else ten Bobbies every 20 s at the enemy bases; else
//     ten Falcons every 10 s while an enemy base has none of its Falcons within 130 m (they show the
//     drones a base launches, and draw the Vipers off the Bobbies);
//   - from five bases on, it keeps them standing: the swarm size goes down to 2, no more Bobbies or
//     Falcons, and two Sprinters every 2 s only while a Piggy, or an enemy drone seen, is within 150 m.
// The home base falls to blasts near it, the player's own included, and above all to a Piggy that
// reaches it; so the fewer enemy bases stand, the longer it lasts. The budget, earned only by blast
// damage, must not run dry either: a swarm of Bobbies earns the most.
class LongDefence {
public:
    explicit LongDefence(const Scene& scene)
        : scene_(scene), classes_(scene.world.builtins), first_launched_(scene.rovers().size()) {}

    void operator()(long long frame, FakeKeys& pressed) {
        if (frame == 10) pressed.press(keys::letter('p'));
        if (frame > 10 && frame <= 90 && frame % 10 == 0) pressed.press(keys::Up);
        if (frame == 100) pressed.press(keys::Escape);
        const bool keep_bases = scene_.get_enemy_bases_alive_count() <= 5;
        // The swarm size from 10 down to 2: P, Down eight times, Escape, a key every 10 frames.
        if (keep_bases && resize_left_ < 0) resize_left_ = 10;
        if (resize_left_ > 0) {
            if (frame % 10 == 5) {
                if (resize_left_ == 10)
                    pressed.press(keys::letter('p'));
                else if (resize_left_ == 1)
                    pressed.press(keys::Escape);
                else
                    pressed.press(keys::Down);
                --resize_left_;
            }
            return;
        }
        if (frame > 100 && frame % 25 == 0) {
            launch_ = 0;
            const Position& home = scene_.home_bases.front()->position();
            int foes = 0, friends = 0, piggies = 0, seen_near = 0;
            std::vector<Position> falcons;
            for (std::size_t k = 0; k < scene_.rovers().size(); ++k) {
                const Rover* r = scene_.rovers()[k];
                if (!r->alive()) continue;
                const double d = r->position() - home;
                if (d < 300) ++(r->enemy ? foes : friends);
                if (r->enemy) {
                    if (d < 150 && r->visible()) ++seen_near;
                    if (d < 150 && r->drone_class.get() == classes_.DronePiggy.get()) ++piggies;
                } else if (k >= first_launched_ && r->drone_class.get() == classes_.ObserverRover.get()) {
                    falcons.push_back(r->position());
                }
            }
            const int bases = scene_.get_enemy_bases_alive_count();
            bool uncovered = false;
            if (bases > 5)
                for (const auto& base : scene_.enemy_bases) {
                    if (!base->alive()) continue;
                    bool covered = false;
                    for (const Position& f : falcons) covered |= (f - base->position()) < 130;
                    uncovered |= !covered;
                }
            if (keep_bases) {
                if ((piggies || seen_near) && frame % 50 == 0) launch_ = 2;  // Sprinters
            } else if (foes * 5 > friends)
                launch_ = 2;
            else if (piggies && bases <= 10 && frame % 50 == 0)
                launch_ = 2;
            else if (bases > 3 && frame % 500 == 0)
                launch_ = 3;  // Bobbies
            else if (uncovered && frame % 250 == 0)
                launch_ = 4;  // Falcons
            if (launch_) pressed.press(keys::letter('p'));
        }
        if (launch_ && frame > 100 && frame % 25 == 10) pressed.press(keys::digit(launch_));
    }

private:
    const Scene& scene_;
    const BuiltinClasses& classes_;
    std::size_t first_launched_;  // the drones launched in the battle come after these
    int launch_ = 0;              // the spawn key of the swarm being launched, or 0
    int resize_left_ = -1;        // keys left to set the smaller swarm size; -1 before
};
