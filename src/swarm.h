#pragma once

#include <optional>
#include <string>
#include <vector>

#include "unit.h"

class Rover;
class StateArchive;

// The drones of one launch, selectable and commandable as one unit.
class Swarm : public Unit {
public:
    std::vector<Rover*> members;
    std::optional<std::string> drone_class;

    // "Swarm of 3 Sprinters", or "Swarm" before the first member.
    std::string text() const override;
    // Throws std::invalid_argument "This swarm accepts only drones of class X" for another class.
    void add_drone(Rover& drone);
    bool contains(const Rover& drone) const;
    std::size_t size() const { return members.size(); }
    // Keeps only the live members.
    void purify();
    // Its members (drones of the scene) and its class name.
    void walk(StateArchive& archive);

    Mode* mode() override;
    void set_mode(const StrategyKind& kind) override;
    std::vector<SceneObject*> get_possible_targets() override;
    void set_target(SceneObject* target) override;
    void detonate() override;
};
