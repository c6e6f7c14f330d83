#pragma once

#include <optional>
#include <string>

#include "geometry/vec2.h"

// Rounds half to even and keeps the minus sign of a negative number that rounds to zero, as the
// map texts show coordinates: -0.5 gives "-0", 2.5 gives "2".
std::string round_half_even_text(double value);

// Where an object stands: x east and y north in metres, and a heading in degrees clockwise from
// north for objects that have one. Shared by reference: a drone and its chassis move one record.
class Position {
public:
    // Throws std::invalid_argument "angle must be between 0 and 360" for a heading outside one turn.
    Position(double x, double y, std::optional<double> angle = std::nullopt);

    double x = 0;
    double y = 0;
    // Changed in place by the chassis, which does not reduce it: may lie anywhere on the real line.
    std::optional<double> angle;

    Vec2 vector2() const { return {x, y}; }
    // Straight-line distance in metres; headings play no part.
    double operator-(const Position& other) const;
    // "[x, y; a°]" or "[x, y]", every number rounded half to even.
    std::string text() const;
};

// Exactly `(a - b) <= range`, but most answers come from the squared distance, which is far cheaper
// than the exact one: it decides whenever it lies clearly on one side of the squared range.
bool within_distance(const Position& a, const Position& b, double range);
// The same for the differences of the coordinates, dx = a.x - b.x and dy = a.y - b.y.
bool within_distance(double dx, double dy, double range);
