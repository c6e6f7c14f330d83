#pragma once

#include <functional>
#include <string>

#include "ux/groups.h"
#include "ux/input.h"

using Action = std::function<void()>;

// A key bound to an action, with no row of its own: the arrows, Space and the map moves.
class InvisibleTrigger : public MenuItem {
public:
    InvisibleTrigger(Key key_code, Action callback) : key_code(key_code), callback(std::move(callback)) {}

    Key key_code;
    Action callback;

    bool drawn() const override { return false; }
    void draw(UX& /*ux*/, Vec2 /*position*/) override {}
    bool takes_keys() const override { return true; }
    // Runs the action and answers true when the keyboard accepts the key.
    bool test_key(Keyboard& keyboard) override;
};

// A key cap and a label: the key runs the action.
class Trigger : public InvisibleTrigger {
public:
    Trigger(TextSource name, Key key_code, Action callback)
        : InvisibleTrigger(key_code, std::move(callback)), name(std::move(name)) {}

    TextSource name;

    bool drawn() const override { return true; }
    // The label printed on the key cap.
    virtual std::string key_char(const UX& ux) const;
    // The label at (40, 2), then the key cap at (0, 0).
    void draw(UX& ux, Vec2 position) override;
};
