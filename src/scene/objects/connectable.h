#pragma once

#include <optional>

#include "scene/objects/damageable.h"

class Scene;

// A damageable object that can be reached through the player's chain of relays.
class ConnectableObject : public DamageableObject {
public:
    ConnectableObject(Position position, Scene& scene) : DamageableObject(position), scene(scene) {}

    // How far from itself this object connects others; none for objects that are no relay.
    virtual std::optional<double> downlink_connection_distance() const { return std::nullopt; }
    // Reachable from a home base through a chain of alive own relays (worked out afresh).
    virtual bool is_online() const;

    // Adds "online"/"offline" while alive.
    std::vector<std::string> get_texts() const override;
    // Adds the yellow relay ring while alive, for objects with a relay range.
    void get_drawing_functions(double scale, DrawEntries& out) const override;

    ConnectableObject* as_connectable() override { return this; }

    Scene& scene;
};
