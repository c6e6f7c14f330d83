#pragma once

#include <string>
#include <vector>

class Mode;
class SceneObject;
struct StrategyKind;

// What the player can command: one drone or one swarm.
class Unit {
public:
    virtual ~Unit() = default;
    virtual std::string text() const = 0;
    // The current strategy (for a swarm, that of its first member).
    virtual Mode* mode() = 0;
    virtual void set_mode(const StrategyKind& kind) = 0;
    virtual std::vector<SceneObject*> get_possible_targets() = 0;
    virtual void set_target(SceneObject* target) = 0;
    virtual void detonate() = 0;
};
