#pragma once

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "game.h"
#include "modes/mode.h"
#include "rovers/rover.h"
#include "support/drones.h"
#include "support/world.h"

// A battlefield without bases on a fake clock; drones are stepped one frame at a time as the main
// loop steps them.
class ModesTest : public ::testing::Test {
protected:
    static constexpr double DT = 0.04;

    explicit ModesTest(bool with_screen = false) : world(42, with_screen) {}

    const BuiltinClasses& builtins() const { return world.game.own_drone_set.builtins; }

    // A Peon (10 m/s, 20 m detection, waypoint proximity 1 m).
    Rover& drone(double x = 0, double y = 0, double heading = 0, bool enemy = false) {
        return place_drone(world, builtins().TrackedRover, x, y, heading, enemy);
    }

    // One frame of one drone: the clock, the move, then its driver.
    void frame(Rover& rover) {
        world.clock.advance(DT);
        rover.update(DT);
        rover.driver.do_();
    }

    template <typename M>
    static M* as(Mode* mode) {
        return dynamic_cast<M*>(mode);
    }

    static bool is_idle(Rover& rover) { return typeid(rover.driver.mode()) == typeid(ModeNone); }

    static double heading(const Rover& rover) { return Angle(rover.position().angle.value_or(0)).value(); }

    TestWorld world;
};
