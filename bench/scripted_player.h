#pragma once

#include <functional>

#include "base.h"
#include "battle_input.h"
#include "rovers/rover.h"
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

// The longest-lived player found for the crowded Ultra battle. Once a second it looks at the home
// base: when fewer than five of its drones stand within 200 m of it for each enemy drone there, it
// launches ten Sprinters; otherwise, while more than three enemy bases stand, it sends ten Bobbies at
// them every 40 s. The swarm size is set to 10 first (P, Up, Escape). In the crowded battle of 8,000
// drones (seed 5) it holds the home base for 42 minutes, and for 11 at 300 drones: the blasts near the
// base, the player's own included, wear it down all the same.
class HomeDefence {
public:
    explicit HomeDefence(const Scene& scene) : scene_(scene) {}

    void operator()(long long frame, FakeKeys& pressed) {
        if (frame <= 100) {
            if (frame == 10) pressed.press(keys::letter('p'));
            if (frame > 10 && frame < 100 && frame % 10 == 0) pressed.press(keys::Up);
            if (frame == 100) pressed.press(keys::Escape);
            return;
        }
        if (frame % 25 == 0) {
            launch_ = 0;
            int foes = 0, friends = 0;
            const Position& home = scene_.home_bases.front()->position();
            for (const Rover* r : scene_.rovers())
                if (r->alive() && (r->position() - home) < 200) ++(r->enemy ? foes : friends);
            if (foes * 5 > friends)
                launch_ = 2;  // Sprinters
            else if (frame % 1000 == 0 && scene_.get_enemy_bases_alive_count() > 3)
                launch_ = 3;  // Bobbies
            if (launch_) pressed.press(keys::letter('p'));
        }
        if (launch_ && frame % 25 == 10) pressed.press(keys::digit(launch_));
    }

private:
    const Scene& scene_;
    int launch_ = 0;  // the spawn key of the swarm being launched, or 0
};
