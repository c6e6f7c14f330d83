#pragma once

#include <algorithm>
#include <cmath>

// The cells of a uniform grid over a box: at least `min_cell` metres wide, at most `max_side` per
// side. Places so far apart that their difference overflows share one cell.
struct GridFit {
    double cell;
    int cols;
    int rows;
};

inline GridFit fit_grid(double min_x, double max_x, double min_y, double max_y, double min_cell, int max_side) {
    double extent = std::max(max_x - min_x, max_y - min_y);
    double cell = std::max(min_cell, extent / (max_side - 1));
    if (!std::isfinite(cell)) return {min_cell, 1, 1};
    return {cell, static_cast<int>(std::min<double>(max_side, std::floor((max_x - min_x) / cell) + 1)),
            static_cast<int>(std::min<double>(max_side, std::floor((max_y - min_y) / cell) + 1))};
}
