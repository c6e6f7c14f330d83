#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "geometry/euclid.h"

class UX;
class DamageableObject;
class ConnectableObject;
class Rover;
class ArmyBase;

// Friend-or-foe answer between two objects; callers treat undecided as not a foe.
enum class Foe { foe, friendly, undecided };

// Everything that stands on the battlefield: fog-of-war visibility, the name-label layer and the
// friend-or-foe test.
class SceneObject : public EuclideanObject {
public:
    explicit SceneObject(Position position) : position_(position) {}
    ~SceneObject() override = default;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // Not to be overridden: the fog of war and the nearby questions read the place of every object
    // every frame, without a virtual call.
    Position& position() final { return position_; }
    const Position& position() const { return position_; }

    // Once seen, such an object stays visible for the rest of the game.
    virtual bool seen_forever() const { return false; }
    virtual std::string_view map_layer_for_name() const { return "entity_names"; }

    bool visible() const { return visible_; }
    // For a seen_forever kind the write only takes effect while the object is still invisible.
    void set_visible(bool value) {
        if (visible_ && seen_forever()) return;  // the flag first: most objects are unseen
        visible_ = value;
    }

    // true for the enemy's objects, false for the player's, none for scenery.
    virtual std::optional<bool> enemy_side() const { return std::nullopt; }
    Foe is_foe(const SceneObject& other) const {
        auto mine = enemy_side();
        auto theirs = other.enemy_side();
        if (!mine || !theirs) return Foe::undecided;
        return *mine != *theirs ? Foe::foe : Foe::friendly;
    }
    bool is_foe_of(const SceneObject& other) const { return is_foe(other) == Foe::foe; }

    // The text form: the name of the object's kind unless a kind says otherwise.
    virtual std::string text() const = 0;
    // The label the map shows next to the object: its get_name(), else its name, else its text.
    virtual std::string label() const { return text(); }
    // Overlays drawn after the map (drones only); `map_centre` is the world point at the centre.
    virtual void draw(UX& /*ux*/, const Position& /*map_centre*/) {}

    // Cheap kind tests for the hot loops.
    virtual DamageableObject* as_damageable() { return nullptr; }
    virtual ConnectableObject* as_connectable() { return nullptr; }
    virtual Rover* as_rover() { return nullptr; }
    virtual ArmyBase* as_base() { return nullptr; }
    const DamageableObject* as_damageable() const { return const_cast<SceneObject*>(this)->as_damageable(); }
    const Rover* as_rover() const { return const_cast<SceneObject*>(this)->as_rover(); }
    const ArmyBase* as_base() const { return const_cast<SceneObject*>(this)->as_base(); }

protected:
    Position position_;
    bool visible_ = false;
};

// Asks the memory for the first bytes of an object (its place and flags, and a drone's state, class
// and name), so that a walk over thousands of objects scattered over the heap finds the one a few
// steps ahead at hand. Changes nothing.
inline void prefetch_object(const SceneObject* object) {
    const auto* bytes = reinterpret_cast<const char*>(object);
    for (int offset : {0, 64, 128, 191}) __builtin_prefetch(bytes + offset);
}

// How many objects ahead a walk asks for.
inline constexpr std::size_t PREFETCH_AHEAD = 8;
