#pragma once

#include <vector>

#include "scene/grid_fit.h"

class Position;
class SceneObject;

// The fog of war's working grid, made anew every frame: the objects left unseen bucketed by place on
// a square grid, so that each observer looks only at the objects near it instead of at every object.
// A cell that an observer's sight covers whole is revealed at once and skipped by later observers.
// The places are copied into the grid, so an observer reads the objects themselves only to reveal them.
// Beside the flags of the objects it keeps one byte per object, in the order given, that tells
// whether the object is visible, so that the visible objects can be listed without reading them all
// again. Kept from frame to frame, it reuses its memory.
class SightGrid {
public:
    // Smallest cell side in metres, and most cells along one side of the grid.
    static constexpr double MIN_CELL = 20;
    static constexpr int MAX_SIDE = 128;

    // Clears every object's visibility flag (objects seen for good keep theirs) and buckets the objects
    // then unseen; objects at no finite place are left out, since nobody can see them.
    void reset_and_build(const std::vector<SceneObject*>& objects);
    // Makes visible every bucketed object whose straight-line distance from `eye` is at most
    // `range`: exactly the objects a plain comparison with each of them would reveal.
    void reveal(const Position& eye, double range);
    // Makes the object at `index` of the list given to reset_and_build() visible for good this frame.
    void show(int index);

    // For each object of the list given to reset_and_build(), in order: its visibility flag now.
    const std::vector<char>& shown() const { return shown_; }

    int cell_count() const { return grid_.count(); }

private:
    struct Item {
        double x, y;
        SceneObject* object;
        int index;  // in the list given to reset_and_build()
        bool seen;
    };

    GridFit grid_;
    std::vector<Item> items_;  // grouped by cell, row by row
    std::vector<int> starts_;  // where each cell's items begin in items_, one past the end last
    std::vector<char> done_;   // every object of the cell is visible already
    std::vector<char> shown_;  // per object given, in order: visible
    std::vector<int> cell_index_;
    std::vector<Item> grouped_;
};
