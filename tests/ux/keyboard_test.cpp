#include "ux/keyboard.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

TEST(Keyboard, NothingIsAcceptedInTheFirstFifthOfASecond) {
    FakeClock clock;
    FakeKeys keys;
    Keyboard kb(clock, keys);
    keys.press(keys::Up);
    clock.advance(0.19);
    EXPECT_FALSE(kb.pressed(keys::Up));
    clock.advance(0.01);
    EXPECT_TRUE(kb.pressed(keys::Up));
}

TEST(Keyboard, OneAcceptedKeyLocksEveryKeyFor200ms) {
    FakeClock clock;
    FakeKeys keys;
    Keyboard kb(clock, keys);
    clock.advance(1);
    keys.press(keys::Left);
    keys.press(keys::Up);
    EXPECT_TRUE(kb.pressed(keys::Left));
    EXPECT_FALSE(kb.pressed(keys::Up));  // same frame: the first asked wins
    clock.advance(0.199);
    EXPECT_FALSE(kb.pressed(keys::Up));
    EXPECT_FALSE(kb.pressed(keys::Left));
    clock.advance(0.0011);
    EXPECT_TRUE(kb.pressed(keys::Left));
}

TEST(Keyboard, AKeyThatIsUpStartsNoLockout) {
    FakeClock clock;
    FakeKeys keys;
    Keyboard kb(clock, keys);
    clock.advance(1);
    EXPECT_FALSE(kb.pressed(keys::Return));
    keys.press(keys::Escape);
    EXPECT_TRUE(kb.pressed(keys::Escape));
}

TEST(Keyname, LabelsOfKeyCaps) {
    // The table first, whatever the platform calls those keys; then the platform's name in upper case.
    constexpr Key home = 0x4000004A, keypad_5 = 0x4000005D, unnamed = 0x4000FFFF;
    FakeKeyNames names;
    names.named[keys::Delete] = "Delete";
    names.named[home] = "Home";
    names.named[keypad_5] = "Keypad 5";
    struct Case {
        Key key;
        const char* label;
    } cases[] = {
        {keys::Escape, "ESC"},
        {keys::PageUp, "PGUP"},
        {keys::PageDown, "PGDN"},
        {keys::Return, "RET"},
        {keys::LeftAlt, "L Alt"},
        {keys::Space, "SPC"},
        {keys::Backspace, "BSPC"},
        {keys::Down, "\u2193"},
        {keys::Up, "\u2191"},
        {keys::Left, "\u2190"},
        {keys::Right, "\u2192"},
        {keys::Delete, "DEL"},
        {keys::letter('a'), "A"},
        {keys::letter('Z'), "Z"},
        {keys::digit(3), "3"},
        {keys::F(1), "F1"},
        {keys::F(10), "F10"},
        {keys::Tab, "TAB"},
        {home, "HOME"},
        {keypad_5, "KEYPAD 5"},
        {Key(';'), ";"},
        {unnamed, "?"},
    };
    for (auto c : cases) EXPECT_EQ(keyname(c.key, names), c.label) << c.key;
}
