#include "scene/sight_grid.h"

#include <algorithm>
#include <cmath>

#include "scene/grid_fit.h"
#include "scene/objects/scene_object.h"

void SightGrid::reset_and_build(const std::vector<SceneObject*>& objects) {
    items_.clear();
    grid_ = {};
    shown_.assign(objects.size(), 0);

    Bounds box;
    items_.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SceneObject* object = objects[i];
        object->set_visible(false);
        if (object->visible()) {
            shown_[i] = 1;
            continue;
        }
        const Position& p = object->position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        box.add(p.x, p.y);
        items_.push_back({p.x, p.y, object, static_cast<int>(i), false});
    }
    if (items_.empty()) {
        starts_.clear();
        done_.clear();
        return;
    }

    grid_ = fit_grid(box, MIN_CELL, MAX_SIDE);
    group_by_cell(
        items_, grid_.count(), [this](const Item& item) { return grid_.cell_of(item.x, item.y); }, starts_, cell_index_,
        grouped_);
    done_.assign(static_cast<std::size_t>(grid_.count()), 0);
}

void SightGrid::show(int index) { shown_[static_cast<std::size_t>(index)] = 1; }

void SightGrid::reveal(const Position& eye, double range) {
    if (grid_.count() == 0 || !(range >= 0)) return;
    // The rounding of distances and of cell borders stays well within this margin. The cells looked at
    // span a square a little wider than the range, so that an object within it never lies, after
    // rounding, in a cell outside; a cell whose farthest corner lies this much inside the range holds
    // only objects that are within it.
    double margin = 1e-6 * (1 + range + std::abs(eye.x) + std::abs(eye.y));
    int x0 = grid_.col_of(eye.x - range - margin), x1 = grid_.col_of(eye.x + range + margin);
    int y0 = grid_.row_of(eye.y - range - margin), y1 = grid_.row_of(eye.y + range + margin);
    bool single = grid_.count() == 1;
    for (int row = y0; row <= y1; ++row) {
        for (int col = x0; col <= x1; ++col) {
            int c = row * grid_.cols + col;
            if (done_[c]) continue;
            bool covered = false;
            if (!single) {
                const double cell = grid_.cell;
                double left = grid_.min_x + col * cell, bottom = grid_.min_y + row * cell;
                double dx = std::max(std::abs(eye.x - left), std::abs(eye.x - (left + cell)));
                double dy = std::max(std::abs(eye.y - bottom), std::abs(eye.y - (bottom + cell)));
                covered = std::hypot(dx, dy) + margin <= range;
            }
            bool all_visible = true;
            for (int i = starts_[c]; i < starts_[c + 1]; ++i) {
                Item& item = items_[i];
                if (item.seen) continue;
                if (covered || within_distance(eye.x - item.x, eye.y - item.y, range)) {
                    item.seen = true;
                    item.object->set_visible(true);
                    shown_[static_cast<std::size_t>(item.index)] = 1;
                } else {
                    all_visible = false;
                }
            }
            if (all_visible) done_[c] = 1;
        }
    }
}
