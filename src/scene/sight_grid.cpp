#include "scene/sight_grid.h"

#include <algorithm>
#include <cmath>

#include "scene/grid_fit.h"

#include "scene/objects/scene_object.h"

int SightGrid::cell_of(double value, double low, int cells) const {
    double f = std::floor((value - low) / cell_);
    if (!(f >= 0)) return 0;  // also NaN
    if (f >= cells - 1) return cells - 1;
    return static_cast<int>(f);
}

void SightGrid::reset_and_build(const std::vector<SceneObject*>& objects) {
    items_.clear();
    starts_.clear();
    done_.clear();
    cols_ = rows_ = 0;

    std::vector<Item> unseen;
    unseen.reserve(objects.size());
    double max_x = 0, max_y = 0;
    for (SceneObject* object : objects) {
        object->set_visible(false);
        if (object->visible()) continue;
        const Position& p = object->position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (unseen.empty()) {
            min_x_ = max_x = p.x;
            min_y_ = max_y = p.y;
        } else {
            min_x_ = std::min(min_x_, p.x);
            max_x = std::max(max_x, p.x);
            min_y_ = std::min(min_y_, p.y);
            max_y = std::max(max_y, p.y);
        }
        unseen.push_back({p.x, p.y, object, false});
    }
    if (unseen.empty()) return;

    GridFit fit = fit_grid(min_x_, max_x, min_y_, max_y, MIN_CELL, MAX_SIDE);
    cell_ = fit.cell;
    cols_ = fit.cols;
    rows_ = fit.rows;

    // Counting sort of the items into their cells.
    std::vector<int> cell_index(unseen.size());
    starts_.assign(static_cast<std::size_t>(cols_) * rows_ + 1, 0);
    for (std::size_t i = 0; i < unseen.size(); ++i) {
        const Item& item = unseen[i];
        int c = (cols_ == 1 && rows_ == 1) ? 0 : cell_of(item.y, min_y_, rows_) * cols_ + cell_of(item.x, min_x_, cols_);
        cell_index[i] = c;
        ++starts_[c + 1];
    }
    for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
    items_.resize(unseen.size());
    std::vector<int> fill(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < unseen.size(); ++i) items_[fill[cell_index[i]]++] = unseen[i];
    done_.assign(static_cast<std::size_t>(cols_) * rows_, 0);
}

void SightGrid::reveal(const Position& eye, double range) {
    if (cols_ == 0 || !(range >= 0)) return;
    int x0 = cell_of(eye.x - range, min_x_, cols_), x1 = cell_of(eye.x + range, min_x_, cols_);
    int y0 = cell_of(eye.y - range, min_y_, rows_), y1 = cell_of(eye.y + range, min_y_, rows_);
    // A cell whose farthest corner lies this much inside the range holds only objects that are
    // within it, whatever the rounding of their own distances.
    double margin = 1e-6 * (1 + range + std::abs(eye.x) + std::abs(eye.y));
    bool single = cols_ == 1 && rows_ == 1;
    for (int row = y0; row <= y1; ++row) {
        for (int col = x0; col <= x1; ++col) {
            int c = row * cols_ + col;
            if (done_[c]) continue;
            bool covered = false;
            if (!single) {
                double left = min_x_ + col * cell_, bottom = min_y_ + row * cell_;
                double dx = std::max(std::abs(eye.x - left), std::abs(eye.x - (left + cell_)));
                double dy = std::max(std::abs(eye.y - bottom), std::abs(eye.y - (bottom + cell_)));
                covered = std::hypot(dx, dy) + margin <= range;
            }
            bool all_visible = true;
            for (int i = starts_[c]; i < starts_[c + 1]; ++i) {
                Item& item = items_[i];
                if (item.seen) continue;
                if (covered || within_distance(eye.x - item.x, eye.y - item.y, range)) {
                    item.seen = true;
                    item.object->set_visible(true);
                } else {
                    all_visible = false;
                }
            }
            if (all_visible) done_[c] = 1;
        }
    }
}
