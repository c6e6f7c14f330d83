/*
 * Keeps short lists of the scene's objects so that common questions need no walk over all of them.
 * A drone enters through launched(), into the live list or, if already dead, the lost one. Once a
 * frame, frame() moves the newly dead across and notes them as wrecks; the next settle() hands
 * these to the sight grid and sketches them, so that later frames can pair a visible wreck with
 * its sketch. The lists hold plain pointers and own none of the drones or objects they name.
 */
#include "scene/scene_cache.h"

#include <algorithm>

#include "rovers/rover.h"
#include "scene/nearby_index.h"
#include "scene/sight_grid.h"

SceneCache::SceneCache() : sight_grid_(std::make_unique<SightGrid>()) {}
SceneCache::~SceneCache() = default;

void SceneCache::launched(Rover& rover, std::size_t index) {
    close_nearby_index();  // it does not know the new drone
    if (rover.alive()) {
        maybe_alive_.push_back(&rover);
        maybe_alive_index_.push_back(index);
    } else {
        lost_.push_back(&rover);
        new_wrecks_.emplace_back(index, &rover);
    }
    if (!rover.enemy && rover.downlink_connection_distance()) relays_.push_back(&rover);
}

void SceneCache::frame(const std::vector<SceneObject*>& all, const std::vector<char>& shown) {
    close_nearby_index();  // the drone list and the visibility flags have changed
    // Dead drones never come back: drop them from the short lists once a frame.
    std::size_t kept = 0;
    // Packs the live drones towards the front in place, which keeps their order and keeps both
    // lists in step. With places 40, 41 and 42 and the middle drone dead, the third moves to slot
    // 1 and the places left are 40 and 42.
    for (std::size_t i = 0; i < maybe_alive_.size(); ++i) {
        Rover* r = maybe_alive_[i];
        if (r->alive()) {
            maybe_alive_[kept] = r;
            maybe_alive_index_[kept++] = maybe_alive_index_[i];
            continue;
        }
        lost_.push_back(r);
        new_wrecks_.emplace_back(maybe_alive_index_[i], r);
    }
    maybe_alive_.resize(kept);
    maybe_alive_index_.resize(kept);
    std::erase_if(relays_, [](const ConnectableObject* r) { return !r->alive(); });
    visible_objects_.clear();
    visible_sketches_.clear();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!shown[i]) continue;
        visible_objects_.push_back(all[i]);
        // A wreck that settle() has not met yet has no sketch, so it gets null here.
        const std::int32_t sketch = i < sketch_of_.size() ? sketch_of_[i] : -1;
        visible_sketches_.push_back(sketch >= 0 ? &sketches_[static_cast<std::size_t>(sketch)] : nullptr);
    }
}

void SceneCache::settle(const std::vector<std::unique_ptr<SceneObject>>& list) {
    for (; list_checked_ < list.size(); ++list_checked_) {
        SceneObject& object = *list[list_checked_];
        const Rover* rover = object.as_rover();
        if (!rover || !rover->alive()) settle_one(list_checked_, object);
    }
    // A wreck may already have been settled by the loop above, for instance when launched dead;
    // settling it twice changes nothing.
    for (auto [index, wreck] : new_wrecks_) settle_one(index, *wreck);
    new_wrecks_.clear();
}

void SceneCache::settle_one(std::size_t index, SceneObject& object) {
    sight_grid_->settle(static_cast<int>(index), object);
    const Rover* wreck = object.as_rover();
    if (!wreck) return;
    // Places skipped over get -1: with five entries, index 7 adds 5, 6 and 7.
    if (index >= sketch_of_.size()) sketch_of_.resize(index + 1, -1);
    if (sketch_of_[index] >= 0) return;
    sketch_of_[index] = static_cast<std::int32_t>(sketches_.size());
    sketches_.push_back({wreck->position().vector2(), wreck->drone_class.get(), wreck->ip.size()});
}

void SceneCache::list_visible(const std::vector<SceneObject*>& all) {
    // Flags may have been set, or wrecks moved, by someone else: the sight grid reads the settled
    // objects anew, and the wrecks are sketched again.
    sight_grid_->forget_settled();
    // Makes the next settle() walk the whole list again.
    list_checked_ = 0;
    sketches_.clear();
    sketch_of_.clear();
    visible_objects_.clear();
    for (SceneObject* o : all)
        if (o->visible()) visible_objects_.push_back(o);
    visible_sketches_.assign(visible_objects_.size(), nullptr);
}

bool SceneCache::open_nearby_index(const std::vector<DamageableObject*>& bases, double reach) {
    if (nearby_index_) return false;
    // Every object the scene's damageable lists may answer, dead or alive, in their order.
    std::vector<DamageableObject*> objects(maybe_alive_.begin(), maybe_alive_.end());
    objects.insert(objects.end(), bases.begin(), bases.end());
    nearby_index_ = std::make_unique<NearbyIndex>();
    nearby_index_->build(objects, reach);
    for (auto& side : seen_rovers_) side.clear();
    // A drone may have died since the last frame, so being in the list is not enough.
    for (Rover* r : maybe_alive_)
        if (r->visible() && r->alive()) seen_rovers_[r->enemy].push_back(r);
    return true;
}

void SceneCache::close_nearby_index() {
    nearby_index_.reset();
    for (auto& side : seen_rovers_) side.clear();
}
