#include "modes/combat.h"

#include <ostream>

#include "base.h"
#include "modes/to_position.h"
#include "rovers/rover.h"
#include "scene/nearby_index.h"
#include "scene/scene.h"
#include "snapshot/state_archive.h"
#include "ux/screen.h"
#include "ux/ux.h"

namespace {

// A target that cannot take damage never dies.
bool is_alive(const SceneObject& object) {
    const DamageableObject* damageable = object.as_damageable();
    return !damageable || damageable->alive();
}

// Hunters pick among targets nearer than this.
constexpr double TARGET_LIMIT = 9999999;

}  // namespace

std::size_t FindAndDestroy::get_target_index() { return nearest_index(rover(), get_possible_targets(), TARGET_LIMIT); }

SceneObject* FindAndDestroy::nearest_candidate() {
    auto candidates = get_possible_targets();
    return candidates.empty() ? nullptr : candidates[nearest_index(rover(), candidates, TARGET_LIMIT)];
}

void FindAndDestroy::select_new_target() {
    target = nearest_candidate();
    if (!target) return;
    world().out << "Target for " << rover().text() << " set to " << target->text() << "\n";
}

void FindAndDestroy::set_mode_according_to_target() {
    if (target) {
        sub_mode = std::make_unique<ModeToPosition>(driver, *target);
    } else {
        sub_mode = std::make_unique<ModeTightSpiral>(driver);
    }
}

void FindAndDestroy::do_() {
    if (target && !is_alive(*target)) target = nullptr;
    if (!target) {
        select_new_target();
        set_mode_according_to_target();
    }
    ModeTightSpiral::do_();
}

void FindAndDestroy::draw(UX& ux, const Position& map_centre) {
    if (!target) return;
    Vec2 from = ux.screen.world_to_screen(rover().position().vector2(), map_centre.vector2());
    Vec2 to = ux.screen.world_to_screen(target->position().vector2(), map_centre.vector2());
    ux.canvas().line(Color{100, 100, 255}, from, to);
}

void FindAndDestroy::walk(StateArchive& archive) {
    ModeTightSpiral::walk(archive);
    archive.object(target);
}

// The visible list holds the bases after every drone, home bases before enemy bases; walking the two
// base lists by their visibility flags gives the same candidates in the same order without walking
// the many wrecks in sight.
std::vector<SceneObject*> DestroyEnemyBase::get_possible_targets() {
    std::vector<SceneObject*> candidates;
    const Scene& scene = rover().scene;
    auto consider = [&](ArmyBase& base) {
        if (base.visible() && base.is_foe_of(rover()) && base.alive()) candidates.push_back(&base);
    };
    for (const auto& base : scene.home_bases) consider(*base);
    for (const auto& base : scene.enemy_bases) consider(*base);
    return candidates;
}

// The drones in the visible list are the visible ones among the scene's drones, in the same order;
// only live ones of the other side can be candidates, and the scene keeps those apart.
std::vector<SceneObject*> DestroyClosestEnemy::get_possible_targets() {
    std::vector<Rover*> foes = rover().scene.seen_alive_rovers(!rover().enemy);
    return {foes.begin(), foes.end()};
}

SceneObject* DestroyClosestEnemy::nearest_candidate() { return rover().scene.nearest_seen_foe(rover()); }

void DestroyClosestEnemy::do_() {
    // A fresh run towards the target every frame, so a target set from outside is followed at once.
    if (target && is_alive(*target)) set_mode_according_to_target();
    FindAndDestroy::do_();
}

void RoamAndDestroy::do_() {
    const std::vector<DamageableObject*> foes = rover().get_nearby_foes();
    if (!foes.empty()) sub_mode = std::make_unique<ModeToPosition>(driver, *foes.front());
    ModeTightSpiral::do_();
}

bool FindEnemyBase::finished() const {
    for (DamageableObject* object : rover().get_nearby_foes())
        if (object->as_base()) return true;
    return false;
}
