/*
 * Turns to a fixed heading: the derived classes only choose it at construction, and TurnMode does
 * the rest. remaining() feeds both the end test and the choice of side.
 */
#include "modes/turns.h"

#include "modes/heading.h"
#include "snapshot/state_archive.h"

TurnMode::TurnMode(Driver& driver, Angle desired) : Mode(driver) { desired_direction = desired; }

double TurnMode::remaining() const { return modes::clockwise(actual_direction(rover()), *desired_direction); }

// With 90 desired, a heading of 81 leaves 9 and ends the turn, but 95 leaves 355, so the drone
// steers back left.
bool TurnMode::finished() const { return remaining() < finished_treshold; }

void TurnMode::do_() {
    if (!finished()) {
        SimpleChassis& chassis = rover().chassis;
        // Chosen once per frame, before the steps; an exact half turn goes left.
        bool right = remaining() < 180;
        // Each step is guarded by the chassis limit on its own.
        for (int i = 0; i < 3; ++i) {
            if (right) {
                chassis.steer_right();
            } else {
                chassis.steer_left();
            }
        }
    }
    Mode::do_();
}

void TurnMode::walk(StateArchive& archive) {
    Mode::walk(archive);
    archive.field(desired_direction);
    // remaining() and text() read the heading without testing that it is there.
    archive.check(desired_direction.has_value(), "a turn without a heading");
}

std::string TurnMode::text() const {
    return "turn (" + actual_direction(rover()).format(0) + "->" + desired_direction->format(0) + ")";
}

ModeTurnLeft::ModeTurnLeft(Driver& driver) : TurnMode(driver, Angle(modes::heading_of(driver.rover).value() - 90)) {}

ModeTurnRight::ModeTurnRight(Driver& driver) : TurnMode(driver, Angle(modes::heading_of(driver.rover).value() + 90)) {}

ModeTurn180::ModeTurn180(Driver& driver) : TurnMode(driver, Angle(modes::heading_of(driver.rover).value() + 180)) {}

ModeTurn::ModeTurn(Driver& driver, Angle heading) : TurnMode(driver, heading) {}
