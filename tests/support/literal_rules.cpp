/*
 * Works out who is seen and who is online by going over the scene's objects afresh on each call.
 * Visibility checks each object against the own live drones; the relay rule is a recursive search
 * that backtracks.
 */
#include "support/literal_rules.h"

#include <set>

#include "base.h"
#include "rovers/rover.h"
#include "scene/scene.h"

std::vector<bool> literal_visibility(const Scene& scene) {
    std::vector<Rover*> observers;
    for (Rover* r : scene.rovers())
        if (r->alive() && !r->enemy) observers.push_back(r);
    std::vector<bool> shown;
    for (SceneObject* o : scene.get_all_objects()) {
        bool v = o->seen_forever() && o->visible();
        for (Rover* eye : observers)
            if (eye->position() - o->position() <= eye->detect_distance) v = true;
        if (const ArmyBase* b = o->as_base(); b && !b->enemy()) v = true;
        shown.push_back(v);
    }
    return shown;
}

namespace {

bool literal_online(const Scene& scene, const ConnectableObject& x, std::set<const SceneObject*>& chain) {
    if (const ArmyBase* b = x.as_base(); b && !b->enemy()) return true;
    for (SceneObject* o : scene.get_all_objects()) {
        const DamageableObject* d = o->as_damageable();
        if (!d || !d->alive() || o == &x || chain.count(o) || o->enemy_side() != false) continue;
        const ConnectableObject* u = o->as_connectable();
        double range = u && u->downlink_connection_distance() ? *u->downlink_connection_distance() : 0;
        // An object without a relay range has 0 here and is skipped, so `u` is not null further
        // down.
        if (!(range > o->distance_to(x))) continue;
        chain.insert(o);
        bool online = literal_online(scene, *u, chain);
        // Taken off again so that a later chain may reach it by another route.
        chain.erase(o);
        if (online) return true;
    }
    return false;
}

}  // namespace

bool literal_online(const Scene& scene, const ConnectableObject& x) {
    std::set<const SceneObject*> chain{&x};
    return literal_online(scene, x, chain);
}
