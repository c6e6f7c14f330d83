#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base.h"
#include "rovers/rover.h"
#include "support/world.h"

// Puts a drone of the class on the test world's battlefield at (x, y) with the heading, numbered as
// a base would number it, and answers it.
Rover& place_drone(TestWorld& world, const DroneClassPtr& drone_class, double x, double y, double heading = 0,
                   bool enemy = false);

// A home base at (x, y) that makes own drones within 500 m online.
HomeBase& place_home_base(TestWorld& world, double x, double y);
// An enemy base at (x, y).
EnemyBase& place_enemy_base(TestWorld& world, double x, double y);
