#pragma once

#include <vector>

class Position;
class SceneObject;

// The not-yet-visible objects of the scene bucketed by place on a square grid, rebuilt every frame,
// so that the fog-of-war step looks only at the objects near each observer instead of comparing
// every object with every observer. A cell that an observer's sight covers whole is revealed at
// once and skipped by later observers.
class SightGrid {
public:
    // Smallest cell side in metres, and most cells along one side of the grid.
    static constexpr double MIN_CELL = 20;
    static constexpr int MAX_SIDE = 128;

    // Buckets the objects; objects that are visible already and objects at no finite place are
    // left out (nobody can see the latter).
    void build(const std::vector<SceneObject*>& objects);
    // Makes visible every bucketed object whose straight-line distance from `eye` is at most
    // `range`: exactly the objects a plain comparison with each of them would reveal.
    void reveal(const Position& eye, double range);

    int cell_count() const { return cols_ * rows_; }

private:
    int cell_of(double value, double low, int cells) const;

    double min_x_ = 0;
    double min_y_ = 0;
    double cell_ = MIN_CELL;
    int cols_ = 0;
    int rows_ = 0;
    std::vector<SceneObject*> items_;  // grouped by cell, row by row
    std::vector<int> starts_;          // where each cell's objects begin in items_, one past the end last
    std::vector<char> done_;           // every object of the cell is visible already
};
