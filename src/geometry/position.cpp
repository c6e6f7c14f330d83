#include "geometry/position.h"

#include <cmath>
#include <stdexcept>

std::string round_half_even_text(double value) {
    double r = std::nearbyint(value);  // the default rounding mode rounds halves to even
    if (r == 0) return std::signbit(value) ? "-0" : "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", r);
    return buf;
}

Position::Position(double x_, double y_, std::optional<double> angle_) : x(x_), y(y_), angle(angle_) {
    if (angle && !(*angle >= 0 && *angle < 360)) throw std::invalid_argument("angle must be between 0 and 360");
}

double Position::operator-(const Position& other) const { return std::hypot(x - other.x, y - other.y); }

bool within_distance(const Position& a, const Position& b, double range) {
    return within_distance(a.x - b.x, a.y - b.y, range);
}

bool within_distance(double dx, double dy, double range) {
    double squared = dx * dx + dy * dy;
    // The squared distance errs by a few parts in 1e16 where the squares are normal numbers, so a
    // margin of a part in 1e9 leaves the exact distance on the same side. Below 1e-290 the squares may
    // have lost most of their digits to underflow; there, as for negative, huge and undefined ranges
    // and overflowing squares, only the exact test decides.
    if (range >= 0 && std::isfinite(range)) {
        double limit = range * range;
        if (squared > limit * (1 + 1e-9) + 1e-300) return false;
        if (limit >= 1e-290 && squared < limit * (1 - 1e-9)) return true;
    }
    return std::hypot(dx, dy) <= range;
}

std::string Position::text() const {
    std::string s = "[" + round_half_even_text(x) + ", " + round_half_even_text(y);
    if (angle) {
        double a = std::fmod(*angle, 360.0);
        if (a < 0) a += 360;
        if (a >= 360) a = 0;
        s += "; " + round_half_even_text(a) + "\u00b0";
    }
    return s + "]";
}
