#pragma once

#include <string>

#include "geometry/vec2.h"
#include "helpers.h"

// A number in plain decimal notation, as short as reads back to the same value and without an
// exponent: 2.0 gives "2", 1.5 "1.5", 1e-7 "0.0000001"; minus zero shows as "0".
std::string plain_decimal_text(double value);

// One point of the drawn path, in world metres.
struct Waypoint {
    Vec2 position;
    Color color;

    // "[x, y]" with the coordinates in plain decimal notation.
    std::string text() const;
    // A diamond of 6 pixels from its centre to each corner, at offset (0, 0).
    void get_drawing_functions(double scale, DrawEntries& out) const;
};
