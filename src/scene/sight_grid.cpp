/*
 * Finds which objects lie within range of the given eyes, sorting them into grid cells so that few
 * need measuring. Settled objects sit in a layer that lasts between frames; the moving layer is
 * filled anew by reset_and_build(), which must come before the frame's reveal() and show() calls.
 * These mark shown_, and finish() then carries the changes to the settled objects. The state, flag
 * and shown lists all go by an object's place in the scene's list.
 */
#include "scene/sight_grid.h"

#include <algorithm>
#include <cmath>

#include "scene/grid_fit.h"
#include "scene/objects/scene_object.h"

namespace {

bool finite_place(const Position& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

void SightGrid::Layer::build(const Bounds& box, std::vector<int>& cell_index, std::vector<Item>& grouped) {
    if (items.empty()) {
        grid = {};
        starts.clear();
    } else {
        grid = fit_grid(box, MIN_CELL, MAX_SIDE);
        // Groups the items so that those of cell c run from starts[c] up to starts[c + 1]. The
        // seen marks go by place in items, so they are reset only after this.
        group_by_cell(
            items, grid.count(), [this](const Item& item) { return grid.cell_of(item.x, item.y); }, starts, cell_index,
            grouped);
    }
    reset();
}

void SightGrid::Layer::reset() {
    seen.assign(items.size(), 0);
    done.assign(static_cast<std::size_t>(grid.count()), 0);
}

void SightGrid::settle(int index, SceneObject& object) {
    const auto at = static_cast<std::size_t>(index);
    if (at >= state_.size()) {
        state_.resize(at + 1, MOVING);
        flag_.resize(at + 1, 0);
    }
    // An object settled earlier keeps its state and flag, so repeated calls do not queue it twice.
    if (state_[at] != MOVING) return;
    flag_[at] = object.visible();
    const bool forever = object.seen_forever();
    // Already visible and seen for good: it needs no place in a layer, since kept_ shows it each
    // frame.
    if (flag_[at] && forever) {
        state_[at] = KEPT;
        kept_.push_back(index);
        return;
    }
    state_[at] = SETTLED;
    const Position& p = object.position();
    // An object without a finite place fits no cell and joins no layer, so reveal() cannot find
    // it.
    if (finite_place(p)) waiting_.push_back({p.x, p.y, &object, index, true, forever});
}

void SightGrid::forget_settled() {
    state_.clear();
    flag_.clear();
    kept_.clear();
    settled_layer_ = {};
    waiting_.clear();
}

void SightGrid::rebuild_settled_layer() {
    std::vector<Item>& items = settled_layer_.items;
    auto kept = [this](const Item& item) { return state_[static_cast<std::size_t>(item.index)] == KEPT; };
    // Kept objects are shown without a search, so they leave the layer here.
    std::erase_if(items, kept);
    std::erase_if(waiting_, kept);
    items.insert(items.end(), waiting_.begin(), waiting_.end());
    waiting_.clear();
    Bounds box;
    for (const Item& item : items) box.add(item.x, item.y);
    settled_layer_.build(box, cell_index_, grouped_);
}

void SightGrid::reset_and_build(const std::vector<SceneObject*>& objects) {
    shown_.assign(objects.size(), 0);
    if (state_.size() < objects.size()) {
        state_.resize(objects.size(), MOVING);
        flag_.resize(objects.size(), 0);
    }
    // Remaking the settled layer costs as much as bucketing its objects every frame, so it waits
    // until an eighth as many have settled since.
    if (waiting_.size() > std::max<std::size_t>(256, settled_layer_.items.size() / 8))
        rebuild_settled_layer();
    else
        settled_layer_.reset();
    for (int index : kept_) shown_[static_cast<std::size_t>(index)] = 1;

    std::vector<Item>& items = moving_layer_.items;
    items.clear();
    Bounds box;
    // Settled objects not yet in the settled layer ride along in the moving one, or reveal() would
    // miss them until the next rebuild.
    for (const Item& item : waiting_) {
        if (state_[static_cast<std::size_t>(item.index)] == KEPT) continue;
        box.add(item.x, item.y);
        items.push_back(item);
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (state_[i] != MOVING) continue;
        SceneObject* object = objects[i];
        object->set_visible(false);
        // An object may stay visible even when told otherwise; it is then shown at once and needs
        // no search.
        if (object->visible()) {
            shown_[i] = 1;
            continue;
        }
        const Position& p = object->position();
        if (!finite_place(p)) continue;
        box.add(p.x, p.y);
        items.push_back({p.x, p.y, object, static_cast<int>(i), false, false});
    }
    moving_layer_.build(box, cell_index_, grouped_);
}

// Marks shown_ only; finish() passes this on for settled objects and skips moving ones.
void SightGrid::show(int index) { shown_[static_cast<std::size_t>(index)] = 1; }

void SightGrid::finish(const std::vector<SceneObject*>& objects) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Moving objects had their flags set directly during the frame. For settled ones flag_
        // holds the last flag known, so only those that changed are touched.
        if (state_[i] == MOVING || flag_[i] == shown_[i]) continue;
        objects[i]->set_visible(shown_[i]);
        flag_[i] = shown_[i];
    }
}

void SightGrid::reveal(const Position& eye, double range) {
    // Written this way round so that a range that is not a number is turned away as well as a
    // negative one.
    if (!(range >= 0)) return;
    reveal_in(settled_layer_, eye, range);
    reveal_in(moving_layer_, eye, range);
}

void SightGrid::reveal_in(Layer& layer, const Position& eye, double range) {
    const GridFit& grid = layer.grid;
    if (grid.count() == 0) return;
    // The rounding of distances and of cell borders stays well within this margin. The cells looked at
    // span a square a little wider than the range, so that an object within it never lies, after
    // rounding, in a cell outside; a cell whose farthest corner lies this much inside the range holds
    // only objects that are within it.
    double margin = 1e-6 * (1 + range + std::abs(eye.x) + std::abs(eye.y));
    int x0 = grid.col_of(eye.x - range - margin), x1 = grid.col_of(eye.x + range + margin);
    int y0 = grid.row_of(eye.y - range - margin), y1 = grid.row_of(eye.y + range + margin);
    bool single = grid.count() == 1;
    for (int row = y0; row <= y1; ++row) {
        for (int col = x0; col <= x1; ++col) {
            int c = row * grid.cols + col;
            // Earlier eyes have already seen everything in this cell.
            if (layer.done[c]) continue;
            bool covered = false;
            if (!single) {
                const double cell = grid.cell;
                double left = grid.min_x + col * cell, bottom = grid.min_y + row * cell;
                double dx = std::max(std::abs(eye.x - left), std::abs(eye.x - (left + cell)));
                double dy = std::max(std::abs(eye.y - bottom), std::abs(eye.y - (bottom + cell)));
                // Measures to the farthest corner. For an eye at 0, 0 and a cell of side 10 with
                // its corner at 30, 40, that is 40, 50 away, about 64.03: a range of 65 covers the
                // cell, while 64 leaves each item to be measured.
                covered = std::hypot(dx, dy) + margin <= range;
            }
            bool all_visible = true;
            for (int i = layer.starts[c]; i < layer.starts[c + 1]; ++i) {
                if (layer.seen[i]) continue;
                const Item& item = layer.items[i];
                if (!covered && !within_distance(eye.x - item.x, eye.y - item.y, range)) {
                    all_visible = false;
                    continue;
                }
                layer.seen[i] = 1;
                const auto at = static_cast<std::size_t>(item.index);
                shown_[at] = 1;
                // A moving object gets its flag at once, while a settled one waits for finish().
                // One seen for good joins kept_ just once, as the state check sees to.
                if (!item.settled) {
                    item.object->set_visible(true);
                } else if (item.forever && state_[at] != KEPT) {
                    state_[at] = KEPT;
                    kept_.push_back(item.index);
                }
            }
            // An empty cell also counts as done after its first visit.
            if (all_visible) layer.done[c] = 1;
        }
    }
}
