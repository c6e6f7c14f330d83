#pragma once

#include "scene/objects/scene_object.h"

// A scene object that takes damage: alive until its damage reaches max_damage, then a wreck.
class DamageableObject : public SceneObject {
public:
    using SceneObject::SceneObject;

    // Damage at which the object is destroyed.
    virtual double max_damage() const = 0;
    // Half the width of the wreck cross, in pixels.
    virtual int wreck_cross_size() const { return 10; }

    double damage = 0;  // only grows

    bool alive() const { return damage < max_damage(); }
    // max(0, max_damage - damage) / max_damage: a fraction from 0 to 1.
    double health_percentage() const;
    // The percentage rounded up, with "%": "100%".
    std::string health_percentage_string() const;

    // The damage a detonation of `strength` at `other`'s position deals to this object.
    double get_expected_damage(const SceneObject& other, double strength) const;

    // While alive the position and "Health: ..."; a wreck shows only "wreck".
    std::vector<std::string> get_texts() const override;
    // While alive the default symbol; a wreck shows the wreck cross.
    void get_drawing_functions(double scale, DrawEntries& out) const override;

    DamageableObject* as_damageable() override { return this; }
};
