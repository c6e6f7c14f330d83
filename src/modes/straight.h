#pragma once

#include <optional>
#include <string>

#include "modes/mode.h"

// Holds a heading: one steering step per frame towards it, with no dead band, so the drone weaves
// about the heading. It leaves the speed alone and never finishes.
class ModeGoStraight : public Mode, public DesiredDirectionMixin {
public:
    // Without a heading the drone keeps the one it has now.
    explicit ModeGoStraight(Driver& driver, std::optional<Angle> heading = std::nullopt);

    void do_() override;
    std::string text() const override { return "ModeGoStraight"; }
    ModeClass mode_class() const override { return ModeClass::go_straight; }
    void walk(StateArchive& archive) override;
};

// Holds a heading until the game clock reaches the end time.
class ModeGoStraightForTime : public ModeGoStraight {
public:
    ModeGoStraightForTime(Driver& driver, Angle heading, double timeout);

    double timeout;
    double end_time;

    bool finished() const override;
    // "straight for 3.0 s"
    std::string text() const override;
    ModeClass mode_class() const override { return ModeClass::go_straight_for_time; }
    void walk(StateArchive& archive) override;
};
