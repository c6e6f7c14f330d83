#pragma once

#include <string>

// A compass heading in degrees, always kept in [0, 360). Arithmetic works in place, as compound
// assignment does: subtracting from a heading changes that very heading.
class Angle {
public:
    Angle() = default;
    explicit Angle(double degrees);

    double value() const { return value_; }

    // Exact comparison with the value; a number is not normalised first (0 does not equal 360).
    bool operator==(double other) const { return value_ == other; }
    bool operator==(const Angle& other) const { return value_ == other.value_; }

    Angle& operator+=(double degrees);
    Angle& operator-=(double degrees);
    Angle& operator-=(const Angle& other);

    // True when this angle lies clockwise of the other by at most half a turn. Equal and exactly
    // opposite angles are both greater and less than each other.
    bool clockwise_of(double other) const;
    bool operator>(double other) const { return clockwise_of(other); }
    bool operator>(const Angle& other) const { return clockwise_of(other.value_); }
    bool operator<(const Angle& other) const { return other.clockwise_of(value_); }

    // The same direction measured counter-clockwise from the screen's rightward axis.
    double as_screen_angle() const;

    // The value formatted with the given number of decimals.
    std::string format(int decimals) const;

private:
    static double normalise(double degrees);
    double value_ = 0;
};
