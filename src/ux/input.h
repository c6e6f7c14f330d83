#pragma once

#include <cstdint>
#include <string>

#include "geometry/vec2.h"

// Key codes in SDL's numbering (a letter is the code of its lower-case character), so that the
// drone class files can store them as they are.
using Key = std::int32_t;

namespace keys {
inline constexpr Key Backspace = 8;
inline constexpr Key Tab = 9;
inline constexpr Key Return = 13;
inline constexpr Key Escape = 27;
inline constexpr Key Space = 32;
inline constexpr Key Delete = 127;
inline constexpr Key F1 = 0x4000003A;  // F2..F12 follow in order
inline constexpr Key Home = 0x4000004A;
inline constexpr Key PageUp = 0x4000004B;
inline constexpr Key PageDown = 0x4000004E;
inline constexpr Key Right = 0x4000004F;
inline constexpr Key Left = 0x40000050;
inline constexpr Key Down = 0x40000051;
inline constexpr Key Up = 0x40000052;
inline constexpr Key LeftAlt = 0x400000E2;
inline constexpr Key Pause = 0x40000048;
// The second pause key, for keyboards without Pause (most laptops): F9.
inline constexpr Key PauseAlt = 0x40000042;
constexpr Key F(int n) { return F1 + (n - 1); }
// A letter key from its character, either case: letter('A') == letter('a') == 97.
constexpr Key letter(char c) { return (c >= 'A' && c <= 'Z') ? Key(c - 'A' + 'a') : Key(c); }
constexpr Key digit(int d) { return Key('0' + d); }
}  // namespace keys

// The platform's own names of keys ("Home", "Keypad 5"), as key caps show keys outside their table.
class KeyNames {
public:
    virtual ~KeyNames() = default;
    // Empty for a key the platform has no name for.
    virtual std::string name(Key key) const = 0;
};

// The polled up-or-down state of the keys, as of the last events read.
class KeyState {
public:
    virtual ~KeyState() = default;
    virtual bool is_down(Key key) const = 0;
};

// The polled state of the mouse.
class Mouse {
public:
    virtual ~Mouse() = default;
    virtual bool left_down() const = 0;
    virtual Vec2 position() const = 0;
};
