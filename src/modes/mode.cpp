/*
 * Gives strategies their common ground: the drone and the world are reached through the driver,
 * and a frame's step is passed down to one owned sub-strategy.
 */
#include "modes/mode.h"

#include "driver.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "snapshot/state_archive.h"
#include "ux/statusbar.h"

Mode::Mode(Driver& driver) : driver(driver) {}

Mode::~Mode() = default;

Rover& Mode::rover() const { return driver.rover; }

World& Mode::world() const { return rover().scene.world; }

void Mode::print_activation_message() { world().status_bar.message(rover().text() + " strategy set to " + text()); }

// A finished sub-strategy is dropped without being called; a running one takes its step.
void Mode::do_() {
    if (!sub_mode) return;
    // Dropping it uses up this frame; a spiral finds the slot empty on its next step and starts
    // another leg.
    if (sub_mode->finished())
        sub_mode.reset();
    else
        sub_mode->do_();
}

void Mode::walk(StateArchive& archive) { archive.mode(sub_mode, driver, false); }

Angle DesiredDirectionMixin::actual_direction(const Rover& rover) const {
    return Angle(rover.chassis.position.angle.value_or(0));
}
