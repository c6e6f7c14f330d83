#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "ux/images.h"
#include "ux/triggers/trigger.h"

// The yes-or-no setting a switch shows and flips. `read` gives none while there is no target (a
// layer not found, a target function yielding nothing); the binding is typed, so a switch can only
// be bound to a setting that exists.
struct BoolSetting {
    std::function<std::optional<bool>()> read;
    std::function<void(bool)> write;

    // A setting that is always there.
    static BoolSetting of(bool& target);
    // A setting reached anew at each use; a null pointer means no target.
    static BoolSetting through(std::function<bool*()> target);
};

// The number an indicator steps. `read` gives none without a target; `write` answers false when
// the target refuses the value, which then stays as it was.
struct NumberSetting {
    std::function<std::optional<double>()> read;
    std::function<bool(double)> write;
};

// A labelled box that is lit while its setting is on; its key flips the setting.
class KbSwitch : public Trigger {
public:
    static constexpr Color ON_COLOR{0, 128, 0};
    static constexpr Color OFF_COLOR{20, 20, 20};
    static constexpr Color EDGE_COLOR{200, 200, 200};

    KbSwitch(TextSource name, Key key_code, BoolSetting setting);

    BoolSetting setting;

    std::optional<bool> value() const { return setting.read(); }
    // Sets the opposite of the current value; nothing without a target.
    void switch_value();
    void draw(UX& ux, Vec2 position) override;
};

// Two keys that lower and raise a number, which is shown in red after the label. Limits are kept
// by bringing a value inside them; a target may still refuse the result.
class Indicator : public MenuItem {
public:
    Indicator(std::pair<Key, Key> keys, TextSource name, NumberSetting setting, std::optional<double> step = {},
              std::optional<double> geometric_step = {}, bool integers = true);

    std::pair<Key, Key> keys;  // lowering, raising
    TextSource name;
    NumberSetting setting;
    std::optional<double> step;
    std::optional<double> geometric_step;
    bool integers;
    std::optional<double> max_value;
    std::optional<double> min_value;
    int draw_value_offset = 70;

    std::optional<double> value() const { return setting.read(); }
    // The value as shown: a whole number, or one decimal for real numbers.
    std::string value_text(double value) const;
    void draw(UX& ux, Vec2 position) override;
    bool takes_keys() const override { return true; }
    // Steps the value when one of its keys is accepted. Answers false in every case.
    bool test_key(Keyboard& keyboard) override;
};
