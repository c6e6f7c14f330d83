#pragma once

#include <string>

#include "modes/mode.h"

// Turns the drone on the spot of its course to a heading fixed at construction, steering up to three
// steps per frame. The end test is one-sided: it ends once the heading is less than 10 degrees
// anticlockwise of the desired one.
class TurnMode : public Mode, public DesiredDirectionMixin {
public:
    static constexpr double finished_treshold = 10;

    // How far the desired heading lies clockwise of the drone's heading, in [0, 360).
    double remaining() const;

    void do_() override;
    bool finished() const override;
    // "turn (0->90)"
    std::string text() const override;
    void walk(StateArchive& archive) override;

protected:
    TurnMode(Driver& driver, Angle desired);
};

// A quarter turn to the left of the heading at construction.
class ModeTurnLeft : public TurnMode {
public:
    explicit ModeTurnLeft(Driver& driver);
    ModeClass mode_class() const override { return ModeClass::turn_left; }
};

// A quarter turn to the right of the heading at construction.
class ModeTurnRight : public TurnMode {
public:
    explicit ModeTurnRight(Driver& driver);
    ModeClass mode_class() const override { return ModeClass::turn_right; }
};

// A half turn from the heading at construction.
class ModeTurn180 : public TurnMode {
public:
    explicit ModeTurn180(Driver& driver);
    ModeClass mode_class() const override { return ModeClass::turn_180; }
};

// A turn to a given heading; built by other strategies only.
class ModeTurn : public TurnMode {
public:
    ModeTurn(Driver& driver, Angle heading);
    ModeClass mode_class() const override { return ModeClass::turn; }
};
