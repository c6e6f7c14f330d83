/*
 * Drives a square spiral as a two-state machine that advances whenever the sub-strategy slot is
 * empty. The constructor fills the slot with the first straight leg; afterwards turns and straight
 * legs alternate, and the base step runs each one and drops it when finished.
 */
#include "modes/spirals.h"

#include "modes/heading.h"
#include "modes/straight.h"
#include "modes/turns.h"
#include "snapshot/state_archive.h"

Spiral::Spiral(Driver& driver, double straight_step_duration, double straight_speed_power_percentage)
    : Mode(driver),
      straight_step_duration(straight_step_duration),
      straight_speed_power_percentage(straight_speed_power_percentage),
      initial_direction(modes::heading_of(driver.rover)),
      next_direction(initial_direction) {
    go_straight();
}

void Spiral::go_straight() {
    sub_mode = std::make_unique<ModeGoStraightForTime>(driver, next_direction, straight_step_duration * steps);
    rover().chassis.set_speed_as_percentage(straight_speed_power_percentage);
}

void Spiral::do_() {
    if (!sub_mode) {
        if (turning) {
            // Counts finished turns: with 3 s steps, the legs after the first and second turn last
            // 3 s and 6 s, since the second raises `steps` to 2 before go_straight() reads it.
            if (++turns == 2) {
                increase_step();
                turns = 0;
            }
            turning = false;
            go_straight();
        } else {
            turning = true;
            // Adds to the planned heading, not the drone's actual one, so steering errors do not
            // build up.
            next_direction += 90;
            sub_mode = std::make_unique<ModeTurn>(driver, next_direction);
        }
    }
    Mode::do_();
}

void Spiral::walk(StateArchive& archive) {
    Mode::walk(archive);
    archive.field(initial_direction);
    archive.field(next_direction);
    archive.field(steps);
    archive.field(turns);
    archive.field(turning);
    // A leg lasts `steps` steps; the count only grows, by one every second turn.
    archive.check(steps >= 1 && steps <= (1 << 30) && turns >= 0 && turns <= 1, "a spiral's count out of range");
}

ModeTightSpiral::ModeTightSpiral(Driver& driver) : Spiral(driver, 3, 1) {}

MerryGoRound::MerryGoRound(Driver& driver) : Spiral(driver, 1.8, 0.75) {}
