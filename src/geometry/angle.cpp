#include "geometry/angle.h"

#include <cmath>
#include <cstdio>

Angle::Angle(double degrees) : value_(normalise(degrees)) {}

double Angle::normalise(double degrees) {
    // The remainder is exact; adding a turn to a tiny negative remainder may round up to 360.
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360;
    if (r >= 360) r -= 360;
    return r;
}

Angle& Angle::operator+=(double degrees) {
    value_ = normalise(value_ + degrees);
    return *this;
}

Angle& Angle::operator-=(double degrees) {
    value_ = normalise(value_ - degrees);
    return *this;
}

Angle& Angle::operator-=(const Angle& other) { return *this -= other.value_; }

bool Angle::clockwise_of(double other) const {
    double d = value_ - other;
    while (d < 0) d += 360;  // a difference of 360 or more is left as it is
    return d <= 180;
}

double Angle::as_screen_angle() const { return normalise(450 - value_); }

std::string Angle::format(int decimals) const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value_);
    return buf;
}
