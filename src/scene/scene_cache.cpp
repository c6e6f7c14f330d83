#include "scene/scene_cache.h"

#include <algorithm>

#include "rovers/rover.h"
#include "scene/nearby_index.h"
#include "scene/sight_grid.h"

SceneCache::SceneCache() : sight_grid_(std::make_unique<SightGrid>()) {}
SceneCache::~SceneCache() = default;

void SceneCache::launched(Rover& rover) {
    close_nearby_index();  // it does not know the new drone
    if (rover.alive())
        maybe_alive_.push_back(&rover);
    else
        lost_.push_back(&rover);
    if (!rover.enemy && rover.downlink_connection_distance()) relays_.push_back(&rover);
}

void SceneCache::frame(const std::vector<SceneObject*>& all, const std::vector<char>& shown) {
    close_nearby_index();  // the drone list and the visibility flags have changed
    // Dead drones never come back: drop them from the short lists once a frame.
    std::erase_if(maybe_alive_, [this](Rover* r) {
        if (r->alive()) return false;
        lost_.push_back(r);
        return true;
    });
    std::erase_if(relays_, [](const ConnectableObject* r) { return !r->alive(); });
    visible_objects_.clear();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (shown[i]) visible_objects_.push_back(all[i]);
}

void SceneCache::list_visible(const std::vector<SceneObject*>& all) {
    visible_objects_.clear();
    for (SceneObject* o : all)
        if (o->visible()) visible_objects_.push_back(o);
}

bool SceneCache::open_nearby_index(const std::vector<DamageableObject*>& bases, double reach) {
    if (nearby_index_) return false;
    // Every object the scene's damageable lists may answer, dead or alive, in their order.
    std::vector<DamageableObject*> objects(maybe_alive_.begin(), maybe_alive_.end());
    objects.insert(objects.end(), bases.begin(), bases.end());
    nearby_index_ = std::make_unique<NearbyIndex>();
    nearby_index_->build(objects, reach);
    for (auto& side : seen_rovers_) side.clear();
    for (Rover* r : maybe_alive_)
        if (r->visible() && r->alive()) seen_rovers_[r->enemy].push_back(r);
    return true;
}

void SceneCache::close_nearby_index() {
    nearby_index_.reset();
    for (auto& side : seen_rovers_) side.clear();
}
