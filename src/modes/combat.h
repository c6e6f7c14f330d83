#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "modes/spirals.h"

// Hunts one target at a time: picks the nearest candidate, drives to it, and searches with the tight
// spiral while there is none. The target is a scene object and stays valid after it dies.
class FindAndDestroy : public ModeTightSpiral {
public:
    SceneObject* target = nullptr;

    std::vector<SceneObject*> get_possible_targets() override = 0;
    // An empty target makes the strategy pick again in its next frame.
    void set_target(SceneObject* new_target) override { target = new_target; }

    // Index of the strictly nearest candidate (the first among equals); 0 for none.
    std::size_t get_target_index();
    // The candidate at get_target_index(), or none.
    virtual SceneObject* nearest_candidate();
    // Takes the nearest candidate, or none, for the target.
    void select_new_target();
    // A run towards the target, or a fresh tight spiral without one.
    void set_mode_according_to_target();

    void do_() override;
    // The line from the drone to its target.
    void draw(UX& ux, const Position& map_centre) override;
    void walk(StateArchive& archive) override;

protected:
    using ModeTightSpiral::ModeTightSpiral;
};

// Hunts the foe bases the player's side has seen (for an enemy drone: the home bases).
class DestroyEnemyBase : public FindAndDestroy {
public:
    using FindAndDestroy::FindAndDestroy;
    std::vector<SceneObject*> get_possible_targets() override;
    std::string text() const override { return "DestroyEnemyBase"; }
    ModeClass mode_class() const override { return ModeClass::destroy_enemy_base; }
};

// Hunts the visible foe drones; it heads afresh for its target on every frame.
class DestroyClosestEnemy : public FindAndDestroy {
public:
    using FindAndDestroy::FindAndDestroy;
    std::vector<SceneObject*> get_possible_targets() override;
    // The same pick, which the scene makes looking only near the drone while the drivers act.
    SceneObject* nearest_candidate() override;
    void do_() override;
    std::string text() const override { return "DestroyClosestEnemy"; }
    ModeClass mode_class() const override { return ModeClass::destroy_closest_enemy; }
};

// Spirals, and drives at the first foe within detection distance whenever there is one.
class RoamAndDestroy : public ModeTightSpiral {
public:
    using ModeTightSpiral::ModeTightSpiral;
    void do_() override;
    std::string text() const override { return "RoamAndDestroy"; }
    ModeClass mode_class() const override { return ModeClass::roam_and_destroy; }
};

// Spirals until a foe base is within detection distance.
class FindEnemyBase : public ModeTightSpiral {
public:
    using ModeTightSpiral::ModeTightSpiral;
    bool finished() const override;
    std::string text() const override { return "FindEnemyBase"; }
    ModeClass mode_class() const override { return ModeClass::find_enemy_base; }
};
