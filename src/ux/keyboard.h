#pragma once

#include <string>

#include "services.h"
#include "ux/input.h"

// Polled keys with one lockout of 0.2 s shared by all keys: a held key fires about five times a
// second and no two keys fire in the same frame.
class Keyboard {
public:
    static constexpr double delay = 0.2;

    Keyboard(const Clock& clock, const KeyState& keys);

    // True when the key is down and the lockout has run out; accepting a key starts the lockout.
    bool pressed(Key key);

    double last_event;

private:
    const Clock& clock_;
    const KeyState& keys_;
};

// The short label drawn on a key cap: "ESC", "RET", "↑" and the rest of a small table, else the
// platform's name of the key in upper case, also beyond ASCII ("A", "F10", "HOME", "É", "Ж"); "?"
// for a key it cannot name.
std::string keyname(Key key, const KeyNames& names);
