#pragma once

#include <optional>
#include <vector>

#include "ux/triggers/trigger.h"

class Game;
class SceneObject;

// One key that steps through a list of candidates and applies the one it lands on. The position
// moves before it is used, so the first press picks the second candidate; it wraps to the first.
template <typename Value>
class Cycler : public Trigger {
public:
    Cycler(TextSource name, Key key_code) : Trigger(std::move(name), key_code, [this] { switch_value(); }) {}

    std::size_t values_index = 0;

    virtual std::vector<Value> get_possible_values() = 0;
    // Applies the chosen candidate; none when there is no candidate.
    virtual void set_value(std::optional<Value> value) = 0;

    void update_index(std::size_t count) {
        ++values_index;
        if (values_index >= count) values_index = 0;
    }
    std::optional<Value> get_actual_value(const std::vector<Value>& values) const {
        if (values_index >= values.size()) return std::nullopt;
        return values[values_index];
    }
    virtual void switch_value() {
        std::vector<Value> values = get_possible_values();
        update_index(values.size());
        set_value(get_actual_value(values));
    }
};

// Steps the selected unit's target through its possible targets.
class TargetCycler : public Cycler<SceneObject*> {
public:
    TargetCycler(TextSource name, Key key_code, Game& game) : Cycler(std::move(name), key_code), game(game) {}

    Game& game;

    std::vector<SceneObject*> get_possible_values() override;
    // Hands the target to the unit and posts "{unit} target set to {target}".
    void set_value(std::optional<SceneObject*> value) override;
    // With nothing selected the key does nothing.
    void switch_value() override;
};
