#include "scene/nearby_index.h"

#include <algorithm>
#include <cmath>

#include "scene/grid_fit.h"

#include "scene/objects/damageable.h"

bool is_within(const SceneObject& from, const SceneObject& object, double range) {
    return within_distance(from.position(), object.position(), range);
}

int NearbyIndex::cell_of(double value, double low, int cells) const {
    double f = std::floor((value - low) / cell_);
    if (!(f >= 0)) return 0;  // also NaN
    if (f >= cells - 1) return cells - 1;
    return static_cast<int>(f);
}

void NearbyIndex::build(const std::vector<DamageableObject*>& objects, double reach) {
    objects_ = objects;
    items_.clear();
    starts_.clear();
    cols_ = rows_ = 0;

    std::vector<int> placed;
    placed.reserve(objects_.size());
    double max_x = 0, max_y = 0;
    for (int key = 0; key < static_cast<int>(objects_.size()); ++key) {
        const Position& p = objects_[key]->position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (placed.empty()) {
            min_x_ = max_x = p.x;
            min_y_ = max_y = p.y;
        } else {
            min_x_ = std::min(min_x_, p.x);
            max_x = std::max(max_x, p.x);
            min_y_ = std::min(min_y_, p.y);
            max_y = std::max(max_y, p.y);
        }
        placed.push_back(key);
    }
    if (placed.empty()) return;
    // A few objects far away must not make every cell huge: the cells cover at most the square of
    // `reach` around the origin, and the objects beyond it lie in the border cells.
    auto clip = [reach](double value) { return std::min(std::max(value, -reach), reach); };
    min_x_ = clip(min_x_);
    max_x = clip(max_x);
    min_y_ = clip(min_y_);
    max_y = clip(max_y);

    GridFit fit = fit_grid(min_x_, max_x, min_y_, max_y, MIN_CELL, MAX_SIDE);
    cell_ = fit.cell;
    cols_ = fit.cols;
    rows_ = fit.rows;

    // Counting sort of the keys into their cells; it keeps them ascending within each cell.
    std::vector<int> cell_index(placed.size());
    starts_.assign(static_cast<std::size_t>(cols_) * rows_ + 1, 0);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Position& p = objects_[placed[i]]->position();
        int c = cell_of(p.y, min_y_, rows_) * cols_ + cell_of(p.x, min_x_, cols_);
        cell_index[i] = c;
        ++starts_[c + 1];
    }
    for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
    items_.resize(placed.size());
    std::vector<int> fill(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < placed.size(); ++i) items_[fill[cell_index[i]]++] = placed[i];
}

bool NearbyIndex::matches(const SceneObject& from, double range, int key) const {
    const DamageableObject* object = objects_[key];
    return object != &from && object->alive() && is_within(from, *object, range);
}

std::vector<DamageableObject*> NearbyIndex::nearby(const SceneObject& from, double range) const {
    std::vector<DamageableObject*> result;
    const Position& centre = from.position();
    const int count = static_cast<int>(objects_.size());
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    // An object at no finite place is infinitely far (or at no number of metres) from a drone at a
    // finite place, so only a question from elsewhere or with a range that is not finite can find it.
    bool walk_cells = cols_ > 0 && std::isfinite(range) && std::isfinite(centre.x) && std::isfinite(centre.y);
    if (walk_cells) {
        // The cells of a square a little wider than the range, so that no rounding in the distance
        // can put a match in a cell outside it.
        double margin = 1e-6 * (1 + std::abs(range) + std::abs(centre.x) + std::abs(centre.y));
        x0 = cell_of(centre.x - range - margin, min_x_, cols_);
        x1 = cell_of(centre.x + range + margin, min_x_, cols_);
        y0 = cell_of(centre.y - range - margin, min_y_, rows_);
        y1 = cell_of(centre.y + range + margin, min_y_, rows_);
        // A question that would visit more cells than there are objects looks at every object.
        walk_cells = static_cast<double>(x1 - x0 + 1) * (y1 - y0 + 1) <= count;
    }
    if (!walk_cells) {
        for (int key = 0; key < count; ++key)
            if (matches(from, range, key)) result.push_back(objects_[key]);
        return result;
    }

    std::vector<int> found;
    for (int row = y0; row <= y1; ++row) {
        for (int col = x0; col <= x1; ++col) {
            int c = row * cols_ + col;
            for (int i = starts_[c]; i < starts_[c + 1]; ++i)
                if (matches(from, range, items_[i])) found.push_back(items_[i]);
        }
    }
    std::sort(found.begin(), found.end());
    result.reserve(found.size());
    for (int key : found) result.push_back(objects_[key]);
    return result;
}
