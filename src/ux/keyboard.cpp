/*
 * Rate-limits polled keys through one shared timestamp, and separately turns key codes into cap
 * labels.
 */
#include "ux/keyboard.h"

#include "ux/upper_case.h"

// Starting from the current time means no key is accepted during the first 0.2 s.
Keyboard::Keyboard(const Clock& clock, const KeyState& keys) : last_event(clock.now()), clock_(clock), keys_(keys) {}

bool Keyboard::pressed(Key key) {
    double now = clock_.now();
    // A key accepted at 10.0 blocks every key, itself included, until about 10.2.
    if (now < last_event + delay) return false;
    // A key that is up leaves the timestamp alone, so testing many keys in a row costs none of
    // them its turn.
    if (!keys_.is_down(key)) return false;
    last_event = now;
    return true;
}

std::string keyname(Key key, const KeyNames& names) {
    switch (key) {
        case keys::Escape:
            return "ESC";
        case keys::PageUp:
            return "PGUP";
        case keys::PageDown:
            return "PGDN";
        case keys::Return:
            return "RET";
        case keys::LeftAlt:
            return "L Alt";
        case keys::Space:
            return "SPC";
        case keys::Backspace:
            return "BSPC";
        case keys::Down:
            return "\u2193";
        case keys::Up:
            return "\u2191";
        case keys::Left:
            return "\u2190";
        case keys::Right:
            return "\u2192";
        case keys::Delete:
            return "DEL";
        default:
            break;
    }
    std::string name = names.name(key);
    if (name.empty()) return "?";
    return upper_case(name);
}
