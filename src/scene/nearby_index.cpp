#include "scene/nearby_index.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "scene/grid_fit.h"
#include "scene/objects/damageable.h"

bool is_within(const SceneObject& from, const SceneObject& object, double range) {
    return within_distance(from.position(), object.position(), range);
}

std::size_t nearest_index(const SceneObject& from, const std::vector<SceneObject*>& candidates, double limit) {
    double best = limit;
    std::size_t index = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Most candidates lie plainly beyond the best so far, which the cheap test settles.
        if (!is_within(from, *candidates[i], best)) continue;
        const double d = from.distance_to(*candidates[i]);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

void NearbyIndex::build(const std::vector<DamageableObject*>& objects, double reach) {
    objects_ = objects;
    items_.clear();
    starts_.clear();
    grid_ = {};

    Bounds box;
    items_.reserve(objects.size());
    for (int key = 0; key < static_cast<int>(objects_.size()); ++key) {
        const Position& p = objects_[key]->position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        box.add(p.x, p.y);
        items_.push_back(key);
    }
    if (items_.empty()) return;
    // A few objects far away must not make every cell huge: the cells cover at most the square of
    // `reach` around the origin, and the objects beyond it lie in the border cells.
    auto clip = [reach](double value) { return std::min(std::max(value, -reach), reach); };
    box.min_x = clip(box.min_x);
    box.max_x = clip(box.max_x);
    box.min_y = clip(box.min_y);
    box.max_y = clip(box.max_y);

    grid_ = fit_grid(box, MIN_CELL, MAX_SIDE);
    // The keys stay ascending within each cell.
    const int cells = grid_.count();
    starts_ = group_by_cell(items_, GROUPS * cells, [this, cells](int key) {
        const DamageableObject& object = *objects_[key];
        const Position& p = object.position();
        return group_of(object) * cells + grid_.cell_of(p.x, p.y);
    });
}

NearbyIndex::Group NearbyIndex::group_of(const SceneObject& object) {
    std::optional<bool> enemy = object.enemy_side();
    return !enemy ? NO_SIDE : *enemy ? ENEMY : OWN;
}

bool NearbyIndex::matches(const SceneObject& from, double range, int key) const {
    const DamageableObject* object = objects_[key];
    return object != &from && object->alive() && is_within(from, *object, range);
}

std::vector<DamageableObject*> NearbyIndex::nearby(const SceneObject& from, double range) const {
    return answer(from, range, {OWN, ENEMY, NO_SIDE});
}

std::vector<DamageableObject*> NearbyIndex::nearby_foes(const SceneObject& from, double range) const {
    switch (group_of(from)) {
        case OWN:
            return answer(from, range, {ENEMY});
        case ENEMY:
            return answer(from, range, {OWN});
        default:
            return {};  // an object of no side has no foes
    }
}

std::vector<DamageableObject*> NearbyIndex::answer(const SceneObject& from, double range,
                                                   std::initializer_list<Group> groups) const {
    std::vector<DamageableObject*> result;
    const Position& centre = from.position();
    const int count = static_cast<int>(objects_.size());
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    // An object at no finite place is infinitely far (or at no number of metres) from a drone at a
    // finite place, so only a question from elsewhere or with a range that is not finite can find it.
    bool walk_cells = grid_.count() > 0 && std::isfinite(range) && std::isfinite(centre.x) && std::isfinite(centre.y);
    if (walk_cells) {
        // The cells of a square a little wider than the range, so that no rounding in the distance
        // can put a match in a cell outside it.
        double margin = 1e-6 * (1 + std::abs(range) + std::abs(centre.x) + std::abs(centre.y));
        x0 = grid_.col_of(centre.x - range - margin);
        x1 = grid_.col_of(centre.x + range + margin);
        y0 = grid_.row_of(centre.y - range - margin);
        y1 = grid_.row_of(centre.y + range + margin);
        // A question that would visit more cells than there are objects looks at every object.
        walk_cells = static_cast<double>(x1 - x0 + 1) * (y1 - y0 + 1) <= count;
    }
    if (!walk_cells) {
        for (int key = 0; key < count; ++key) {
            const DamageableObject& object = *objects_[key];
            if (std::find(groups.begin(), groups.end(), group_of(object)) != groups.end() && matches(from, range, key))
                result.push_back(objects_[key]);
        }
        return result;
    }

    std::vector<int> found;
    for (Group group : groups) {
        const int offset = group * grid_.count();
        if (starts_[offset] == starts_[offset + grid_.count()]) continue;  // nobody of that side
        for (int row = y0; row <= y1; ++row) {
            for (int col = x0; col <= x1; ++col) {
                int c = offset + row * grid_.cols + col;
                for (int i = starts_[c]; i < starts_[c + 1]; ++i)
                    if (matches(from, range, items_[i])) found.push_back(items_[i]);
            }
        }
    }
    std::sort(found.begin(), found.end());
    result.reserve(found.size());
    for (int key : found) result.push_back(objects_[key]);
    return result;
}

DamageableObject* NearbyIndex::nearest_foe(const SceneObject& from, double limit,
                                           const std::function<bool(const DamageableObject&)>& candidate) const {
    const Group own = group_of(from);
    if (own == NO_SIDE) return nullptr;
    const Group foes = own == OWN ? ENEMY : OWN;
    const Position& at = from.position();
    int best = -1;
    double best_distance = limit;
    auto consider = [&](int key) {
        const DamageableObject& object = *objects_[key];
        // Most lie plainly beyond the best so far, which the cheap test settles.
        if (!is_within(from, object, best_distance) || !candidate(object)) return;
        const double d = from.distance_to(object);
        if (d < best_distance || (best >= 0 && d == best_distance && key < best)) {
            best_distance = d;
            best = key;
        }
    };

    const int cells = grid_.count();
    if (cells > 0 && std::isfinite(at.x) && std::isfinite(at.y)) {
        const int offset = foes * cells;
        auto visit = [&](int row, int col) {
            if (row < 0 || col < 0 || row >= grid_.rows || col >= grid_.cols) return;
            const int c = offset + row * grid_.cols + col;
            for (int i = starts_[c]; i < starts_[c + 1]; ++i) consider(items_[i]);
        };
        // The rounding of distances and of cell borders stays well within this margin.
        const double margin = 1e-6 * (1 + std::abs(at.x) + std::abs(at.y));
        const int col = grid_.col_of(at.x), row = grid_.row_of(at.y);
        for (int ring = 0;; ++ring) {
            const int x0 = col - ring, x1 = col + ring, y0 = row - ring, y1 = row + ring;
            for (int x = x0; x <= x1; ++x) {
                visit(y0, x);
                if (y1 != y0) visit(y1, x);
            }
            for (int y = y0 + 1; y < y1; ++y) {
                visit(y, x0);
                if (x1 != x0) visit(y, x1);
            }
            if (x0 <= 0 && y0 <= 0 && x1 >= grid_.cols - 1 && y1 >= grid_.rows - 1) break;  // every cell seen
            if (best < 0) continue;
            // Whatever lies in a cell not yet seen lies beyond the square of the rings seen, on a side
            // where there are cells left; objects beyond the grid lie in its border cells, which count
            // as beyond too.
            double beyond = std::numeric_limits<double>::infinity();
            if (x0 > 0) beyond = std::min(beyond, at.x - (grid_.min_x + x0 * grid_.cell));
            if (x1 < grid_.cols - 1) beyond = std::min(beyond, grid_.min_x + (x1 + 1) * grid_.cell - at.x);
            if (y0 > 0) beyond = std::min(beyond, at.y - (grid_.min_y + y0 * grid_.cell));
            if (y1 < grid_.rows - 1) beyond = std::min(beyond, grid_.min_y + (y1 + 1) * grid_.cell - at.y);
            if (best_distance + margin < beyond) break;
        }
    } else {
        for (int key = 0; key < static_cast<int>(objects_.size()); ++key)
            if (group_of(*objects_[key]) == foes) consider(key);
    }
    if (best >= 0) return objects_[best];
    // None near enough: the first candidate, wherever it is.
    for (DamageableObject* object : objects_)
        if (group_of(*object) == foes && candidate(*object)) return object;
    return nullptr;
}
