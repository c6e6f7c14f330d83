#pragma once

#include <iosfwd>

#include "services.h"

class Rover;
class Statusbar;
class Swarm;
struct BuiltinClasses;

// What lives on the ground reaches the outside through this small world, which the battlefield
// hands its drones, bases, strategies and paths: the clock, the random source, the sound, the
// status bar, standard output and the built-in drone classes. The budget and the selection belong
// to the game; the world only refers to them, so a drone can pay, earn and know whether it is the
// one under the player's command.
struct World {
    Clock& clock;
    RandomSource& random;
    SoundPlayer& sound;
    Statusbar& status_bar;
    std::ostream& out;  // standard output: plain messages and a few notices
    const BuiltinClasses& builtins;
    long long& score;              // the budget
    Rover* const& selected_rover;  // the drone under direct control, or none
    Swarm* const& selected_swarm;  // the selected swarm, or none
};
