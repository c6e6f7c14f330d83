#pragma once

#include <functional>

#include "battle_input.h"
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

    // Every 20 s a unit is selected and sent after the nearest enemy (F2, Return, E).
    static void send_one_after_the_nearest_enemy(long long frame, FakeKeys& pressed) {
        const long long step = frame % 500;
        const Key order[] = {keys::F(2), keys::Return, keys::letter('e')};
        if (step >= 15 && step < 45 && step % 10 == 5) pressed.press(order[(step - 15) / 10]);
    }

private:
    FakeClock& clock_;
    Script script_;
    FakeKeys keys_;
    FakeMouse mouse_;
    long long frame_ = 0;
};
