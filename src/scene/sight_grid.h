#pragma once

#include <vector>

#include "scene/grid_fit.h"

class Position;
class SceneObject;

// The fog of war's working grid: the objects left unseen bucketed by place on a square grid, so that each observer
// looks only at the objects near it instead of at every object. A cell that an observer's sight covers whole is
// revealed at once and skipped by later observers. The places are copied into the grid, so an observer reads the
// objects themselves only to reveal them. Beside the flags of the objects it keeps one byte per object, in the order
// given, that tells whether the object is visible, so that the visible objects can be listed without reading them all
// again. Kept from frame to frame, it reuses its memory.
//
// Most objects of a long game are wrecks, which never move again, scattered over the heap. The grid
// keeps what it needs of such settled objects from frame to frame (place, flag, whether it stays
// seen), bucketed on a grid of their own that is made again only once many more have settled. A
// frame reads only the objects that may move, buckets only them, and writes the flag of a settled
// object only when it changes.
class SightGrid {
public:
    // Smallest cell side in metres, and most cells along one side of the grid.
    static constexpr double MIN_CELL = 20;
    static constexpr int MAX_SIDE = 128;

    // The object at `index` of the lists given to reset_and_build() will not move again, and its flag
    // changes only through the grid: its place and flag are read now and kept. An index stands for the
    // same object in every later list.
    void settle(int index, SceneObject& object);
    // Forgets every settled object: after their flags were set by someone else.
    void forget_settled();
    // Clears every object's visibility flag (objects seen for good keep theirs) and buckets the objects
    // then unseen; objects at no finite place are left out, since nobody can see them. The flags of
    // settled objects are cleared by finish().
    void reset_and_build(const std::vector<SceneObject*>& objects);
    // Makes visible every bucketed object whose straight-line distance from `eye` is at most
    // `range`: exactly the objects a plain comparison with each of them would reveal.
    void reveal(const Position& eye, double range);
    // Makes the object at `index` of the list given to reset_and_build() visible for good this frame;
    // it must not be a settled one.
    void show(int index);
    // Sets the flags of the settled objects of `objects` (the list given to reset_and_build()) whose
    // visibility changed since the last frame.
    void finish(const std::vector<SceneObject*>& objects);

    // For each object of the list given to reset_and_build(), in order: its visibility flag now.
    const std::vector<char>& shown() const { return shown_; }

private:
    struct Item {
        double x, y;
        SceneObject* object;
        int index;     // in the list given to reset_and_build()
        bool settled;  // its flag is set by finish()
        bool forever;  // once seen, it stays visible
    };
    // Items bucketed by place on a grid of their own.
    struct Layer {
        GridFit grid;
        std::vector<Item> items;  // grouped by cell, row by row
        std::vector<int> starts;  // where each cell's items begin in items, one past the end last
        std::vector<char> seen;   // per item: revealed this frame
        std::vector<char> done;   // per cell: every item of it is revealed
        // Groups the items, which lie within `box`, by cell; `cell_index` and `grouped` are working space.
        void build(const Bounds& box, std::vector<int>& cell_index, std::vector<Item>& grouped);
        // Forgets what was revealed.
        void reset();
    };

    // What the grid knows of the object at an index: whether it may move and, once settled, whether it
    // has been seen for good.
    enum State : char { MOVING, SETTLED, KEPT };

    void reveal_in(Layer& layer, const Position& eye, double range);
    // Takes the settled objects waiting outside the settled layer into it.
    void rebuild_settled_layer();

    std::vector<char> state_;  // per index, MOVING past its end
    std::vector<char> flag_;   // per index: the flag a settled object has
    std::vector<int> kept_;    // indices of the settled objects seen for good
    // The settled objects at finite places, made once in a while; those settled since wait in a list
    // and join the moving ones every frame until there are enough of them to make it again.
    Layer settled_layer_;
    std::vector<Item> waiting_;
    // The objects that may move and the waiting settled ones, made every frame.
    Layer moving_layer_;
    std::vector<char> shown_;  // per object given, in order: visible
    std::vector<int> cell_index_;
    std::vector<Item> grouped_;
};
