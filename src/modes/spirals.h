#pragma once

#include <string>

#include "modes/mode.h"

// A square spiral to the right: straight legs (go straight for a time) alternating with right turns
// to the initial heading plus 90, 180, 270, ... The state machine does not look at what the ended
// leg was, so a leg that a combat strategy replaced counts as the leg it replaced.
class Spiral : public Mode {
public:
    const double straight_step_duration;           // seconds per step of a straight leg
    const double straight_speed_power_percentage;  // fraction of the maximum speed on straight legs

    Angle initial_direction;
    Angle next_direction;
    int steps = 1;
    int turns = 0;
    bool turning = false;

    // The spiral step: starts the next leg when none is running, then the base step.
    void do_() override;
    void walk(StateArchive& archive) override;

protected:
    // Takes the drone's heading and starts the first straight leg.
    Spiral(Driver& driver, double straight_step_duration, double straight_speed_power_percentage);

    // Called after every second turn.
    virtual void increase_step() = 0;
    // A straight leg of straight_step_duration * steps seconds on next_direction, at the leg speed.
    void go_straight();
};

// The outward square spiral at full speed: legs of 3, 3, 6, 6, 9, 9, ... seconds.
class ModeTightSpiral : public Spiral {
public:
    explicit ModeTightSpiral(Driver& driver);
    std::string text() const override { return "ModeTightSpiral"; }
    ModeClass mode_class() const override { return ModeClass::tight_spiral; }

protected:
    void increase_step() override { ++steps; }
};

// A square loop at 75 % speed: every leg 1.8 s.
class MerryGoRound : public Spiral {
public:
    explicit MerryGoRound(Driver& driver);
    std::string text() const override { return "MerryGoRound"; }
    ModeClass mode_class() const override { return ModeClass::merry_go_round; }

protected:
    void increase_step() override {}
};
