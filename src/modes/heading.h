#pragma once

#include "geometry/angle.h"
#include "rovers/rover.h"

namespace modes {

// The drone's heading brought into [0, 360); a drone without a heading faces north.
inline Angle heading_of(const Rover& rover) { return Angle(rover.chassis.position.angle.value_or(0)); }

// How far `to` lies clockwise of `from`, in [0, 360).
inline double clockwise(const Angle& from, const Angle& to) { return Angle(to.value() - from.value()).value(); }

}  // namespace modes
