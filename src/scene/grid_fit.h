#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// The box round a set of places; empty until the first place is added.
struct Bounds {
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    bool empty = true;

    void add(double x, double y) {
        if (empty) {
            min_x = max_x = x;
            min_y = max_y = y;
            empty = false;
            return;
        }
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
    }
};

// A uniform grid of square cells from (min_x, min_y), numbered row by row. Places outside it, and
// undefined ones, count to the nearest border cell (undefined ones to the first).
struct GridFit {
    double min_x = 0;
    double min_y = 0;
    double cell = 1;
    int cols = 0;
    int rows = 0;

    int count() const { return cols * rows; }
    int col_of(double x) const { return clamp_cell(x, min_x, cols); }
    int row_of(double y) const { return clamp_cell(y, min_y, rows); }
    int cell_of(double x, double y) const { return row_of(y) * cols + col_of(x); }

private:
    int clamp_cell(double value, double low, int cells) const {
        double f = std::floor((value - low) / cell);
        if (!(f >= 0)) return 0;  // also NaN
        if (f >= cells - 1) return cells - 1;
        return static_cast<int>(f);
    }
};

// The cells over a box: at least `min_cell` metres wide, at most `max_side` per side. Places so far
// apart that their difference overflows share one cell.
inline GridFit fit_grid(const Bounds& box, double min_cell, int max_side) {
    double width = box.max_x - box.min_x, height = box.max_y - box.min_y;
    double cell = std::max(min_cell, std::max(width, height) / (max_side - 1));
    if (!std::isfinite(cell)) return {box.min_x, box.min_y, min_cell, 1, 1};
    return {box.min_x, box.min_y, cell, static_cast<int>(std::min<double>(max_side, std::floor(width / cell) + 1)),
            static_cast<int>(std::min<double>(max_side, std::floor(height / cell) + 1))};
}

// Counting sort of `items` into `cells` cells by the cell each one is in: afterwards the items of
// cell c are items[starts[c]] up to items[starts[c + 1]], in the order they were given, and `starts`
// ends with one past the end. `cell_index` and `grouped` are working space: given back with their
// capacity, they spare a caller that sorts every frame new allocations.
template <typename T, typename CellOf>
void group_by_cell(std::vector<T>& items, int cells, CellOf cell_of, std::vector<int>& starts,
                   std::vector<int>& cell_index, std::vector<T>& grouped) {
    cell_index.resize(items.size());
    starts.assign(static_cast<std::size_t>(cells) + 1, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        cell_index[i] = cell_of(items[i]);
        ++starts[cell_index[i] + 1];
    }
    for (std::size_t c = 1; c < starts.size(); ++c) starts[c] += starts[c - 1];
    grouped.resize(items.size());
    // The starts serve as fill marks and are shifted back afterwards.
    for (std::size_t i = 0; i < items.size(); ++i) grouped[starts[cell_index[i]]++] = items[i];
    for (std::size_t c = starts.size() - 1; c > 0; --c) starts[c] = starts[c - 1];
    starts[0] = 0;
    items.swap(grouped);
}

// The same with working space of its own; answers the starts.
template <typename T, typename CellOf>
std::vector<int> group_by_cell(std::vector<T>& items, int cells, CellOf cell_of) {
    std::vector<int> starts, cell_index;
    std::vector<T> grouped;
    group_by_cell(items, cells, cell_of, starts, cell_index, grouped);
    return starts;
}
