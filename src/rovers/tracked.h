#pragma once

#include "rovers/drone_class.h"

// The drone classes that come with the game: the generic record, the six the player launches
// (in the drone set's order) and the three that only enemy bases launch.
struct BuiltinClasses {
    DroneClassPtr generic;
    DroneClassPtr TrackedRover;       // "Peon", the standard record of restored player classes
    DroneClassPtr FastTrackedRover;   // "Sprinter"
    DroneClassPtr HeavyTrackedRover;  // "Bobby"
    DroneClassPtr ObserverRover;      // "Falcon"
    DroneClassPtr RunnerRover;        // "Runner"
    DroneClassPtr TransponderRover;   // "Transponder"
    DroneClassPtr DroneViper;         // enemy-only, as Sprinter
    DroneClassPtr DronePiggy;         // enemy-only, as Bobby
    DroneClassPtr DroneTango;         // enemy-only, as Peon
};

BuiltinClasses make_builtin_classes();
