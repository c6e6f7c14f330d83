/*
 * Writes a waypoint's coordinates in plain decimals and draws it as four lines whose size ignores
 * the zoom.
 */
#include "paths/waypoint.h"

#include <charconv>
#include <cmath>

std::string plain_decimal_text(double value) {
    // Also catches minus zero, which compares equal to 0 and would otherwise come out as "-0".
    if (value == 0) return "0";
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    // The fixed format without a precision gives the shortest digits that read back.
    char buf[400];
    // The longest results, tiny negative numbers, stay under 330 characters, so the buffer
    // suffices. No terminator is written; res.ptr marks the end.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

std::string Waypoint::text() const {
    return "[" + plain_decimal_text(position.x) + ", " + plain_decimal_text(position.y) + "]";
}

void Waypoint::get_drawing_functions(double /*scale*/, DrawEntries& out) const {
    constexpr std::string_view layer = "paths_and_areas";
    out.push_back({LineShape{{-6, 0}, {0, 6}, color}, {0, 0}, layer});
    out.push_back({LineShape{{-6, 0}, {0, -6}, color}, {0, 0}, layer});
    out.push_back({LineShape{{6, 0}, {0, 6}, color}, {0, 0}, layer});
    out.push_back({LineShape{{6, 0}, {0, -6}, color}, {0, 0}, layer});
}
